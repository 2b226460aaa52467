// The battle event queue: applied at once while nothing waits, stored in order otherwise, one per
// frame.
#include "battle_fixture.h"

namespace {

using namespace battletest;

// Each test starts inside a running battle with an empty chat history, so LastMessage and Messages
// see only what the test itself caused.
class QueueTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        ClearChatHistory();
    }
    // A long animation of the own combatant: its walk sequence in place.
    static void Busy() {
        // The animation starts at once because nothing waits, and it is not itself a stored event:
        // counts taken after Busy cover only what the test queues. An ASSERT that fails here
        // leaves Busy, not the test that called it.
        ASSERT_TRUE(QueueAnimation(ANIM_IN_PLACE, 5, 6, 5, 6, 2, 0, 1, 70));
        ASSERT_TRUE(g_animBusy);
    }
};

TEST_F(QueueTest, EachKindAppliesAtOnceWhileNothingWaits) {
    g_inParty = 1;
    g_ownPartySlot = 0;
    // The last number, 7, is what the party stats case names the member by; slot 0 is the own
    // character's, so the member sits in slot 1.
    g_party[1] = {20, 20, 10, 10, 7};
    struct Case {
        const char* what;
        std::function<int()> queue;
        std::function<bool()> applied;
    };
    // The cases share one battle and build on each other, so their order matters: health goes from
    // 40 to 35, then a damage of -2 heals it to 37. Essence falls by 4 to 26.
    const Case cases[] = {
        {"own damage", [] { return QueueOwnDamage(5); }, [] { return g_ownChar.health == 35; }},
        {"own heal", [] { return QueueOwnDamage(-2); }, [] { return g_ownChar.health == 37; }},
        {"own essence", [] { return QueueEssenceLoss(0, 4); },
         [] { return g_ownChar.essence == 26; }},
        {"party stats", [] { return QueueSetPartyMemberStats(7, 3, 4); },
         [] { return g_party[1].health == 3 && g_party[1].essence == 4; }},
        {"turn", [] { return QueueBeginTurn(2); },
         [] { return g_yourTurn == 1 && g_combatants[0].actionsPerTurn == 2; }},
        {"sentence", [] { return QueueMeleeText(0, -1, 0, 0, 0, 0); },
         [] { return LastMessage() == "You hack at air and miss."; }},
        {"summoned", [] { return QueueCombatantSummoned(0); },
         [] {
             return LastMessage().find("is summoned to another dimension!") != std::string::npos;
         }},
    };
    for (const Case& c : cases) {
        // A queue call returns 1 for an event applied at once as well as for a stored one; only
        // HasPending tells the two apart.
        EXPECT_EQ(c.queue(), 1) << c.what;
        EXPECT_FALSE(HasPending()) << c.what;
        EXPECT_TRUE(c.applied()) << c.what;
    }
}

TEST_F(QueueTest, WhileAnAnimationRunsEventsWaitAndFollowOnePerFrame) {
    Busy();
    QueueOwnDamage(3);
    QueueMeleeText(0, -1, 0, 0, 0, 0);
    QueueOwnDamage(4);
    EXPECT_EQ(g_battleEvents.Count(), 3);
    EXPECT_EQ(g_ownChar.health, 40);
    // Each round is one frame. The loop moves the clock itself, and it stops right after the frame
    // in which the animation ended.
    while (g_animBusy) {
        PumpBattleEvents();
        headless::AdvanceClock(1);
    }
    EXPECT_EQ(g_ownChar.health, 40) << "the frame that ended the animation applies nothing";
    // Three events take three pumps: 40 - 3 = 37, then the sentence, then 37 - 4 = 33.
    PumpBattleEvents();
    EXPECT_EQ(g_ownChar.health, 37);
    EXPECT_EQ(g_battleEvents.Count(), 2);
    PumpBattleEvents();
    EXPECT_EQ(LastMessage(), "You hack at air and miss.");
    PumpBattleEvents();
    EXPECT_EQ(g_ownChar.health, 33);
    EXPECT_FALSE(HasPending());
}

// Events wait for the ones before them, not only for a running animation: a result that arrives
// between frames does not overtake what is stored.
TEST_F(QueueTest, NothingOvertakesAStoredEvent) {
    Busy();
    QueueOwnDamage(3);
    while (g_animBusy) {
        PumpBattleEvents();
        headless::AdvanceClock(1);
    }
    // This is the state the test needs: the animation is over, yet the damage is still stored,
    // because the frame that ended the animation applied nothing.
    ASSERT_TRUE(HasPending());
    // Between frames: a sentence and the reward.
    QueueMeleeText(0, -1, 0, 0, 0, 0);
    // The reward carries two four-byte numbers, low byte first: 7 gold, then 9 experience. It has
    // to join the queue as the third event, or the battle would end with the damage not yet
    // applied.
    Send({0x34, 7, 0, 0, 0, 9, 0, 0, 0});
    EXPECT_EQ(g_battleEvents.Count(), 3);
    EXPECT_EQ(g_currentScreen, SCR_BATTLE);
    EXPECT_EQ(g_ownChar.health, 40);
    PumpAll();
    EXPECT_EQ(g_ownChar.health, 37) << "the damage was applied before the battle ended";
    EXPECT_EQ(g_ownChar.experience, 9);
    EXPECT_EQ(g_ownChar.gold, 7);
    const auto lines = Messages();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "You hack at air and miss.");
    EXPECT_EQ(lines.back(), "You earn 9 experience points and find 7 gold pieces.");
    EXPECT_NE(g_currentScreen, SCR_BATTLE);
}

TEST_F(QueueTest, AnAwardWhileAnimatingEndsTheBattleAfterTheEarlierEvents) {
    Busy();
    QueueMeleeText(0, -1, 0, 0, 0, 0);
    // Here the experience comes first and the gold second, the other way round from the host's
    // message above.
    QueueAwardExperience(20, 5);
    EXPECT_EQ(g_currentScreen, SCR_BATTLE);
    EXPECT_EQ(g_battleEvents.Count(), 2);
    PumpAll();
    const auto lines = Messages();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "You hack at air and miss.");
    EXPECT_EQ(lines.back(), "You earn 20 experience points and find 5 gold pieces.");
    EXPECT_NE(g_currentScreen, SCR_BATTLE);
}

TEST_F(QueueTest, AnAwardOffTheBattleScreenWaitsForTheBattleScreen) {
    g_previousScreen = SCR_BATTLE;
    g_currentScreen = SCR_EQUIPMENT;
    // Nothing runs and nothing waits, but the award is stored all the same, because the battle is
    // only the previous screen.
    QueueAwardExperience(20, 5);
    EXPECT_EQ(g_battleEvents.Count(), 1);
    EXPECT_EQ(g_ownChar.experience, 0);
    // The turn still takes effect there; other screens ignore it.
    DoBeginTurn(3);
    EXPECT_EQ(g_yourTurn, 1);
    g_yourTurn = 0;
    g_currentScreen = SCR_DUNGEON;
    DoBeginTurn(3);
    EXPECT_EQ(g_yourTurn, 0);
}

TEST_F(QueueTest, PushFrontGoesBeforeEveryWaitingEvent) {
    Busy();
    QueueOwnDamage(1);
    QueueOwnDamage(2);
    // The sound was queued last and must come out first, while the two damages behind it keep
    // their order, 1 before 2.
    PushFrontCombatSound(4);
    ASSERT_EQ(g_battleEvents.Count(), 3);
    EXPECT_EQ(g_battleEvents.At(0).kind, EV_COMBAT_SOUND);
    EXPECT_EQ(g_battleEvents.At(1).amount, 1);
    EXPECT_EQ(g_battleEvents.At(2).amount, 2);
    // A step's standing redraw follows the walk before anything that already waited.
    g_battleEvents.Reset();
    g_battleOccupied[5][6] = 1;
    // Reset has also cleared the busy flag, so this damage leaves nothing in the queue and the
    // count below starts from zero.
    QueueOwnDamage(1); // applied: nothing runs
    ASSERT_EQ(StepForward(0), 1);
    ASSERT_TRUE(g_animBusy);
    QueueOwnDamage(2);
    ASSERT_EQ(g_battleEvents.Count(), 2);
    EXPECT_EQ(g_battleEvents.At(0).kind, EV_ANIMATION);
    EXPECT_EQ(g_battleEvents.At(0).mode, ANIM_IN_PLACE);
    EXPECT_EQ(g_battleEvents.At(0).code, 1);
    EXPECT_EQ(g_battleEvents.At(1).kind, EV_OWN_DAMAGE);
}

TEST_F(QueueTest, The10001stEventIsDropped) {
    Busy();
    // The running animation takes no place in the queue, so exactly kBattleEventCapacity damages
    // fit.
    for (int i = 0; i < kBattleEventCapacity; ++i) ASSERT_EQ(QueueOwnDamage(1), 1) << i;
    EXPECT_EQ(QueueOwnDamage(1), 0);
    EXPECT_EQ(QueueAwardExperience(1, 1), 0);
    // A push to the front is refused too when the queue is full; it does not push out the last
    // event.
    EXPECT_EQ(PushFrontCombatSound(1), 0);
    EXPECT_EQ(g_battleEvents.Count(), kBattleEventCapacity);
    g_battleEvents.Reset();
    EXPECT_EQ(g_battleEvents.Count(), 0);
    // Reset ends the busy state along with the events. If the flag stayed set, later events would
    // go on being stored.
    EXPECT_EQ(g_animBusy, 0);
}

} // namespace
