// The start on the real desktop back end under a real X display (Xvfb): Connect As, the login
// against the scripted host, the opening, the character list; then a screenshot of the game
// window is compared, every pixel and exactly, with the image the client put on the display.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "battle/battle.h"
#include "common/screens.h"
#include "host/battle_world.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "link/senders.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kit/display.h"
#include "shell/connect.h"
#include "shell/quit.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"
#include "toolkit/graphics/screen.h"
#include "town/chars/char_select.h"
#include "window_compare.h"

namespace {

using namespace shelltest;
using namespace smoketest;

// Looks at the client from its own thread, on a timer of a window of the test's.
struct Probe : smoketest::WindowCheck {
    std::string shotPath;
    uint64_t firstSeen = 0;
    bool compared = false;
    std::vector<std::string> names;
};
Probe* g_probe = nullptr;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || !g_probe || g_probe->compared) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    Probe& p = *g_probe;
    if (g_currentScreen != SCR_CHARACTER_SELECT) return 0;
    const uint64_t now = GetTickCount();
    if (!p.firstSeen) p.firstSeen = now;
    // Wait for the list to fade in (it needs the window active; give up waiting after 4 s).
    const bool fadedIn = kit::ShownFrame().palette == g_workPalette;
    if (!fadedIn && now - p.firstSeen < 4000) return 0;
    p.compared = true;
    for (int row = 0; row < g_charListCount; ++row) p.names.emplace_back(CharListName(row));
    CompareWindow(p.shotPath, p);
    PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
    return 0;
}

class DesktopStart : public DesktopRun {};

TEST_F(DesktopStart, ConnectLoginOpeningAndCharacterListOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    Probe probe;
    probe.shotPath = dir + "/window.ppm";
    g_probe = &probe;
    const int code = RunWithProbe("desktop-start", ProbeProc);
    g_probe = nullptr;
    ASSERT_TRUE(server);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_TRUE(probe.compared);
    EXPECT_EQ(probe.names, std::vector<std::string>{"Aldric"});
    EXPECT_GE(probe.mapping.scale, 1);
    EXPECT_GE(probe.checked, 640L * 480 * probe.mapping.scale * probe.mapping.scale);
    EXPECT_GT(probe.colours.size(), 8u); // a picture, not an empty screen
    EXPECT_EQ(probe.mismatched, 0) << "of " << probe.checked << "; first: " << probe.firstMismatch;
    const auto received = server->Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].type(), 0x01);
    EXPECT_EQ(received[1].type(), 0x28);
}

// The battle screen, started by the host once the town map is up, compared when its story has
// played out and the first turn is shown.
struct BattleProbe {
    Probe probe;
    host::ScriptedHost* server = nullptr;
    host::BattleWorld* battles = nullptr;
    bool selected = false, started = false;
    uint64_t settledAt = 0;
};
BattleProbe* g_battleProbe = nullptr;

LRESULT BattleProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || !g_battleProbe || g_battleProbe->probe.compared)
        return DefWindowProc(window, message, wParam, lParam);
    BattleProbe& b = *g_battleProbe;
    if (g_currentScreen == SCR_CHARACTER_SELECT && !b.selected) {
        b.selected = true;
        MVDUCharSelect("Aldric");
    } else if (g_currentScreen == SCR_TOWN_MAP && !b.started) {
        b.started = true;
        b.battles->StartBattle(*b.server, host::BattleWorld::PlainBlock());
    } else if (g_currentScreen == SCR_BATTLE && g_yourTurn && !g_animBusy && !HasPending()) {
        const uint64_t now = GetTickCount();
        if (!b.settledAt) b.settledAt = now;
        if (now - b.settledAt < 300) return 0;
        b.probe.compared = true;
        CompareWindow(b.probe.shotPath, b.probe);
        PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
    }
    return 0;
}

TEST_F(DesktopStart, TheBattleScreenOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    GenerateAssets();
    host::HostSettings world;
    host::CharWorld chars;
    host::BattleWorld battles;
    ASSERT_TRUE(host::ParseHostSettings("character = Aldric, 0, 0, 0, 2\n"
                                        "carry = Aldric, 3, 1, 0\n",
                                        world)
                    .empty());
    auto server = StartHost("desktop-battle", [&](host::ScriptedHost& h) {
        host::InstallSettingsWorld(h, chars, world, nullptr, nullptr, &battles);
    });
    ASSERT_TRUE(server);
    PointAtHost(*server);
    AnswerConnectAs("Thalia", "secret");
    BattleProbe probe;
    probe.probe.shotPath = dir + "/battle.ppm";
    probe.server = server.get();
    probe.battles = &battles;
    g_battleProbe = &probe;
    const int code = RunClientWithProbe(BattleProbeProc);
    g_battleProbe = nullptr;

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_TRUE(probe.probe.compared);
    EXPECT_GT(probe.probe.colours.size(), 30u) << "the battlefield, its panels and figures";
    EXPECT_EQ(probe.probe.mismatched, 0)
        << "of " << probe.probe.checked << "; first: " << probe.probe.firstMismatch;
    EXPECT_EQ(battles.Log(), (std::vector<std::string>{"start"}));
}

} // namespace
