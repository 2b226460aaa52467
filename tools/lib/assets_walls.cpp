// The four wall sets of the first-person view: in "DUNGEON.RES" and in "WALLS2.RES",
// "WALLS3.RES", "WALLS4.RES", each the 99 tiles E00..E11, F00..F13, W00..W23, D00..D22 (no D03,
// D06, D17), C, H00..H13 and L00..L13. Every tile is a whole 294 x 274 view with one piece
// painted in perspective and the rest transparent (the background C is opaque).
//
// Pixels use only the palette ranges the view takes from the set (lava 70..99 from L01, walls,
// edges, floors and the background 100..149 from W01, doors 150..179 from D01, water 180..209
// from H01). Each tile's palette holds the set's colours in its own range and magenta in the
// others, so a range taken from the wrong tile, or a tile laid in the wrong slot, shows.
#include "assets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {
namespace {

constexpr int kW = 294, kH = 274;
// The camera: half a square behind the player's square, 300 pixels of focal length, looking at
// the middle of the view.
constexpr double kEye = 0.5, kFocal = 300.0, kCx = kW / 2.0, kCy = kH / 2.0;

// The shades each kind of piece uses.
constexpr int kLava = 70, kLavaShades = 12;    // of 70..99
constexpr int kStone = 100, kStoneShades = 16; // of 100..149
constexpr int kEdge = 116, kEdgeShades = 6;
constexpr int kFloor = 122, kFloorShades = 12;
constexpr int kCeiling = 134, kFarFloor = 140, kBackShades = 6;
constexpr int kDoor = 150, kDoorShades = 12;   // of 150..179
constexpr int kWater = 180, kWaterShades = 12; // of 180..209

struct Rgb {
    int r, g, b;
};
struct Ramp {
    Rgb dark, light;
};

// One wall set's look.
struct WallSetLook {
    const char* archive;
    int wallPattern;  // 0 bricks, 1 large blocks, 2 rough stones, 3 crystal panels
    int floorPattern; // 0 flagstones, 1 tiles, 2 earth, 3 diamonds
    Ramp stone, edge, floor, ceiling, farFloor, door, water, lava;
    uint32_t seed;
};

constexpr WallSetLook kLooks[] = {
    {"DUNGEON.RES",
     0,
     0,
     {{30, 30, 34}, {172, 168, 160}},
     {{58, 52, 46}, {204, 192, 170}},
     {{36, 34, 32}, {142, 132, 118}},
     {{8, 8, 12}, {66, 66, 78}},
     {{14, 13, 11}, {78, 72, 62}},
     {{46, 26, 10}, {176, 114, 52}},
     {{8, 26, 74}, {70, 140, 222}},
     {{116, 8, 0}, {254, 220, 64}},
     11},
    {"WALLS2.RES",
     1,
     1,
     {{62, 40, 18}, {232, 190, 118}},
     {{92, 60, 28}, {250, 212, 142}},
     {{50, 34, 18}, {204, 162, 100}},
     {{20, 12, 6}, {92, 62, 36}},
     {{24, 16, 8}, {110, 80, 46}},
     {{28, 28, 34}, {150, 152, 168}},
     {{8, 48, 40}, {60, 172, 142}},
     {{138, 28, 0}, {254, 182, 0}},
     23},
    {"WALLS3.RES",
     2,
     2,
     {{14, 34, 14}, {112, 160, 90}},
     {{30, 50, 20}, {152, 190, 112}},
     {{24, 28, 14}, {110, 120, 70}},
     {{4, 12, 4}, {40, 70, 40}},
     {{10, 14, 6}, {58, 70, 36}},
     {{58, 38, 14}, {160, 120, 60}},
     {{18, 40, 30}, {92, 132, 100}},
     {{98, 0, 36}, {254, 92, 140}},
     37},
    {"WALLS4.RES",
     3,
     3,
     {{20, 30, 62}, {170, 200, 240}},
     {{40, 60, 100}, {220, 234, 252}},
     {{30, 40, 62}, {160, 180, 212}},
     {{4, 8, 20}, {50, 60, 100}},
     {{10, 14, 30}, {70, 84, 120}},
     {{40, 10, 50}, {182, 100, 204}},
     {{4, 20, 62}, {80, 122, 252}},
     {{150, 20, 20}, {254, 122, 60}},
     53},
};

// The palette ranges of the view, by what a tile paints.
enum class Role { Lava, Wall, Door, Water };
struct Range {
    int first, last;
};
Range RangeOf(Role role) {
    switch (role) {
    case Role::Lava: return {70, 99};
    case Role::Wall: return {100, 149};
    case Role::Door: return {150, 179};
    default: return {180, 209};
    }
}

void PutRamp(Image8& img, int first, int count, const Ramp& r) {
    img.Ramp(first, first + count - 1, r.dark.r, r.dark.g, r.dark.b, r.light.r, r.light.g,
             r.light.b);
}

// The set's colours in the tile's own range, magenta in the other three ranges.
void TilePalette(Image8& img, const WallSetLook& look, Role role) {
    img.palette.fill(0);
    for (int i = 70; i <= 209; ++i) img.SetColour(i, 255, 0, 255);
    switch (role) {
    case Role::Lava: PutRamp(img, kLava, kLavaShades, look.lava); break;
    case Role::Wall:
        PutRamp(img, kStone, kStoneShades, look.stone);
        PutRamp(img, kEdge, kEdgeShades, look.edge);
        PutRamp(img, kFloor, kFloorShades, look.floor);
        PutRamp(img, kCeiling, kBackShades, look.ceiling);
        PutRamp(img, kFarFloor, kBackShades, look.farFloor);
        break;
    case Role::Door: PutRamp(img, kDoor, kDoorShades, look.door); break;
    case Role::Water: PutRamp(img, kWater, kWaterShades, look.water); break;
    }
    const Range r = RangeOf(role);
    for (int i = r.first; i <= r.last; ++i)
        if (img.palette[i * 3] == 255 && img.palette[i * 3 + 1] == 0 &&
            img.palette[i * 3 + 2] == 255)
            img.SetColour(i, 0, 0, 0); // unused entries of the own range
}

uint32_t Hash(int a, int b, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(a) * 0x85EBCA77u ^
                 static_cast<uint32_t>(b) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Darker with distance: 0 at the far end of the view, shades - 1 close by.
int DistanceShade(double z, int shades) {
    const int s = static_cast<int>(std::lround((shades - 1) * (1.0 - (z - kEye) / 4.2)));
    return std::clamp(s, 0, shades - 1);
}

// A point on a face: u across it (0..1), v down it (0..1), z its depth from the eye.
struct FacePoint {
    double u, v, z;
};

// The faces of the player's frame (depth d ahead, lateral l to the right), seen from the eye.
enum class Face { Front, Left, Floor };
struct Piece {
    Face face;
    int d, l;
};

// Where a pixel's ray meets the face, when it does.
bool Hit(const Piece& p, int px, int py, FacePoint* out) {
    const double a = (px + 0.5 - kCx) / kFocal, b = (py + 0.5 - kCy) / kFocal;
    double Z = 0, X = 0, Y = 0;
    switch (p.face) {
    case Face::Front:
        Z = p.d + 1 + kEye, X = a * Z, Y = b * Z;
        if (X < p.l - 0.5 || X > p.l + 0.5 || Y < -0.5 || Y > 0.5) return false;
        *out = {X - (p.l - 0.5), Y + 0.5, Z};
        return true;
    case Face::Left:
        if (a == 0) return false;
        X = p.l - 0.5, Z = X / a, Y = b * Z;
        if (Z - kEye < p.d || Z - kEye > p.d + 1 || Y < -0.5 || Y > 0.5) return false;
        // u runs from the near end of the wall to its far end.
        *out = {Z - kEye - p.d, Y + 0.5, Z};
        return true;
    case Face::Floor:
        if (b <= 0) return false;
        Z = 0.5 / b, X = a * Z;
        if (Z - kEye < p.d || Z - kEye > p.d + 1 || X < p.l - 0.5 || X > p.l + 0.5) return false;
        *out = {X - (p.l - 0.5), Z - kEye - p.d, Z};
        return true;
    }
    return false;
}

// The screen box a face can cover (from its corners), clamped to the view.
void FaceBox(const Piece& p, int* x1, int* x2, int* y1, int* y2) {
    double xs[4], ys[4], zs[4];
    switch (p.face) {
    case Face::Front:
        for (int i = 0; i < 4; ++i)
            xs[i] = p.l - 0.5 + (i & 1), ys[i] = (i & 2) ? 0.5 : -0.5, zs[i] = p.d + 1;
        break;
    case Face::Left:
        for (int i = 0; i < 4; ++i)
            xs[i] = p.l - 0.5, ys[i] = (i & 2) ? 0.5 : -0.5, zs[i] = p.d + (i & 1);
        break;
    case Face::Floor:
        for (int i = 0; i < 4; ++i)
            xs[i] = p.l - 0.5 + (i & 1), ys[i] = 0.5, zs[i] = p.d + (i >> 1);
        break;
    }
    double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
    for (int i = 0; i < 4; ++i) {
        const double Z = zs[i] + kEye;
        minx = std::min(minx, kCx + kFocal * xs[i] / Z),
        maxx = std::max(maxx, kCx + kFocal * xs[i] / Z);
        miny = std::min(miny, kCy + kFocal * ys[i] / Z),
        maxy = std::max(maxy, kCy + kFocal * ys[i] / Z);
    }
    *x1 = std::clamp(static_cast<int>(std::floor(minx)) - 1, 0, kW - 1);
    *x2 = std::clamp(static_cast<int>(std::ceil(maxx)) + 1, 0, kW - 1);
    *y1 = std::clamp(static_cast<int>(std::floor(miny)) - 1, 0, kH - 1);
    *y2 = std::clamp(static_cast<int>(std::ceil(maxy)) + 1, 0, kH - 1);
}

// Paints every pixel of the face for which shade gives a colour (0 leaves it transparent).
template <typename Shade>
void PaintFace(Image8& img, const Piece& p, Shade shade) {
    int x1, x2, y1, y2;
    FaceBox(p, &x1, &x2, &y1, &y2);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            FacePoint f;
            if (!Hit(p, x, y, &f)) continue;
            if (const int c = shade(f)) img.At(x, y) = static_cast<uint8_t>(c);
        }
}

// The stone of a wall, by the set's pattern; the face's own distance darkens it.
int WallShade(const WallSetLook& look, const FacePoint& f, int wallId) {
    const int base = DistanceShade(f.z, kStoneShades - 3);
    const uint32_t seed = look.seed + static_cast<uint32_t>(wallId);
    int shade = base;
    switch (look.wallPattern) {
    case 0: { // bricks in six courses, staggered
        const int course = static_cast<int>(f.v * 6);
        const double along = f.u * 3 + (course % 2) * 0.5;
        const int brick = static_cast<int>(along);
        const bool mortar = f.v * 6 - course < 0.08 || along - brick < 0.05;
        shade = mortar ? 0 : base + static_cast<int>(Hash(brick, course, seed) % 4);
        break;
    }
    case 1: { // three courses of two blocks with a lit top edge
        const int course = static_cast<int>(f.v * 3);
        const double along = f.u * 2 + (course % 2) * 0.5;
        const double inCourse = f.v * 3 - course;
        if (inCourse < 0.04 || along - std::floor(along) < 0.03) {
            shade = 0;
        } else {
            shade =
                base + (inCourse < 0.12
                            ? 3
                            : static_cast<int>(Hash(static_cast<int>(along), course, seed) % 2));
        }
        break;
    }
    case 2: { // rough stones: the nearest of jittered points, a dark seam between them
        const double gu = f.u * 4, gv = f.v * 4;
        double best = 9, second = 9;
        int owner = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const int cu = static_cast<int>(gu) + i, cv = static_cast<int>(gv) + j;
                const uint32_t h = Hash(cu, cv, seed);
                const double pu = cu + (h & 0xFF) / 255.0, pv = cv + ((h >> 8) & 0xFF) / 255.0;
                const double dd = (pu - gu) * (pu - gu) + (pv - gv) * (pv - gv);
                if (dd < best) {
                    second = best, best = dd, owner = static_cast<int>(h >> 16);
                } else if (dd < second) {
                    second = dd;
                }
            }
        shade =
            std::sqrt(second) - std::sqrt(best) < 0.08 ? std::max(base - 3, 0) : base + owner % 4;
        break;
    }
    default: { // crystal panels with a diagonal sheen
        const double along = f.u * 4;
        const int panel = static_cast<int>(along);
        if (along - panel < 0.06) {
            shade = 0;
        } else {
            const double sheen = std::fmod(f.u * 3 + f.v * 2, 1.0);
            shade = base + (sheen < 0.15 ? 3 : static_cast<int>(Hash(panel, 0, seed) % 2));
        }
        break;
    }
    }
    return kStone + std::clamp(shade, 0, kStoneShades - 1);
}

int FloorShade(const WallSetLook& look, const FacePoint& f, int squareId) {
    const int base = DistanceShade(f.z, kFloorShades - 2);
    const uint32_t seed = look.seed * 7 + static_cast<uint32_t>(squareId);
    int shade = base;
    switch (look.floorPattern) {
    case 0: { // four flagstones a square
        const int gu = static_cast<int>(f.u * 2), gv = static_cast<int>(f.v * 2);
        const bool joint = f.u * 2 - gu < 0.05 || f.v * 2 - gv < 0.05;
        shade = joint ? 0 : base + static_cast<int>(Hash(gu, gv, seed) % 2);
        break;
    }
    case 1: { // nine tiles a square, every other one lighter
        const int gu = static_cast<int>(f.u * 3), gv = static_cast<int>(f.v * 3);
        const bool joint = f.u * 3 - gu < 0.06 || f.v * 3 - gv < 0.06;
        shade = joint ? 0 : base + (gu + gv) % 2;
        break;
    }
    case 2: { // trodden earth in patches
        const int gu = static_cast<int>(f.u * 6), gv = static_cast<int>(f.v * 6);
        shade = base + static_cast<int>(Hash(gu, gv, seed) % 3) - 1;
        break;
    }
    default: { // a diamond grid
        const double a = std::fmod(f.u * 2 + f.v * 2, 1.0),
                     b = std::fmod(f.u * 2 - f.v * 2 + 8, 1.0);
        shade = (a < 0.06 || b < 0.06) ? 0 : base + 1;
        break;
    }
    }
    return kFloor + std::clamp(shade, 0, kFloorShades - 1);
}

// Lava glows in wandering streaks, water ripples; both brighter close by.
int LiquidShade(bool lava, const FacePoint& f, int squareId, uint32_t seed) {
    const int shades = lava ? kLavaShades : kWaterShades;
    const int base = DistanceShade(f.z, shades - 3);
    const double wave = std::sin((f.u * 5 + squareId) * 2.1 + std::sin(f.v * 7 + seed) * 1.7);
    const int extra = wave > 0.6 ? 3 : wave > 0.0 ? 1 : 0;
    return (lava ? kLava : kWater) + std::clamp(base + extra, 0, shades - 1);
}

int EdgeShade(const FacePoint& f) {
    if (f.u > 0.07 && f.u < 0.93) return 0;
    const bool outer = f.u <= 0.025 || f.u >= 0.975;
    return kEdge +
           std::clamp(DistanceShade(f.z, kEdgeShades - 1) + (outer ? 0 : 1), 0, kEdgeShades - 1);
}

// A door: a frame and a leaf with planks and a ring, standing on the floor.
int DoorShade(const WallSetLook& look, const FacePoint& f) {
    if (f.u < 0.24 || f.u > 0.76 || f.v < 0.18) return 0;
    const int base = DistanceShade(f.z, kDoorShades - 4);
    if (f.u < 0.29 || f.u > 0.71 || f.v < 0.23) return kDoor + base; // the frame
    const double ringU = f.u - 0.62, ringV = f.v - 0.6;
    const double ring = std::sqrt(ringU * ringU + ringV * ringV);
    if (ring > 0.025 && ring < 0.045) return kDoor + std::min(base + 4, kDoorShades - 1);
    const int plank = static_cast<int>((f.u - 0.29) / 0.42 * (look.wallPattern == 3 ? 3 : 4));
    const bool seam = std::fmod((f.u - 0.29) / 0.42 * 4, 1.0) < 0.08;
    return kDoor + (seam ? std::max(base - 2, 0) : base + 1 + plank % 2);
}

// The wall slots by their frame place: the front or left wall of square (d, l).
struct SlotPlace {
    int d, l;
    bool front;
};
constexpr SlotPlace kWallSlots[24] = {
    {0, 0, false},  {0, 0, true},  {0, 1, false}, {0, -1, true}, {1, 0, false}, {1, 1, false},
    {0, 1, true},   {1, -1, true}, {2, 0, false}, {1, 0, true},  {2, 1, false}, {1, 1, true},
    {2, -1, true},  {3, 0, false}, {2, 0, true},  {3, 1, false}, {2, 1, true},  {3, -2, true},
    {3, -1, false}, {3, -1, true}, {3, 0, true},  {3, 1, true},  {3, 2, false}, {3, 2, true}};
constexpr int kSquareSlots[14][2] = {{0, -1}, {0, 0}, {0, 1},  {1, -1}, {1, 0}, {1, 1}, {2, -1},
                                     {2, 0},  {2, 1}, {3, -2}, {3, -1}, {3, 0}, {3, 1}, {3, 2}};
// The wall slot each edge piece E00..E11 belongs to.
constexpr int kEdgeSlot[12] = {4, 5, 8, 10, 13, 15, 3, 6, 7, 11, 12, 16};

Piece WallPiece(int slot) {
    const SlotPlace& s = kWallSlots[slot];
    return {s.front ? Face::Front : Face::Left, s.d, s.l};
}

Piece FloorPiece(int slot) { return {Face::Floor, kSquareSlots[slot][0], kSquareSlots[slot][1]}; }

std::string TileName(char letter, int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%02d.PCX", letter, n);
    return name;
}

// The opaque background: a ceiling darkening towards the middle and a floor beyond the
// nearest squares.
Image8 Background(const WallSetLook& look) {
    Image8 img(kW, kH);
    TilePalette(img, look, Role::Wall);
    for (int y = 0; y < kH; ++y) {
        const double b = std::abs((y + 0.5 - kCy) / kFocal);
        const double z = b > 0 ? 0.5 / b : 99;
        const int s = DistanceShade(z, kBackShades);
        for (int x = 0; x < kW; ++x) {
            // Long patches: the background is decoded whole on every drawing.
            const int speck = Hash(x / 21, y / 2, look.seed) % 5 == 0 ? 1 : 0;
            img.At(x, y) = static_cast<uint8_t>((y < kCy ? kCeiling : kFarFloor) +
                                                std::clamp(s - speck, 0, kBackShades - 1));
        }
    }
    return img;
}

void AddSet(ArchiveBuilder& archive, const WallSetLook& look) {
    auto add = [&](const std::string& name, const Image8& img) {
        archive.AddPcx(name, WritePcx(img));
    };
    for (int e = 0; e < 12; ++e) {
        Image8 img(kW, kH);
        TilePalette(img, look, Role::Wall);
        PaintFace(img, WallPiece(kEdgeSlot[e]), EdgeShade);
        add(TileName('E', e), img);
    }
    for (int s = 0; s < 14; ++s) {
        Image8 floor(kW, kH), water(kW, kH), lava(kW, kH);
        TilePalette(floor, look, Role::Wall);
        TilePalette(water, look, Role::Water);
        TilePalette(lava, look, Role::Lava);
        const Piece p = FloorPiece(s);
        PaintFace(floor, p, [&](const FacePoint& f) { return FloorShade(look, f, s); });
        PaintFace(water, p,
                  [&](const FacePoint& f) { return LiquidShade(false, f, s, look.seed); });
        PaintFace(lava, p, [&](const FacePoint& f) { return LiquidShade(true, f, s, look.seed); });
        add(TileName('F', s), floor);
        add(TileName('H', s), water);
        add(TileName('L', s), lava);
    }
    for (int w = 0; w < 24; ++w) {
        Image8 img(kW, kH);
        TilePalette(img, look, Role::Wall);
        PaintFace(img, WallPiece(w), [&](const FacePoint& f) { return WallShade(look, f, w); });
        add(TileName('W', w), img);
        if (w == 3 || w == 6 || w == 17 || w == 23) continue; // these slots have no door
        Image8 door(kW, kH);
        TilePalette(door, look, Role::Door);
        PaintFace(door, WallPiece(w), [&](const FacePoint& f) { return DoorShade(look, f); });
        add(TileName('D', w), door);
    }
    add("C.PCX", Background(look));
}

} // namespace

void AddWallSetAssets(AssetSet& set) {
    for (const WallSetLook& look : kLooks) AddSet(set.Archive(look.archive), look);
}

} // namespace assetgen
