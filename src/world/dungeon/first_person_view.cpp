#include "common/world_state.h"
#include "platform/kit/fg.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/view_slots.h"
#include "world/dungeon/view_support.h"
#include "world/files/game_module.h"

#include <algorithm>

std::array<uint8_t, 768> g_viewPalette{};
int32_t g_viewPaletteSet = 0;
int32_t g_skipNextView = 0;
std::array<uint8_t, 24> g_wallSlotVisible{};
std::array<uint8_t, 14> g_squareSlotVisible{};

namespace {

// The view area on the screen: the picture's columns 233..526, rows 7..280; the cleared and
// copied area is one column wider and one row higher.
constexpr int kViewLeft = 233, kViewBottom = 280;
constexpr int kAreaMinX = 233, kAreaMaxX = 527, kAreaMinY = 6, kAreaMaxY = 280;

struct FrameSquare {
    int8_t d, l;
};
constexpr FrameSquare kSquareSlotPlaces[kSquareSlots] = {{0, -1}, {0, 0},  {0, 1}, {1, -1}, {1, 0},
                                                         {1, 1},  {2, -1}, {2, 0}, {2, 1},  {3, -2},
                                                         {3, -1}, {3, 0},  {3, 1}, {3, 2}};

// The front wall faces the player; the left wall runs along the view between (d, l-1) and
// (d, l).
struct FrameWall {
    int8_t d, l;
    bool front;
};
constexpr bool F = true, L = false;
constexpr std::array<FrameWall, kWallSlots> kWallSlotPlaces{
    {{0, 0, L}, {0, 0, F},  {0, 1, L},  {0, -1, F}, {1, 0, L},  {1, 1, L}, {0, 1, F}, {1, -1, F},
     {2, 0, L}, {1, 0, F},  {2, 1, L},  {1, 1, F},  {2, -1, F}, {3, 0, L}, {2, 0, F}, {3, 1, L},
     {2, 1, F}, {3, -2, F}, {3, -1, L}, {3, -1, F}, {3, 0, F},  {3, 1, F}, {3, 2, L}, {3, 2, F}}};

// The edge piece laid after a wall, by wall slot; -1 none.
constexpr std::array<int8_t, kWallSlots> kEdgeTile{-1, -1, -1, 6, 0,  1,  7,  8,  2,  -1, 3,  9,
                                                   10, 4,  -1, 5, 11, -1, -1, -1, -1, -1, -1, -1};

constexpr int kFloorTile = 12, kWallTile = 26, kDoorTile = 50, kWaterTile = 75, kLavaTile = 89;

// Closed walls hide what lies behind them, in this order; a slot blocks when its wall stands or
// an earlier rule hid it.
struct HideRule {
    std::array<int8_t, 2> blockers; // -1: a rule of one blocker
    std::array<int8_t, 3> walls;    // -1: unused
    int8_t square;
};
constexpr std::array<HideRule, 13> kHideRules{{{{1, -1}, {4, 5, 9}, 4},
                                               {{0, -1}, {3, -1, -1}, 0},
                                               {{2, -1}, {6, -1, -1}, 2},
                                               {{3, 4}, {7, -1, -1}, 3},
                                               {{6, 5}, {11, -1, -1}, 5},
                                               {{9, -1}, {8, 10, 14}, 7},
                                               {{7, 8}, {12, -1, -1}, 6},
                                               {{10, 11}, {16, -1, -1}, 8},
                                               {{14, -1}, {13, 15, 20}, 11},
                                               {{15, 16}, {21, 22, -1}, 12},
                                               {{22, -1}, {23, -1, -1}, 13},
                                               {{12, 13}, {18, 19, -1}, 10},
                                               {{18, -1}, {17, -1, -1}, 9}}};

// Farthest first: a wall slot as its number, a square slot as 100 + its number.
constexpr int kSq = 100;
constexpr std::array<int8_t, kWallSlots + kSquareSlots> kDrawOrder{
    17, 19, 23, 21,      20,      kSq + 9, kSq + 10, kSq + 13, kSq + 12, kSq + 11,
    18, 13, 22, 15,      12,      16,      14,       kSq + 6,  kSq + 8,  kSq + 7,
    8,  10, 7,  11,      9,       kSq + 3, kSq + 5,  kSq + 4,  4,        5,
    3,  6,  1,  kSq + 0, kSq + 2, kSq + 1, 0,        2};

// The square d squares ahead of (x, y) and l to its right.
MapSquareRef FrameToMap(int d, int l, int x, int y, int facing) {
    switch (facing) {
    case 1: return {x + l, y - d};
    case 2: return {x + d, y + l};
    case 3: return {x - l, y + d};
    case 4: return {x - d, y - l};
    default: return {-1, -1};
    }
}

int8_t MapByte(std::span<const uint8_t, 2704> map, int x, int y, int byte) {
    return static_cast<int8_t>(
        map[static_cast<size_t>(x) * 104 + static_cast<size_t>(y) * 4 + static_cast<size_t>(byte)]);
}

int WallCode(std::span<const uint8_t, 2704> map, const MapWallRef& w) {
    if (w.x < 0 || w.x > 25 || w.y < 0 || w.y > 25) return 0;
    return MapByte(map, w.x, w.y, w.west ? 1 : 0);
}

int SquareKind(std::span<const uint8_t, 2704> map, const MapSquareRef& s) {
    if (s.x < 0 || s.x > 24 || s.y < 0 || s.y > 24) return -1;
    return MapByte(map, s.x, s.y, 2);
}

} // namespace

MapSquareRef SquareSlotSquare(int slot, int x, int y, int facing) {
    if (slot < 0 || slot >= kSquareSlots) return {-1, -1};
    const FrameSquare& s = kSquareSlotPlaces[slot];
    return FrameToMap(s.d, s.l, x, y, facing);
}

MapWallRef WallSlotWall(int slot, int x, int y, int facing) {
    if (slot < 0 || slot >= kWallSlots) return {-1, -1, false};
    const FrameWall& w = kWallSlotPlaces[slot];
    const int d = w.d, l = w.l;
    // Each wall is the north or west wall of one of the two squares it separates.
    switch (facing) {
    case 1: return w.front ? MapWallRef{x + l, y - d, false} : MapWallRef{x + l, y - d, true};
    case 2: return w.front ? MapWallRef{x + d + 1, y + l, true} : MapWallRef{x + d, y + l, false};
    case 3:
        return w.front ? MapWallRef{x - l, y + d + 1, false} : MapWallRef{x - l + 1, y + d, true};
    case 4: return w.front ? MapWallRef{x - d, y - l, true} : MapWallRef{x - d, y - l + 1, false};
    default: return {-1, -1, false};
    }
}

SlotVisibility HideBehindWalls(const std::array<bool, kWallSlots>& present) {
    SlotVisibility v;
    v.walls.fill(true);
    v.squares.fill(true);
    auto blocks = [&](int slot) { return slot < 0 || present[slot] || !v.walls[slot]; };
    for (const HideRule& r : kHideRules) {
        if (!blocks(r.blockers[0]) || !blocks(r.blockers[1])) continue;
        for (int8_t w : r.walls)
            if (w >= 0) v.walls[w] = false;
        v.squares[r.square] = false;
    }
    return v;
}

ViewPlan PlanView(std::span<const uint8_t, 2704> map, int x, int y, int facing) {
    std::array<int, kWallSlots> codes{};
    std::array<bool, kWallSlots> present{};
    for (int s = 0; s < kWallSlots; ++s) {
        codes[s] = WallCode(map, WallSlotWall(s, x, y, facing));
        present[s] = codes[s] != 0;
    }
    ViewPlan plan;
    plan.visible = HideBehindWalls(present);
    auto lay = [&](int tile) { plan.tiles[plan.count++] = static_cast<int8_t>(tile); };
    for (int8_t entry : kDrawOrder) {
        if (entry >= kSq) {
            const int slot = entry - kSq;
            if (!plan.visible.squares[slot]) continue;
            switch (SquareKind(map, SquareSlotSquare(slot, x, y, facing))) {
            case 1:
            case 2: lay(kFloorTile + slot); break;
            case 3: lay(kLavaTile + slot); break;
            case 4: lay(kWaterTile + slot); break;
            default: break; // solid and pit squares show the background
            }
            continue;
        }
        const int slot = entry;
        if (!plan.visible.walls[slot] || codes[slot] == 0) continue;
        // Secret doors and one-way walls look like walls from either side.
        lay(kWallTile + slot);
        if (kEdgeTile[slot] >= 0) lay(kEdgeTile[slot]);
        if (codes[slot] == 2) lay(kDoorTile + slot);
    }
    return plan;
}

void Blit3DView() { PasteToDisplay(kAreaMinX, kAreaMaxX, kAreaMinY, kAreaMaxY); }

namespace {

void DrawViewIntoBuffer(int flush) {
    fg_setcolor(0);
    fg_rect(kAreaMinX, kAreaMaxX, kAreaMinY, kAreaMaxY);
    if (!g_viewPaletteSet) {
        if (flush) Blit3DView();
        fg_setdacs(0, 256, g_viewPalette.data());
        g_viewPaletteSet = 1;
    }
    if (g_tileBuffer.empty()) {
        // No set loaded: Draw3DTile ends the program with its text.
        Draw3DTile(kViewBackgroundTile);
    } else {
        const int32_t at = g_tileOffsets[kViewBackgroundTile];
        const int32_t size = g_tileSizes[kViewBackgroundTile];
        DecodeTileOpaque(at >= 0 ? std::span<const uint8_t>(g_tileBuffer).subspan(at, size)
                                 : std::span<const uint8_t>());
        const ViewPlan plan = PlanView(g_levelMap, g_dungeonX, g_dungeonY, g_facing);
        std::copy(plan.visible.walls.begin(), plan.visible.walls.end(), g_wallSlotVisible.begin());
        std::copy(plan.visible.squares.begin(), plan.visible.squares.end(),
                  g_squareSlotVisible.begin());
        for (int i = 0; i < plan.count; ++i) Draw3DTile(plan.tiles[i]);
        // The kit's images are stored bottom row first.
        fg_invert(g_viewBuffer.data(), kViewWidth, kViewHeight);
        fg_move(kViewLeft, kViewBottom);
        fg_drwimage(g_viewBuffer.data(), kViewWidth, kViewHeight);
    }
}

} // namespace

void Draw3DView(int flush) {
    if (g_skipNextView) {
        g_skipNextView = 0;
        return;
    }
    {
        const ChatEntryAside aside;
        DrawViewIntoBuffer(flush);
    }
    if (flush) Blit3DView();
}
