#pragma once
// The dungeon's pictures under test: a scratch start directory holding the generated wall sets,
// "DUNGEON.RES" open as the program keeps it, a level map to fill, and the kit fresh.

#include "common/program.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "world/dungeon/dungeon_view.h"
#include "world/files/game_module.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

// The four wall-set archives as the generator makes them, written into the current directory.
inline void WriteWallSets() {
    assetgen::AssetSet set;
    assetgen::AddWallSetAssets(set);
    for (const char* name : {"DUNGEON.RES", "WALLS2.RES", "WALLS3.RES", "WALLS4.RES"})
        ASSERT_TRUE(set.Archive(name).WriteFile(name));
}

class ViewTest : public WorldDirTest {
protected:
    void SetUp() override {
        WorldDirTest::SetUp();
        WriteWallSets();
        headless::Install();
        kit::ResetKit();
        g_dungeonArchive = OpenResourceFile("DUNGEON.RES");
        ASSERT_GT(g_dungeonArchive, 0);
        g_levelMap.fill(0);
        g_dungeonX = 12, g_dungeonY = 12, g_facing = 1, g_dungeonLevel = 0;
        g_wallSet = -1;
        g_viewPaletteSet = 1;
        g_skipNextView = 0;
    }
    void TearDown() override {
        Free3DTileSet();
        CloseResourceFile(g_dungeonArchive);
        g_dungeonArchive = 0;
        WorldDirTest::TearDown();
    }

    // A plain floor everywhere, closed round the edge of the map.
    static void OpenFloor() {
        g_levelMap.fill(0);
        for (int x = 0; x <= 25; ++x)
            for (int y = 0; y <= 25; ++y) {
                uint8_t* s = MapCell(g_levelMap, x, y);
                s[2] = x < 25 && y < 25 ? 1 : 0;
                if (y == 0 || y == 25) s[0] = 1;
                if (x == 0 || x == 25) s[1] = 1;
            }
    }
};
