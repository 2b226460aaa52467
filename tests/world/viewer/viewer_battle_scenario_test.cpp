// A battle the host starts while the player looks at the map viewer, in the whole client with
// the real viewer, against the scripted host's dungeon and battle worlds over loopback.
#include <array>

#include "battle/battle.h"
#include "host/battle_world.h"
#include "shell/dungeon_scenario.h"
#include "world/dungeon/explored_map.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"
#include "world/viewer/map_viewer.h"

namespace {

class ViewerBattleScenario : public dungeontest::DungeonScenario {
protected:
    void InstallWorld(host::ScriptedHost& host) override {
        DungeonScenario::InstallWorld(host);
        battles.Install(host);
    }
    // The store's record of the level, looked at without making it the current one.
    static std::array<uint8_t, 2704> StoredMap() {
        std::array<uint8_t, 2704> map{};
        ReadCharacterMap(g_dungeonLevel, g_gameModule.header.moduleId, map.data());
        return map;
    }
    host::BattleWorld battles;
};

// A battle the host starts while the player looks at the map viewer: the viewer shuts, the
// battle screen comes up, the explored map is as the viewer found it; the flight ends in the
// dungeon, not back in the viewer.
TEST_F(ViewerBattleScenario, ABattleStartingUnderTheViewerShutsIt) {
    host::BattleWorldOptions options;
    options.ownY = 11;
    options.ownFacing = 3;
    battles.SetOptions(options);
    ASSERT_NO_FATAL_FAILURE(EnterDungeon());
    TurnRight();
    Forward();
    const std::array<uint8_t, 2704> explored = g_exploredMap;
    headless::Click(30, 385); // the map viewer's button, which stores the explored map first
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_MAP_VIEWER && MapViewerOpen(); }));
    Settle();
    EXPECT_EQ(StoredMap(), explored);
    battles.StartBattle(*server, host::BattleWorld::PlainBlock());
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_BATTLE && g_yourTurn; }));
    ASSERT_TRUE(Run([] { return !g_animBusy && !HasPending(); }));
    EXPECT_FALSE(MapViewerOpen());
    EXPECT_EQ(g_currentScreen, SCR_BATTLE);
    EXPECT_EQ(g_exploredMap, explored);
    EXPECT_EQ(StoredMap(), explored);
    headless::KeyPress(VK_UP); // forward, facing south on the last row
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_DUNGEON && g_inBattle == 0; }));
    EXPECT_FALSE(MapViewerOpen());
    EXPECT_EQ(battles.Log().back(), "over");
    EXPECT_TRUE(server->Errors().empty());
}

} // namespace
