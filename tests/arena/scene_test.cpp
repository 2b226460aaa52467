// The arena scene: the line walk of the missiles, walks forward and backward, actions and their
// end actions, missiles and explosions, the pool's limit, the Brigand's vanish, the labels, the
// repaint of a changed cell, and a crowded frame.
#include "arena_fixture.h"
#include "lib/can_writer.h"
#include "shell/quit.h"

namespace {

using namespace arenatest;

// A CAN file of 32-pixel cells with frames[a] frames for action a + 1; frame f of action a is
// filled with colour 10 + a * 10 + f, which the palette maps to an entry below 131.
Bytes CanWith(const std::array<int, 8>& frames) {
    assetgen::CanAnimation a;
    a.cellSize = 32;
    for (int action = 0; action < 8; ++action)
        for (int f = 0; f < frames[static_cast<size_t>(action)]; ++f) {
            // Colours step by ten per action, so more than ten frames run into the next action's
            // range. The last action has room for 20: its frames use 80 to 99, the end of the
            // palette written below.
            const auto colour = static_cast<uint8_t>(10 + action * 10 + f);
            // The frame stores the index its cell is about to get, so this push must come before
            // the cell is appended.
            a.frames[static_cast<size_t>(action)].push_back(static_cast<int16_t>(a.cells.size()));
            a.cells.emplace_back(32 * 32, colour);
        }
    for (int i = 10; i < 100; ++i)
        a.colours.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i % 64), 20, 30});
    return assetgen::WriteCan(a);
}

class SceneTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        // The join brings map block (0, 0), and the loop adds (1, 0), (0, 1) and (1, 1), so
        // figures and missiles in the cases have plain floor around them.
        Join(5, 5, 3, 3, PlainBlock(0, 0, 55));
        for (int k = 1; k < 4; ++k) Send(MapBlockPayload(PlainBlock(k % 2, k / 2, 55)));
        // The label mode is a global that outlives a case. Label pixels left on would disturb the
        // cases that count or compare colours.
        g_arenaLabelMode = 0;
    }
    // A player of a class on a tile, standing.
    static void Player(int id, int x, int y, int facing = 3, int charClass = 0, int team = 1) {
        // AddStillFigure gets nothing but the id, so the player's tile, facing and class have to
        // be stored first.
        SetArenaPlayer(x, y, facing, id, "Tor", charClass, 0, 3, team);
        g_arenaScene.AddStillFigure(id);
    }
    // One scene frame after ms of the clock.
    static void Step(int ms = 20) {
        // The clock is virtual and moves before the draw, so a frame sees exactly ms more than the
        // one before and no case has to sleep.
        headless::AdvanceClock(static_cast<uint64_t>(ms));
        g_arenaScene.Draw(1, 1);
    }
    static const ArenaObject* SeatRecord(int seat) {
        const int r = g_arenaScene.FindBySeat(seat);
        // The pointer goes into the pool itself, not to a copy. Fetch it again after a frame that
        // may free or replace the record.
        return r < 0 ? nullptr : &g_arenaScene.Object(r);
    }
    // A slot of -2 matches any slot. The used flag is tested too, so that a freed record with a
    // leftover state is not found. The result is the first match, or -1.
    static int FindState(uint32_t state, int slot = -2) {
        for (int i = 0; i < kArenaObjectCount; ++i) {
            const ArenaObject& o = g_arenaScene.Object(i);
            if (o.used && o.state == state && (slot == -2 || o.slot == slot)) return i;
        }
        return -1;
    }
    // The buffer pixels of a colour inside a box of the screen.
    static int Count(int x1, int x2, int y1, int y2, uint8_t colour) {
        // Both ends of the box count, so a 32-pixel cell is x to x + 31. This reads the drawing
        // buffer, not the display.
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Buffer(x, y) == colour;
        return n;
    }
};

TEST(LineWalk, AllOctantsAndBothDiagonalsRunFromStartToEnd) {
    const std::array<int, 4> lines[] = {
        {0, 0, 10, 3},  {0, 0, 3, 10},  {0, 0, -10, 3},  {0, 0, -3, 10},
        {0, 0, 10, -3}, {0, 0, 3, -10}, {0, 0, -10, -3}, {0, 0, -3, -10},
        {5, 5, 15, 15}, {5, 5, -5, -5}, {10, 0, 0, 10}, // the diagonal down and to the left
        {0, 10, 10, 0}, {7, 7, 7, 7},   {0, 0, 9, 0},    {0, 0, 0, -9},
    };
    for (const auto& [x0, y0, x1, y1] : lines) {
        SCOPED_TRACE(std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) +
                     "," + std::to_string(y1));
        LineWalk walk;
        LineWalkInit(x0, y0, x1, y1, &walk);
        std::vector<std::pair<int, int>> points;
        // The cap of 100 stops a walk that never reports its end; the longest line in the table
        // needs 11 points.
        int x = 0, y = 0;
        while (points.size() < 100 && LineWalkStep(&x, &y, &walk) == 0) points.emplace_back(x, y);
        // Each step moves one pixel along the longer axis and both ends are points, so (0, 0) to
        // (10, 3) gives 11 points and (7, 7) to itself gives one.
        const int major = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        ASSERT_EQ(points.size(), static_cast<size_t>(major + 1));
        EXPECT_EQ(points.front(), std::make_pair(x0, y0));
        EXPECT_EQ(points.back(), std::make_pair(x1, y1));
        for (size_t i = 1; i < points.size(); ++i) {
            EXPECT_LE(std::abs(points[i].first - points[i - 1].first), 1);
            EXPECT_LE(std::abs(points[i].second - points[i - 1].second), 1);
        }
        // Finished lines stay finished and write nothing.
        x = y = -99;
        EXPECT_EQ(LineWalkStep(&x, &y, &walk), 1);
        EXPECT_EQ(x, -99);
    }
    LineWalk walk;
    LineWalkInit(0, 0, 20, 0, &walk);
    int x = 0, y = 0;
    // The first step yields the start point itself, so nine steps from x = 0 end at 8, not 9.
    // Asking for 20 more runs out at the end point, returns 1 and leaves x at 20.
    EXPECT_EQ(LineWalkSteps(&x, &y, &walk, 9), 0);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(LineWalkSteps(&x, &y, &walk, 20), 1);
    EXPECT_EQ(x, 20);
}

TEST_F(SceneTest, WalkFramesWrapWithoutCarryingTheOvershootBothWays) {
    ASSERT_TRUE(LoadCanImage(CanWith({1, 9, 3, 3, 3, 3, 3, 3}), 13));
    for (int cycle : {1, 0}) {
        SCOPED_TRACE(cycle);
        Player(9, 8, 8);
        g_arenaScene.StartWalkAnim(9, 8, 8, 1000, 2, 16, 2, 0, cycle, 2);
        std::vector<int> frames;
        for (int i = 0; i < 8; ++i) {
            frames.push_back(SeatRecord(9)->frame);
            Step();
        }
        // The walk has frames 0 to 8 and moves by two. Forward, 8 + 2 = 10 is past the end and
        // restarts at 0, not at the overshoot 1; backward, 0 - 2 restarts at 8, not 7.
        const std::vector<int> want = cycle == 1 ? std::vector<int>{0, 2, 4, 6, 8, 0, 2, 4}
                                                 : std::vector<int>{0, 8, 6, 4, 2, 0, 8, 6};
        EXPECT_EQ(frames, want);
        // Eight frames at 2 pixels each make 16, half a tile; the 16 steps of the whole walk cover
        // the 32 pixels to the next one.
        EXPECT_EQ(SeatRecord(9)->x, 8 * 32 + 2 * 8);
        for (int i = 0; i < 8; ++i) Step();
        EXPECT_EQ(SeatRecord(9)->state, ARENA_STILL) << "16 steps, then the figure stands";
        // The seat is freed and one frame drawn so that the second direction starts with a new
        // figure.
        g_arenaScene.ReleaseSeat(9);
        Step();
    }
}

TEST_F(SceneTest, EndActionsOfActionsAndMissiles) {
    Player(9, 8, 8);
    const int used = g_arenaScene.UsedCount();
    // Action 4 of the class file, once; end action 2 makes the figure stand again.
    g_arenaScene.StartAttackAnim(9, 8, 8, ARENA_LAYER_FIGURE, 1000, 3, 4, ARENA_END_STILL);
    ASSERT_EQ(SeatRecord(9)->state, ARENA_ACTION);
    // The field last is a frame index, so an action from 0 to last needs last + 1 steps at one
    // frame per step.
    const int frames = SeatRecord(9)->last + 1;
    for (int i = 0; i < frames; ++i) Step();
    EXPECT_EQ(SeatRecord(9)->state, ARENA_STILL);
    // End action 1 removes the record; end action 0 leaves it where it ended.
    g_arenaScene.StartAttackAnim(9, 8, 8, ARENA_LAYER_FIGURE, 1000, 3, 4, ARENA_END_REMOVE);
    for (int i = 0; i < frames; ++i) Step();
    EXPECT_EQ(SeatRecord(9), nullptr);
    Player(9, 8, 8);
    g_arenaScene.StartAttackAnim(9, 8, 8, ARENA_LAYER_FIGURE, 1000, 3, 4, ARENA_END_NOTHING);
    // Three steps beyond the end show that the record really stays, and not just until the next
    // frame.
    for (int i = 0; i < frames + 3; ++i) Step();
    ASSERT_NE(SeatRecord(9), nullptr);
    EXPECT_EQ(SeatRecord(9)->state, ARENA_ACTION);
    // An action the file lacks is not played: the figure stays as it was.
    g_arenaScene.ConvertToStill(g_arenaScene.FindBySeat(9));
    g_arenaScene.StartAttackAnim(9, 8, 8, ARENA_LAYER_FIGURE, 60, 3, 9, ARENA_END_STILL);
    EXPECT_EQ(SeatRecord(9)->state, ARENA_STILL);
    Step();
    Step();
    EXPECT_EQ(g_arenaScene.UsedCount(), used);

    // An arrow (end action 5) repaints the tiles under its end and goes; a bottle (6) bursts.
    g_arenaScene.StartMissileAnim(156, 3 * 32, 3 * 32, 7 * 32, 3 * 32, 400, 600, 2, 0, 1);
    const int arrow = FindState(ARENA_MISSILE, 156);
    ASSERT_GE(arrow, 0);
    EXPECT_EQ(g_arenaScene.Object(arrow).endAction, ARENA_END_REPAINT);
    for (int i = 0; i < 30 && g_arenaScene.Object(arrow).used; ++i) Step();
    EXPECT_FALSE(g_arenaScene.Object(arrow).used);
    EXPECT_GE(FindState(ARENA_REPAINT), 0) << "the tiles under its end, on the next frame";
    Step();
    EXPECT_EQ(FindState(ARENA_REPAINT), -1) << "the repaint markers did their work";
    g_arenaScene.StartMissileAnim(153, 3 * 32, 3 * 32, 3 * 32, 9 * 32, 400, 600, 3, 1, 1);
    const int bottle = FindState(ARENA_MISSILE, 153);
    ASSERT_GE(bottle, 0);
    for (int i = 0; i < 40 && g_arenaScene.Object(bottle).state == ARENA_MISSILE; ++i) Step();
    // The explosion takes over the missile's own record, so the bottle's index still finds it, now
    // with slot 155 in place of 153.
    const ArenaObject& burst = g_arenaScene.Object(bottle);
    EXPECT_EQ(burst.state, ARENA_ACTION);
    EXPECT_EQ(burst.slot, 155);
    EXPECT_EQ(burst.layer, ARENA_LAYER_EXPLOSION);
    EXPECT_EQ(burst.x, 3 * 32);
    // The missile was aimed at the tile's top, 9 * 32 = 288, while the explosion's y is the edge
    // below that tile, 320.
    EXPECT_EQ(burst.y, 10 * 32) << "on the target tile";
    for (int i = 0; i < 40 && burst.used; ++i) Step();
    EXPECT_FALSE(burst.used);
}

TEST_F(SceneTest, TheFiveHundredAndFirstObjectEndsTheProgram) {
    while (g_arenaScene.FindFreeObject() >= 0) g_arenaScene.AddDirtyMarker(0, 32);
    EXPECT_EQ(g_exitMessage, nullptr);
    const int quits = g_quitGameCount;
    // No record is free now, so this marker is the one too many. Quitting is only counted here,
    // which lets the case go on and look at the message.
    g_arenaScene.AddDirtyMarker(0, 32);
    EXPECT_STREQ(g_exitMessage, "CAA linkage failure");
    EXPECT_EQ(g_quitGameCount, quits + 1);
    g_exitMessage = nullptr;
    // A frame frees them: the pool is whole again.
    Step();
    EXPECT_EQ(g_arenaScene.UsedCount(), 2) << "the own figure and the marker";
}

TEST_F(SceneTest, CastsLaunchTheirMissileAtTheLaunchFrameOrWhenTheyEnd) {
    // The class file's cast has 3 frames: the missile leaves when the caster stands again.
    Player(9, 8, 8);
    // The last argument is the launch frame, 16. A cast of three frames never gets there, so its
    // end has to launch the missile.
    g_arenaScene.StartCastAnim(9, ARENA_LAYER_FIGURE, 1000, 8, ARENA_END_STILL, 154, 8, 12, 400, 1,
                               16);
    ASSERT_EQ(SeatRecord(9)->state, ARENA_CASTING);
    EXPECT_EQ(SeatRecord(9)->prevY, 8 * 32 + 8) << "from the caster's tile, 8 pixels south";
    int steps = 0;
    while (FindState(ARENA_MISSILE, 154) < 0 && steps < 10) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(SeatRecord(9)->state, ARENA_STILL);
    const ArenaObject& ball = g_arenaScene.Object(FindState(ARENA_MISSILE, 154));
    EXPECT_EQ(ball.layer, ARENA_LAYER_CAST_MISSILE);
    EXPECT_EQ(ball.endAction, ARENA_END_EXPLODE);
    EXPECT_EQ(ball.targetY, 12 * 32);
    for (int i = 0; i < 40 && FindState(ARENA_MISSILE, 154) >= 0; ++i) Step();
    // A long cast sends it at frame 16 while the caster still casts.
    ASSERT_TRUE(LoadCanImage(CanWith({1, 4, 3, 3, 3, 3, 3, 20}), 13));
    Player(10, 12, 8);
    g_arenaScene.StartCastAnim(10, ARENA_LAYER_FIGURE, 1000, 8, ARENA_END_STILL, 156, 12, 2, 400, 0,
                               16);
    // The missile is looked for before each of the 16 steps and must be absent; the 17th step,
    // after the loop, launches it. The caster then changes from casting to a plain action, with
    // frames of its 20 still to play.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(FindState(ARENA_MISSILE, 156), -1) << i;
        Step();
    }
    Step();
    EXPECT_GE(FindState(ARENA_MISSILE, 156), 0);
    EXPECT_EQ(SeatRecord(10)->state, ARENA_ACTION);
}

TEST_F(SceneTest, ABrigandStandingStillForThirtySecondsVanishesUntilItMovesAgain) {
    Player(9, 9, 6, 3, 3);  // a Brigand
    Player(10, 7, 6, 3, 0); // a Warrior
    const auto figure = [](int tileX) {
        int n = 0;
        // The view starts at pixel 5, and a figure's cell in tile row y ends at y * 32 + 37 before
        // scrolling, so its 32 rows begin at y * 32 + 6. Both players stand in row 6. Colours 1 to
        // 130 are counted as the figure's.
        const int left = tileX * 32 - g_arenaScroll.x + 5, top = 6 * 32 - g_arenaScroll.y + 6;
        for (int y = top; y < top + 32; ++y)
            for (int x = left; x < left + 32; ++x) n += Buffer(x, y) >= 1 && Buffer(x, y) <= 130;
        return n;
    };
    Step();
    EXPECT_GT(figure(9), 30);
    // With the steps around it the figure has stood for 20 + 29800 + 20 = 29840 ms at the next
    // check, and for 30140 ms after the step of 300.
    headless::AdvanceClock(29800);
    Step();
    EXPECT_GT(figure(9), 30) << "29.8 s";
    Step(300);
    EXPECT_EQ(SeatRecord(9)->hidden, 1);
    EXPECT_EQ(figure(9), 0) << "its tile repainted";
    EXPECT_GT(figure(7), 30) << "a Warrior never vanishes";
    Step();
    EXPECT_EQ(figure(9), 0);
    // Turning on the spot is enough to end the vanishing; the figure does not have to leave its
    // tile.
    g_arenaScene.SetFacing(9, 2);
    Step();
    EXPECT_EQ(SeatRecord(9)->hidden, 0);
    EXPECT_GT(figure(9), 30);
}

TEST_F(SceneTest, LabelsStayAwayFromTheViewsEdges) {
    // With no scroll, tiles map to fixed screen places. The last scroll is set to match, so the
    // frame does not see a movement of the view.
    g_arenaScroll = {0, 0};
    g_arenaLastScroll = g_arenaScroll;
    struct Case {
        int id, x, y;
        bool label;
    };
    // sx = x * 32 + 5, sy = y * 32 + 37: labels for sx 21..342 and sy 37..373.
    const Case cases[] = {{20, 0, 5, false},  {21, 1, 5, true}, {22, 10, 5, true},
                          {23, 11, 5, false}, {24, 5, 0, true}, {25, 5, 10, true},
                          {26, 7, 11, false}};
    for (const Case& c : cases) Player(c.id, c.x, c.y);
    g_arenaLabelMode = 1;
    g_arenaRedrawView = 1;
    Step();
    for (const Case& c : cases) {
        const int sx = c.x * 32 + 5, sy = c.y * 32 + 37;
        EXPECT_EQ(Count(sx, sx + 31, sy - 31, sy, 251) > 0, c.label) << c.id;
    }
    g_arenaLabelMode = 2;
    g_arenaRedrawView = 1;
    Step();
    // This box is the cell of player 21 on tile (1, 5): sx = 37 and sy = 197, with 31 pixels to
    // the right and upward.
    EXPECT_GT(Count(37, 68, 166, 197, 251), 0) << "the level text";
}

TEST_F(SceneTest, AChangedCellIsRepaintedByTheNextFrame) {
    Step();
    // With the full redraw switched off, only the repaint of the single changed cell can bring the
    // wall into the buffer.
    g_arenaRedrawView = 0;
    Send({0x86, 8, 2, 17});
    ASSERT_EQ(ArenaTileCode(8, 2), 17);
    Step();
    const int left = 8 * 32 - g_arenaScroll.x + 5, bottom = 3 * 32 - g_arenaScroll.y + 5;
    const std::array<uint8_t, 1024>& wall = g_arenaTileBitmaps[17];
    int same = 0;
    // Tile bitmaps hold their bottom row first, so r counts upward from the cell's lowest screen
    // line.
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            same += Buffer(left + c, bottom - r) == wall[static_cast<size_t>(r * 32 + c)];
    EXPECT_EQ(same, 1024);
    // The buffer alone would not prove that the cell was presented, so one pixel is compared with
    // the display as well.
    EXPECT_EQ(Shown(left + 3, bottom - 3), Buffer(left + 3, bottom - 3));
}

} // namespace
