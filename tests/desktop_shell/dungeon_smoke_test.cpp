// The dungeon and the conversation screen on the real desktop back end under Xvfb: from the
// character list to the town, into the dungeon, a step onto the dwarf's square; each screen's
// window compared, every pixel, with the image the client put on the display.

#include <cstdlib>
#include <string>

#include "common/screens.h"
#include "common/world_state.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "lib/module_gen.h"
#include "link/senders.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"
#include "toolkit/graphics/screen.h"
#include "window_compare.h"
#include "world/dungeon/dungeon.h"

namespace {

using namespace shelltest;
using namespace smoketest;
namespace s = assetgen::sample;

struct Walk {
    std::string shotPath;
    int stage = 0;
    bool asked = false;
    WindowCheck dungeon, talk;
};
Walk* g_walk = nullptr;

bool FadedIn() { return kit::ShownFrame().palette == g_workPalette; }

// Drives the client from a timer of the test's own window, on the client's thread.
LRESULT WalkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || !g_walk) return DefWindowProc(window, message, wParam, lParam);
    Walk& w = *g_walk;
    if (w.stage == 0 && g_currentScreen == SCR_CHARACTER_SELECT && !w.asked) {
        MVDUCharSelect("Aldric");
        w.asked = true;
    }
    if (w.stage == 0 && g_currentScreen == SCR_TOWN_MAP) {
        SwitchScreen(SCR_DUNGEON);
        w.stage = 1;
    } else if (w.stage == 1 && g_currentScreen == SCR_DUNGEON && FadedIn()) {
        CompareWindow(w.shotPath, w.dungeon);
        g_dungeonX = s::kDwarfX;
        g_dungeonY = s::kDwarfY - 1;
        g_facing = 3;
        DungeonKey(kKeyForward);
        w.stage = 2;
    } else if (w.stage == 2 && g_currentScreen == SCR_NPC_TALK && FadedIn()) {
        CompareWindow(w.shotPath, w.talk);
        w.stage = 3;
        PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
    }
    return 0;
}

class DesktopDungeon : public DesktopRun {};

TEST_F(DesktopDungeon, TheDungeonAndTheConversationOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    Walk walk;
    walk.shotPath = dir + "/window.ppm";
    g_walk = &walk;
    const int code = RunWithProbe("desktop-dungeon", WalkProc);
    g_walk = nullptr;
    ASSERT_TRUE(server);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_EQ(walk.stage, 3);
    for (const WindowCheck* c : {&walk.dungeon, &walk.talk}) {
        EXPECT_GE(c->checked, 640L * 480);
        EXPECT_GT(c->colours.size(), 8u);
        EXPECT_EQ(c->mismatched, 0) << "of " << c->checked << "; first: " << c->firstMismatch;
    }
}

} // namespace
