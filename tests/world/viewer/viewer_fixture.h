#pragma once
// The map viewer under test in the whole client: the generated archives in a scratch start
// directory, a module of 30 named levels, a map store in which Aldric is the current character,
// and the dungeon screen up, from which the shell's screen manager opens the viewer.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "common/screens.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "lib/mapfile_gen.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/screen_pixels.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/files/map_comments.h"
#include "world/files/map_store.h"
#include "world/viewer/map_comments_draw.h"
#include "world/viewer/map_viewer.h"
#include "world/world_fixture.h"

inline constexpr uint32_t kViewerModule = 7;

// The viewer's golden pictures: the interface colours, the comment colours and the hall's wood.
inline char ViewerSymbol(uint8_t index) {
    if (index >= 76 && index <= 91) return static_cast<char>('g' + (index - 76));
    switch (index) {
    case 0: return '.';
    case 1: return 'a';
    case 46: return 'W';
    case 51: return 'R';
    case 52: return 'B';
    case 250: return '+';
    case 251: return 'y';
    case 252: return ' ';
    case 253: return 'L';
    case 254: return 'S';
    case 255: return '#';
    default: return '?';
    }
}
inline constexpr int kViewerLevels = 30;

class ViewerTest : public WorldDirTest {
protected:
    void SetUp() override {
        WorldDirTest::SetUp();
        headless::Install();
        kit::ResetKit();
        ASSERT_TRUE(assetgen::GenerateAll("."));
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        Load3DTileSet(-1); // as the start does: the dungeon the viewer returns to draws its view
        InstallProgramCalls(); // the shell's screen manager behind SwitchScreen
        GetCurrentDirectory(260, g_startDirectory.data());
        CreateInterfaceFonts();
        g_gameModule.header.moduleId = kViewerModule;
        for (int i = 0; i < kViewerLevels; ++i) {
            ModuleLevel& level = TestLevel(i, kViewerLevels);
            std::memset(level.name, 0, sizeof level.name);
            std::snprintf(level.name, sizeof level.name, "Level %d", i);
            level.levelNumber = static_cast<int16_t>(i + 1);
        }
        g_mapComments.count = 0;
        g_mapComments.loaded = false;
        g_commentEditorOpen = 0;
        g_commentEditor = CommentEditor{};
        g_commentDrag = CommentDrag{};
        g_showUnknownSquares = 1;
        g_currentScreen = SCR_DUNGEON;
        g_previousScreen = SCR_TOWN_MAP;
        g_appActive = 1;
        g_screenShown = 1;
        OpenMapFile();
        ASSERT_EQ(SelectMapFileCharacter(assetgen::MapName20("Aldric").data()), 1);
    }
    void TearDown() override {
        ShutMapViewer();
        ShutMapFile();
        Free3DTileSet();
        CloseResourceArchives();
        WorldDirTest::TearDown();
    }

    // Stores the maps in this order, each carrying its number in its first square's spare byte
    // and a floor square at (number % 25, 1).
    static void Explore(std::initializer_list<int> maps) {
        for (int n : maps) {
            LoadMapIntoDungeon(n, kViewerModule);
            g_exploredMap[3] = static_cast<uint8_t>(n);
            g_exploredMap[(n % 25) * 104 + 1 * 4 + 2] = 1;
            SaveCurrentMap();
        }
    }
    // As the dungeon enters a level: its map loaded, and its record the store's current one.
    static void Enter(int level) {
        g_dungeonLevel = level;
        LoadMapIntoDungeon(level, kViewerModule);
    }
    static void Open() { SwitchScreen(SCR_MAP_VIEWER); }
    // A left click as the window procedure hands it on: the press, then the release.
    static void Click(int x, int y) {
        BeginMapCommentDrag(x, y);
        MapViewerClick(x, y);
    }
    static void Type(const std::string& text) {
        for (char c : text) MapCommentEditorKey(static_cast<unsigned char>(c), 0);
    }
    static std::string EditorText() {
        return std::string(g_commentEditor.text.data(), g_commentEditor.length);
    }
    // Which map the viewer shows, by the number its first square carries.
    static int ShownMark() { return g_mapViewerMap[3]; }
    static uint8_t Shown(int x, int y) { return kit::ShownFrame().pixels[y * 640 + x]; }
};
