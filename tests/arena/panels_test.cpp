// The arena's panels: the own health and essence, the gates with their texts, alerts and sounds,
// the match clock with the gates held, the message target, the button bar, and leaving.
#include "arena_fixture.h"
#include "platform/sound/audio_out.h"
#include "platform/sound/dsound.h"
#include "shell/settings.h"
#include "toolkit/audio/sound.h"

namespace {

using namespace arenatest;

class PanelsTest : public ArenaTest {
protected:
    void TearDown() override {
        ShutdownSound();
        ArenaTest::TearDown();
    }
    // Sounds that have started since the offline device was installed (none of them ends while
    // the clock is virtual and nothing renders).
    static void OfflineSound() {
        platform::audio::UseOfflineAudio();
        g_enableSound = 1;
        InitSound();
    }
    static int Sounds() { return platform::dsound::LiveBufferCount(); }
    static Bytes Gate(int gate, int32_t health) {
        Bytes p(6, 0);
        p[0] = 0x81;
        p[1] = static_cast<uint8_t>(gate);
        Put32(p, 2, health);
        return p;
    }
    static int Count(int x1, int x2, int y1, int y2, uint8_t colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Buffer(x, y) == colour;
        return n;
    }
};

TEST_F(PanelsTest, GateTextsAndBarsByStrength) {
    struct Case {
        int32_t health;
        const char* text;
    };
    const Case cases[] = {
        {5000, "Full Strength"}, {4999, "Light Damage"}, {3800, "Light Damage"},
        {3799, "Damaged"},       {2550, "Damaged"},      {2549, "Heavy Damage"},
        {1300, "Heavy Damage"},  {1250, "Major Damage"}, {1, "Major Damage"},
        {0, "Destroyed"},        {-40, "Major Damage"},  {2000000000, "Light Damage"}};
    for (const Case& c : cases) EXPECT_STREQ(GateStateText(c.health, 5000), c.text) << c.health;
    EXPECT_STREQ(GateStateText(7, 0), "Major Damage") << "a maximum of 0 divides nothing";
    // value x 52 / maximum in more than 32 bits: large values of the host give whole bars.
    EXPECT_EQ(ArenaBarLength(100000000, 200000000), 26);
    EXPECT_EQ(ArenaBarLength(2000000000, 2000000000), 52);
    EXPECT_EQ(ArenaBarLength(2000000000, 40), 52);
    EXPECT_EQ(ArenaBarLength(0, 40), 0);
    EXPECT_EQ(ArenaBarLength(40, 0), 0);
    EXPECT_EQ(ArenaBarLength(-5, 40), 0);
    Join();
    g_ownChar.health = 1500000000;
    g_ownChar.maxHealth = 2000000000;
    DrawOwnArenaPanel(1);
    EXPECT_EQ(ArenaBarLength(1500000000, 2000000000), 39);
    EXPECT_EQ(Count(9, 30, 415, 415, 244), 22) << "the bar's start, left of the long value";
}

TEST_F(PanelsTest, GateAlertsLastFourSecondsAndPlayTheirSounds) {
    Join();
    OfflineSound();
    const int quiet = Sounds();
    // Two hits one second apart: one alert sound, "* Under Attack! *" until 4 s after the first.
    Send(Gate(0, 4000));
    EXPECT_EQ(Sounds(), quiet + 1);
    EXPECT_EQ(g_gateUnderAttack[0], 1);
    EXPECT_GT(Count(100, 186, 464, 472, 160), 300) << "the alert strip";
    Frames(1000);
    Send(Gate(0, 3500));
    EXPECT_EQ(Sounds(), quiet + 1);
    EXPECT_EQ(g_gateHealth[0], 3500);
    Frames(2990);
    EXPECT_EQ(g_gateUnderAttack[0], 1);
    Frames(20);
    EXPECT_EQ(g_gateUnderAttack[0], 0);
    EXPECT_EQ(Count(100, 186, 464, 472, 160), 0);
    EXPECT_GT(Count(100, 186, 464, 472, 252), 300) << "back to its state line";
    // After the alert, the next hit alerts again; a rise does not.
    Send(Gate(0, 3600));
    EXPECT_EQ(Sounds(), quiet + 1);
    Send(Gate(0, 3000));
    EXPECT_EQ(Sounds(), quiet + 2);
    // From 10 to 0: the alert and the gate's fall.
    Send(Gate(1, 10));
    Frames(4100);
    const int before = Sounds();
    Send(Gate(1, 0));
    EXPECT_EQ(Sounds(), before + 2);
    Send(Gate(1, 0));
    EXPECT_EQ(Sounds(), before + 2) << "a fallen gate falls once";
    // Elsewhere the strength is stored silently, but a gate's fall is heard while active.
    g_currentScreen = SCR_ARENA_LOBBY;
    Send(Gate(2, 100));
    EXPECT_EQ(g_gateHealth[2], 100);
    EXPECT_EQ(g_gateUnderAttack[2], 0);
    EXPECT_EQ(Sounds(), before + 2);
    Send(Gate(2, 0));
    EXPECT_EQ(Sounds(), before + 3);
    EXPECT_EQ(g_gateUnderAttack[2], 0);
    g_appActive = 0;
    Send(Gate(2, 50));
    Send(Gate(2, 0));
    EXPECT_EQ(Sounds(), before + 3);
    // Gates beyond the three change nothing.
    const auto health = g_gateHealth;
    Send(Gate(3, 1));
    Send(Gate(255, 1));
    EXPECT_EQ(g_gateHealth, health);
}

TEST_F(PanelsTest, TheMatchClockCountsDownAndTheTickCountMayWrap) {
    char text[32];
    FormatMatchClock(3725, text, sizeof text);
    EXPECT_STREQ(text, "1:02:05");
    FormatMatchClock(59, text, sizeof text);
    EXPECT_STREQ(text, "0:00:59");
    // 1.5 seconds before the tick count wraps.
    headless::SetTickBase(0xFFFFFFFFu - 1500);
    Join();
    Send({0x7E, 0x8D, 0x0E, 0, 0}); // 3725 seconds
    EXPECT_EQ(g_matchSecondsLeft, 3725);
    DrawMatchTimer(1);
    EXPECT_EQ(g_matchTimerShown.hours, 1);
    EXPECT_EQ(g_matchTimerShown.minutes, 2);
    EXPECT_EQ(g_matchTimerShown.seconds, 5);
    const int text251 = Count(5, 95, 437, 473, 251);
    EXPECT_GT(text251, 40) << "\"Time Left\" and the clock";
    headless::AdvanceClock(1000);
    DrawMatchTimer(1);
    EXPECT_EQ(g_matchSecondsLeft, 3724);
    headless::AdvanceClock(1000); // the tick count wraps: one second, whatever it says
    DrawMatchTimer(1);
    EXPECT_EQ(g_matchSecondsLeft, 3723);
    headless::AdvanceClock(1000);
    DrawMatchTimer(1);
    EXPECT_EQ(g_matchSecondsLeft, 3722);
    EXPECT_EQ(g_matchTimerShown.seconds, 2);
    // Gates held: the countdown under the clock in the holding team's colour, stopping at 0.
    Send({0x84, 1, 2, 3, 0, 0, 0});
    EXPECT_EQ(g_gatesHeld, 1);
    EXPECT_EQ(g_gatesHeldTeam, 2);
    headless::AdvanceClock(1000);
    Frames(1);
    EXPECT_EQ(g_gatesHeldCountdown, 2);
    EXPECT_GT(Count(5, 95, 455, 473, 160), 20) << "\"Fire wins in 2\"";
    headless::AdvanceClock(5000);
    Frames(1);
    EXPECT_EQ(g_gatesHeldCountdown, 0);
    Send({0x84, 0});
    EXPECT_EQ(g_gatesHeld, 0);
    Send({0x7E, 2, 0, 0, 0});
    headless::AdvanceClock(5000);
    DrawMatchTimer(0);
    EXPECT_EQ(g_matchSecondsLeft, 0) << "the clock stops at 0";
}

TEST_F(PanelsTest, TheMessageTargetCyclesFromAllToIceAirFireAndBack) {
    Join();
    g_messageTarget = 0;
    const int colours[] = {218, 255, 160, 251};
    for (int i = 0; i < 4; ++i) {
        CycleMessageTarget();
        EXPECT_EQ(g_messageTarget, (i + 1) % 4);
        DrawMessageTarget(1);
        EXPECT_GT(Count(407, 551, 314, 328, static_cast<uint8_t>(colours[i])), 40) << i;
        EXPECT_EQ(Shown(408, 315), 0);
    }
    g_messageTarget = 9;
    CycleMessageTarget();
    EXPECT_EQ(g_messageTarget, 1);
}

TEST_F(PanelsTest, AButtonStaysPressed160MsAfterItsLastPress) {
    Join();
    ASSERT_NE(g_arenaButtons, nullptr);
    const auto differs = [] {
        int n = 0;
        for (int y = 339; y <= 390; ++y)
            for (int x = 457; x <= 503; ++x)
                n += Buffer(x, y) != g_savedScreen[static_cast<size_t>((479 - y) * 640 + x)];
        return n;
    };
    EXPECT_EQ(differs(), 0);
    const uint32_t presents = kit::ShownFrame().presents;
    g_arenaButtons->Press(1);
    EXPECT_GT(differs(), 100) << "the pressed picture";
    EXPECT_EQ(kit::ShownFrame().presents, presents + 1);
    Frames(50);
    g_arenaButtons->Press(1);
    Frames(50);
    g_arenaButtons->Press(1);
    const uint32_t afterPresses = kit::ShownFrame().presents;
    Frames(159);
    EXPECT_TRUE(g_arenaButtons->Pressed(1));
    EXPECT_GT(differs(), 100);
    Frames(2);
    EXPECT_FALSE(g_arenaButtons->Pressed(1));
    EXPECT_EQ(differs(), 0);
    EXPECT_GT(kit::ShownFrame().presents, afterPresses);
    // Numbers outside the ten do nothing; while the screen is not shown nothing is let go.
    g_arenaButtons->Press(10);
    g_arenaButtons->Press(-1);
    g_arenaButtons->Press(4);
    Frames(200, 0);
    EXPECT_TRUE(g_arenaButtons->Pressed(4));
    Frames(1);
    EXPECT_FALSE(g_arenaButtons->Pressed(4));
}

TEST_F(PanelsTest, VitalsRedrawTheOwnPanel) {
    Join();
    Send({0x82, 0, 10, 0, 0, 0});
    EXPECT_EQ(g_ownChar.health, 10);
    EXPECT_EQ(Count(9, 70, 415, 415, 244), ArenaBarLength(10, 40) + 1);
    EXPECT_EQ(Shown(9 + ArenaBarLength(10, 40), 415), 244);
    Send({0x82, 1, 3, 0, 0, 0});
    EXPECT_EQ(g_ownChar.essence, 3);
    EXPECT_EQ(Count(9, 70, 427, 427, 245), ArenaBarLength(3, 30) + 1);
    Send({0x82, 2, 1, 0, 0, 0});
    EXPECT_EQ(g_ownChar.health, 10);
    EXPECT_EQ(g_ownChar.essence, 3);
}

TEST_F(PanelsTest, LeavingSendsTheLeaveAndFreesTheArena) {
    Join();
    LeaveArena();
    EXPECT_EQ(LastSent(), (Bytes{0x78, 0}));
    EXPECT_EQ(g_arenaButtons, nullptr);
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_FALSE(g_combatantPresent[13]);
    EXPECT_EQ(g_arenaScene.UsedCount(), 0);
    EXPECT_EQ(g_frameWorkOn, 0);
    // Esc does it and goes on to the lobby, which asks for its lists.
    Join();
    ArenaKeyDown(VK_ESCAPE);
    EXPECT_EQ(g_currentScreen, SCR_ARENA_LOBBY);
    EXPECT_EQ(g_arenaButtons, nullptr);
    EXPECT_EQ(LastSent(), (Bytes{0x7D, 1}));
    EXPECT_EQ(g_frameWorkOn, 1) << "the lobby's clocks";
}

} // namespace
