// The idle loop's per-frame work: when it runs, the tavern's drinks, the palette cycling.

#include <vector>

#include "common/screens.h"
#include "platform/kit/display.h"
#include "shell/frame_work.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "standins.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "town/tavern/tavern.h"
#include "world/viewer/map_viewer.h"

namespace {

using namespace shelltest;

class FrameWorkTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        standin::Reset();
        g_appActive = 1;
        g_frameWorkOn = 1;
        g_drunkenness = g_drinkOrdered = g_paletteCycling = 0;
        SeedRandomRange(7);
    }
    void TearDown() override {
        DeleteChatBox();
        ShellTest::TearDown();
    }
    // The tavern with its chat box, as the player sees it.
    static void EnterTavernScreen() {
        fg_vbinit();
        fg_vbopen(fg_vballoc(640, 480));
        fg_setclip(0, 639, 0, 479);
        InitFontsAndTooltips();
        g_currentScreen = SCR_TAVERN;
        CreateChatBox(6, 634, 297, 472);
    }
    // Entry i of the palette red i, shown.
    static std::array<uint8_t, 768> ShowRampPalette() {
        std::array<uint8_t, 768> palette{};
        for (int i = 0; i < 256; ++i) palette[i * 3] = static_cast<uint8_t>(i);
        fg_setdacs(0, 256, palette.data());
        return palette;
    }
    // Chat box lines that start with text (a longer line wraps onto more), in its colour.
    static int Said(const std::string& text, int colour = -1) {
        int n = 0;
        for (int i = 0; i < g_textLines.count; ++i) {
            const TextLine& line = g_textLines.entries[static_cast<size_t>(i)];
            if (std::string(line.text.get()).rfind(text, 0) != 0) continue;
            EXPECT_TRUE(colour < 0 || line.colour == colour) << line.text.get();
            ++n;
        }
        return n;
    }
};

// Inactive, the loop runs the per-frame work only on the challenge arena screen.
TEST_F(FrameWorkTest, InactiveLoopRunsTheWorkOnlyOnTheChallengeArena) {
    for (int screen : {SCR_CHALLENGE_ARENA, SCR_TOWN_MAP}) {
        SCOPED_TRACE(screen);
        g_appActive = 0;
        g_currentScreen = screen;
        g_commentEditorOpen = 1; // the work blinks the editor's caret
        standin::OnCall([](const standin::Call& call) {
            if (call.name == "BlinkMapCommentCaret") PostQuitMessage(0);
        });
        headless::At(headless::NowMs() + 500, [] { PostQuitMessage(0); });
        const uint64_t start = headless::NowMs();
        RunMessageLoop();
        // The work ends the loop at once; without it the loop waits until the quit at 500 ms.
        EXPECT_EQ(headless::NowMs() - start >= 500, screen != SCR_CHALLENGE_ARENA);
        standin::OnCall(nullptr);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(FrameWorkTest, DrinksArriveAfterTheirDelay) {
    EnterTavernScreen();
    ClockTimerElapsed(&g_drinkTimer.counter, &g_drinkTimer.lastClock); // armed at start
    headless::AdvanceClock(5);
    g_drinkOrdered = 1;
    RunFrameWork();
    EXPECT_EQ(Said("The Barkeep gives you your drink."), 1);
    EXPECT_EQ(g_drinkOrdered, 0);
    // The next one waits 20 s.
    g_drinkOrdered = 1;
    headless::AdvanceClock(19000);
    RunFrameWork();
    EXPECT_EQ(Said("The Barkeep gives you your drink."), 1);
    headless::AdvanceClock(1500);
    RunFrameWork();
    EXPECT_EQ(Said("The Barkeep gives you your drink."), 2);
    EXPECT_EQ(g_drunkenness, Said("You get more drunk!"));
}

TEST_F(FrameWorkTest, SoberCharactersNeverShoutAndDrunkOnesAtMostEveryThirtySeconds) {
    EnterTavernScreen();
    for (int i = 0; i < 600; ++i) {
        RunFrameWork();
        headless::AdvanceClock(1000);
    }
    EXPECT_EQ(g_textLines.count, 0);
    g_drunkenness = 1000; // stays drunk throughout
    for (int i = 0; i < 600; ++i) {
        RunFrameWork();
        headless::AdvanceClock(1000);
    }
    const int shouts = Said("You shout: ", 251);
    EXPECT_GE(shouts, 1);
    EXPECT_LE(shouts, 21); // 600 s at one chance per 30 s
}

TEST_F(FrameWorkTest, PaletteCyclingTurnsEntriesOneToOneHundredFiftyExceptInTheDungeon) {
    const std::array<uint8_t, 768> palette = ShowRampPalette();
    g_paletteCycling = 1;
    g_currentScreen = SCR_DUNGEON;
    headless::AdvanceClock(5);
    RunFrameWork();
    std::array<uint8_t, 768> shown{};
    fg_getdacs(0, 256, shown.data());
    EXPECT_EQ(shown, palette);
    g_currentScreen = SCR_GREAT_HALL;
    RunFrameWork(); // arms the cycling's timer
    headless::AdvanceClock(kPaletteCycleMs);
    RunFrameWork();
    fg_getdacs(0, 256, shown.data());
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[1 * 3], 2);
    EXPECT_EQ(shown[149 * 3], 150);
    EXPECT_EQ(shown[150 * 3], 1);
    EXPECT_EQ(shown[151 * 3], 151);
}

// On the loop that sleeps until deadlines the cycling steps once per frame of a 60 Hz display,
// never more often: over one second of the virtual clock 58 steps, each one place of the same
// turn and each shown, and the loop waits once between two.
TEST_F(FrameWorkTest, PaletteCyclingStepsAtTheDisplaysPace) {
    ShowRampPalette();
    g_paletteCycling = 1;
    g_currentScreen = SCR_GREAT_HALL;
    g_cycleTimer = ClockPair{1, 0};
    // Each palette the display was given, with the clock.
    struct Steps : kit::DisplayBackend {
        uint32_t version = kit::ShownFrame().paletteVersion;
        std::vector<uint64_t> at;
        uint8_t first = 1;
        void Present(const kit::DisplayFrame& frame, const kit::Rect&) override {
            if (frame.paletteVersion == version) return;
            version = frame.paletteVersion;
            at.push_back(headless::NowMs());
            // Entry k shows what entry k + 1 showed before: one place of the turn per step.
            first = first == 150 ? 1 : uint8_t(first + 1);
            EXPECT_EQ(frame.palette[1 * 3], first) << "step " << at.size();
            EXPECT_EQ(frame.palette[0], 0);
            EXPECT_EQ(frame.palette[151 * 3], 151);
        }
    } steps;
    kit::SetDisplayBackend(&steps);
    const uint64_t start = headless::NowMs();
    const uint64_t waits = g_messageLoopWaits;
    headless::At(start + 1000, [] { PostQuitMessage(0); });
    RunMessageLoop();
    kit::SetDisplayBackend(nullptr);
    // The first step comes 1 ms after the cycling is armed, then one every 17 ms.
    ASSERT_EQ(steps.at.size(), 1 + 999u / kPaletteCycleMs);
    EXPECT_EQ(steps.at[0] - start, 1u);
    for (size_t k = 1; k < steps.at.size(); ++k)
        EXPECT_EQ(steps.at[k] - steps.at[k - 1], uint64_t(kPaletteCycleMs)) << k;
    EXPECT_EQ(g_messageLoopWaits - waits, steps.at.size() + 1);
}

// Stand-ins of per-frame work that polls a timer, as the battle's animation engine polls its
// TickTimer (a walk at 90 frames per second: 1,000 / 90 ms) and the character list its 50 ms
// countdown, re-armed on every run. Each run is stamped with the clock.
struct PolledWork {
    bool countdown = false;
    uint32_t periodMs = 0;
    TickTimer timer{};
    int32_t counter = 0, lastClock = 0;
    std::vector<uint64_t> runs;
    void Start() {
        SetTimerMs(&timer, periodMs);
        counter = static_cast<int32_t>(periodMs);
    }
    void Poll() {
        if (countdown) {
            if (!ClockTimerElapsed(&counter, &lastClock)) return;
            counter = static_cast<int32_t>(periodMs);
        } else if (!TimerElapsed(&timer)) {
            return;
        }
        runs.push_back(headless::NowMs());
    }
};

// The loop sleeps until the work's next deadline: over one second of the virtual clock every
// run comes exactly when it falls due, and the loop waits once between two runs; with nothing
// polled it sleeps until the next message.
TEST_F(FrameWorkTest, LoopWakesWhenThePolledWorkFallsDueAndOtherwiseSleeps) {
    struct Case {
        const char* what;
        int screen;
        bool countdown;
        uint32_t periodMs;
        size_t runs;
    };
    const Case cases[] = {
        // The arena's frame stands for any screen's polled work (the battle's walk the same).
        {"a walk at 90 frames per second", SCR_ARENA_BATTLE, false, 1000 / 90, 90},
        {"a 50 ms countdown re-armed on every run", SCR_ARENA_LOBBY, true, 50, 19},
        {"the town map, which polls nothing", SCR_TOWN_MAP, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_currentScreen = c.screen;
        PolledWork work;
        work.countdown = c.countdown;
        work.periodMs = c.periodMs;
        work.Start();
        standin::OnCall([&work](const standin::Call& call) {
            if (call.name == "ArenaFrame" || call.name == "ArenaLobbyTick") work.Poll();
        });
        const uint64_t start = headless::NowMs();
        const uint64_t waits = g_messageLoopWaits;
        headless::At(start + 1000, [] { PostQuitMessage(0); });
        RunMessageLoop();
        standin::OnCall(nullptr);

        ASSERT_EQ(work.runs.size(), c.runs);
        for (size_t k = 0; k < work.runs.size(); ++k)
            ASSERT_EQ(work.runs[k] - start, (k + 1) * c.periodMs) << "run " << k + 1;
        if (c.screen == SCR_ARENA_BATTLE) {
            EXPECT_EQ(work.runs[32] - start, 363u); // the walk of one square: 33 ticks of 11 ms
        }
        EXPECT_EQ(headless::NowMs() - start, 1000u);
        EXPECT_EQ(g_messageLoopWaits - waits, c.runs + 1);
    }
}

} // namespace
