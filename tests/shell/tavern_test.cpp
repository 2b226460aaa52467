// The tavern inside the whole client's window: the game window's procedure performs the
// admission, holds it while the window is inactive, redraws the patrons on activation, and the
// per-frame work brings an ordered drink.
#include <map>
#include <string>

#include "shell/frame_work.h"
#include "shell/host_message_owners.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "town/chat_lines.h"
#include "town/tavern/tavern_fixture.h"

namespace {

using namespace tradetest;

class TavernWindow : public TavernFixture {
protected:
    void InstallCalls() override {
        GetCurrentDirectory(260, g_startDirectory.data());
        InstallProgramCalls();
        if (!ClaimedHostMessageHandler(0x01)) RegisterHostMessageOwners();
    }
    WNDPROC Procedure() override { return MainWndProc; }
};

TEST_F(TavernWindow, AdmissionWhileInactiveWaitsForActivation) {
    SendMessage(window, WM_ACTIVATEAPP, FALSE, 0);
    AskForEntry();
    Dispatch(Entry(2, Block(26, {{3, 20, 0, 0, "Brannoc"}})));
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_EQ(g_deferredScreenSwitch, 1);
    EXPECT_EQ(g_inputBlocked, 1);
    SendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(g_currentScreen, SCR_TAVERN);
    EXPECT_EQ(g_inputBlocked, 0);
    EXPECT_EQ(g_ownTavSeat, 2);
    EXPECT_TRUE(g_patronLabels[3].drawn);
}

TEST_F(TavernWindow, ChangesWhileInactiveAreDrawnOnActivation) {
    EnterWithPatrons();
    SendMessage(window, WM_ACTIVATEAPP, FALSE, 0);
    Dispatch(Sit(30, 1, 9, "Grimble"));
    Dispatch({0x21, 22, 5});
    EXPECT_EQ(g_tavernBlock.seats[9].playerIndex, 30);
    EXPECT_FALSE(g_patronLabels[9].drawn);
    EXPECT_TRUE(g_patronLabels[5].drawn);
    SendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(Labels(), (std::map<int, std::string>{
                            {0, "Aldric"}, {3, "Brannoc"}, {4, "Elowen"}, {9, "Grimble"}}));
}

TEST_F(TavernWindow, AnOrderedDrinkComesWithThePerFrameWork) {
    EnterWithPatrons();
    // The barkeep is busy: the drink is ordered, and comes once the drink timer has elapsed.
    g_drinkTimer.counter = 20000;
    ClockTimerElapsed(&g_drinkTimer.counter, &g_drinkTimer.lastClock);
    TavernClick(60, 100);
    ASSERT_EQ(g_drinkOrdered, 1);
    for (const auto& [ms, ordered] : {std::pair{19990, 1}, std::pair{20, 0}}) {
        headless::AdvanceClock(static_cast<uint64_t>(ms));
        RunFrameWork();
        EXPECT_EQ(g_drinkOrdered, ordered) << ms;
    }
    EXPECT_TRUE(ChatSays("The Barkeep gives you your drink."));
}

} // namespace
