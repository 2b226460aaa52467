// A party's death reaching a follower on the screens over the dungeon: the conversation, the map
// viewer and the equipment screen go back to the dungeon their own way first, then the
// follower dies and comes back in the town.
#include <functional>
#include <string>
#include <vector>

#include "party_support.h"
#include "shell/dungeon_scenario.h"
#include "world/dungeon/dungeon.h"
#include "world/script/script.h"

namespace {

using namespace dungeontest;
namespace s = assetgen::sample;

class PartyDeath : public DungeonScenario {
protected:
    // The own character follows someone the host knows as player 9.
    static void Follow() {
        g_inParty = 1;
        g_ownPartySlot = 1;
        g_party[0].playerIndex = 9;
    }
};

TEST_F(PartyDeath, FromEachScreenOverTheDungeonItsWayBackFirst) {
    struct Case {
        const char* what;
        std::function<void()> go;
        int screen;
    };
    const std::vector<Case> cases = {
        {"the conversation",
         [this] {
             g_dungeonX = s::kDwarfX;
             g_dungeonY = s::kDwarfY - 1;
             g_facing = 3;
             Key(VK_UP);
         },
         SCR_NPC_TALK},
        {"the map viewer", [this] { Click(30, 385); }, SCR_MAP_VIEWER},
        {"the equipment screen", [this] { Click(80, 320); }, SCR_EQUIPMENT},
    };
    for (const Case& c : cases) {
        EnterDungeon();
        ASSERT_EQ(g_currentScreen, SCR_DUNGEON) << c.what;
        c.go();
        ASSERT_EQ(g_currentScreen, c.screen) << c.what;
        Follow();
        partytest::Watch dead;
        dead.Start([] { return g_currentScreen == SCR_DUNGEON && Said("You have died!"); });
        server->Send({0x53, 5, 0, 0});
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; })) << c.what;
        Settle();
        EXPECT_TRUE(dead.Seen()) << c.what;
        EXPECT_FALSE(ScriptSuspended()) << c.what;
        EXPECT_EQ(g_pendingContinuation, kContinueNone) << c.what;
        EXPECT_EQ(g_dungeonX, g_restoreX) << c.what;
        EXPECT_EQ(g_dungeonLevel, g_restoreLevel) << c.what;
        EXPECT_EQ(Sent(0x30).size(), size_t(&c - cases.data() + 1)) << c.what; // PlrPlace
        EXPECT_EQ(g_exitMessage, nullptr) << c.what;
    }
}

} // namespace
