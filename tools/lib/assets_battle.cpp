// The party battle: the screen picture, the pressed buttons, the floors, walls, doors and corner
// pieces of the battle archive, and every animation file of the animation archive.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "can_writer.h"

namespace assetgen {
namespace {

// ---- The battle archive's pictures
// --------------------------------------------------------------- They share one palette that uses
// only entry 0 and entries 122 to 255: the animation files get entries 1 to 121.
namespace bp {
// Draws the party battle's pictures and animation cells in code and adds them to two archives,
// BATTLE.RES and ANIMS.RES. A picture starts with the shared palette, is painted in layers where
// later shapes cover earlier ones, and is then written as PCX. An animation is built from small
// sketches: a draw function paints one cell for an action and a frame, the cell is stored with its
// index, and the colours in use are collected once the cells are complete. The two halves share no
// state, but their palette entries must stay apart.
inline constexpr int kFloor = 122;  // 122..137
inline constexpr int kWall = 138;   // 138..153
inline constexpr int kLava = 154;   // 154..169
inline constexpr int kWater = 170;  // 170..185
inline constexpr int kWood = 186;   // 186..201
inline constexpr int kMetal = 202;  // 202..221
inline constexpr int kPanel = 222;  // the party panels' fill
inline constexpr int kButton = 223; // 223..231
inline constexpr int kGold = 232;   // 232..243
} // namespace bp

// Must run before the picture is written; the drawing code picks its colours by their place in
// these ramps. Entries 1 to 121 stay black here.
void BattlePalette(Image8& img) {
    img.palette.fill(0);
    // Each ramp runs from dark to light with both ends included, so base + 0 is a seam colour and
    // base + 15 a highlight. An index past the end of a ramp lands in the next material.
    img.Ramp(bp::kFloor, bp::kFloor + 15, 44, 40, 36, 128, 120, 108);
    img.Ramp(bp::kWall, bp::kWall + 15, 50, 52, 64, 176, 176, 188);
    img.Ramp(bp::kLava, bp::kLava + 15, 110, 16, 0, 255, 210, 60);
    img.Ramp(bp::kWater, bp::kWater + 15, 8, 26, 84, 90, 160, 236);
    img.Ramp(bp::kWood, bp::kWood + 15, 56, 32, 12, 176, 124, 64);
    img.Ramp(bp::kMetal, bp::kMetal + 19, 30, 28, 26, 190, 172, 136);
    img.SetColour(bp::kPanel, 52, 40, 30);
    img.Ramp(bp::kButton, bp::kButton + 8, 34, 44, 64, 150, 170, 210);
    img.Ramp(bp::kGold, bp::kGold + 11, 110, 72, 8, 255, 232, 120);
    Image8 scene;
    ScenePalette(scene);
    // The palette is a flat list of red, green and blue bytes, hence the factor 3. Entries 244 to
    // 255 are taken from the scene palette, so they are the same in both.
    std::copy(scene.palette.begin() + 244 * 3, scene.palette.end(), img.palette.begin() + 244 * 3);
}

// Narrows without a check; the index must lie between 0 and 255.
uint8_t C(int index) { return static_cast<uint8_t>(index); }

// A raised (or pressed) bevel over a rectangle, corners inclusive.
void Bevel(Image8& img, int x1, int y1, int x2, int y2, bool pressed) {
    img.Fill(x1, y1, x2, y2, C(bp::kButton + 4));
    const uint8_t light = C(bp::kButton + 8), dark = C(bp::kButton);
    // Two rings, the second one pixel further in, make the edge two pixels wide. Swapping light
    // and dark turns a raised button into a sunken one.
    for (int i = 0; i < 2; ++i) {
        img.Line(x1 + i, y1 + i, x2 - i, y1 + i, pressed ? dark : light);
        img.Line(x1 + i, y1 + i, x1 + i, y2 - i, pressed ? dark : light);
        // Bottom and right are drawn last, so they own the corner pixels they share with the other
        // two sides.
        img.Line(x1 + i, y2 - i, x2 - i, y2 - i, pressed ? light : dark);
        img.Line(x2 - i, y1 + i, x2 - i, y2 - i, pressed ? light : dark);
    }
}

// The pad's arrows: 0 turn left, 1 forward, 2 turn right, 3 step left, 4 back, 5 step right.
void PadIcon(Image8& img, int b, int x, int y) {
    const uint8_t c = C(bp::kGold + 9);
    // The middle of a 47 by 52 button. A change of the button's size in PadButton has to be
    // followed here.
    const int cx = x + 23, cy = y + 26;
    switch (b) {
    case 0:
        img.Triangle(cx - 12, cy - 4, cx - 2, cy - 12, cx - 2, cy + 4, c);
        img.Fill(cx - 2, cy - 6, cx + 8, cy - 2, c);
        img.Fill(cx + 4, cy - 6, cx + 8, cy + 12, c);
        break;
    case 2:
        img.Triangle(cx + 12, cy - 4, cx + 2, cy - 12, cx + 2, cy + 4, c);
        img.Fill(cx - 8, cy - 6, cx + 2, cy - 2, c);
        img.Fill(cx - 8, cy - 6, cx - 4, cy + 12, c);
        break;
    case 1:
        img.Triangle(cx, cy - 14, cx - 10, cy - 2, cx + 10, cy - 2, c);
        img.Fill(cx - 3, cy - 2, cx + 3, cy + 12, c);
        break;
    case 4:
        img.Triangle(cx, cy + 14, cx - 10, cy + 2, cx + 10, cy + 2, c);
        img.Fill(cx - 3, cy - 12, cx + 3, cy + 2, c);
        break;
    case 3:
        img.Triangle(cx - 14, cy, cx - 2, cy - 10, cx - 2, cy + 10, c);
        img.Fill(cx - 2, cy - 3, cx + 12, cy + 3, c);
        break;
    case 5:
        img.Triangle(cx + 14, cy, cx + 2, cy - 10, cx + 2, cy + 10, c);
        img.Fill(cx - 12, cy - 3, cx + 2, cy + 3, c);
        break;
    }
}

// Draws both states, so the raised and the pressed pad match pixel for pixel in size. Coordinates
// include both corners, which makes the button 47 wide and 52 tall. The icon shifts by one pixel
// when pressed, as if it moved with the button.
void PadButton(Image8& img, int b, int x, int y, bool pressed) {
    Bevel(img, x, y, x + 46, y + 51, pressed);
    PadIcon(img, b, x + (pressed ? 1 : 0), y + (pressed ? 1 : 0));
}

void SwordIcon(Image8& img, int x, int y) {
    img.Line(x + 28, y + 8, x + 28, y + 44, C(bp::kMetal + 19));
    img.Line(x + 29, y + 8, x + 29, y + 44, C(bp::kMetal + 15));
    img.Fill(x + 20, y + 44, x + 37, y + 47, C(bp::kGold + 8));
    img.Fill(x + 27, y + 48, x + 30, y + 56, C(bp::kWood + 6));
}

// 56 by 64 pixels, exactly the size of the picture PressedWeapon makes.
void WeaponButton(Image8& img, int x, int y, bool pressed) {
    Bevel(img, x, y, x + 55, y + 63, pressed);
    SwordIcon(img, x + (pressed ? 1 : 0), y + (pressed ? 1 : 0));
}

Image8 CombatMaster() {
    Image8 img(640, 480);
    BattlePalette(img);
    img.Texture(0, 0, 639, 479, bp::kMetal + 4, 4, 91);
    // The battlefield: stone squares, each with a darker seam on its right and lower edge.
    img.Frame(2, 2, 391, 391, C(bp::kMetal + 16));
    img.Frame(3, 3, 390, 390, C(bp::kMetal + 1));
    // Clears the field to colour 0 before the squares go on. They cover 5 to 388, so a one-pixel
    // line of colour 0 stays between them and the frame.
    img.Fill(4, 4, 389, 389, 0);
    for (int sx = 0; sx < 12; ++sx)
        for (int sy = 0; sy < 12; ++sy) {
            const int x = sx * 32 + 5, y = sy * 32 + 5;
            // The seed differs for each of the 144 squares, because sy stays below 13; so no two
            // squares ask for the same seed.
            img.Texture(x, y, x + 31, y + 31, bp::kFloor + 6, 4,
                        static_cast<uint32_t>(sx * 13 + sy));
            // Drawn after the texture, which would otherwise cover the seam.
            img.Line(x + 31, y, x + 31, y + 31, C(bp::kFloor + 2));
            img.Line(x, y + 31, x + 31, y + 31, C(bp::kFloor + 2));
        }
    // The message log, the party panels, the status and attack type boxes.
    img.Frame(396, 3, 635, 305, C(bp::kMetal + 16));
    img.Fill(397, 4, 634, 304, 0);
    img.Frame(3, 394, 283, 475, C(bp::kMetal + 16));
    img.Fill(4, 395, 282, 474, C(bp::kPanel));
    img.Frame(405, 312, 553, 330, C(bp::kMetal + 16));
    img.Fill(406, 313, 552, 329, 0);
    img.Frame(406, 455, 554, 473, C(bp::kMetal + 16));
    img.Fill(407, 456, 553, 472, 0);
    // The movement pad: lower-left corners (409, 390) ... (505, 449).
    const int corners[6][2] = {{409, 390}, {457, 390}, {505, 390},
                               {409, 449}, {457, 449}, {505, 449}};
    // The table holds lower-left corners while PadButton wants the upper-left, 51 pixels higher:
    // 390 becomes 339.
    for (int b = 0; b < 6; ++b) PadButton(img, b, corners[b][0], corners[b][1] - 51, false);
    WeaponButton(img, 565, 323, false);
    // The spell button: a star.
    Bevel(img, 565, 395, 620, 459, false);
    img.Triangle(592, 402, 580, 440, 605, 440, C(bp::kGold + 10));
    // The second triangle points down over the first, which makes a six-pointed star.
    img.Triangle(592, 452, 580, 414, 605, 414, C(bp::kGold + 10));
    img.Disc(592, 427, 5, C(bp::kGold + 4));
    // Statistics (a scroll) and inventory (a bag).
    Bevel(img, 293, 400, 332, 447, false);
    img.Fill(302, 410, 323, 437, C(bp::kGold + 11));
    for (int y = 415; y <= 432; y += 5) img.Line(305, y, 320, y, C(bp::kWood + 2));
    Bevel(img, 342, 400, 381, 447, false);
    img.Disc(361, 428, 12, C(bp::kWood + 8));
    img.Fill(356, 408, 366, 416, C(bp::kWood + 5));
    return img;
}

// The same pad with all six buttons down. The corners keep the master's spacing of 48 across and
// 59 down, so the picture lines up with the master at (407, 334). Moving a button means changing
// both tables.
Image8 PressedPad() {
    Image8 img(146, 116);
    BattlePalette(img);
    const int corners[6][2] = {{2, 56}, {50, 56}, {98, 56}, {2, 115}, {50, 115}, {98, 115}};
    for (int b = 0; b < 6; ++b) PadButton(img, b, corners[b][0], corners[b][1] - 51, true);
    return img;
}

// Drawn at the origin with no margin, so it covers the raised weapon button exactly when placed at
// (565, 323).
Image8 PressedWeapon() {
    Image8 img(56, 64);
    BattlePalette(img);
    WeaponButton(img, 0, 0, true);
    return img;
}

// One tile for both lava and water. base must be the start of a 16-shade ramp, as shades up to
// base + 13 are used.
Image8 Floor(int base, uint32_t seed, bool waves) {
    Image8 img(128, 128);
    BattlePalette(img);
    img.Texture(0, 0, 127, 127, base + 5, 6, seed);
    for (int y = 6; y < 128; y += 12)
        for (int x = 0; x < 128; ++x) {
            // dy runs from -2 to 2. Waves use it in full; otherwise whole-number halving leaves
            // -1, 0 or 1, which gives flatter ripples.
            const int dy = static_cast<int>(std::lround(2 * std::sin((x + y) * 0.2)));
            img.Point(x, y + (waves ? dy : dy / 2), C(base + 13));
        }
    return img;
}

// Lays a brick pattern of blocks 16 wide and 8 high inside a rectangle whose corners are included.
// Walls, door posts and corner pieces share it, so their stone matches.
void StoneBlocks(Image8& img, int x1, int y1, int x2, int y2, uint32_t seed) {
    img.Texture(x1, y1, x2, y2, bp::kWall + 7, 5, seed);
    for (int y = y1; y <= y2; y += 8) img.Line(x1, y, x2, y, C(bp::kWall + 1));
    // Odd rows start 8 pixels further right, which staggers the upright joints. The last row is
    // cut at y2 so that a joint does not run out of the rectangle.
    for (int y = y1, row = 0; y <= y2; y += 8, ++row)
        for (int x = x1 + (row % 2) * 8; x <= x2; x += 16)
            img.Line(x, y, x, std::min(y + 7, y2), C(bp::kWall + 1));
    // Comes last, so the dark edge covers the ends of the joints.
    img.Frame(x1, y1, x2, y2, C(bp::kWall));
}

Image8 Wall(int w, int h, uint32_t seed) {
    Image8 img(w, h);
    BattlePalette(img);
    StoneBlocks(img, 0, 0, w - 1, h - 1, seed);
    return img;
}

// A door across its opening: planks between two posts; colour 0 around it lets the floor show.
Image8 Door(bool horizontal) {
    // Three 32-pixel squares long and one wide, with one extra pixel on each side: 96 + 2 by 32 +
    // 2.
    const int w = horizontal ? 98 : 34, h = horizontal ? 34 : 98;
    Image8 img(w, h);
    BattlePalette(img);
    if (horizontal) {
        img.Fill(0, 4, 97, 29, C(bp::kWood + 6));
        for (int x = 6; x < 92; x += 10) img.Line(x, 5, x, 28, C(bp::kWood + 2));
        // The posts go over the planks' ends, so they must be drawn after them. The two branches
        // are the same door turned by a quarter; keep their numbers in step.
        StoneBlocks(img, 0, 0, 6, 33, 3);
        StoneBlocks(img, 91, 0, 97, 33, 4);
        img.Disc(49, 17, 3, C(bp::kGold + 9));
    } else {
        img.Fill(4, 0, 29, 97, C(bp::kWood + 6));
        for (int y = 6; y < 92; y += 10) img.Line(5, y, 28, y, C(bp::kWood + 2));
        StoneBlocks(img, 0, 0, 33, 6, 5);
        StoneBlocks(img, 0, 91, 33, 97, 6);
        img.Disc(17, 49, 3, C(bp::kGold + 9));
    }
    return img;
}

// A corner piece: a pillar whose shading tells which walls meet there.
Image8 Corner(int kind) {
    Image8 img(32, 32);
    BattlePalette(img);
    StoneBlocks(img, 0, 0, 31, 31, static_cast<uint32_t>(40 + kind));
    img.Disc(16, 16, 9, C(bp::kWall + 12));
    // kind runs from 1 to 6, giving six neighbouring shades that stay inside the wall ramp.
    img.Disc(16, 16, 5, C(bp::kWall + 4 + kind));
    return img;
}

void AddBattlePictures(AssetSet& set) {
    ArchiveBuilder& a = set.Archive("BATTLE.RES");
    a.AddPcx("COMBMAST.PCX", WritePcx(CombatMaster()));
    a.AddPcx("CBUTDEP.PCX", WritePcx(PressedPad()));
    a.AddPcx("SBUTDEP.PCX", WritePcx(PressedWeapon()));
    a.AddPcx("LAVA.PCX", WritePcx(Floor(bp::kLava, 7, false)));
    a.AddPcx("WATER.PCX", WritePcx(Floor(bp::kWater, 8, true)));
    a.AddPcx("VERTWALL.PCX", WritePcx(Wall(32, 96, 11)));
    a.AddPcx("HORZWALL.PCX", WritePcx(Wall(96, 32, 12)));
    a.AddPcx("NDOOR.PCX", WritePcx(Door(true)));
    a.AddPcx("WDOOR.PCX", WritePcx(Door(false)));
    // The order matters: a name's place plus one is the kind passed to Corner, so SWCRNR.PCX gets
    // shade 1 and VCNR.PCX shade 6.
    const char* corners[] = {"SWCRNR.PCX", "SECRNR.PCX", "HCNR.PCX",
                             "NWCRNR.PCX", "NECRNR.PCX", "VCNR.PCX"};
    for (int k = 0; k < 6; ++k) a.AddPcx(corners[k], WritePcx(Corner(k + 1)));
}

// ---- Animation files ---------------------------------------------------------------------------
// One 6-bit palette for every file, so that equal colours share screen entries.

enum Colour : uint8_t {
    // Starts at 1 because CollectColours skips index 0.
    kOutline = 1,
    kShade,
    kSkin,
    kSkinDark,
    kHair,
    kSteel,
    kSteelDark,
    kWoodC,
    kGoldC,
    kWhite,
    kRed,
    kBlue,
    kGreen,
    kPurple,
    kOrange,
    kTeal,
    kOrc,
    kOrcDark,
    kSpiderBlack,
    kSpiderRed,
    kSlime,
    kAcid,
    kGoo,
    kBone,
    kBoneDark,
    kDemon,
    kEyeYellow,
    kEyeRed,
    kFireRed,
    kFireOrange,
    kFireYellow,
    kIceLight,
    kIceBlue,
    kViolet,
    kPink,
    kGlowGreen,
    kCyan,
    kGlowBlue,
    kGlowWhite,
    kVoid,
    kTroll,
    kRaptor,
    kBeetleBlue,
    kBeetleRed,
    kBeetleGreen,
    kPlasma,
    // Not a colour but the size of kRgb, 47. New colours go before it, and the highest index must
    // stay below 122, where the pictures' entries begin.
    kColourCount
};

// Levels run from 0 to 63. Rows follow the order of the enum, with one for the unused 0. A missing
// row would not fail to build; the last colours would silently turn black.
constexpr uint8_t kRgb[kColourCount][3] = {
    {0, 0, 0},    {4, 4, 6},    {12, 12, 14}, {52, 40, 30}, {40, 28, 20}, {24, 14, 6},
    {44, 46, 50}, {28, 30, 34}, {34, 22, 10}, {60, 50, 12}, {58, 58, 56}, {50, 10, 8},
    {10, 20, 52}, {12, 40, 14}, {36, 10, 40}, {56, 30, 4},  {8, 44, 44},  {20, 42, 12},
    {12, 28, 6},  {10, 8, 16},  {46, 8, 8},   {16, 56, 16}, {44, 56, 8},  {56, 16, 16},
    {54, 52, 44}, {36, 34, 28}, {40, 12, 44}, {62, 60, 20}, {60, 4, 4},   {63, 16, 0},
    {63, 40, 0},  {63, 60, 24}, {40, 56, 63}, {16, 36, 60}, {40, 20, 63}, {63, 20, 50},
    {20, 63, 30}, {20, 60, 63}, {20, 30, 63}, {60, 60, 62}, {6, 4, 22},   {30, 38, 28},
    {42, 30, 14}, {14, 20, 44}, {44, 18, 10}, {18, 34, 14}, {50, 30, 63},
};

// A cell drawn in 32 units whatever its size.
struct Sketch {
    // The scale is 1 for 32-pixel cells and 2 for 64-pixel ones. Sizes should be multiples of 32,
    // since the division drops the rest.
    explicit Sketch(int size) : img(size, size), s(size / 32) {}
    Image8 img;
    int s;
    // Half a unit is added so that the centre sits in the middle of its unit: at scale 2, unit 16
    // becomes pixel 33.
    void Disc(int x, int y, int r, uint8_t c) { img.Disc(x * s + s / 2, y * s + s / 2, r * s, c); }
    // Sets 64 separate points rather than a closed line, so wide rings look dotted. The points are
    // rounded after scaling, which lets large cells use their finer grid.
    void Ring(int x, int y, int r, uint8_t c) {
        for (int a = 0; a < 64; ++a) {
            const double t = a * 6.2831853 / 64;
            img.Point(static_cast<int>(std::lround((x + r * std::cos(t)) * s)),
                      static_cast<int>(std::lround((y + r * std::sin(t)) * s)), c);
        }
    }
    // Repeats the line s times, each one pixel further right, so that upright lines keep their
    // weight in large cells.
    void Line(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int k = 0; k < s; ++k) img.Line(x0 * s + k, y0 * s, x1 * s + k, y1 * s, c);
    }
    void Fill(int x1, int y1, int x2, int y2, uint8_t c) {
        // The far edge grows by s - 1 to cover its whole unit: 6 to 25 at scale 2 fills pixels 12
        // to 51.
        img.Fill(x1 * s, y1 * s, x2 * s + s - 1, y2 * s + s - 1, c);
    }
    // The larger outline disc has to come first, or it would hide the coloured one.
    void Outlined(int x, int y, int r, uint8_t c) {
        Disc(x, y, r + 1, kOutline);
        Disc(x, y, r, c);
    }
};

enum class Weapon { None, Sword, Axe, Mace, Bow, Flask, Staff };

struct Look {
    uint8_t body, head, skin;
    Weapon weapon;
};

// A figure seen from above, facing south (down the cell).
void Figure(Sketch& k, const Look& look, int action, int frame) {
    // Walking frames give 0, 2, 0, -2. One foot adds the value and the other subtracts it, so they
    // swing in opposite directions.
    const int step = action == 2 ? (frame % 2 == 0 ? 0 : frame == 1 ? 2 : -2) : 0;
    k.Disc(12, 21 + step, 2, kShade);
    k.Disc(20, 21 - step, 2, kShade);
    k.Outlined(16, 15, 7, look.body);
    // The right hand (screen left) moves forward as the action goes on.
    const int reach = action >= 3 ? frame * 3 : 0;
    const int hx = 9, hy = 17 + reach;
    k.Outlined(hx, hy, 2, look.skin);
    // In actions 7 and 8 the other hand comes forward as well.
    k.Outlined(23, action == 8 || action == 7 ? 21 : 17, 2, look.skin);
    k.Outlined(16, 15, 4, look.head);
    k.Disc(16, 18, 2, look.skin);
    k.img.Point(15 * k.s, 19 * k.s, kOutline);
    k.img.Point(17 * k.s, 19 * k.s, kOutline);
    // Actions 3, 5, 6 and 7 each force their own weapon. In the remaining actions that draw one,
    // the figure holds the weapon from its look.
    Weapon w = look.weapon;
    if (action == 5) w = Weapon::Axe;
    if (action == 6) w = Weapon::Mace;
    if (action == 7) w = Weapon::Bow;
    if (action == 3) w = Weapon::Flask;
    // Draws a ring that grows from 1 to 3 units in front of the figure and returns early, so no
    // weapon is drawn over it.
    if (action == 8) {
        k.Ring(16, 25, 1 + frame, kViolet);
        k.Disc(16, 25, 1, kGlowWhite);
        return;
    }
    // Action 4 swings the tip across the front: with the hand at 9, the tip goes to 7, 9 and 11.
    // In other actions it points straight ahead.
    const int tx = hx - (action == 4 ? 2 - frame * 2 : 0), ty = hy + 8;
    switch (w) {
    case Weapon::Sword:
        k.Line(hx, hy, tx, ty, kSteel);
        k.Line(hx - 1, hy + 1, hx + 1, hy + 1, kGoldC);
        break;
    case Weapon::Axe:
        k.Line(hx, hy, tx, ty, kWoodC);
        k.Fill(tx - 2, ty - 2, tx + 1, ty, kSteel);
        break;
    case Weapon::Mace:
        k.Line(hx, hy, tx, ty, kWoodC);
        k.Disc(tx, ty, 2, kSteelDark);
        break;
    case Weapon::Bow:
        k.Line(10, 24, 22, 24, kWoodC);
        // The arrow's end moves back one unit per frame, from 27 to 25, as the string is drawn.
        k.Line(16, 18, 16, 27 - frame, kWhite);
        break;
    case Weapon::Flask: k.Disc(hx, hy + 2, 2, kGreen); break;
    case Weapon::Staff: k.Line(hx, hy - 6, hx, hy + 8, kWoodC); break;
    case Weapon::None: break;
    }
}

void Spider(Sketch& k, uint8_t body, uint8_t mark, int action, int frame) {
    // Walking flips the legs between two poses. Neighbouring legs, and the two sides, get opposite
    // signs so that they do not move together.
    const int wiggle = action == 2 ? (frame % 2 ? 2 : -2) : 0;
    for (int i = 0; i < 4; ++i) {
        const int y = 10 + i * 4;
        k.Line(16, y, 4, y - 3 + (i % 2 ? wiggle : -wiggle), kOutline);
        k.Line(16, y, 28, y - 3 + (i % 2 ? -wiggle : wiggle), kOutline);
    }
    // The body goes over the legs and hides where they meet at the centre line.
    k.Outlined(16, 11, 6, body);
    k.Outlined(16, 20, 4, body);
    k.Disc(16, 11, 2, mark);
    // The fangs grow one unit longer per attack frame; in actions 1 and 2 they stay at rest.
    const int bite = action >= 3 ? frame : 0;
    k.Line(14, 23, 13, 26 + bite, kBone);
    k.Line(18, 23, 19, 26 + bite, kBone);
}

void Slime(Sketch& k, uint8_t body, int action, int frame) {
    // Walking alternates between 0 and 1, attacks swell through 0, 1 and 2, and standing stays at
    // 0. The body's radius therefore runs from 9 to 11.
    const int pulse = action == 2 ? frame % 2 : action >= 3 ? frame : 0;
    k.Outlined(16, 16, 9 + pulse, body);
    k.Disc(13, 13, 3, kGlowWhite);
    k.Disc(16, 22 + pulse, 3, body);
    k.img.Point(14 * k.s, 19 * k.s, kOutline);
    k.img.Point(18 * k.s, 19 * k.s, kOutline);
}

void Beetle(Sketch& k, uint8_t shell, int action, int frame) {
    const int wiggle = action == 2 ? (frame % 2 ? 2 : -2) : 0;
    for (int i = 0; i < 3; ++i) {
        k.Line(16, 12 + i * 5, 5, 10 + i * 6 + wiggle, kOutline);
        k.Line(16, 12 + i * 5, 27, 10 + i * 6 - wiggle, kOutline);
    }
    k.Outlined(16, 15, 8, shell);
    k.Line(16, 8, 16, 22, kOutline);
    k.Outlined(16, 24, 3, kShade);
    // Moves the two jaw tips towards each other, from 12 and 20 to 14 and 18, so the jaws close as
    // the attack goes on.
    const int snap = action >= 3 ? frame : 0;
    k.Line(14, 26, 12 + snap, 29, kBone);
    k.Line(18, 26, 20 - snap, 29, kBone);
}

void Eye(Sketch& k, int action, int frame) {
    for (int i = 0; i < 6; ++i) {
        // The six stalks stand 1.047 radians, about 60 degrees, apart. Walking turns them all by a
        // further 0.3 per frame.
        const double t = i * 1.047 + (action == 2 ? frame * 0.3 : 0);
        k.Line(16, 16, 16 + static_cast<int>(12 * std::cos(t)),
               16 + static_cast<int>(12 * std::sin(t)), kDemon);
    }
    k.Outlined(16, 15, 9, kDemon);
    k.Disc(16, 18, 5, kEyeYellow);
    k.Disc(16, 20, 2 + (action >= 4 ? frame % 2 : 0), kEyeRed);
    // Action 7 adds a ring just outside the eye, widening from 10 to 12 units.
    if (action == 7) k.Ring(16, 16, 10 + frame, kPink);
}

void Sphere(Sketch& k, uint8_t core, uint8_t glow, int action, int frame) {
    k.Ring(16, 16, 12 - (action == 2 ? frame % 2 : 0), glow);
    k.Outlined(16, 16, 8, core);
    k.Disc(13, 13, 2, kGlowWhite);
    // The ring goes from 4 to 7 to 10 units while the core's radius is 8, so it must be drawn
    // after the core to show on the first two frames.
    if (action >= 4) k.Ring(16, 16, 4 + frame * 3, glow);
}

// Actions 1 and 2 draw the same still picture; a shrine has no walking pose. From action 4 on, a
// ring spreads from its centre.
void Shrine(Sketch& k, int action, int frame) {
    k.Fill(6, 6, 25, 25, kBoneDark);
    k.Fill(8, 8, 23, 23, kBone);
    k.Outlined(16, 16, 5, kViolet);
    if (action >= 4) k.Ring(16, 16, 7 + frame * 2, kGlowBlue);
}

void Ballista(Sketch& k, int action, int frame) {
    k.Fill(10, 8, 21, 20, kWoodC);
    k.Line(4, 18, 27, 18, kWoodC);
    // From action 4 on, the bolt's front end draws back from 28 to 24, while the tip drawn below
    // stays where it is.
    k.Line(16, 6, 16, 28 - (action >= 4 ? frame * 2 : 0), kSteel);
    k.Disc(16, 28, 1, kSteelDark);
}

void Raptor(Sketch& k, int action, int frame) {
    const int step = action == 2 ? (frame % 2 ? 2 : -2) : 0;
    k.Line(16, 4, 16, 12, kRaptor);
    k.Disc(11, 18 + step, 2, kShade);
    k.Disc(21, 18 - step, 2, kShade);
    k.Outlined(16, 15, 6, kRaptor);
    k.Outlined(16, 23 + (action >= 4 ? frame : 0), 3, kRaptor);
    k.img.Point(15 * k.s, 25 * k.s, kEyeRed);
    k.img.Point(17 * k.s, 25 * k.s, kEyeRed);
}

enum class Body { Humanoid, Spider, Slime, Beetle, Eye, Sphere, Shrine, Ballista, Raptor };

// One row describes one file. A humanoid reads look and ignores a and b; the other bodies read at
// most a and b, and some use fixed colours and neither.
struct MonsterLook {
    const char* file;
    Body body;
    Look look;    // humanoids
    uint8_t a, b; // colours of the other bodies
    bool large;   // 2 x 2 squares: 64-pixel cells
};

// Adding a row is enough to add a file, since AddAnimations walks the whole table. An empty look
// means colour 0 and no weapon, and does no harm because non-humanoid bodies do not read it.
constexpr MonsterLook kMonsters[] = {
    {"ORC1.CAN", Body::Humanoid, {kOrcDark, kOrc, kOrc, Weapon::Sword}, 0, 0, false},
    {"ORC2.CAN", Body::Humanoid, {kOrcDark, kOrc, kOrc, Weapon::Axe}, 0, 0, false},
    {"ORC3.CAN", Body::Humanoid, {kSteelDark, kOrc, kOrc, Weapon::Mace}, 0, 0, false},
    {"BORC1.CAN", Body::Humanoid, {kShade, kOrcDark, kOrcDark, Weapon::Sword}, 0, 0, false},
    {"ORBOW.CAN", Body::Humanoid, {kOrcDark, kOrc, kOrc, Weapon::Bow}, 0, 0, false},
    {"ORCAST.CAN", Body::Humanoid, {kPurple, kOrc, kOrc, Weapon::Staff}, 0, 0, false},
    {"EQSWRD.CAN", Body::Humanoid, {kSteel, kSteelDark, kSkin, Weapon::Sword}, 0, 0, false},
    {"EQAXE.CAN", Body::Humanoid, {kSteel, kSteelDark, kSkin, Weapon::Axe}, 0, 0, false},
    {"EQTOSS.CAN", Body::Humanoid, {kSteel, kGoldC, kSkin, Weapon::Flask}, 0, 0, false},
    {"EQCAST.CAN", Body::Humanoid, {kBlue, kSteel, kSkin, Weapon::Staff}, 0, 0, false},
    {"SBLRSWRD.CAN", Body::Humanoid, {kVoid, kShade, kShade, Weapon::Sword}, 0, 0, false},
    {"SBLRAXE.CAN", Body::Humanoid, {kVoid, kShade, kShade, Weapon::Axe}, 0, 0, false},
    {"SBLRBOW.CAN", Body::Humanoid, {kVoid, kShade, kShade, Weapon::Bow}, 0, 0, false},
    {"SBLRCAST.CAN", Body::Humanoid, {kVoid, kPurple, kShade, Weapon::Staff}, 0, 0, false},
    {"ANTMAN.CAN", Body::Humanoid, {kBeetleGreen, kBeetleGreen, kAcid, Weapon::None}, 0, 0, false},
    {"SKEL1.CAN", Body::Humanoid, {kBoneDark, kBone, kBone, Weapon::Sword}, 0, 0, false},
    {"SKEL2.CAN", Body::Humanoid, {kSteelDark, kBone, kBone, Weapon::Axe}, 0, 0, false},
    {"SKEL3.CAN", Body::Humanoid, {kShade, kBone, kBone, Weapon::Mace}, 0, 0, false},
    {"SKBOW.CAN", Body::Humanoid, {kBoneDark, kBone, kBone, Weapon::Bow}, 0, 0, false},
    {"SKTOSS.CAN", Body::Humanoid, {kBoneDark, kBone, kBone, Weapon::Flask}, 0, 0, false},
    {"SKCAST.CAN", Body::Humanoid, {kPurple, kBone, kBone, Weapon::Staff}, 0, 0, false},
    {"MKSWRD.CAN", Body::Humanoid, {kShade, kSteelDark, kBoneDark, Weapon::Sword}, 0, 0, false},
    {"MKBOW.CAN", Body::Humanoid, {kShade, kSteelDark, kBoneDark, Weapon::Bow}, 0, 0, false},
    {"MKCAST.CAN", Body::Humanoid, {kShade, kRed, kBoneDark, Weapon::Staff}, 0, 0, false},
    {"TROLL.CAN", Body::Humanoid, {kTroll, kTroll, kTroll, Weapon::Mace}, 0, 0, false},
    {"KOBOLD.CAN", Body::Humanoid, {kRaptor, kRaptor, kSkinDark, Weapon::Sword}, 0, 0, false},
    {"SPIDER.CAN", Body::Spider, {}, kSpiderBlack, kSpiderRed, false},
    {"GRNSPDR.CAN", Body::Spider, {}, kOrcDark, kAcid, false},
    {"REDSPDR.CAN", Body::Spider, {}, kSpiderRed, kSpiderBlack, false},
    {"MATESPID.CAN", Body::Spider, {}, kBeetleGreen, kEyeYellow, true},
    {"GRNSLIME.CAN", Body::Slime, {}, kSlime, 0, false},
    {"ACDSLIME.CAN", Body::Slime, {}, kAcid, 0, false},
    {"REDSLIME.CAN", Body::Slime, {}, kGoo, 0, false},
    {"VOIDSLIM.CAN", Body::Slime, {}, kVoid, 0, false},
    {"GRBTL.CAN", Body::Beetle, {}, kBeetleGreen, 0, false},
    {"RDBTL.CAN", Body::Beetle, {}, kBeetleRed, 0, false},
    {"BLBTL.CAN", Body::Beetle, {}, kBeetleBlue, 0, false},
    {"WARBEET.CAN", Body::Beetle, {}, kBeetleRed, 0, true},
    {"LGOCCDM.CAN", Body::Eye, {}, 0, 0, true},
    {"SMOCCDM.CAN", Body::Eye, {}, 0, 0, false},
    {"FIRESPHR.CAN", Body::Sphere, {}, kFireOrange, kFireRed, false},
    {"BLUESPHR.CAN", Body::Sphere, {}, kIceBlue, kIceLight, false},
    {"PLASSPHR.CAN", Body::Sphere, {}, kPlasma, kPink, false},
    {"BATSHRN1.CAN", Body::Shrine, {}, 0, 0, true},
    {"BALLISTA.CAN", Body::Ballista, {}, 0, 0, false},
    {"RPTOR.CAN", Body::Raptor, {}, 0, 0, false},
};

// Matched by position with kClassFiles below and read by a loop over six entries, so all three
// must change together.
constexpr Look kClassLooks[] = {
    {kRed, kHair, kSkin, Weapon::Sword},     {kBlue, kGoldC, kSkin, Weapon::Mace},
    {kGreen, kHair, kSkinDark, Weapon::Bow}, {kPurple, kShade, kSkin, Weapon::Axe},
    {kOrange, kRed, kSkin, Weapon::Staff},   {kTeal, kWhite, kSkinDark, Weapon::Staff},
};
constexpr const char* kClassFiles[] = {"WARRIOR.CAN", "QUESTOR.CAN", "SCOUT.CAN",
                                       "BRIGAND.CAN", "WARMAGE.CAN", "MYSTIC.CAN"};

// The palette records of the colours a file's cells use.
void CollectColours(CanAnimation& a) {
    // Has room for any byte a cell may hold, so pixels can be used as an index without a check.
    std::array<bool, 256> used{};
    for (const auto& cell : a.cells)
        for (uint8_t p : cell) used[p] = true;
    // Index 0 gets no record. The records come out in rising order, each colour once however many
    // cells use it.
    for (int i = 1; i < kColourCount; ++i)
        if (used[i])
            a.colours.push_back({static_cast<uint8_t>(i), kRgb[i][0], kRgb[i][1], kRgb[i][2]});
}

// Frames per action: standing 1, walking 4, the others 3.
template <typename Draw>
CanAnimation Combatant(int size, const std::array<bool, 8>& actions, Draw draw) {
    CanAnimation a;
    a.cellSize = size;
    for (int action = 1; action <= 8; ++action) {
        // A skipped action keeps an empty frame list; the actions after it keep their own places.
        if (!actions[action - 1]) continue;
        // All eight actions give 1 + 4 + 6 * 3 = 23 cells; the five actions of a monster give 14.
        const int frames = action == 1 ? 1 : action == 2 ? 4 : 3;
        for (int f = 0; f < frames; ++f) {
            // A new sketch for each frame, as its pixels are moved out below and cannot be drawn
            // on again.
            Sketch k(size);
            draw(k, action, f);
            // The index is taken before the cell is added, when the size of the list is still the
            // new cell's place. In the other order each frame would point one cell too far.
            a.frames[action - 1].push_back(static_cast<int16_t>(a.cells.size()));
            a.cells.push_back(std::move(k.img.pixels));
        }
    }
    // Has to wait until the last cell is in, or colours used in later cells would be missing.
    CollectColours(a);
    return a;
}

CanAnimation MonsterFile(const MonsterLook& m) {
    // Monsters have actions 1, 2, 4, 7 and 8. The draw functions number actions from 1, this array
    // from 0.
    const std::array<bool, 8> actions = {true, true, false, true, false, false, true, true};
    return Combatant(m.large ? 64 : 32, actions, [&](Sketch& k, int action, int f) {
        switch (m.body) {
        // Action 7 is drawn as 4 so that the monster keeps its own weapon; Figure would otherwise
        // put a bow in its hands.
        case Body::Humanoid: Figure(k, m.look, action == 7 ? 4 : action, f); break;
        case Body::Spider: Spider(k, m.a, m.b, action, f); break;
        case Body::Slime: Slime(k, m.a, action, f); break;
        case Body::Beetle: Beetle(k, m.a, action, f); break;
        case Body::Eye: Eye(k, action, f); break;
        case Body::Sphere: Sphere(k, m.a, m.b, action, f); break;
        case Body::Shrine: Shrine(k, action, f); break;
        case Body::Ballista: Ballista(k, action, f); break;
        case Body::Raptor: Raptor(k, action, f); break;
        }
    });
}

// Missiles and effects: action 2 only, the flight or the burst.
template <typename Draw>
CanAnimation Effect(int frames, Draw draw) {
    CanAnimation a;
    for (int f = 0; f < frames; ++f) {
        Sketch k(32);
        draw(k, f);
        // frames[1] belongs to action 2, as the array counts from 0. The other lists stay empty.
        a.frames[1].push_back(static_cast<int16_t>(a.cells.size()));
        a.cells.push_back(std::move(k.img.pixels));
    }
    CollectColours(a);
    return a;
}

// The outer ring grows through 3, 6, 9, 12 and 15 units, which just fits the cell, with the inner
// one a unit behind. The white core shrinks from 3, and the max keeps its radius from going
// negative on the last frame.
CanAnimation MagicRing(uint8_t outer, uint8_t inner) {
    return Effect(5, [=](Sketch& k, int f) {
        k.Ring(16, 16, 3 + f * 3, outer);
        k.Ring(16, 16, 2 + f * 3, inner);
        k.Disc(16, 16, std::max(0, 3 - f), kGlowWhite);
    });
}

void AddAnimations(AssetSet& set) {
    ArchiveBuilder& a = set.Archive("ANIMS.RES");
    for (int c = 0; c < 6; ++c) {
        // The lambda below refers to this local, which works because Combatant calls it before
        // returning and does not keep it.
        const Look look = kClassLooks[c];
        a.Add(
            kClassFiles[c], 0,
            WriteCan(Combatant(32, {true, true, true, true, true, true, true, true},
                               [&](Sketch& k, int action, int f) { Figure(k, look, action, f); })));
    }
    for (const MonsterLook& m : kMonsters) a.Add(m.file, 0, WriteCan(MonsterFile(m)));
    a.Add("ICE.CAN", 0, WriteCan(Effect(4, [](Sketch& k, int f) {
              k.Line(16, 6 + f, 16, 26, kIceLight);
              k.Line(12, 20, 16, 27, kIceBlue);
              k.Line(20, 20, 16, 27, kIceBlue);
          })));
    a.Add("MRING6.CAN", 0, WriteCan(MagicRing(kViolet, kPink)));
    a.Add("MRING5.CAN", 0, WriteCan(MagicRing(kPink, kRed)));
    a.Add("MRING4.CAN", 0, WriteCan(MagicRing(kGlowGreen, kGreen)));
    a.Add("MRING3.CAN", 0, WriteCan(MagicRing(kCyan, kTeal)));
    a.Add("MRING2.CAN", 0, WriteCan(MagicRing(kGlowWhite, kGoldC)));
    a.Add("MRING1.CAN", 0, WriteCan(MagicRing(kGlowBlue, kBlue)));
    a.Add("BOTTLE.CAN", 0, WriteCan(Effect(4, [](Sketch& k, int f) {
              k.Outlined(16, 18, 4, kGreen);
              const int dx = f == 1 ? 3 : f == 3 ? -3 : 0, dy = f == 0 ? -3 : f == 2 ? 3 : 0;
              k.Line(16, 18, 16 + dx, 18 + dy + (dy == 0 ? -5 : 0), kWoodC);
          })));
    a.Add("FBALL.CAN", 0, WriteCan(Effect(4, [](Sketch& k, int f) {
              // The red disc lags further behind on each frame while the yellow core flickers
              // between 2 and 3 units. Missiles point down the cell, the same way the figures
              // face.
              k.Disc(16, 12 - f, 3, kFireRed);
              k.Outlined(16, 18, 5, kFireOrange);
              k.Disc(16, 19, 2 + f % 2, kFireYellow);
          })));
    a.Add("EXPLODE.CAN", 0, WriteCan(Effect(6, [](Sketch& k, int f) {
              // The middle radius grows from 2 to 12. The discs go from largest to smallest, since
              // a later large one would cover the rest, and the yellow one is held at 1 or more
              // where r - 3 would be negative.
              const int r = 2 + f * 2;
              k.Disc(16, 16, r + 2, kFireRed);
              k.Disc(16, 16, r, kFireOrange);
              k.Disc(16, 16, std::max(1, r - 3), kFireYellow);
          })));
    a.Add("ARROW.CAN", 0, WriteCan(Effect(2, [](Sketch& k, int f) {
              k.Line(16, 4, 16, 26, kWoodC);
              k.Line(13, 22, 16, 27, kSteel);
              k.Line(19, 22, 16, 27, kSteel);
              // The feathers' outer ends move by one unit between the two frames, so the arrow
              // seems to tremble in flight.
              k.Line(14, 4 + f, 16, 8, kWhite);
              k.Line(18, 4 + f, 16, 8, kWhite);
          })));
}

} // namespace

// The two calls fill different archives and do not depend on each other's order.
void AddBattleAssets(AssetSet& set) {
    AddBattlePictures(set);
    AddAnimations(set);
}

} // namespace assetgen
