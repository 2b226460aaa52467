// The animation engine on the virtual clock.
#include "battle_fixture.h"

namespace {

using namespace battletest;

// The tests start animations in three ways, by a step of the player, through the event queue or
// directly with StartAnimation, and then drive them cell by cell. Either the clock is advanced and
// events are pumped, or NextAnimCell is called by hand. g_anim holds the one running animation and
// g_animBusy stays set until it has ended; queued events wait for that. SetUp places the player in
// slot 0 on square 5,6 with facing 1 and clears the messages the start left.
class EngineTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start(5, 6, 1, 0);
        ClearChatHistory();
    }
    // Pumps until the animation ends; the virtual milliseconds it took.
    static uint64_t RunAnimation() {
        const uint64_t start = headless::NowMs();
        // The clock moves one millisecond per pump, so the measured time is exact. After 10000 ms
        // the loop gives up, and an animation that never ends fails the test instead of hanging
        // it.
        while (g_animBusy && headless::NowMs() - start < 10000) {
            headless::AdvanceClock(1);
            PumpBattleEvents();
        }
        return headless::NowMs() - start;
    }
};

TEST_F(EngineTest, AOneSquareWalkTakes33TicksOf11MsAndTheStandingRedrawLandsOnTheSquare) {
    // Facing 1 leads to smaller y, so the step goes from 5,6 to 5,5.
    ASSERT_EQ(StepForward(0), 1);
    ASSERT_TRUE(g_animBusy);
    EXPECT_EQ(g_anim.mode, ANIM_WALK_Y);
    // The first cell is drawn at the start, 32 more follow 11 ms apart.
    EXPECT_EQ(RunAnimation(), 32u * 11);
    // A square is 32 pixels and the walk draws 33 cells, so the position has gone one step too
    // far. The standing redraw queued behind the walk puts it right.
    EXPECT_EQ(g_anim.py, SquareBottom(5) - 1) << "one pixel past the target square";
    ASSERT_TRUE(HasPending());
    PumpBattleEvents(); // the standing redraw
    EXPECT_EQ(g_anim.mode, ANIM_IN_PLACE);
    EXPECT_EQ(g_anim.px, SquareLeft(5));
    EXPECT_EQ(g_anim.py, SquareBottom(5));
    EXPECT_EQ(g_combatants[0].y, 5);
    EXPECT_EQ(g_battleOccupied[5][5], 1);
    EXPECT_EQ(g_battleOccupied[5][6], 0);
}

TEST_F(EngineTest, ABackwardStepPlaysTheWalkBackwards) {
    const int last = g_canSlots[0].lengths[1] - 1;
    ASSERT_GE(last, 2);
    for (int back = 0; back < 2; ++back) {
        // The start draws cell 0 itself, and frameOffset then names the cell that comes next. The
        // list therefore begins with 0 and the offset is noted before each call.
        std::vector<int> drawn = {0};
        StartMoveDownAnim(5, 6, back ? 7 : 5, 0, back ? 0 : 1);
        for (int i = 0; i < last + 2; ++i) {
            drawn.push_back(g_anim.frameOffset);
            NextAnimCell();
        }
        // With last = 2 the forward walk gives 0, 1, 2, 0, 1 and the backward one 0, 2, 1, 0, 2.
        // Both begin at cell 0 and run past the wrap.
        std::vector<int> want = {0};
        for (int i = 1; i < last + 3; ++i)
            want.push_back(back ? (last + 1 - i % (last + 1)) % (last + 1) : i % (last + 1));
        EXPECT_EQ(drawn, want) << (back ? "back" : "forward");
        // The walk was left before its end, so the flag is cleared by hand for the second round to
        // start idle.
        g_animBusy = 0;
    }
}

TEST_F(EngineTest, AnActionTheFileLacksIsSkippedSilentlyAndTheNextEventFollows) {
    ASSERT_TRUE(LoadCanImage(SmallCan(32, 0x03), 7)); // standing and walking only
    g_combatants[7].x = 2, g_combatants[7].y = 2;
    // Three events in a row: an animation that can play, one whose action slot 7 does not have,
    // and damage to the player.
    QueueAnimation(ANIM_IN_PLACE, 5, 6, 5, 6, 2, 0, 1, 70);
    QueueActionAnim(2, 2, 5, 7, 3);
    QueueOwnDamage(6);
    RunAnimation();
    PumpBattleEvents(); // the missing action: nothing starts
    EXPECT_FALSE(g_animBusy);
    // The missing action used up a pump of its own, so the damage is still waiting. The next pump
    // applies it: 40 - 6 = 34.
    EXPECT_EQ(g_ownChar.health, 40);
    PumpBattleEvents();
    EXPECT_EQ(g_ownChar.health, 34);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EngineTest, AMissileStartsAtTheShootersEdgeInItsFacing) {
    struct Case {
        int facing, dx, dy;
    };
    // The start is moved half a square, 16 pixels, towards the facing: 1 up, 2 right, 3 down, 4
    // left.
    for (const Case c : {Case{1, 0, -16}, Case{2, 16, 0}, Case{3, 0, 16}, Case{4, -16, 0}}) {
        StartAnimation(4, 4, 8, 8, 2, SLOT_ARROW, c.facing, 175, ANIM_MISSILE);
        EXPECT_EQ(g_anim.px, SquareLeft(4) + c.dx) << c.facing;
        EXPECT_EQ(g_anim.py, SquareBottom(4) + c.dy) << c.facing;
        RunAnimation();
        EXPECT_FALSE(g_animBusy);
    }
    // It ends on the target's lower-left corner.
    StartAnimation(4, 4, 8, 8, 2, SLOT_ARROW, 3, 175, ANIM_MISSILE);
    int lastX = 0, lastY = 0;
    while (g_animBusy) {
        // Noted before each step, because the last call ends the animation and the position read
        // after it need not be one that was drawn.
        lastX = g_anim.px, lastY = g_anim.py;
        NextAnimCell();
    }
    EXPECT_EQ(lastX, SquareLeft(8));
    EXPECT_EQ(lastY, SquareBottom(8));
}

TEST_F(EngineTest, AnEffectPutsBackWhatWasUnderIt) {
    std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    StartAnimation(3, 3, 3, 3, 2, SLOT_EXPLODE, 1, 80, ANIM_EFFECT);
    EXPECT_TRUE(g_animBusy);
    // Without this check the comparison at the end would also pass for an effect that drew
    // nothing.
    EXPECT_NE(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), before);
    RunAnimation();
    EXPECT_EQ(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), before);
}

TEST_F(EngineTest, TheRippleStretchesEachRowByItsSine) {
    // Each value is 32 + 32 * sin(pi * row / 32), cut to a whole number: row 8 gives 54.6 and so
    // 54, row 16 gives 64.
    EXPECT_EQ(RippleTable(), (std::array<int, 32>{32, 35, 38, 41, 44, 47, 49, 52, 54, 56, 58,
                                                  60, 61, 62, 63, 63, 64, 63, 63, 62, 61, 60,
                                                  58, 56, 54, 52, 49, 47, 44, 41, 38, 35}));
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            // Neighbouring pixels get different colours, so a shift by one column shows. Row 0 is
            // the lowest line, at y = 200, and the rows go up from there.
            fg_setcolor(1 + (r * 32 + c) % 250);
            fg_point(100 + c, 200 - r);
        }
    std::array<uint8_t, 32 * 32> out{};
    RippleBlock(100, 200, out);
    for (int c = 0; c < 32; ++c) {
        EXPECT_EQ(out[c], 1 + c) << "row 0 is copied";
        // Row 16 is stretched to 64 pixels and the middle 32 are kept. 16 stretched pixels fall
        // away on the left, which is 8 of the source, so column 0 shows source column 8 and column
        // 31 shows 23.
        EXPECT_EQ(out[16 * 32 + c], 1 + (16 * 32 + 8 + c / 2) % 250) << "row 16, column " << c;
    }
}

TEST_F(EngineTest, StartingOffTheBattleScreenOrOnAnEmptySlotOnlyTellsIt) {
    StartAnimation(1, 1, 1, 1, 1, 40, 1, 70, ANIM_IN_PLACE);
    EXPECT_FALSE(g_animBusy);
    EXPECT_EQ(LastMessage(), "ERROR: tried to process initial anim cell for NULL CAN file.");
    g_currentScreen = SCR_DUNGEON;
    // Slot 0 has a loaded file, so only the wrong screen can stop this one.
    StartAnimation(1, 1, 1, 1, 1, 0, 1, 70, ANIM_IN_PLACE);
    EXPECT_FALSE(g_animBusy);
    EXPECT_EQ(LastMessage(), "ERROR: tried to process initial anim cell while not in battle.");
    NextAnimCell();
    EXPECT_EQ(LastMessage(),
              "ERROR: tried to process next anim cell while no animations in progress.");
}

} // namespace
