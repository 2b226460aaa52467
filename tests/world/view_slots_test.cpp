// The first-person view's geometry: which map wall and square each slot shows for each facing,
// what closed walls hide, which tiles a view lays in what order, and the wall set of a level.
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/view_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// The slots' places in the player's frame as the view's layout gives them: depth ahead,
// lateral to the right, and for walls whether it is the front wall (else the left one).
struct Place {
    int d, l;
    bool front;
};
constexpr Place kWallPlaces[24] = {
    {0, 0, false},  {0, 0, true},  {0, 1, false}, {0, -1, true}, {1, 0, false}, {1, 1, false},
    {0, 1, true},   {1, -1, true}, {2, 0, false}, {1, 0, true},  {2, 1, false}, {1, 1, true},
    {2, -1, true},  {3, 0, false}, {2, 0, true},  {3, 1, false}, {2, 1, true},  {3, -2, true},
    {3, -1, false}, {3, -1, true}, {3, 0, true},  {3, 1, true},  {3, 2, false}, {3, 2, true}};
constexpr int kSquarePlaces[14][2] = {{0, -1}, {0, 0}, {0, 1},  {1, -1}, {1, 0}, {1, 1}, {2, -1},
                                      {2, 0},  {2, 1}, {3, -2}, {3, -1}, {3, 0}, {3, 1}, {3, 2}};

// Ahead and to the right for facings 1..4 (north, east, south, west; y grows southward).
constexpr int kAhead[5][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr int kRight[5][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};

MapSquareRef Frame(int x, int y, int facing, int d, int l) {
    return {x + d * kAhead[facing][0] + l * kRight[facing][0],
            y + d * kAhead[facing][1] + l * kRight[facing][1]};
}

// The wall between two squares side by side: the north wall of the southern one or the west
// wall of the eastern one.
MapWallRef Between(MapSquareRef a, MapSquareRef b) {
    if (a.x == b.x) return {a.x, std::max(a.y, b.y), false};
    return {std::max(a.x, b.x), a.y, true};
}

TEST(ViewSlots, EverySlotShowsTheWallBetweenItsSquaresForEveryFacing) {
    for (int facing = 1; facing <= 4; ++facing) {
        for (int slot = 0; slot < 24; ++slot) {
            const Place& p = kWallPlaces[slot];
            const MapSquareRef own = Frame(12, 12, facing, p.d, p.l);
            const MapSquareRef other =
                p.front ? Frame(12, 12, facing, p.d + 1, p.l) : Frame(12, 12, facing, p.d, p.l - 1);
            const MapWallRef want = Between(own, other), got = WallSlotWall(slot, 12, 12, facing);
            EXPECT_EQ(got.x, want.x) << "facing " << facing << " slot " << slot;
            EXPECT_EQ(got.y, want.y) << "facing " << facing << " slot " << slot;
            EXPECT_EQ(got.west, want.west) << "facing " << facing << " slot " << slot;
        }
        for (int slot = 0; slot < 14; ++slot) {
            const MapSquareRef want =
                Frame(12, 12, facing, kSquarePlaces[slot][0], kSquarePlaces[slot][1]);
            const MapSquareRef got = SquareSlotSquare(slot, 12, 12, facing);
            EXPECT_EQ(got.x, want.x) << "facing " << facing << " square " << slot;
            EXPECT_EQ(got.y, want.y) << "facing " << facing << " square " << slot;
        }
    }
    // The layout's own examples, from (5, 7): facing east the front wall of (2, 1) is the west
    // wall of (8, 8) and its left wall the north wall of (7, 8); facing west the front wall of
    // (3, 0) is the west wall of (2, 7).
    const MapWallRef east = WallSlotWall(16, 5, 7, 2), eastLeft = WallSlotWall(10, 5, 7, 2);
    EXPECT_TRUE(east.x == 8 && east.y == 8 && east.west);
    EXPECT_TRUE(eastLeft.x == 7 && eastLeft.y == 8 && !eastLeft.west);
    const MapWallRef west = WallSlotWall(20, 5, 7, 4);
    EXPECT_TRUE(west.x == 2 && west.y == 7 && west.west);
    // No frame without a facing.
    EXPECT_EQ(SquareSlotSquare(1, 5, 7, 0).x, -1);
    EXPECT_EQ(WallSlotWall(1, 5, 7, 5).x, -1);
}

template <size_t N>
std::vector<int> Hidden(const std::array<bool, N>& flags) {
    std::vector<int> out;
    for (size_t i = 0; i < N; ++i)
        if (!flags[i]) out.push_back(static_cast<int>(i));
    return out;
}

TEST(ViewSlots, ClosedWallsHideWhatLiesBehindThem) {
    const struct {
        const char* name;
        std::vector<int> present;
        std::vector<int> walls, squares; // hidden
    } cases[] = {
        {"nothing stands", {}, {}, {}},
        // Through the hidden walls 9 and 14 the hiding reaches the far end.
        {"the own square's front", {1}, {4, 5, 8, 9, 10, 13, 14, 15, 20}, {4, 7, 11}},
        {"a side wall of the own square", {0}, {3}, {0}},
        {"one of a pair", {3}, {}, {}},
        {"both of a pair", {3, 4}, {7}, {3}},
        {"the wall ahead of the next square", {9}, {8, 10, 13, 14, 15, 20}, {7, 11}},
        {"two squares ahead", {14}, {13, 15, 20}, {11}},
        {"a corridor's right side", {2, 5, 10}, {6, 11, 16}, {2, 5, 8}},
        {"a corridor's walls both sides",
         {0, 2, 4, 5, 8, 10},
         {3, 6, 7, 11, 12, 16},
         {0, 2, 3, 5, 6, 8}},
        {"far left pair then slot 18", {12, 13}, {17, 18, 19}, {9, 10}},
        {"far right", {22}, {23}, {13}},
        {"far pair", {15, 16}, {21, 22, 23}, {12, 13}},
    };
    for (const auto& c : cases) {
        std::array<bool, 24> present{};
        for (int s : c.present) present[s] = true;
        const SlotVisibility v = HideBehindWalls(present);
        EXPECT_EQ(Hidden(v.walls), c.walls) << c.name;
        EXPECT_EQ(Hidden(v.squares), c.squares) << c.name;
    }
}

// A level map with floor everywhere and no walls.
std::array<uint8_t, 2704> FloorMap() {
    std::array<uint8_t, 2704> map{};
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y) map[x * 104 + y * 4 + 2] = 1;
    return map;
}

void SetWall(std::array<uint8_t, 2704>& map, const MapWallRef& w, int code) {
    map[w.x * 104 + w.y * 4 + (w.west ? 1 : 0)] = static_cast<uint8_t>(code);
}

std::vector<int> Tiles(const ViewPlan& plan) {
    return {plan.tiles.begin(), plan.tiles.begin() + plan.count};
}

TEST(ViewSlots, PlansLayTilesFarthestFirst) {
    // An open hall: every floor, farthest first, nothing else.
    std::array<uint8_t, 2704> map = FloorMap();
    EXPECT_EQ(Tiles(PlanView(map, 12, 12, 1)),
              (std::vector<int>{21, 22, 25, 24, 23, 18, 20, 19, 15, 17, 16, 12, 14, 13}));

    // A door in front: the wall and door tiles of slot 1 (it has no edge piece), and what it
    // hides is not laid at all.
    SetWall(map, WallSlotWall(1, 12, 12, 3), 2);
    EXPECT_EQ(Tiles(PlanView(map, 12, 12, 3)),
              (std::vector<int>{21, 22, 25, 24, 18, 20, 15, 17, 27, 51, 12, 14, 13}));

    // Secret doors, one-way walls and unknown codes draw as walls; with their edge pieces.
    map = FloorMap();
    const int wallAndEdge[] = {30, 0};
    for (int code : {1, 3, 4, 5, -1}) {
        SetWall(map, WallSlotWall(4, 12, 12, 2), code);
        const std::vector<int> tiles = Tiles(PlanView(map, 12, 12, 2));
        EXPECT_NE(
            std::search(tiles.begin(), tiles.end(), std::begin(wallAndEdge), std::end(wallAndEdge)),
            tiles.end())
            << code;
        EXPECT_EQ(std::count(tiles.begin(), tiles.end(), 54), 0) << code;
    }
    // A door at slot 4 lays the wall, its edge piece E00 and the door.
    SetWall(map, WallSlotWall(4, 12, 12, 2), 2);
    const std::vector<int> door = Tiles(PlanView(map, 12, 12, 2));
    const int seq[] = {30, 0, 54};
    EXPECT_NE(std::search(door.begin(), door.end(), std::begin(seq), std::end(seq)), door.end());
}

TEST(ViewSlots, SquareKindsPickTheirTiles) {
    const struct {
        int kind;
        int tile; // for square slot 4; -1 none
    } cases[] = {{0, -1}, {1, 16}, {2, 16}, {3, 93}, {4, 79}, {5, -1}, {6, -1}, {-3, -1}};
    for (const auto& c : cases) {
        std::array<uint8_t, 2704> map{};
        const MapSquareRef s = SquareSlotSquare(4, 12, 12, 4);
        map[s.x * 104 + s.y * 4 + 2] = static_cast<uint8_t>(c.kind);
        EXPECT_EQ(Tiles(PlanView(map, 12, 12, 4)),
                  c.tile < 0 ? std::vector<int>{} : std::vector<int>{c.tile})
            << c.kind;
    }
}

TEST(ViewSlots, BeyondTheMapNothingButTheEdgeWalls) {
    // Facing east at x = 24: the squares beyond draw nothing, the east edge (west walls at
    // x = 25) still stands; nothing is read outside the map.
    std::array<uint8_t, 2704> map = FloorMap();
    for (int y = 0; y <= 25; ++y) map[25 * 104 + y * 4 + 1] = 1;
    const ViewPlan plan = PlanView(map, 24, 12, 2);
    const std::vector<int> tiles = Tiles(plan);
    std::set<int> floors;
    for (int t : tiles)
        if (t >= 12 && t <= 25) floors.insert(t - 12);
    EXPECT_EQ(floors, (std::set<int>{0, 1, 2}));              // only the squares of x = 24 itself
    EXPECT_EQ(std::count(tiles.begin(), tiles.end(), 27), 1); // slot 1: the edge ahead
    // Far outside in every direction, with no facing: nothing, and no read outside the map.
    for (int facing = 0; facing <= 5; ++facing)
        for (const auto& [x, y] : {std::pair{-100, 3}, {3, 120}, {127, -128}, {0, 0}, {25, 25}})
            for (int t : Tiles(PlanView(map, x, y, facing)))
                EXPECT_TRUE(t >= 0 && t < kViewTileCount) << x << "," << y;
}

TEST(ViewSlots, WallSetOfALevel) {
    const struct {
        int level, number, set;
    } cases[] = {{61, 0, 0}, {61, 9, 0}, {80, 1, 1}, {84, 9, 1}, {85, 9, 2}, {79, 4, -1},
                 {0, 2, 0},  {0, 3, -1}, {0, 5, -1}, {0, 6, 2},  {0, -5, 0}, {199, 10000, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(WallSetForLevel(c.level, c.number), c.set) << c.level << " " << c.number;
    EXPECT_STREQ(GetWallSetFile(-1), "WALLS2.RES");
    EXPECT_STREQ(GetWallSetFile(0), "WALLS2.RES");
    EXPECT_STREQ(GetWallSetFile(1), "WALLS3.RES");
    EXPECT_STREQ(GetWallSetFile(2), "WALLS4.RES");
    EXPECT_STREQ(GetWallSetFile(7), "WALLS2.RES");
}

TEST(ViewSlots, TileNames) {
    std::vector<std::string> names;
    for (int i = 0; i < kViewTileCount; ++i) {
        std::array<char, 8> name{};
        names.push_back(ViewTileName(i, name) ? name.data() : "-");
    }
    EXPECT_EQ(names[0], "E00.PCX");
    EXPECT_EQ(names[11], "E11.PCX");
    EXPECT_EQ(names[12], "F00.PCX");
    EXPECT_EQ(names[25], "F13.PCX");
    EXPECT_EQ(names[26], "W00.PCX");
    EXPECT_EQ(names[49], "W23.PCX");
    EXPECT_EQ(names[50], "D00.PCX");
    EXPECT_EQ(names[72], "D22.PCX");
    EXPECT_EQ(names[74], "C.PCX");
    EXPECT_EQ(names[75], "H00.PCX");
    EXPECT_EQ(names[89], "L00.PCX");
    EXPECT_EQ(names[102], "L13.PCX");
    for (int absent : {53, 56, 67, 73}) EXPECT_EQ(names[absent], "-") << absent;
    EXPECT_EQ(std::count(names.begin(), names.end(), "-"), 4);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 100u); // 99 and "-"
}

} // namespace
