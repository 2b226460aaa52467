// The map viewer in the whole client on the headless back end: from the town map into screen 31
// through the screen manager, a comment pinned with the mouse and typed with the keyboard
// through the window procedure, a page turned, back out through "Exit", and the comment in
// "MAPCOMM.DAT" after the quit.

#include "common/screens.h"
#include "common/world_state.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "platform/dialogs/dialogs.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"
#include "town/chars/char_select.h"
#include "world/dungeon/explored_map.h"
#include "world/files/game_module.h"
#include "world/files/map_comments.h"
#include "world/files/map_store.h"
#include "world/viewer/map_viewer.h"

namespace {

using namespace shelltest;

struct Walk {
    int stage = 0;
    int level = -1, other = -1;
    bool editorOpened = false;
    std::string typed;
    int shownAfterPage = -1;
    int commentsBeforeExit = -1;
};
Walk* g_walk = nullptr;

// Drives the player from a timer of the test's own window, on the client's thread.
LRESULT WalkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || !g_walk) return DefWindowProc(window, message, wParam, lParam);
    Walk& w = *g_walk;
    switch (w.stage) {
    case 0:
        if (g_currentScreen == SCR_CHARACTER_SELECT && g_charSelectFadeStep == 31) {
            headless::Click(500, 440);
            w.stage = 1;
        }
        break;
    case 1:
        if (g_currentScreen != SCR_TOWN_MAP) break;
        // What the dungeon leaves behind: two levels stored, the current one loaded.
        w.level = g_dungeonLevel;
        w.other = w.level == 0 ? 1 : 0;
        LoadMapIntoDungeon(w.other, g_gameModule.header.moduleId);
        LoadMapIntoDungeon(w.level, g_gameModule.header.moduleId);
        SwitchScreen(SCR_MAP_VIEWER);
        headless::Click(200, 200);
        headless::TypeText("Stairs");
        headless::KeyDown(VK_CONTROL);
        headless::KeyPress(VK_LEFT);
        headless::KeyUp(VK_CONTROL);
        headless::TypeText("Up ");
        w.stage = 2;
        break;
    case 2:
        w.editorOpened = g_commentEditorOpen != 0;
        w.typed.assign(g_commentEditor.text.data(), g_commentEditor.length);
        headless::TypeChar(13);
        headless::Click(600, 410); // "Next"
        w.stage = 3;
        break;
    case 3:
        w.shownAfterPage = g_shownMap;
        w.commentsBeforeExit = g_mapComments.count;
        headless::Click(544, 410); // "Exit"
        w.stage = 4;
        break;
    case 4:
        if (g_currentScreen != SCR_TOWN_MAP) break;
        headless::KeyPress(VK_F12);
        w.stage = 5;
        break;
    }
    return 0;
}

class MapViewerScenario : public ShellTest {};

TEST_F(MapViewerScenario, APinnedCommentReachesItsFile) {
    GenerateAssets();
    host::HostSettings world;
    host::CharWorld chars;
    ASSERT_TRUE(host::ParseHostSettings("character = Aldric, 0, 0, 0, 2\n", world).empty());
    auto server = StartHost("map-viewer-scenario", [&](host::ScriptedHost& h) {
        host::InstallSettingsWorld(h, chars, world);
    });
    ASSERT_TRUE(server);
    PointAtHost(*server);
    AnswerConnectAs("Thalia", "secret");
    Walk walk;
    g_walk = &walk;
    WNDCLASS wc{};
    wc.lpfnWndProc = WalkProc;
    wc.lpszClassName = "ViewerWalk";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND probe = CreateWindowEx(0, "ViewerWalk", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    SetTimer(probe, 1, 100, nullptr);
    std::string commandLine;
    const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    g_walk = nullptr;
    dialogs::SetAnswerer(nullptr);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_EQ(walk.stage, 5);
    EXPECT_TRUE(walk.editorOpened);
    EXPECT_EQ(walk.typed, "Up Stairs"); // Ctrl+Left went to the start of the word
    EXPECT_EQ(walk.shownAfterPage, walk.other);
    EXPECT_EQ(walk.commentsBeforeExit, 1);
    EXPECT_FALSE(MapViewerOpen());

    g_mapComments.loaded = false;
    g_mapComments.Load();
    ASSERT_EQ(g_mapComments.count, 1);
    EXPECT_STREQ(g_mapComments.Text(0), "Up Stairs");
    const MapCommentRec* r = g_mapComments.Record(0);
    EXPECT_EQ(int(r->mapNo), walk.level);
    EXPECT_EQ(int(r->anchorX), 200);
    EXPECT_EQ(int(r->anchorY), 200);
    EXPECT_EQ(int(r->labelY), 214);
}

} // namespace
