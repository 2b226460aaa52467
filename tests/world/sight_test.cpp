// The sight rule over small maps described in the player's frame and turned to each facing, the
// recording of one wall, and the walls a party member shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/world_state.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/explored_map.h"
#include "world/dungeon/sight.h"
#include "world/files/game_module.h"

namespace {

constexpr uint8_t kUnknown = 0xFF;

struct Square {
    int x, y;
};

// The map square f ahead and r to the right of a player at (x, y), written out once per facing.
Square InFrame(int x, int y, int facing, int f, int r) {
    switch (facing) {
    case 1: return {x + r, y - f};
    case 2: return {x + f, y + r};
    case 3: return {x - r, y + f};
    default: return {x - f, y - r};
    }
}

// A wall as (x, y, byte): the north (0) or west (1) wall of (x, y).
struct Wall {
    int x, y, byte;
};
Wall Between(Square a, Square b) {
    if (a.x == b.x) return {a.x, std::max(a.y, b.y), 0};
    return {std::max(a.x, b.x), a.y, 1};
}

// Walls in the frame: the front, left or right wall of square (f, r).
enum Side { kFront, kLeft, kRight };
struct FrameWall {
    int f, r;
    Side side;
};
Wall MapWall(Square p, int facing, FrameWall w) {
    auto at = [&](int f, int r) { return InFrame(p.x, p.y, facing, f, r); };
    switch (w.side) {
    case kFront: return Between(at(w.f, w.r), at(w.f + 1, w.r));
    case kLeft: return Between(at(w.f, w.r - 1), at(w.f, w.r));
    default: return Between(at(w.f, w.r), at(w.f, w.r + 1));
    }
}

uint8_t* Cell(std::array<uint8_t, 2704>& map, int x, int y, int byte) {
    return map.data() + x * 104 + y * 4 + byte;
}

struct Fixture {
    const char* what;
    std::vector<std::pair<FrameWall, uint8_t>> walls;
    std::vector<std::tuple<int, int, uint8_t>> kinds; // f, r, kind
    std::vector<std::pair<FrameWall, uint8_t>> seenWalls;
    std::vector<std::tuple<int, int, uint8_t>> seenKinds;
};

// Sets the level map from a fixture around the player and runs the sight rule.
void Look(const Fixture& fx, Square p, int facing) {
    g_levelMap.fill(0);
    for (int x = 0; x <= 24; ++x)
        for (int y = 0; y <= 24; ++y) *Cell(g_levelMap, x, y, 2) = 1;
    for (const auto& [w, code] : fx.walls) {
        const Wall m = MapWall(p, facing, w);
        *Cell(g_levelMap, m.x, m.y, m.byte) = code;
    }
    for (const auto& [f, r, kind] : fx.kinds) {
        const Square s = InFrame(p.x, p.y, facing, f, r);
        *Cell(g_levelMap, s.x, s.y, 2) = kind;
    }
    g_exploredMap.fill(kUnknown);
    g_dungeonX = p.x;
    g_dungeonY = p.y;
    g_facing = facing;
    UpdateExploredVisibility(0);
}

FrameWall Front(int f, int r) { return {f, r, kFront}; }
FrameWall Left(int f, int r) { return {f, r, kLeft}; }
FrameWall Right(int f, int r) { return {f, r, kRight}; }

TEST(SightRule, FixturesTurnedToEveryFacing) {
    const std::vector<Fixture> fixtures = {
        {"corridor",
         {{Left(0, 0), 1},
          {Right(0, 0), 1},
          {Left(1, 0), 1},
          {Right(1, 0), 1},
          {Left(2, 0), 1},
          {Right(2, 0), 1},
          {Left(3, 0), 1},
          {Right(3, 0), 1},
          {Left(4, 0), 1},
          {Right(4, 0), 1}},
         {{3, 0, 4}, {4, 0, 3}},
         {{Left(0, 0), 1},
          {Right(0, 0), 1},
          {Front(0, 0), 0},
          {Left(1, 0), 1},
          {Right(1, 0), 1},
          {Front(1, 0), 0},
          {Left(2, 0), 1},
          {Right(2, 0), 1},
          {Front(2, 0), 0},
          {Left(3, 0), 1},
          {Right(3, 0), 1},
          {Front(3, 0), 0},
          {Left(4, 0), kUnknown},
          {Right(4, 0), kUnknown}},
         {{0, 0, 1}, {3, 0, 4}, {4, 0, kUnknown}, {1, -1, kUnknown}}},
        {"a door ahead stops sight",
         {{Front(0, 0), 2}, {Left(0, 0), 1}, {Right(0, 0), 1}},
         {{1, 0, 3}},
         {{Front(0, 0), 2}, {Front(1, 0), kUnknown}, {Left(1, 0), kUnknown}},
         {{1, 0, kUnknown}}},
        {"a secret door looks like a wall",
         {{Front(0, 0), 3}, {Left(0, 0), 1}, {Right(0, 0), 1}},
         {{1, 0, 5}},
         {{Front(0, 0), 1}},
         {{1, 0, kUnknown}}},
        {"open sides: the squares beside and their fronts",
         {{Front(0, 0), 1}},
         {{0, -1, 5}, {1, -1, 4}, {0, 1, 3}, {1, 1, 5}},
         {{Front(0, 0), 1},
          {Left(0, 0), 0},
          {Left(0, -1), 0},
          {Front(0, -1), 0},
          {Left(1, -1), 0},
          {Right(0, 0), 0},
          {Right(0, 1), 0},
          {Front(0, 1), 0},
          {Right(1, 1), 0},
          {Front(1, -1), kUnknown}},
         {{0, -1, 5}, {1, -1, 4}, {0, 1, 3}, {1, 1, 5}, {2, -1, kUnknown}}},
        {"the own square's kind, whatever it is",
         {{Front(0, 0), 1}, {Left(0, 0), 1}, {Right(0, 0), 1}},
         {{0, 0, 0}},
         {},
         {{0, 0, 0}}},
    };
    for (const Fixture& fx : fixtures)
        for (int facing = 1; facing <= 4; ++facing) {
            SCOPED_TRACE(std::string(fx.what) + ", facing " + std::to_string(facing));
            const Square p{12, 12};
            Look(fx, p, facing);
            for (const auto& [w, seen] : fx.seenWalls) {
                const Wall m = MapWall(p, facing, w);
                EXPECT_EQ(*Cell(g_exploredMap, m.x, m.y, m.byte), seen)
                    << "wall " << w.side << " of " << w.f << "," << w.r;
            }
            for (const auto& [f, r, seen] : fx.seenKinds) {
                const Square s = InFrame(p.x, p.y, facing, f, r);
                EXPECT_EQ(*Cell(g_exploredMap, s.x, s.y, 2), seen) << "square " << f << "," << r;
            }
        }
}

// One-way walls are seen as a door from the side they can be passed from, else as a wall:
// code 4 passes southward and eastward, 5 northward and westward.
TEST(SightRule, OneWayWallsFromEachSide) {
    struct Case {
        FrameWall wall;
        uint8_t code;
        uint8_t seen[4]; // facing north, east, south, west
    };
    const Case cases[] = {
        {Front(0, 0), 4, {1, 2, 2, 1}}, {Front(0, 0), 5, {2, 1, 1, 2}},
        {Left(0, 0), 4, {1, 1, 2, 2}},  {Left(0, 0), 5, {2, 2, 1, 1}},
        {Right(0, 0), 4, {2, 2, 1, 1}}, {Right(0, 0), 5, {1, 1, 2, 2}},
    };
    for (const Case& c : cases)
        for (int facing = 1; facing <= 4; ++facing) {
            SCOPED_TRACE("side " + std::to_string(c.wall.side) + " code " + std::to_string(c.code) +
                         " facing " + std::to_string(facing));
            const Fixture fx{"one-way", {{c.wall, c.code}}, {}, {}, {}};
            const Square p{12, 12};
            Look(fx, p, facing);
            const Wall m = MapWall(p, facing, c.wall);
            EXPECT_EQ(*Cell(g_exploredMap, m.x, m.y, m.byte), c.seen[facing - 1]);
        }
}

// At the map's edge on the left of the facing, the open left wall is recorded and nothing
// beyond it.
TEST(SightRule, AtTheEdgeNothingBeyondTheMap) {
    const Square edges[4] = {{0, 12}, {12, 0}, {24, 12}, {12, 24}}; // left of N, E, S, W
    for (int facing = 1; facing <= 4; ++facing) {
        SCOPED_TRACE("facing " + std::to_string(facing));
        const Fixture fx{"edge", {{Front(0, 0), 1}, {Right(0, 0), 1}}, {}, {}, {}};
        const Square p = edges[facing - 1];
        Look(fx, p, facing);
        const Wall left = MapWall(p, facing, Left(0, 0));
        EXPECT_EQ(*Cell(g_exploredMap, left.x, left.y, left.byte), 0);
        // Only the own square, its three walls and nothing else became known.
        int known = 0;
        for (uint8_t b : g_exploredMap) known += b != kUnknown;
        EXPECT_EQ(known, 4);
    }
}

TEST(SightRule, RecordingOneWall) {
    struct Case {
        int8_t code;
        uint8_t before, after;
        int result;
    };
    const Case cases[] = {
        {0, kUnknown, 0, -1}, {0, 0, 0, -1},       {1, kUnknown, 1, 0}, {1, 2, 1, 0},
        {2, 1, 2, 0},         {3, kUnknown, 1, 0}, {3, 3, 3, 0},        {6, kUnknown, kUnknown, 0},
        {-1, 1, 1, 0},
    };
    g_dungeonX = 5;
    g_dungeonY = 5;
    g_facing = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " before " + std::to_string(c.before));
        *Cell(g_levelMap, 5, 5, 0) = static_cast<uint8_t>(c.code);
        *Cell(g_levelMap, 5, 5, 1) = static_cast<uint8_t>(c.code);
        *Cell(g_exploredMap, 5, 5, 0) = c.before;
        *Cell(g_exploredMap, 5, 5, 1) = c.before;
        EXPECT_EQ(RecordNorthWall(5, 5, 0), c.result);
        EXPECT_EQ(RecordWestWall(5, 5, 0), c.result);
        EXPECT_EQ(*Cell(g_exploredMap, 5, 5, 0), c.after);
        EXPECT_EQ(*Cell(g_exploredMap, 5, 5, 1), c.after);
    }
    // Walls outside the 26 x 26 cells record nothing.
    EXPECT_EQ(RecordNorthWall(26, 3, 0), 0);
    EXPECT_EQ(RecordWestWall(-1, 3, 0), 0);
}

TEST(MapCellShare, OnlyThisLevelAndWallsOnTheMap) {
    g_dungeonLevel = 130; // above 127: compared as the unsigned byte it is
    g_levelMap.fill(0);
    *Cell(g_levelMap, 4, 25, 1) = 5;
    *Cell(g_levelMap, 24, 24, 0) = 2;
    *Cell(g_levelMap, 3, 7, 2) = 4;
    *Cell(g_levelMap, 25, 3, 1) = 1;
    struct Case {
        uint8_t kind, x, y, level;
        std::optional<Wall> stored;
        uint8_t value;
    };
    const Case cases[] = {
        {0, 24, 24, 130, Wall{24, 24, 0}, 2}, {1, 4, 25, 130, Wall{4, 25, 1}, 5},
        {2, 3, 7, 130, Wall{3, 7, 2}, 4},     {2, 3, 7, 131, std::nullopt, 0},
        {0, 24, 25, 130, std::nullopt, 0},    {1, 25, 3, 130, std::nullopt, 0},
        {2, 3, 26, 130, std::nullopt, 0},     {3, 3, 7, 130, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y) + " level " + std::to_string(c.level));
        g_exploredMap.fill(kUnknown);
        const uint8_t payload[5] = {0x62, c.kind, c.x, c.y, c.level};
        HandleMapCellShare(payload, 5);
        int known = 0;
        for (uint8_t b : g_exploredMap) known += b != kUnknown;
        EXPECT_EQ(known, c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(*Cell(g_exploredMap, c.stored->x, c.stored->y, c.stored->byte), c.value);
        }
    }
}

} // namespace
