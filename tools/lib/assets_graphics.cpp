// The cursor, the opening picture and the backgrounds of the town screens and taverns (the card
// game's pictures are in assets_cards.cpp).
#include "assets.h"

#include <algorithm>

namespace assetgen {
namespace {

using namespace scene;

constexpr int W = 640, H = 480;

// Fills the whole picture, sky above the horizon and grass from it down, so it has to run before
// anything else is drawn.
void Landscape(Image8& img, int horizon, uint32_t seed) {
    // The sky's shade moves with the row: for a horizon of 260 it goes from kSky + 4 at the top to
    // kSky + 30 at row 259.
    for (int y = 0; y < horizon; ++y)
        img.Fill(0, y, W - 1, y, static_cast<uint8_t>(kSky + 4 + 27 * y / std::max(1, horizon)));
    img.Texture(0, horizon, W - 1, H - 1, kGrass + 3, 6, seed);
    // Far hills.
    for (int x = 0; x < W; ++x) {
        // Two patterns shape the ridge: a sawtooth of 0 to 12 rows, shifted by the seed, and steps
        // of 0, 6 or 12 rows that change every 40 columns. With horizon 260 and seed 5, column 50
        // gives 260 - 20 - 8 - 6 = 226. The sum is unsigned because seed is, so the horizon must
        // be at least 44 to keep it from wrapping.
        const int top = horizon - 20 - ((x * 7 + seed) % 97) / 8 - ((x / 40) % 3) * 6;
        img.Fill(x, top, x, horizon - 1, static_cast<uint8_t>(kGrass + 1));
    }
}

// (x, y) is the wall's upper-left corner; the roof rises above it by roof rows and overhangs 6
// columns on both sides. The house at (60, 120), 70 by 50 with roof 25, has its peak at (95, 95).
void House(Image8& img, int x, int y, int w, int h, int roof) {
    // The seed comes from the position, so houses differ from each other but look the same on
    // every run.
    img.Texture(x, y, x + w, y + h, kStone + 12, 5, static_cast<uint32_t>(x * 31 + y));
    img.Frame(x, y, x + w, y + h, static_cast<uint8_t>(kStone + 2));
    img.Triangle(x - 6, y, x + w + 6, y, x + w / 2, y - roof,
                 static_cast<uint8_t>(roof > 0 ? kRoof + 8 : kRoof));
    img.Line(x - 6, y, x + w / 2, y - roof, static_cast<uint8_t>(kRoof + 2));
    // Door and windows scale with the width, with a floor of 4 for narrow houses. A width of 70
    // gives 14: the door covers columns 88 to 102 of the house at x = 60 and stops one row above
    // the frame's lower edge.
    const int dw = std::max(4, w / 5);
    img.Fill(x + w / 2 - dw / 2, y + h - h / 2, x + w / 2 + dw / 2, y + h - 1,
             static_cast<uint8_t>(kWood + 4));
    img.Fill(x + 4, y + 6, x + 4 + dw / 2 + 2, y + 6 + dw / 2 + 2,
             static_cast<uint8_t>(kGold + 12));
    // Mirrors the left window: both are dw / 2 + 3 columns wide and stand 4 in from their side of
    // the wall.
    img.Fill(x + w - 6 - dw / 2, y + 6, x + w - 4, y + 6 + dw / 2 + 2,
             static_cast<uint8_t>(kGold + 12));
}

// The battlements stand on top of the body, so a tower starts at row y - 6, not y.
void Tower(Image8& img, int x, int y, int w, int h, uint8_t body) {
    img.Fill(x, y, x + w, y + h, body);
    // Teeth are 4 wide with gaps of 4. At w = 60 the last one covers x + 56 to x + 59.
    for (int bx = x; bx <= x + w; bx += 8) img.Fill(bx, y - 6, bx + 3, y - 1, body);
    // The lit slit ends 22 rows below the top and keeps its gold whatever the body colour, so it
    // shows on the black castle too.
    img.Fill(x + w / 2 - 2, y + 12, x + w / 2 + 2, y + 22, static_cast<uint8_t>(kGold + 14));
}

// Centres the title on a plate at the top. Letters advance 18 pixels, so "CASTLE" is 108 wide,
// starts at column 266 and gets a plate from 256 to 378. Up to 34 characters fit on the screen.
// The scenes call this last, so nothing covers the title.
void Banner(Image8& img, const std::string& title) {
    const int scale = 3, width = static_cast<int>(title.size()) * 6 * scale;
    const int x = (W - width) / 2;
    img.Fill(x - 10, 8, x + width + 4, 8 + 7 * scale + 10, static_cast<uint8_t>(kShadow + 2));
    img.Frame(x - 10, 8, x + width + 4, 8 + 7 * scale + 10, static_cast<uint8_t>(kGold + 10));
    img.Text(x, 13, title, scale, static_cast<uint8_t>(kGold + 15));
}

// A room: back wall of stone, floor of boards, pillars and a counter.
void Interior(Image8& img, const std::string& title, int wallTone, uint32_t seed) {
    img.Texture(0, 0, W - 1, 300, kStone + wallTone, 4, seed);
    for (int y = 24; y < 300; y += 24) img.Line(0, y, W - 1, y, static_cast<uint8_t>(kStone + 1));
    // The boards get lighter toward the viewer, from kWood + 3 at row 300 to kWood + 10 at the
    // bottom. The floor also repaints row 300, the wall's last.
    for (int y = 300; y < H; ++y)
        img.Fill(0, y, W - 1, y, static_cast<uint8_t>(kWood + 3 + (y - 300) * 8 / 180));
    // The seams fan out from the middle to suggest depth: the one at 320 runs straight down, while
    // the one at 0 ends at column -106, outside the picture.
    for (int x = 0; x < W; x += 64)
        img.Line(x, 300, x + (x - W / 2) / 3, H - 1, static_cast<uint8_t>(kWood + 1));
    // The pillars come after the floor because their feet reach 20 rows into it. The darker right
    // edge makes them look round.
    for (int px : {40, 560}) {
        img.Fill(px, 40, px + 40, 320, static_cast<uint8_t>(kStone + 18));
        img.Fill(px + 30, 40, px + 40, 320, static_cast<uint8_t>(kStone + 10));
    }
    img.Fill(160, 330, 480, 380, static_cast<uint8_t>(kWood + 9));
    img.Fill(160, 330, 480, 336, static_cast<uint8_t>(kWood + 13));
    img.Fill(240, 90, 400, 220, static_cast<uint8_t>(kShadow + 1)); // a doorway or hearth
    // The disc's radius is half the opening's width, so it rounds the top into an arch over the
    // same columns, 240 to 400. Its highest row is 10, just under the beam drawn next.
    img.Disc(320, 90, 80, static_cast<uint8_t>(kShadow + 1));
    img.Fill(230, 0, 410, 9, static_cast<uint8_t>(kStone + 4));
    for (int i = 0; i < 5; ++i) img.Disc(120 + i * 100, 60, 6, static_cast<uint8_t>(kFire + 12));
    Banner(img, title);
}

void Exterior(Image8& img, const std::string& title, uint32_t seed) {
    Landscape(img, 260, seed);
    Tower(img, 120, 120, 60, 160, static_cast<uint8_t>(kStone + 8));
    Tower(img, 460, 120, 60, 160, static_cast<uint8_t>(kStone + 8));
    // The wall fills the space between the towers, from the left one's right edge (120 + 60 = 180)
    // to the right one's left edge at 460. All three end at row 280, 20 rows below the horizon, so
    // they stand on the grass.
    img.Fill(180, 160, 460, 280, static_cast<uint8_t>(kStone + 11));
    img.Disc(320, 230, 40, static_cast<uint8_t>(kShadow + 1));
    img.Fill(280, 230, 360, 280, static_cast<uint8_t>(kShadow + 1));
    img.Triangle(320, 280, 250, H - 1, 390, H - 1, static_cast<uint8_t>(kStone + 16));
    Banner(img, title);
}

// Paints from the ground up: grass, river, roads, then buildings. Later steps rely on covering
// earlier ones.
Image8 TownMap(const std::string& title, uint32_t seed, bool arena) {
    Image8 img(W, H);
    ScenePalette(img);
    img.Texture(0, 0, W - 1, H - 1, kGrass + 4, 6, seed);
    // A river and the roads.
    for (int x = 0; x < W; ++x) {
        // The river's centre zigzags between rows 380 and 400 with a period of 160 columns: 380 at
        // x = 0, 400 at x = 80 and 390 again at x = 120.
        const int cy = 380 + (x % 160 < 80 ? x % 80 : 80 - x % 80) / 4;
        img.Fill(x, cy - 10, x, cy + 10, static_cast<uint8_t>(kWater + 8));
    }
    img.Fill(0, 230, W - 1, 244, static_cast<uint8_t>(kStone + 14));
    // Drawn after the river, so the road crosses it like a bridge.
    img.Fill(310, 60, 326, H - 1, static_cast<uint8_t>(kStone + 14));
    if (arena) {
        img.Disc(320, 150, 90, static_cast<uint8_t>(kStone + 10));
        img.Disc(320, 150, 70, static_cast<uint8_t>(kGold + 4));
    } else {
        // Each row is x, y, width, height. The upper houses all stand on row 170 and the lower
        // ones on row 340, whose roofs start at row 250 or below. That keeps them clear of the
        // road at 230..244 and of the river, which begins at row 370.
        const int houses[][4] = {{60, 120, 70, 50},  {180, 110, 60, 60}, {400, 120, 80, 50},
                                 {520, 100, 70, 70}, {60, 280, 90, 60},  {200, 290, 70, 50},
                                 {420, 280, 70, 60}, {530, 290, 60, 50}};
        for (const auto& h : houses) House(img, h[0], h[1], h[2], h[3], h[3] / 2);
        Tower(img, 290, 60, 56, 40, static_cast<uint8_t>(kStone + 6));
    }
    Banner(img, title);
    return img;
}

Image8 Welcome() {
    Image8 img(W, H);
    ScenePalette(img);
    for (int y = 0; y < 330; ++y)
        img.Fill(0, y, W - 1, y, static_cast<uint8_t>(kShadow + y * 10 / 330));
    // A fixed start value makes the stars fall in the same places on every run. The unsigned
    // product wraps around by design, and the shifts take the column and row from the higher bits.
    uint32_t s = 12345;
    for (int i = 0; i < 120; ++i) {
        s = s * 1103515245 + 12345;
        img.Point((s >> 8) % W, (s >> 20) % 300, static_cast<uint8_t>(kGold + 15));
    }
    img.Disc(520, 80, 30, static_cast<uint8_t>(kGold + 13));
    // A second disc in a dark shade near that of the sky, shifted up and left, bites the crescent
    // out of the moon. It must follow the full disc.
    img.Disc(508, 72, 26, static_cast<uint8_t>(kShadow + 3)); // a crescent
    for (int y = 330; y < H; ++y)
        img.Fill(0, y, W - 1, y, static_cast<uint8_t>(kShadow + 6 + (y - 330) / 20));
    const uint8_t castle = static_cast<uint8_t>(kShadow);
    Tower(img, 180, 200, 40, 140, castle);
    Tower(img, 420, 200, 40, 140, castle);
    Tower(img, 295, 140, 50, 200, castle);
    img.Fill(220, 250, 420, 340, castle);
    // The spire's base is row 134, the top of the middle tower's teeth (140 - 6).
    img.Triangle(295, 134, 345, 134, 320, 90, castle);
    const std::string title = "MORVANDEL";
    const int scale = 6, width = static_cast<int>(title.size()) * 6 * scale;
    // The shadow goes first, 3 pixels right and down, so the gold letters lie over it.
    img.Text((W - width) / 2 + 3, 383, title, scale, static_cast<uint8_t>(kShadow + 1));
    img.Text((W - width) / 2, 380, title, scale, static_cast<uint8_t>(kGold + 14));
    return img;
}

// An arrow, tip at the upper-left: black edge (X, interface colour 250), white body (o, 255),
// colour 0 around it. The picture's top row is left empty: the cursor takes rows 1 to 32.
Image8 MousePointer() {
    static constexpr const char* kArrow[] = {
        "X",           "XX",           "XoX",        "XooX",      "XoooX",
        "XooooX",      "XoooooX",      "XooooooX",   "XoooooooX", "XooooooooX",
        "XoooooooooX", "XooooooXXXXX", "XoooXooX",   "XooXXooX",  "XoX  XooX",
        "XX   XooX",   "X     XooX",   "      XooX", "       XX"};
    Image8 img(32, 32, 0);
    ScenePalette(img);
    int y = 1;
    for (const char* row : kArrow) {
        // Rows may differ in length: the loop stops at the string's end, and blanks or missing
        // pixels keep colour 0. The 19 strings fill picture rows 1 to 19.
        for (int x = 0; row[x]; ++x) {
            if (row[x] == 'X') img.At(x, y) = 250;
            if (row[x] == 'o') img.At(x, y) = 255;
        }
        ++y;
    }
    return img;
}

struct Scene {
    const char* archive;
    const char* name;
    const char* title;
    enum Kind { kInterior, kExterior, kMap, kArenaMap } kind;
    // Added to kStone for the wall; only interiors read it.
    int tone;
};

// The order matters, as an entry's position gives its seed: CASTLE, the fifth, gets 5. A scene put
// in the middle changes the textures of those after it.
constexpr Scene kScenes[] = {
    {"GEN.RES", "VMAP256.PCX", "MORVANDEL", Scene::kMap, 0},
    {"GEN.RES", "BLKSMT12.PCX", "BLACK SMITH", Scene::kInterior, 4},
    {"GEN.RES", "WIZSTD.PCX", "WIZARD'S STUDY", Scene::kInterior, 2},
    {"GEN.RES", "GH.PCX", "GUILD HALL", Scene::kInterior, 8},
    {"GEN.RES", "CAS2.PCX", "CASTLE", Scene::kExterior, 0},
    {"GEN.RES", "TRAINGRN.PCX", "TRAINING GROUND", Scene::kExterior, 0},
    {"GEN.RES", "HE12.PCX", "HOUSE OF ELDERS", Scene::kInterior, 10},
    {"GEN.RES", "CASHALL1.PCX", "WEST HALL", Scene::kInterior, 6},
    {"GEN.RES", "CASHALL2.PCX", "INTERSECTION", Scene::kInterior, 7},
    {"GEN.RES", "GRTHALL1.PCX", "GREAT HALL", Scene::kInterior, 12},
    {"GEN.RES", "VMAP2.PCX", "ARENA DISTRICT", Scene::kArenaMap, 0},
    {"GEN.RES", "CASHALL4.PCX", "NORTH WING ENTRY", Scene::kInterior, 5},
    {"GEN.RES", "CASHALL5.PCX", "NORTH WING", Scene::kInterior, 9},
    {"GEN2.RES", "PGNCOOP.PCX", "PIGEON COOP", Scene::kInterior, 3},
    {"GEN2.RES", "GC.PCX", "CHARACTER", Scene::kInterior, 1},
    {"GEN2.RES", "EQF_P.PCX", "EQUIPMENT", Scene::kInterior, 2},
    {"GEN2.RES", "EQM_P.PCX", "EQUIPMENT", Scene::kInterior, 2},
    {"ARENA.RES", "ARENAENT.PCX", "CHALLENGE ARENA", Scene::kExterior, 0},
    {"ARENA.RES", "HELM3.PCX", "MATCH RESULTS", Scene::kInterior, 11},
    {"GEN.RES", "TAV1.PCX", "GOLDEN SKULL", Scene::kInterior, 3},
    {"GEN.RES", "TAV2.PCX", "COMMON ROOM", Scene::kInterior, 5},
    {"GEN.RES", "TAV3.PCX", "CASTLE CREEP", Scene::kInterior, 1},
    {"GEN.RES", "TAV4.PCX", "ROUGHHOUSE", Scene::kInterior, 7},
    {"GEN.RES", "TAV5.PCX", "NOBLES' PARLOR", Scene::kInterior, 10},
    {"GEN.RES", "FRAC2.PCX", "STRANGE TAVERN", Scene::kInterior, 0},
};

} // namespace

void AddGraphicsAssets(AssetSet& set) {
    set.Archive("GEN.RES").AddBmp("MOUSEPTR.BMP", WriteBmp(MousePointer()));
    set.Archive("GEN.RES").AddPcx("VQ_WELC.PCX", WritePcx(Welcome()));
    uint32_t seed = 1;
    for (const Scene& s : kScenes) {
        Image8 img;
        if (s.kind == Scene::kMap || s.kind == Scene::kArenaMap) {
            img = TownMap(s.title, seed, s.kind == Scene::kArenaMap);
        } else {
            // The sized picture has to be assigned before ScenePalette, since the assignment
            // replaces the whole image. TownMap sets up its own palette, so its branch needs
            // neither step.
            img = Image8(W, H);
            ScenePalette(img);
            if (s.kind == Scene::kInterior) {
                Interior(img, s.title, s.tone, seed);
            } else {
                Exterior(img, s.title, seed);
            }
        }
        set.Archive(s.archive).AddPcx(s.name, WritePcx(img));
        ++seed;
    }
}

} // namespace assetgen
