#pragma once
// The automap under test: the dungeon screen up, the program window active, an all-unknown
// explored map, an empty user table and the buffer filled with colour 3, so that whatever the
// automap draws stands out.

#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/screen_pixels.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

constexpr uint8_t kBackground = 3;

inline uint8_t* Cell(int x, int y) { return MapCell(g_exploredMap, x, y); }

// Pixels of one colour in a rectangle of the buffer.
inline int Count(int minx, int maxx, int miny, int maxy, uint8_t colour) {
    int n = 0;
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) n += Px(x, y) == colour;
    return n;
}

class AutomapTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        kit::ResetKit();
        CreateInterfaceFonts();
        g_exploredMap.fill(0xFF);
        g_mapViewerMap.fill(0xFF);
        g_showUnknownSquares = 1;
        g_currentScreen = SCR_DUNGEON;
        g_appActive = 1;
        g_dungeonX = 12, g_dungeonY = 12, g_dungeonLevel = 0, g_facing = 1;
        g_lastDrawnX = 12, g_lastDrawnY = 12;
        for (PlayerRow& r : g_userTable) {
            r = PlayerRow{};
            r.index = -1;
            r.groupLink = -1;
        }
        for (DrawnUser& d : g_drawnUsers) d = DrawnUser{0, 0, 0, 0, kNoDrawnUser};
        g_inParty = 0;
        for (PartySlot& p : g_party) p.playerIndex = -1;
        g_blitCount = 0;
        g_automapBatch = 0;
        g_automapLocked = 0;
        FillScreen(kBackground);
    }

    // A user of the table on the current level.
    static PlayerRow& User(int row, int x, int y, int facing, int charClass = 0) {
        PlayerRow& r = g_userTable[row];
        r.index = static_cast<int16_t>(row);
        r.groupLink = -1;
        r.x = static_cast<int8_t>(x);
        r.y = static_cast<int8_t>(y);
        r.facing = static_cast<int8_t>(facing);
        r.dungeonLevel = static_cast<int8_t>(g_dungeonLevel);
        r.charClass = static_cast<int8_t>(charClass);
        return r;
    }
};
