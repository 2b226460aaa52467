// The idle loop's per-frame work: when it runs, the tavern's drinks, the palette cycling.

#include "common/screens.h"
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
    std::array<uint8_t, 768> palette{};
    for (int i = 0; i < 256; ++i) palette[i * 3] = static_cast<uint8_t>(i);
    fg_setdacs(0, 256, palette.data());
    g_paletteCycling = 1;
    g_currentScreen = SCR_DUNGEON;
    headless::AdvanceClock(5);
    RunFrameWork();
    std::array<uint8_t, 768> shown{};
    fg_getdacs(0, 256, shown.data());
    EXPECT_EQ(shown, palette);
    g_currentScreen = SCR_GREAT_HALL;
    RunFrameWork(); // arms the cycling's 1 ms timer
    headless::AdvanceClock(2);
    RunFrameWork();
    fg_getdacs(0, 256, shown.data());
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[1 * 3], 2);
    EXPECT_EQ(shown[149 * 3], 150);
    EXPECT_EQ(shown[150 * 3], 1);
    EXPECT_EQ(shown[151 * 3], 151);
}

} // namespace
