// The town's trade and a tavern in the running client: the game window's procedure on the
// headless back end, the generated archives, and the scripted host's town world over loopback.
// A player buys at the smith, wears and sells on the equipment screen, drinks a potion, claims a
// level, learns a spell, and spends an evening in the Golden Skull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/screens.h"
#include "common/spells.h"
#include "common/world_state.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "host/town_world.h"
#include "lib/assets.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "platform/win/files.h"
#include "shell/click.h"
#include "shell/client_fixture.h"
#include "shell/frame_work.h"
#include "shell/host_message_owners.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "town/chars/equipment.h"
#include "town/chat_lines.h"
#include "town/shops/item_shop.h"
#include "town/shops/pointer_markers.h"
#include "town/shops/spell_shop.h"
#include "town/tavern/tavern.h"
#include "world/files/map_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tradetest::ChatSays;

constexpr const char* kWorld = R"(
character = Aldric, 0, 0, 0, 2, 3, 1250
item = 0, 0, 30
item = 43, 8, 55
item = 20, 17, 90, 8, 40
item = 26, 10, 45
spell = 1, 400
spell = 10, 450
shop = Aldric, 5200, 11, 20x8, 19x6, 43, 26
tavern = 0, Golden Skull, open
tavern = 2, Castle Creep, charter
tavern = 9, Nobles Parlor, closed
tavern = 4, Common Room, full
patron = 0, Brannoc, 0, 3
patron = 0, Elowen, 4, 7
patron = 0, Pip, 2, 13
patron = 0, Grimble, 3
)";

class TradeScenario : public clienttest::ClientScenario {
protected:
    void SetUp() override {
        ASSERT_TRUE(host::ParseHostSettings(kWorld, settings).empty());
        town = std::make_unique<host::TownWorld>(settings.town, settings.playerIndex);
        ClientScenario::SetUp();
        SeedRandomRange(7);
        ClockTimerElapsed(&g_drinkTimer.counter, &g_drinkTimer.lastClock); // as the start does
    }
    void InstallWorld(host::ScriptedHost& host) override {
        host::InstallSettingsWorld(host, chars, settings, town.get());
    }

    // The next message of a type the client sends from now on.
    Bytes Sent(uint8_t type) {
        size_t at = 0;
        const auto find = [&] {
            const auto received = server->Received();
            for (size_t i = seen; i < received.size(); ++i)
                if (received[i].type() == type) {
                    at = i;
                    return true;
                }
            return false;
        };
        if (!Run(find)) {
            ADD_FAILURE() << "nothing of type " << int{type} << " was sent";
            return {};
        }
        seen = at + 1;
        return server->Received()[at].payload;
    }
    void SkipSent() { seen = server->ReceivedCount(); }

    static int ItemPixels(int minx, int maxx, int miny, int maxy) {
        int n = 0;
        for (int y = miny; y <= maxy; ++y)
            for (int x = minx; x <= maxx; ++x) {
                const uint8_t v = kit::ShownFrame().pixels[y * 640 + x];
                n += v >= 100 && v <= 199;
            }
        return n;
    }

    void Go(int x, int y, int screen) {
        headless::Click(x, y);
        ASSERT_TRUE(Run([screen] { return g_currentScreen == screen; })) << screen;
    }

    void Drag(int fromX, int fromY, int toX, int toY) {
        headless::MouseMove(fromX, fromY);
        headless::MouseDown(fromX, fromY);
        ASSERT_TRUE(Run([] { return g_dragging != 0; }));
        headless::MouseMove((fromX + toX) / 2, (fromY + toY) / 2);
        headless::MouseMove(toX, toY);
        headless::MouseUp(toX, toY);
        ASSERT_TRUE(Run([] { return g_dragging == 0; }));
    }

    host::HostSettings settings;
    host::CharWorld chars;
    std::unique_ptr<host::TownWorld> town;
    size_t seen = 0;
};

TEST_F(TradeScenario, BuyWearSellDrinkLevelLearnAndAnEveningInTheGoldenSkull) {
    ASSERT_NO_FATAL_FAILURE(EnterTheTown());
    ASSERT_STREQ(g_ownChar.name, "Aldric");
    ASSERT_EQ(g_ownChar.gold, 1250);
    ASSERT_EQ(ItemSlotPtr(&g_ownChar, 17)->itemId, 20);
    SkipSent();

    // The smith's sword rack: the first row is the Short Sword.
    Go(100, 290, SCR_BLACK_SMITH);
    headless::Click(390, 150);
    ASSERT_TRUE(Run([] { return g_purchaseListOpen != 0; }));
    ASSERT_GT(g_purchaseRowCount, 0);
    ASSERT_EQ(g_purchaseRowIds[0], 0);
    headless::Click(200, 85);
    EXPECT_EQ(Sent(0x37), (Bytes{0x37, 0, 0}));
    ASSERT_TRUE(Run([] { return ItemSlotPtr(&g_ownChar, 21)->itemId == 0; }));
    EXPECT_EQ(g_purchaseListOpen, 0);
    EXPECT_EQ(g_ownChar.gold, 1220);

    // The equipment screen: scroll the sword into view and wear it.
    Go(300, 460, SCR_TOWN_MAP);
    Go(550, 300, SCR_CASTLE_ENTRANCE);
    Go(200, 340, SCR_TRAINING_GROUND);
    Go(300, 250, SCR_EQUIPMENT);
    for (int i = 0; i < 4; ++i) headless::Click(296, 220);
    ASSERT_TRUE(Run([] { return g_packOffset == 4; }));
    EXPECT_EQ(ItemPixels(369, 414, 281, 336), 0);
    Drag(40, 50, 380, 310);
    EXPECT_EQ(Sent(0x36), (Bytes{0x36, 21, 3, 0, 0}));
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 3)->itemId, 0);
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 21)->itemId, -1);
    EXPECT_GT(ItemPixels(369, 414, 281, 336), 40); // drawn in the weapon hand
    EXPECT_EQ(g_ownChar.dexterityBonus, 2);

    // Sell the Leather Cap (pack place 3) on the sale box.
    for (int i = 0; i < 4; ++i) headless::Click(296, 20);
    ASSERT_TRUE(Run([] { return g_packOffset == 0; }));
    Drag(40, 190, 575, 450);
    EXPECT_EQ(Sent(0x38), (Bytes{0x38, 19, 43, 0, 8, 0, 0, 0}));
    ASSERT_TRUE(Run([] { return g_ownChar.gold == 1247; }));
    EXPECT_TRUE(ChatSays("You sell: Leather Cap for 27 gold pieces."));
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 19)->itemId, -1);

    // Drink the Healing Elixir (place 1): its uses go down at once, the host heals.
    ASSERT_EQ(g_ownChar.health, 11);
    headless::Click(40, 50, true);
    EXPECT_EQ(Sent(0x3B), (Bytes{0x3B, 17, 20, 0}));
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 17)->uses, 7);
    ASSERT_TRUE(Run([] { return g_ownChar.health == 20; }));
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 17)->uses, 7);
    EXPECT_EQ(town->Health(), 20);

    // Back to the training ground, and to the house of elders for the next level.
    Go(370, 450, SCR_TRAINING_GROUND);
    Go(300, 460, SCR_CASTLE_ENTRANCE);
    Go(300, 450, SCR_TOWN_MAP);
    Go(350, 290, SCR_HOUSE_OF_ELDERS);
    headless::Click(300, 300);
    EXPECT_EQ(Sent(0x2F), (Bytes{0x2F}));
    ASSERT_TRUE(Run([] { return g_ownChar.level == 4; }));
    // The page's line and the answer come up one after the other in message dialogs.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Run([] { return g_messageDialog != nullptr; }));
        headless::KeyPress(VK_RETURN, 13);
        ASSERT_TRUE(Run([] { return g_messageDialog == nullptr || GetQueuedMessageCount() == 0; }));
    }
    ASSERT_TRUE(Run([] { return g_messageDialog == nullptr; }));

    // The spell book: Burn is the cheapest spell Aldric may learn.
    Go(300, 460, SCR_TOWN_MAP);
    Go(100, 100, SCR_WIZARDS_STUDY);
    headless::Click(100, 130);
    ASSERT_TRUE(Run([] { return g_spellShopOpen != 0; }));
    ASSERT_GE(g_learnCount, 2);
    ASSERT_EQ(g_learnList[0], 1);
    EXPECT_EQ(g_sellCount, 0);
    headless::Click(170, 150);
    ASSERT_TRUE(Run([] { return g_pointerMarkers[MARKER_LEARN].active != 0; }));
    headless::Click(315, 140);
    EXPECT_EQ(Sent(0x56), (Bytes{0x56, 1, 0}));
    ASSERT_TRUE(Run([] { return g_ownChar.knownSpells[0] == 1; }));
    EXPECT_EQ(g_spellShopBusy, 0);
    EXPECT_EQ(g_sellCount, 1); // the lists are rebuilt
    EXPECT_EQ(g_sellList[0], 1);
    EXPECT_EQ(std::count(g_learnList.begin(), g_learnList.begin() + g_learnCount, 1), 0);
    EXPECT_EQ(g_ownChar.gold, 847);
    headless::Click(40, 450); // outside the book
    ASSERT_TRUE(Run([] { return g_spellShopOpen == 0; }));

    // The Golden Skull: the patrons sit where the host says.
    Go(100, 400, SCR_TOWN_MAP);
    headless::Click(350, 190);
    EXPECT_EQ(Sent(0x1A), (Bytes{0x1A, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TAVERN; }));
    EXPECT_EQ(g_inputBlocked, 0);
    for (int seat : {0, 3, 7, 13}) EXPECT_TRUE(g_patronLabels[static_cast<size_t>(seat)].drawn);
    EXPECT_STREQ(g_patronLabels[3].name, "Brannoc");
    EXPECT_EQ(g_patronLabels[3].x, g_tavernSeats[3].labelX); // starts at the anchor
    EXPECT_EQ(kit::ShownFrame().pixels[(g_patronLabels[3].y - 1) * 640 + g_patronLabels[3].x], 253);

    // A free seat: the own label follows the host's answer.
    headless::Click(230, 180);
    EXPECT_EQ(Sent(0x1D), (Bytes{0x1D, 5, 0, 0, 0}));
    ASSERT_TRUE(Run([] { return g_ownTavSeat == 5; }));
    EXPECT_FALSE(g_patronLabels[0].drawn);
    EXPECT_TRUE(g_patronLabels[5].drawn);

    // A drink from the barkeep.
    headless::Click(60, 100);
    const Bytes drink = Sent(0x02);
    EXPECT_EQ(std::string(drink.begin() + 2, drink.end() - 1), "<grabs another drink>");
    EXPECT_TRUE(ChatSays("The Barkeep gives you your drink."));

    // The bard, once he has had his five seconds.
    headless::AdvanceClock(5100);
    headless::Click(20, 220);
    ASSERT_TRUE(Run([] { return g_songMenuOpen != 0; }));
    headless::Click(10, 118);
    ASSERT_TRUE(Run([] { return g_songMenuOpen == 0; }));
    EXPECT_EQ(Sent(0x17), (Bytes{0x17, 2, 0, 0, 0}));
    EXPECT_TRUE(ChatSays("The bard agrees to play Glory Quest..."));

    // Patrons come and go.
    ASSERT_TRUE(town->PatronSits(*server, "Grimble", 9));
    ASSERT_TRUE(Run([] { return g_patronLabels[9].drawn != 0; }));
    EXPECT_STREQ(g_patronLabels[9].name, "Grimble");
    ASSERT_TRUE(town->PatronLeaves(*server, "Pip"));
    ASSERT_TRUE(Run([] { return g_patronLabels[13].drawn == 0; }));
    ASSERT_TRUE(town->PatronMoves(*server, "Brannoc", 12));
    ASSERT_TRUE(Run([] { return g_patronLabels[12].drawn != 0 && !g_patronLabels[3].drawn; }));
    ASSERT_TRUE(town->PatronAsksForSong(*server, "Elowen", 1));
    ASSERT_TRUE(Run([] {
        return ChatSays("The bard agrees to play Ballad of Brilkahey at Elowen's request...");
    }));

    // Leaving: TavExit, and back on the town map.
    headless::Click(550, 60);
    EXPECT_EQ(Sent(0x21), (Bytes{0x21, 0, 0, 0, 0}));
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    ASSERT_TRUE(Run([this] { return town->CurrentTavern() == -1; }));
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_TRUE(server->Errors().empty());
}

TEST_F(TradeScenario, TheHostRefusesWhatDoesNotFit) {
    ASSERT_NO_FATAL_FAILURE(EnterTheTown());

    // A sword the host does not sell, and a level not yet earned after one claim.
    MVDUItemBuy(2);
    ASSERT_TRUE(Run([] { return GetQueuedMessageCount() > 0 || g_messageDialog != nullptr; }));
    EXPECT_EQ(std::string(g_chatHistory.entries[0].text.get()),
              "You can't buy Noble Sword because you aren't allowed to have that item.");
    EXPECT_EQ(g_ownChar.gold, 1250);

    // The taverns: charter members only, no access, full.
    struct Case {
        int tavern;
        const char* text;
    };
    for (Case c : {Case{TAVERN_CASTLE_CREEP, "You must be a Charter Member to enter that tavern."},
                   Case{TAVERN_NOBLES_PARLOR, "You do not have access to that tavern."},
                   Case{TAVERN_COMMON_ROOM, "That room is full"},
                   Case{TAVERN_ROUGHHOUSE, "You do not have access to that tavern."}}) {
        RequestTavernEntry(c.tavern);
        ASSERT_EQ(g_inputBlocked, 1);
        ASSERT_TRUE(Run([] { return g_inputBlocked == 0; }));
        EXPECT_EQ(std::string(g_chatHistory.entries[0].text.get()), c.text);
        EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    }
    EXPECT_EQ(g_exitMessage, nullptr);
}

} // namespace
