// The team arena's pictures: the arena screen's background and its pressed buttons, the 32 x 32
// tiles of the map (floor grids, lava and water pools, walls, doors, the three gates), and the
// lobby's background. The arena screen and its tiles use only palette entries 0 and 131 to 255:
// the animation files' colours take the entries below.
#include <algorithm>
#include <array>
#include <cmath>

#include "assets.h"

namespace assetgen {
namespace {

// The arena's palette ranges (entries 244..255 are the interface colours).
namespace ap {
constexpr int kStone = 131;    // 131..159 dark to light grey
constexpr int kFire = 160;     // the Fire team's red
constexpr int kLava = 161;     // 161..175 dark red to yellow
constexpr int kWater = 176;    // 176..191 deep to light blue
constexpr int kWood = 192;     // 192..199 brown
constexpr int kFloor = 200;    // 200..207 green-grey floor
constexpr int kIceGate = 208;  // 208..212
constexpr int kAirGate = 213;  // 213..217
constexpr int kIce = 218;      // the Ice team's pale blue
constexpr int kFireGate = 219; // 219..226
constexpr int kMetal = 227;    // 227..236 button metal, dark to light
constexpr int kPanel = 237;    // the panels' face
constexpr int kGold = 238;     // 238..241
constexpr int kShade = 242;    // 242..243 near black
} // namespace ap

void ArenaPalette(Image8& img) {
    img.palette.fill(0);
    img.Ramp(ap::kStone, ap::kStone + 28, 30, 30, 36, 190, 188, 180);
    img.SetColour(ap::kFire, 230, 40, 20);
    img.Ramp(ap::kLava, ap::kLava + 14, 110, 10, 0, 255, 230, 90);
    img.Ramp(ap::kWater, ap::kWater + 15, 8, 24, 80, 120, 190, 240);
    img.Ramp(ap::kWood, ap::kWood + 7, 60, 34, 12, 170, 120, 60);
    img.Ramp(ap::kFloor, ap::kFloor + 7, 26, 34, 28, 84, 100, 86);
    img.Ramp(ap::kIceGate, ap::kIceGate + 4, 20, 60, 150, 170, 220, 255);
    img.Ramp(ap::kAirGate, ap::kAirGate + 4, 110, 100, 150, 240, 236, 255);
    img.SetColour(ap::kIce, 150, 200, 255);
    img.Ramp(ap::kFireGate, ap::kFireGate + 7, 100, 10, 10, 255, 150, 60);
    img.Ramp(ap::kMetal, ap::kMetal + 9, 40, 44, 56, 200, 204, 214);
    img.SetColour(ap::kPanel, 52, 48, 64);
    img.Ramp(ap::kGold, ap::kGold + 3, 140, 100, 20, 250, 220, 100);
    img.SetColour(ap::kShade, 12, 10, 16);
    img.SetColour(ap::kShade + 1, 22, 20, 28);
    static constexpr uint8_t kUi[12][3] = {{74, 180, 168},  {184, 61, 88},  {195, 58, 21},
                                           {20, 193, 62},   {211, 170, 93}, {189, 115, 57},
                                           {0, 0, 0},       {252, 232, 0},  {144, 64, 28},
                                           {228, 168, 100}, {96, 36, 8},    {255, 255, 255}};
    for (int i = 0; i < 12; ++i) img.SetColour(244 + i, kUi[i][0], kUi[i][1], kUi[i][2]);
}

// ---- Tiles -------------------------------------------------------------------------------------

Image8 Tile() {
    Image8 t(32, 32);
    ArenaPalette(t);
    return t;
}

// The 32 x 32 piece (column c, row r) of a larger picture.
Image8 Piece(const Image8& whole, int c, int r) {
    Image8 t = Tile();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) t.At(x, y) = whole.At(c * 32 + x, r * 32 + y);
    return t;
}

Image8 Grid(int face, int line, uint32_t seed) {
    Image8 t = Tile();
    t.Texture(0, 0, 31, 31, face, 2, seed);
    t.Frame(0, 0, 31, 31, static_cast<uint8_t>(line));
    return t;
}

// A pool of 4 x 4 tiles: ripples of a ramp, darker towards its rim.
Image8 Pool(int first, int count, bool waves) {
    Image8 img(128, 128);
    ArenaPalette(img);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double dx = (x - 63.5) / 64.0, dy = (y - 63.5) / 64.0;
            const double rim = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            const double wave =
                waves ? std::sin((x + 2 * y) * 0.25) : std::sin(x * 0.4) * std::cos(y * 0.3);
            const double v = (1.0 - rim) * 0.7 + 0.15 + 0.15 * wave;
            img.At(x, y) =
                static_cast<uint8_t>(first + std::clamp(static_cast<int>(v * count), 0, count - 1));
        }
    return img;
}

// Bricks of the wall's stone: rows of `h` pixels, joints `w` apart, shifted every other row.
void Bricks(Image8& t, int x1, int y1, int x2, int y2, int w, int h, uint32_t seed) {
    t.Texture(x1, y1, x2, y2, ap::kStone + 14, 6, seed);
    for (int y = y1; y <= y2; y += h) {
        t.Line(x1, y, x2, y, static_cast<uint8_t>(ap::kStone + 4));
        const int shift = ((y - y1) / h) % 2 ? w / 2 : 0;
        for (int x = x1 + shift; x <= x2; x += w)
            t.Line(x, y, x, std::min(y + h - 1, y2), static_cast<uint8_t>(ap::kStone + 4));
    }
}

Image8 HorizontalWall() {
    Image8 t = Grid(ap::kFloor + 1, ap::kFloor + 3, 3);
    Bricks(t, 0, 8, 31, 23, 10, 5, 11);
    t.Line(0, 7, 31, 7, static_cast<uint8_t>(ap::kStone + 26));
    t.Line(0, 24, 31, 24, static_cast<uint8_t>(ap::kStone + 2));
    return t;
}

Image8 VerticalWall() {
    Image8 t = Grid(ap::kFloor + 1, ap::kFloor + 3, 4);
    Bricks(t, 8, 0, 23, 31, 8, 6, 12);
    t.Line(7, 0, 7, 31, static_cast<uint8_t>(ap::kStone + 26));
    t.Line(24, 0, 24, 31, static_cast<uint8_t>(ap::kStone + 2));
    return t;
}

// A corner joins the walls that leave it: north and/or south, west and/or east.
Image8 Corner(bool north, bool south, bool west, bool east) {
    Image8 t = Grid(ap::kFloor + 1, ap::kFloor + 3, 5);
    Bricks(t, 8, 8, 23, 23, 8, 5, 13);
    if (north) Bricks(t, 8, 0, 23, 8, 8, 6, 14);
    if (south) Bricks(t, 8, 23, 23, 31, 8, 6, 15);
    if (west) Bricks(t, 0, 8, 8, 23, 10, 5, 16);
    if (east) Bricks(t, 23, 8, 31, 23, 10, 5, 17);
    t.Frame(8, 8, 23, 23, static_cast<uint8_t>(ap::kStone + 24));
    return t;
}

Image8 Door(bool north) {
    Image8 t = north ? HorizontalWall() : VerticalWall();
    if (north) {
        t.Fill(4, 9, 27, 22, static_cast<uint8_t>(ap::kWood + 3));
        for (int x = 8; x < 27; x += 6) t.Line(x, 9, x, 22, static_cast<uint8_t>(ap::kWood + 1));
        t.Frame(4, 9, 27, 22, static_cast<uint8_t>(ap::kWood + 6));
        t.Point(24, 16, static_cast<uint8_t>(ap::kGold + 3));
    } else {
        t.Fill(9, 4, 22, 27, static_cast<uint8_t>(ap::kWood + 3));
        for (int y = 8; y < 27; y += 6) t.Line(9, y, 22, y, static_cast<uint8_t>(ap::kWood + 1));
        t.Frame(9, 4, 22, 27, static_cast<uint8_t>(ap::kWood + 6));
        t.Point(16, 24, static_cast<uint8_t>(ap::kGold + 3));
    }
    return t;
}

// A gate of 2 x 2 tiles: a ring of its stone round a glowing core.
Image8 Gate(int first, int count) {
    Image8 img(64, 64);
    ArenaPalette(img);
    img.Texture(0, 0, 63, 63, ap::kFloor + 1, 2, 21);
    img.Disc(32, 32, 30, static_cast<uint8_t>(ap::kStone + 6));
    img.Disc(32, 32, 26, static_cast<uint8_t>(first));
    for (int r = 22; r > 0; r -= 4)
        img.Disc(32, 32, r, static_cast<uint8_t>(first + std::min(count - 1, (26 - r) / 4)));
    for (int a = 0; a < 8; ++a) {
        const double t = a * 3.14159265 / 4;
        img.Line(32, 32, 32 + static_cast<int>(24 * std::cos(t)),
                 32 + static_cast<int>(24 * std::sin(t)), static_cast<uint8_t>(first + count - 1));
    }
    img.Disc(32, 32, 4, static_cast<uint8_t>(ap::kGold + 3));
    return img;
}

// ---- The arena screen --------------------------------------------------------------------------

struct ButtonPlace {
    int x, y, width, height; // lower-left corner, as the client reads them
};
constexpr ButtonPlace kButtons[10] = {{409, 390, 47, 52}, {457, 390, 47, 52}, {505, 390, 47, 52},
                                      {409, 449, 47, 52}, {457, 449, 47, 52}, {505, 449, 47, 52},
                                      {565, 386, 56, 64}, {565, 459, 56, 64}, {342, 447, 39, 47},
                                      {293, 447, 39, 47}};

// The icon of a button, centred on (cx, cy).
void Icon(Image8& img, int k, int cx, int cy, uint8_t c) {
    switch (k) {
    case 0: // turn left: an arrow bending west
    case 2: {
        const int s = k == 0 ? -1 : 1;
        img.Line(cx - 8 * s, cy + 8, cx - 8 * s, cy - 4, c);
        img.Line(cx - 8 * s, cy - 4, cx + 6 * s, cy - 4, c);
        img.Triangle(cx + 6 * s, cy - 10, cx + 6 * s, cy + 2, cx + 12 * s, cy - 4, c);
        break;
    }
    case 1: img.Triangle(cx, cy - 12, cx - 10, cy + 4, cx + 10, cy + 4, c); break;
    case 4: img.Triangle(cx, cy + 12, cx - 10, cy - 4, cx + 10, cy - 4, c); break;
    case 3: img.Triangle(cx - 12, cy, cx + 4, cy - 10, cx + 4, cy + 10, c); break;
    case 5: img.Triangle(cx + 12, cy, cx - 4, cy - 10, cx - 4, cy + 10, c); break;
    case 6: // a sword
        img.Line(cx - 12, cy + 14, cx + 12, cy - 14, c);
        img.Line(cx - 11, cy + 14, cx + 13, cy - 14, c);
        img.Line(cx - 12, cy + 4, cx - 2, cy + 14, static_cast<uint8_t>(ap::kGold + 2));
        break;
    case 7: // a star of magic
        for (int a = 0; a < 5; ++a) {
            const double t = a * 2 * 3.14159265 / 5 - 3.14159265 / 2;
            img.Line(cx, cy, cx + static_cast<int>(16 * std::cos(t)),
                     cy + static_cast<int>(16 * std::sin(t)), c);
        }
        img.Disc(cx, cy, 4, c);
        break;
    case 8: // a pack
        img.Fill(cx - 9, cy - 6, cx + 9, cy + 10, c);
        img.Frame(cx - 5, cy - 12, cx + 5, cy - 6, c);
        break;
    case 9: // a scroll
        img.Fill(cx - 8, cy - 10, cx + 8, cy + 10, c);
        for (int y = cy - 6; y <= cy + 6; y += 4)
            img.Line(cx - 5, y, cx + 5, y, static_cast<uint8_t>(ap::kMetal + 1));
        break;
    }
}

// The buttons as they look up, or pressed (darker, the icon a pixel lower and right), drawn with
// the screen's (0, 0) at (ox, oy) of the picture.
void DrawButtons(Image8& img, int ox, int oy, bool pressed) {
    for (int k = 0; k < 10; ++k) {
        const ButtonPlace& b = kButtons[k];
        const int x1 = b.x + ox, x2 = b.x + b.width - 1 + ox;
        const int y1 = b.y - b.height + 1 + oy, y2 = b.y + oy;
        img.Fill(x1, y1, x2, y2, static_cast<uint8_t>(ap::kMetal + (pressed ? 2 : 5)));
        const uint8_t light = static_cast<uint8_t>(ap::kMetal + (pressed ? 0 : 9));
        const uint8_t dark = static_cast<uint8_t>(ap::kMetal + (pressed ? 8 : 0));
        img.Line(x1, y1, x2, y1, light);
        img.Line(x1, y1, x1, y2, light);
        img.Line(x1, y2, x2, y2, dark);
        img.Line(x2, y1, x2, y2, dark);
        const int shift = pressed ? 1 : 0;
        Icon(img, k, (x1 + x2) / 2 + shift, (y1 + y2) / 2 + shift,
             static_cast<uint8_t>(pressed ? ap::kGold + 3 : ap::kGold + 1));
    }
}

Image8 ArenaMaster() {
    Image8 img(640, 480);
    ArenaPalette(img);
    img.Texture(0, 0, 639, 479, ap::kStone + 6, 5, 41);
    // The view, the chat box and the text lines are drawn over by the client.
    img.Frame(3, 3, 391, 391, static_cast<uint8_t>(ap::kStone + 24));
    img.Frame(4, 4, 390, 390, static_cast<uint8_t>(ap::kStone + 2));
    img.Fill(5, 5, 389, 389, 0);
    img.Frame(396, 3, 635, 305, static_cast<uint8_t>(ap::kStone + 24));
    img.Fill(397, 4, 634, 304, static_cast<uint8_t>(ap::kShade));
    img.Fill(405, 312, 553, 330, static_cast<uint8_t>(ap::kShade));
    img.Fill(406, 455, 554, 473, static_cast<uint8_t>(ap::kShade));
    // The panels' frames; panel 2 is a plaque of the arena.
    for (const auto& [x1, y1, x2, y2] : {std::array<int, 4>{5, 396, 95, 435},
                                         {5, 437, 95, 473},
                                         {98, 396, 188, 435},
                                         {98, 437, 188, 473},
                                         {191, 396, 281, 435},
                                         {191, 437, 281, 473}})
        img.Frame(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 0);
    img.Fill(98, 396, 188, 435, static_cast<uint8_t>(ap::kPanel));
    img.Text(104, 401, "TEAM", 2, static_cast<uint8_t>(ap::kGold + 2));
    img.Text(104, 419, "ARENA", 2, static_cast<uint8_t>(ap::kGold + 2));
    // The pad's well, the two large buttons' and the two small ones'.
    img.Fill(405, 334, 556, 453, static_cast<uint8_t>(ap::kShade + 1));
    img.Fill(561, 319, 625, 463, static_cast<uint8_t>(ap::kShade + 1));
    img.Fill(289, 397, 385, 451, static_cast<uint8_t>(ap::kShade + 1));
    DrawButtons(img, 0, 0, false);
    return img;
}

// The pressed buttons at their screen places, for a picture whose top-left is (284, 312).
Image8 PressedButtons() {
    Image8 img(338, 148);
    ArenaPalette(img);
    DrawButtons(img, -284, -312, true);
    return img;
}

// ---- The lobby ---------------------------------------------------------------------------------

Image8 LobbyBackground() {
    Image8 img(640, 480);
    ScenePalette(img);
    img.Texture(0, 0, 639, 479, scene::kShadow + 2, 4, 51);
    img.Fill(2, 2, 637, 37, static_cast<uint8_t>(scene::kShadow + 5));
    img.Fill(4, 62, 413, 274, static_cast<uint8_t>(scene::kShadow + 1));
    img.Fill(417, 40, 636, 448, static_cast<uint8_t>(scene::kShadow + 1));
    // Two crossed swords over the players' list.
    img.Line(450, 140, 600, 320, static_cast<uint8_t>(scene::kStone + 8));
    img.Line(600, 140, 450, 320, static_cast<uint8_t>(scene::kStone + 8));
    // The three buttons.
    for (int x : {417, 492, 565}) {
        img.Fill(x, 452, x + 72, 477, static_cast<uint8_t>(scene::kWood + 6));
        img.Frame(x, 452, x + 72, 477, static_cast<uint8_t>(scene::kGold + 10));
    }
    return img;
}

// The team choice and the match result: a quiet hall with a helm, so that the rosters and the
// records read well over it; entry 200 draws the records' rules.
Image8 HelmHall() {
    Image8 img(640, 480);
    ScenePalette(img);
    img.SetColour(200, 150, 120, 60);
    img.VerticalGradient(0, 479, scene::kShadow + 1, scene::kShadow + 6);
    const uint8_t helm = static_cast<uint8_t>(scene::kShadow + 8);
    img.Disc(320, 230, 120, helm);
    img.Fill(200, 230, 440, 330, helm);
    img.Fill(300, 200, 340, 330, static_cast<uint8_t>(scene::kShadow + 2));
    img.Fill(230, 180, 410, 205, static_cast<uint8_t>(scene::kShadow + 2));
    for (int x = 40; x < 640; x += 140) {
        img.Fill(x, 40, x + 16, 470, static_cast<uint8_t>(scene::kShadow + 4));
        img.Disc(x + 8, 36, 8, static_cast<uint8_t>(scene::kFire + 10));
    }
    return img;
}

} // namespace

void AddArenaAssets(AssetSet& set) {
    ArchiveBuilder& a = set.Archive("ARENA.RES");
    a.AddPcx("ARENMAST.PCX", WritePcx(ArenaMaster()));
    a.AddPcx("BBTN2.PCX", WritePcx(PressedButtons(), 284, 312));
    a.AddPcx("2HANDSW3.PCX", WritePcx(LobbyBackground()));
    a.AddPcx("HELM3.PCX", WritePcx(HelmHall()));
    a.AddPcx("GRID.PCX", WritePcx(Grid(ap::kFloor + 2, ap::kFloor + 5, 1)));
    a.AddPcx("BGRID.PCX", WritePcx(Grid(ap::kWater + 2, ap::kWater + 7, 2)));
    a.AddPcx("KGRID.PCX", WritePcx(Grid(ap::kShade, ap::kStone + 3, 3)));
    a.AddPcx("NDOOR.PCX", WritePcx(Door(true)));
    a.AddPcx("WDOOR.PCX", WritePcx(Door(false)));
    a.AddPcx("HWALL.PCX", WritePcx(HorizontalWall()));
    a.AddPcx("VWALL.PCX", WritePcx(VerticalWall()));
    a.AddPcx("NECNR.PCX", WritePcx(Corner(false, true, true, false)));
    a.AddPcx("NWCNR.PCX", WritePcx(Corner(false, true, false, true)));
    a.AddPcx("SECNR.PCX", WritePcx(Corner(true, false, true, false)));
    a.AddPcx("SWCNR.PCX", WritePcx(Corner(true, false, false, true)));
    const Image8 lava = Pool(ap::kLava, 15, false), water = Pool(ap::kWater, 16, true);
    static constexpr const char* kDigits = "0123";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const std::string rc = std::string(1, kDigits[r]) + kDigits[c];
            a.AddPcx("LAVA" + rc + ".PCX", WritePcx(Piece(lava, c, r)));
            a.AddPcx("WATER" + rc + ".PCX", WritePcx(Piece(water, c, r)));
        }
    struct GateLook {
        const char* letter;
        int first, count;
    };
    static constexpr GateLook kGates[] = {
        {"B", ap::kIceGate, 5}, {"P", ap::kAirGate, 5}, {"R", ap::kFireGate, 8}};
    static constexpr const char* kQuarters[4] = {"UL", "UR", "LL", "LR"};
    for (const GateLook& g : kGates) {
        const Image8 gate = Gate(g.first, g.count);
        for (int q = 0; q < 4; ++q)
            a.AddPcx(std::string(g.letter) + "S" + kQuarters[q] + ".PCX",
                     WritePcx(Piece(gate, q % 2, q / 2)));
    }
}

} // namespace assetgen
