// The battle block from the dungeon map, floors, walls and corners, and combatants' squares.
#include "battle_fixture.h"
#include "world/dungeon/dungeon.h"
#include "world/files/game_module.h"

namespace {

using namespace battletest;

class TerrainTest : public BattleTest {};

uint8_t* MapSquare(int x, int y) { return &g_levelMap[static_cast<size_t>(x * 104 + y * 4)]; }

// Each map square's kind is a number of its own, so that a room names the square it shows.
void NumberedMap() {
    g_levelMap.fill(0);
    for (int x = 0; x < 26; ++x)
        for (int y = 0; y < 26; ++y) MapSquare(x, y)[2] = static_cast<uint8_t>(x * 10 + y);
}

int RoomKind(int rx, int ry) { return static_cast<int8_t>(g_battleBlock[rx * 12 + ry * 4 + 2]); }

TEST_F(TerrainTest, TheRoomsShowTheSquaresAroundTheParty) {
    NumberedMap();
    struct Case {
        int x, y, d, facing;
        int centre, topLeft, bottomRight; // x * 10 + y of the square shown
        int builtFacing;
    };
    const Case cases[] = {
        // Last step east from (5, 5): the reference square is (4, 5).
        {5, 5, 2, 3, 55, 64, 46, 2},
        // Still against the west edge: the reference stays at x 0.
        {0, 7, 2, 2, 17, 26, 8, 1},
        {5, 5, 1, 1, 55, 44, 66, 1},
        {5, 5, 3, 2, 55, 66, 44, 4},
        {5, 5, 4, 4, 55, 46, 64, 1},
    };
    for (const Case& c : cases) {
        g_dungeonX = c.x, g_dungeonY = c.y;
        g_lastStepDirection = c.d;
        g_facing = c.facing;
        EXPECT_EQ(BuildBattleArena(), c.builtFacing) << c.x << "," << c.y << " d " << c.d;
        if (c.x == 0) {
            EXPECT_EQ(RoomKind(1, 2), 7) << "the party's square in the bottom row";
            EXPECT_EQ(RoomKind(1, 0), 27);
            continue;
        }
        EXPECT_EQ(RoomKind(1, 1), c.centre) << "d " << c.d;
        EXPECT_EQ(RoomKind(0, 0), c.topLeft) << "d " << c.d;
        EXPECT_EQ(RoomKind(2, 2), c.bottomRight) << "d " << c.d;
    }
    // A script's direction serves one request, and the facing starts from it.
    g_dungeonX = 5, g_dungeonY = 5, g_lastStepDirection = 1, g_facing = 1;
    g_scriptBattleDirection = 3;
    EXPECT_EQ(BuildBattleArena(), 1);
    EXPECT_EQ(RoomKind(0, 0), 66);
    EXPECT_EQ(g_scriptBattleDirection, 0);
    g_lastStepDirection = 0;
    EXPECT_EQ(BuildBattleArena(), 0);
    EXPECT_EQ(RoomKind(1, 1), 5) << "no battle direction: every room outside the level";
}

TEST_F(TerrainTest, WallsAreReadInTheBattlesOwnFrame) {
    g_levelMap.fill(0);
    // The centre room's square (5, 5): north wall 1, west wall 2; its east side is the west wall
    // of (6, 5), 3; its south side the north wall of (5, 6), 4.
    MapSquare(5, 5)[0] = 1;
    MapSquare(5, 5)[1] = 2;
    MapSquare(6, 5)[1] = 3;
    MapSquare(5, 6)[0] = 4;
    struct Case {
        int d, top, left;
    };
    g_dungeonX = 5, g_dungeonY = 5;
    for (const Case c : {Case{1, 1, 2}, Case{2, 3, 1}, Case{3, 4, 3}, Case{4, 2, 4}}) {
        g_lastStepDirection = c.d;
        BuildBattleArena();
        EXPECT_EQ(g_battleBlock[12 + 4 + 0], c.top) << "d " << c.d;
        EXPECT_EQ(g_battleBlock[12 + 4 + 1], c.left) << "d " << c.d;
    }
    EXPECT_EQ(MapWallToBattleRelative(4, 30, 5, 1), 0) << "outside the map";
    EXPECT_EQ(MapCellToBattleRelative(4, 25, 5, 1), 5);
}

// All 16 sets of wall segments meeting at a room's corner point.
TEST_F(TerrainTest, CornerPiecesFollowTheSegmentsThatMeet) {
    const int kinds[16] = {0, 6, 3, 1, 6, 6, 4, 6, 3, 2, 3, 3, 5, 6, 3, 3};
    for (int set = 0; set < 16; ++set) {
        g_battleBlock.fill(0);
        // Room (1, 1)'s corner: N the left wall of (1, 0), E the top wall of (1, 1), S the left
        // wall of (1, 1), W the top wall of (0, 1).
        if (set & 1) g_battleBlock[12 + 0 + 1] = 1;
        if (set & 2) g_battleBlock[12 + 4 + 0] = 2;
        if (set & 4) g_battleBlock[12 + 4 + 1] = 3;
        if (set & 8) g_battleBlock[0 + 4 + 0] = 1;
        EXPECT_EQ(BattleCornerKind(1, 1), kinds[set]) << "segments " << set;
    }
    g_battleBlock.fill(0);
    g_battleBlock[12 + 4 + 1] = 0xFF; // -1 is no wall
    g_battleBlock[12 + 4 + 0] = 7;    // an unknown code still meets
    EXPECT_EQ(BattleCornerKind(1, 1), 3);
    EXPECT_STREQ(CornerPicture(1), "SWCRNR.PCX");
    EXPECT_EQ(CornerPicture(0), nullptr);
}

TEST_F(TerrainTest, FloorsWallsAndCornersSetWhereOneMayWalk) {
    std::array<uint8_t, 36> block{};
    for (int r = 0; r < 9; ++r) block[static_cast<size_t>(r * 4 + 2)] = 1;
    block[12 + 4 + 2] = 3; // the centre room is lava ...
    block[12 + 4 + 0] = 2; // ... with a door in its top wall
    block[0 + 0 + 1] = 1;  // room (0, 0): a wall on its left
    block[24 + 8 + 0] = 1; // room (2, 2): a wall on top ...
    block[24 + 4 + 1] = 1; // ... and the left wall of the room above it: a corner
    block[0 + 8 + 2] = 5;  // room (0, 2): a pit
    block[24 + 0 + 2] = 4; // room (2, 0): water
    block[12 + 8 + 1] = 3; // room (1, 2): a secret door on its left
    Send(BatStartPayload(0, 0, 3, 0, 0, &block));
    auto at = [](int x, int y) { return g_battleWalkable[x][y]; };
    for (int i = 1; i < 4; ++i) EXPECT_EQ(at(4 + i, 4), 1) << "the door's row over the lava";
    EXPECT_EQ(at(4, 4), 0) << "the corner piece at the door's end";
    EXPECT_EQ(at(5, 5), -1);
    EXPECT_EQ(at(7, 7), -1);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(at(0, i), 0) << "the wall column";
    EXPECT_EQ(at(1, 1), 1);
    EXPECT_EQ(at(1, 9), -1) << "pit";
    EXPECT_EQ(at(9, 2), -1) << "water";
    EXPECT_EQ(at(4, 9), 1) << "a secret door is passable";
    EXPECT_EQ(at(8, 8), 0) << "the corner piece";
    EXPECT_EQ(at(9, 8), 0) << "the top wall";
}

TEST_F(TerrainTest, PlacingMovingSteppingAndRemovingKeepTheirSquares) {
    Start(3, 11, 1, 0);
    // A 2 x 2 monster covers four squares, and removing it clears all four.
    Send(SpawnPayload(4, 4, 3, 9, kOcularDemon));
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy) EXPECT_EQ(g_battleOccupied[4 + dx][4 + dy], 1);
    EXPECT_EQ(FindCombatantAt(5, 5), 9);
    RemoveCombatant(9);
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy) EXPECT_EQ(g_battleOccupied[4 + dx][4 + dy], 0);
    EXPECT_FALSE(g_combatantPresent[9]);

    // Facing north on the bottom row: no step back off the grid, but a standing redraw.
    EXPECT_EQ(CanStepBack(0), 0);
    g_anim = AnimState{};
    g_anim.mode = ANIM_WALK_X;
    EXPECT_EQ(StepBack(0), 0);
    EXPECT_EQ(g_anim.mode, ANIM_IN_PLACE);
    EXPECT_EQ(g_anim.action, 1);
    EXPECT_EQ(g_combatants[0].y, 11);
    PumpAll();
    // A move to the own square changes only the facing, without drawing.
    const std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    EXPECT_EQ(MoveCombatant(3, 11, 2, 0), 1);
    EXPECT_EQ(g_combatants[0].facing, 2);
    EXPECT_EQ(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), before);
    EXPECT_EQ(MoveCombatant(1, 1, 2, 40), 0) << "an empty slot";
    // Turns go 1 > 2 > 3 > 4 > 1 to the right.
    TurnRight(0);
    EXPECT_EQ(g_combatants[0].facing, 3);
    TurnLeft(0);
    TurnLeft(0);
    TurnLeft(0);
    EXPECT_EQ(g_combatants[0].facing, 4);
    EXPECT_EQ(FacingLeftOf(1), 4);
    EXPECT_EQ(FacingRightOf(4), 1);
}

TEST_F(TerrainTest, AStepNeedsAFreeWalkableSquareAndAWalk) {
    Start(5, 6, 1, 0);
    PumpAll();
    EXPECT_EQ(CanStepForward(0), 1);
    g_battleWalkable[5][5] = 0;
    EXPECT_EQ(CanStepForward(0), 0) << "a wall";
    g_battleWalkable[5][5] = -1;
    EXPECT_EQ(CanStepForward(0), 1) << "deadly floor can be stepped on";
    g_battleOccupied[5][5] = 1;
    EXPECT_EQ(CanStepForward(0), 0) << "taken";
    g_battleOccupied[5][5] = 0;
    EXPECT_EQ(CanStepLeft(0), 1);
    EXPECT_EQ(CanStepRight(0), 1);
    ASSERT_TRUE(LoadCanImage(SmallCan(32, 0x01), 8)); // no walk
    g_combatants[8] = g_combatants[0];
    g_combatants[8].x = 1;
    EXPECT_EQ(CanStepForward(8), 0);
    EXPECT_EQ(CanStepForward(41), 0) << "an empty slot";
}

// A large monster moved onto the last row and column covers squares off the grid; removing it
// clears only the grid's.
TEST_F(TerrainTest, ALargeMonsterAtTheEdgeIsRemovedWithinTheGrid) {
    Start(0, 0, 3, 0);
    Send(SpawnPayload(9, 9, 3, 5, kOcularDemon));
    PumpAll();
    ASSERT_EQ(MoveCombatant(11, 11, 3, 5), 1);
    EXPECT_EQ(FindCombatantAt(11, 11), 5);
    RemoveCombatant(5);
    EXPECT_EQ(g_battleOccupied[11][11], 0);
    EXPECT_FALSE(g_combatantPresent[5]);
}

} // namespace
