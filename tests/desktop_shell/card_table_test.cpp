// The card table on the real desktop back end under a real X display (Xvfb): the start against
// the scripted host, the gambling hall, the lobby, a seat and a deal; with the round under way
// (the dealer's hole card hidden, the choices up) a screenshot of the game window is compared,
// every pixel and exactly, with the image the client put on the display.

#include <functional>
#include <vector>

#include "common/screens.h"
#include "host/card_world.h"
#include "host/char_world.h"
#include "platform/backend.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"
#include "toolkit/graphics/screen.h"
#include "town/cards/cards.h"
#include "town/chars/char_select.h"
#include "window_compare.h"

namespace {

using namespace shelltest;
using namespace smoketest;

struct TableProbe : WindowCheck {
    std::string shotPath;
    std::vector<std::function<bool()>> steps; // each gives its input once it is ready
    size_t step = 0;
    uint64_t since = 0;
    bool compared = false;
    std::string dealerLine;
    int mySeat = 0;
};
TableProbe* g_tableProbe = nullptr;

void Click(int x, int y) {
    platform::QueueMouseEvent(WM_MOUSEMOVE, x, y);
    platform::QueueMouseEvent(WM_LBUTTONDOWN, x, y);
    platform::QueueMouseEvent(WM_LBUTTONUP, x, y);
}

LRESULT TableProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || !g_tableProbe) return DefWindowProc(window, message, wParam, lParam);
    TableProbe& p = *g_tableProbe;
    const uint64_t now = GetTickCount();
    if (!p.since) p.since = now;
    if (p.step < p.steps.size() && p.steps[p.step]()) {
        ++p.step;
        p.since = now;
    } else if (now - p.since > 20000) {
        // Stuck: end the run, so that the test reports where.
        PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
        g_tableProbe = nullptr;
    }
    return 0;
}

class DesktopCards : public ShellTest {};

TEST_F(DesktopCards, TheTableMidRoundOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    GenerateAssets();
    host::CharWorld chars;
    chars.Add({.name = "Aldric", .portrait = 2, .gold = 250});
    host::CardSettings settings;
    settings.players = {{"Grimble", 4, 1, 0, 3}, {"Sigrun", 4, 3, 1, 4}};
    host::CardWorld cards(settings, 1);
    auto server = cards.StartTestHostWith("desktop-cards", chars);
    ASSERT_TRUE(server);
    PointAtHost(*server);
    AnswerConnectAs("Thalia", "secret");

    TableProbe probe;
    probe.shotPath = dir + "/table.ppm";
    const auto settled = [] { return kit::ShownFrame().palette == g_workPalette; };
    probe.steps = {
        [&] {
            if (g_currentScreen != SCR_CHARACTER_SELECT || g_charSelectFadeStep != 31) return false;
            Click(500, 440);
            return true;
        },
        [&] {
            if (g_currentScreen != SCR_TOWN_MAP || !settled()) return false;
            SwitchScreen(SCR_GAMBLING_HALL); // the walk there is the headless scenario's
            return true;
        },
        [&] {
            if (g_currentScreen != SCR_GAMBLING_HALL || !settled()) return false;
            Click(400, 200);
            return true;
        },
        [&] {
            if (g_currentScreen != SCR_CARD_LOBBY || !settled() ||
                g_cardTables[4].seats[3].ident == kCardFreeSeat)
                return false;
            Click(300, 61 + 18 * 4 + 5);
            return true;
        },
        [&] {
            if (g_cardSelectedTable != 4) return false;
            Click(78, 290);
            return true;
        },
        [&] {
            if (g_currentScreen != SCR_CARD_TABLE || !settled() || !g_cardButtons[CARD_BUTTON_DEAL])
                return false;
            // The player is dealt a pair against the dealer's open ace: insurance is asked for.
            cards.StackShoe({{0, 7}, {1, 4}, {2, 9}, {3, 12}, {2, 7}, {3, 4}, {1, 3}, {0, 0}});
            Click(450, 360);
            return true;
        },
        [&] {
            if (!g_cardButtons[CARD_BUTTON_INSURANCE]) return false;
            probe.dealerLine = CardHandCountText(0);
            probe.mySeat = g_cardMySeat;
            probe.compared = true;
            CompareWindow(probe.shotPath, probe);
            PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
            return true;
        },
    };
    g_tableProbe = &probe;
    const int code = RunClientWithProbe(TableProbeProc);
    g_tableProbe = nullptr;

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_TRUE(probe.compared) << "stopped before step " << probe.step;
    EXPECT_EQ(probe.mySeat, 2); // between the two seated players
    EXPECT_EQ(probe.dealerLine, "Hand Count: ???");
    EXPECT_GE(probe.checked, 640L * 480 * probe.mapping.scale * probe.mapping.scale);
    EXPECT_GT(probe.colours.size(), 20u); // felt, cards, portraits, buttons, chat box
    EXPECT_EQ(probe.mismatched, 0) << "of " << probe.checked << "; first: " << probe.firstMismatch;
}

} // namespace
