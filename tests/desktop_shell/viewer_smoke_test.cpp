// The map viewer on the real desktop back end under Xvfb: from the town into screen 31, a comment
// pinned and typed through the window's messages, then the window compared, every pixel, with
// the image the client put on the display.

#include <cstdlib>
#include <string>

#include "common/screens.h"
#include "common/world_state.h"
#include "platform/desktop/desktop.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"
#include "toolkit/graphics/screen.h"
#include "town/chars/char_select.h"
#include "window_compare.h"
#include "world/dungeon/explored_map.h"
#include "world/files/game_module.h"
#include "world/files/map_comments.h"
#include "world/files/map_store.h"
#include "world/viewer/map_viewer.h"

namespace {

using namespace shelltest;
using namespace smoketest;

struct Walk {
    std::string shotPath;
    int stage = 0;
    WindowCheck viewer;
    std::string comment;
};
Walk* g_walk = nullptr;

bool FadedIn() { return kit::ShownFrame().palette == g_workPalette; }

void Post(UINT message, WPARAM wParam, int x = 0, int y = 0) {
    PostMessage(g_mainWindow, message, wParam, MAKELPARAM(x, y));
}

// Drives the client from a timer of the test's own window, on the client's thread.
LRESULT WalkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || !g_walk) return DefWindowProc(window, message, wParam, lParam);
    Walk& w = *g_walk;
    if (w.stage == 0 && g_currentScreen == SCR_CHARACTER_SELECT && FadedIn()) {
        Post(WM_LBUTTONDOWN, MK_LBUTTON, 500, 440);
        Post(WM_LBUTTONUP, 0, 500, 440);
        w.stage = 1;
    } else if (w.stage == 1 && g_currentScreen == SCR_TOWN_MAP && FadedIn()) {
        // The dungeon stores the level it enters; here the town stands in for it.
        LoadMapIntoDungeon(g_dungeonLevel, g_gameModule.header.moduleId);
        g_exploredMap.fill(0xFF);
        for (int x = 2; x < 12; ++x) g_exploredMap[x * 104 + 6 * 4 + 2] = 1;
        g_exploredMap[4 * 104 + 6 * 4 + 0] = 2;
        SaveCurrentMap();
        SwitchScreen(SCR_MAP_VIEWER);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, 120, 130);
        Post(WM_LBUTTONUP, 0, 120, 130);
        for (char c : std::string("Down to the cellars")) Post(WM_CHAR, static_cast<WPARAM>(c));
        Post(WM_CHAR, 13);
        w.stage = 2;
    } else if (w.stage == 2 && g_currentScreen == SCR_MAP_VIEWER && FadedIn() &&
               !g_commentEditorOpen && g_mapComments.count == 1) {
        w.comment = g_mapComments.Text(0);
        CompareWindow(w.shotPath, w.viewer);
        w.stage = 3;
        PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
    }
    return 0;
}

class DesktopViewer : public DesktopRun {};

TEST_F(DesktopViewer, TheMapViewerWithACommentOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    Walk walk;
    walk.shotPath = dir + "/window.ppm";
    g_walk = &walk;
    const int code = RunWithProbe("desktop-viewer", WalkProc);
    g_walk = nullptr;
    ASSERT_TRUE(server);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_EQ(walk.stage, 3);
    EXPECT_EQ(walk.comment, "Down to the cellars");
    EXPECT_GE(walk.viewer.checked, 640L * 480);
    EXPECT_GT(walk.viewer.colours.size(), 8u);
    EXPECT_EQ(walk.viewer.mismatched, 0)
        << "of " << walk.viewer.checked << "; first: " << walk.viewer.firstMismatch;
}

} // namespace
