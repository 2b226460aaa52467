// The card game in the running client: the whole start on the headless back end against the
// scripted host over loopback, then the player's way through the castle to the gambling hall,
// the lobby, a seat, a round and a split round against the dealer, and back to the town.
#include <functional>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "common/login_state.h"
#include "host/char_world.h"
#include "platform/dialogs/dialogs.h"
#include "platform/headless/headless.h"
#include "shell/connect.h"
#include "town/chars/char_select.h"

namespace {

using namespace cardtest;
using host::DealtCard;

DealtCard R(int rank, int suit = 0) { return C(rank, suit); }

// What the player looked at on the way, for the checks after the program ended.
struct Seen {
    std::string table0, table3, table5;
    int table3Full = 0, lobbyCount = 0, lobbyWatPixels = 0;
    int selectedRowPixels = 0;
    std::string dealerAfterDeal, ownAfterDeal;
    int32_t goldAfterDeal = 0;
    std::string ownAfterHit;
    std::string dealerAfterRound, ownAfterRound;
    int32_t goldAfterRound = 0;
    int dealerCardsAfterRound = 0, dealerCardsAfterSplitDeal = 0;
    std::string ownAfterSplit, noteShown;
    std::string ownAfterSplitRound, dealerAfterSplitRound;
    int32_t goldAfterSplitRound = 0;
    bool picturesFreed = false;
    int finalScreen = -1;
};

class CardScenario : public shelltest::ShellTest {};

TEST_F(CardScenario, FromTheCastleToATableAndBack) {
    GenerateAssets();
    host::CharWorld chars;
    chars.Add({.name = "Aldric", .portrait = 2, .gold = 250});
    host::CardSettings cardSettings;
    cardSettings.players = {{"Wat"},
                            {"Grimble", 0, 2, 0, 3},
                            {"Osric", 0, 4, 0, 6},
                            {"Ulf", 3, 1},
                            {"Sigrun", 3, 2, 1, 4},
                            {"Tobin", 3, 3},
                            {"Maelis", 3, 4, 1, 5},
                            {"Garrick", 3, 5}};
    host::CardWorld cards(cardSettings, 1);
    auto server = cards.StartTestHostWith("card-scenario", chars);
    ASSERT_TRUE(server);
    PointAtHost(*server);
    AnswerConnectAs("Thalia", "secret");

    // The first round: 7 and 5 against the dealer's hidden 9 and open 6; a hit (4) and a stand;
    // the dealer turns 15 and busts with a 10. The split round: two 8s against a hidden 10 and
    // an open 7; the hands get a 3 and a 10.
    const std::vector<DealtCard> firstRound = {R(6), R(8), R(4), R(5), R(3), R(9)};
    const std::vector<DealtCard> splitRound = {R(7, 1), R(9), R(7, 2), R(6), R(2), R(9, 3)};

    Seen seen;
    const auto settled = [] { return kit::ShownFrame().palette == g_workPalette; };
    const auto on = [settled](int screen) {
        return [settled, screen] { return g_currentScreen == screen && settled(); };
    };
    const auto table = [](int button, int note = -1) {
        return [button, note] {
            return g_currentScreen == SCR_CARD_TABLE && g_cardButtons[button] != 0 &&
                   (note < 0 || g_cardButtons[CARD_SPLIT_NOTE] == note);
        };
    };
    const auto click = [](int x, int y) { return [x, y] { headless::Click(x, y); }; };
    struct Step {
        const char* what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"character list",
         [] { return g_currentScreen == SCR_CHARACTER_SELECT && g_charSelectFadeStep == 31; },
         click(500, 440)},
        {"town map", on(SCR_TOWN_MAP), click(550, 300)},
        {"castle entrance", on(SCR_CASTLE_ENTRANCE), click(320, 250)},
        {"west hall", on(SCR_WEST_HALL), click(300, 220)},
        {"intersection", on(SCR_INTERSECTION), click(100, 200)},
        {"north wing entry", on(SCR_NORTH_WING_ENTRY), click(200, 250)},
        {"gambling hall", on(SCR_GAMBLING_HALL), click(400, 200)},
        {"lobby with its news",
         [&] {
             return on(SCR_CARD_LOBBY)() && g_cardTables[3].full && g_cardLobbyCount >= 2 &&
                    g_cardTables[0].seats[4].ident != kCardFreeSeat;
         },
         [&] {
             seen.table0 = CardTableRowNames(0);
             seen.table3 = CardTableRowNames(3);
             seen.table5 = CardTableRowNames(5);
             seen.table3Full = g_cardTables[3].full;
             seen.lobbyCount = g_cardLobbyCount;
             seen.lobbyWatPixels = CountShown(3, 276, 354, 371, 251);
             headless::Click(300, 61 + 18 * 5 + 5);
         }},
        {"table 5 selected", [] { return g_cardSelectedTable == 5; },
         [&] {
             seen.selectedRowPixels = CountShown(3, 586, 152, 167, 255);
             headless::Click(78, 290);
         }},
        {"seated", table(CARD_BUTTON_DEAL),
         [&] {
             cards.StackShoe(firstRound);
             headless::Click(450, 360);
         }},
        {"dealt", table(CARD_BUTTON_HIT),
         [&] {
             seen.dealerAfterDeal = CardHandCountText(0);
             seen.ownAfterDeal = CardHandCountText(g_cardMySeat);
             seen.goldAfterDeal = g_ownChar.gold;
             headless::Click(450, 385);
         }},
        {"hit", [&] { return table(CARD_BUTTON_STAND)() && g_cardHands[g_cardMySeat].count0 == 3; },
         [&] {
             seen.ownAfterHit = CardHandCountText(g_cardMySeat);
             headless::Click(450, 410);
         }},
        {"round over", table(CARD_BUTTON_DEAL),
         [&] {
             seen.dealerAfterRound = CardHandCountText(0);
             seen.ownAfterRound = CardHandCountText(g_cardMySeat);
             seen.goldAfterRound = g_ownChar.gold;
             seen.dealerCardsAfterRound = g_cardHands[0].count0;
             cards.StackShoe(splitRound);
             headless::Click(450, 360);
         }},
        {"a pair", table(CARD_BUTTON_SPLIT),
         [&] {
             seen.dealerCardsAfterSplitDeal = g_cardHands[0].count0;
             headless::Click(570, 437);
         }},
        {"top hand", table(CARD_BUTTON_STAND, 1),
         [&] {
             seen.ownAfterSplit = CardHandCountText(g_cardMySeat);
             seen.noteShown = CardSplitNoteText(g_cardButtons[CARD_SPLIT_NOTE]);
             headless::Click(450, 410);
         }},
        {"bottom hand", table(CARD_BUTTON_STAND, 2), click(450, 410)},
        {"split round over", table(CARD_BUTTON_DEAL),
         [&] {
             seen.ownAfterSplitRound = CardHandCountText(g_cardMySeat);
             seen.dealerAfterSplitRound = CardHandCountText(0);
             seen.goldAfterSplitRound = g_ownChar.gold;
             headless::Click(500, 460);
         }},
        {"back in the lobby", [&] { return on(SCR_CARD_LOBBY)() && g_cardTables[3].full; },
         [&] {
             seen.picturesFreed = !CardPicturesLoaded();
             headless::Click(235, 290);
         }},
        {"gambling hall again", on(SCR_GAMBLING_HALL), click(550, 50)},
        {"north wing entry again", on(SCR_NORTH_WING_ENTRY), click(50, 200)},
        {"west hall again", on(SCR_WEST_HALL), click(300, 460)},
        {"castle entrance again", on(SCR_CASTLE_ENTRANCE), click(300, 450)},
        {"the town", on(SCR_TOWN_MAP),
         [&] {
             seen.finalScreen = g_currentScreen;
             headless::KeyPress(VK_F12);
         }},
    };

    // The player looks every 100 ms of virtual time; a step's input is given again when nothing
    // came of it (input given while a screen fades in is dropped, as it is for a person).
    size_t step = 0;
    uint64_t actedAt = 0;
    bool acted = false;
    std::string stuckAt;
    std::function<void()> player = [&] {
        const uint64_t now = headless::NowMs();
        while (step + 1 < steps.size() && acted && steps[step + 1].ready()) {
            ++step;
            acted = false;
        }
        if (steps[step].ready() && (!acted || now >= actedAt + 1500)) {
            acted = true;
            actedAt = now;
            steps[step].act();
            if (step + 1 == steps.size()) return;
        }
        if (now > 600000) {
            stuckAt = steps[step].what;
            headless::KeyPress(VK_F12);
            return;
        }
        headless::At(now + 100, player);
    };
    headless::At(100, player);

    std::string commandLine;
    const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    dialogs::SetAnswerer(nullptr);

    ASSERT_EQ(stuckAt, "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_EQ(step, steps.size() - 1);
    EXPECT_TRUE(server->Errors().empty());

    // The lobby: the host's rows and players.
    EXPECT_EQ(seen.table0, "Grimble, Osric");
    EXPECT_EQ(seen.table3, "Ulf, Sigrun, Tobin, Maelis, Garrick");
    EXPECT_EQ(seen.table5, "-  Table Empty  -");
    EXPECT_EQ(seen.table3Full, 1);
    EXPECT_EQ(seen.lobbyCount, 2); // Aldric and Wat
    EXPECT_GT(seen.lobbyWatPixels, 20);
    EXPECT_GT(seen.selectedRowPixels, 60);
    // The first round.
    EXPECT_EQ(seen.dealerAfterDeal, "Hand Count: ???");
    EXPECT_EQ(seen.ownAfterDeal, "Hand Count: 12");
    EXPECT_EQ(seen.goldAfterDeal, 240);
    EXPECT_EQ(seen.ownAfterHit, "Hand Count: 16");
    EXPECT_EQ(seen.dealerAfterRound, "Hand Count: Bust");
    EXPECT_EQ(seen.ownAfterRound, "Hand Count: 16");
    EXPECT_EQ(seen.goldAfterRound, 260);
    // The split round starts from a cleared table.
    EXPECT_EQ(seen.dealerCardsAfterRound, 3);
    EXPECT_EQ(seen.dealerCardsAfterSplitDeal, 2);
    EXPECT_EQ(seen.ownAfterSplit, "Hand Count: 11/18");
    EXPECT_EQ(seen.noteShown, "(Playing top hand)");
    EXPECT_EQ(seen.ownAfterSplitRound, "Hand Count: 11/18");
    EXPECT_EQ(seen.dealerAfterSplitRound, "Hand Count: 17");
    EXPECT_EQ(seen.goldAfterSplitRound, 260);
    EXPECT_TRUE(seen.picturesFreed);
    EXPECT_EQ(seen.finalScreen, SCR_TOWN_MAP);

    // What went over the wire, in order.
    std::vector<Bytes> cardMessages;
    for (const auto& m : server->Received())
        if (m.type() >= 0x68 && m.type() <= 0x74) cardMessages.push_back(m.payload);
    const std::vector<Bytes> expected = {
        {0x68},                 // the lobby opens
        {0x6A, 5, 0},           // Go To Table
        {0x70, 0, 10, 0, 0, 0}, // Deal with the next bet
        {0x70, 1, 0, 0, 0, 0},  // Hit
        {0x70, 2, 0, 0, 0, 0},  // Stand
        {0x70, 0, 10, 0, 0, 0}, // Deal
        {0x70, 5, 0, 0, 0, 0},  // Split
        {0x70, 2, 0, 0, 0, 0},  // Stand on the top hand
        {0x70, 2, 0, 0, 0, 0},  // and on the bottom one
        {0x6D},                 // Leave Table
        {0x68},                 // the lobby again
        {0x69},                 // Exit Lobby
    };
    EXPECT_EQ(cardMessages, expected);
    EXPECT_EQ(cards.Gold(), 260);
}

} // namespace
