// The card table: hand values and count lines, the button panel and its clicks, the seats, and
// the host's table messages, faulty ones included.
#include "card_fixture.h"

#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text_window.h"

namespace {

using namespace cardtest;

constexpr int kFelt = 166;

// ---- Hand values and count lines -------------------------------------------------------------

TEST_F(CardTest, HandCountLines) {
    struct Hand {
        std::vector<int> ranks;
        std::vector<bool> faceUp = {}; // all face up when empty
    };
    struct Case {
        const char* what;
        int seat;
        Hand first;
        std::vector<int> second = {}; // a split seat's second hand
        const char* line;
    };
    const Case cases[] = {
        {"ace and king", 2, {{0, 12}}, {}, "Hand Count: Black Axe"},
        {"ten and ace", 2, {{9, 0}}, {}, "Hand Count: Black Axe"},
        {"ace, ace, nine", 2, {{0, 0, 8}}, {}, "Hand Count: 21"},
        {"ace, king, queen", 2, {{0, 12, 11}}, {}, "Hand Count: 21"},
        {"two aces", 2, {{0, 0}}, {}, "Hand Count: 12"},
        {"soft seventeen", 2, {{0, 5}}, {}, "Hand Count: 17"},
        {"king, queen, five", 2, {{12, 11, 4}}, {}, "Hand Count: Bust"},
        {"seven cards, three aces", 2, {{1, 1, 1, 0, 0, 0, 2}}, {}, "Hand Count: 12"},
        {"dealer's hole card", 0, {{0, 12}, {false, true}}, {}, "Hand Count: ???"},
        {"dealer's hole card and a bust",
         0,
         {{12, 12, 12}, {false, true, true}},
         {},
         "Hand Count: ???"},
        {"dealer shown", 0, {{9, 6}}, {}, "Hand Count: 17"},
        {"split: axe and nines", 3, {{0, 12}}, {8, 8}, "Hand Count: BA!/18"},
        {"split: twenty and axe", 3, {{9, 9}}, {0, 11}, "Hand Count: 20/BA"},
        {"split: bust and bust", 3, {{12, 12, 3}}, {12, 12, 3}, "Hand Count: Bust/Bust"},
        {"split: one card each", 3, {{7}}, {7}, "Hand Count: 8/8"},
    };
    OpenTable(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch({0x74}); // a new round
        const bool split = !c.second.empty();
        for (size_t i = 0; i < c.first.ranks.size(); ++i) {
            const bool up = c.first.faceUp.empty() || c.first.faceUp[i];
            Deal(c.seat, static_cast<int>(i), 0, c.first.ranks[i], static_cast<int>(i % 4), up,
                 split);
        }
        for (size_t i = 0; i < c.second.size(); ++i)
            Deal(c.seat, static_cast<int>(i), 1, c.second[i], 1, true, true);
        EXPECT_EQ(CardHandCountText(c.seat), c.line);
    }
}

TEST_F(CardTest, HandValueFollowsTheCardsAndTheHoleCard) {
    OpenTable();
    Deal(0, 0, 0, 0, 0, false);
    Deal(0, 1, 0, 9);
    EXPECT_EQ(CardHandValue(0, 0), 0);
    EXPECT_EQ(g_cardHands[0].total0, 0);
    // The host turns the hole card: the same place, face up.
    Dispatch(host::CardDealPayload(0, 0, 0, 0, 1, 2, C(0)));
    EXPECT_EQ(CardHandValue(0, 0), 21);
    EXPECT_EQ(g_cardHands[0].total0, 21);
    EXPECT_EQ(CardHandCountText(0), "Hand Count: Black Axe");
    // A player's face-down card still counts.
    Deal(4, 0, 0, 6, 0, false);
    EXPECT_EQ(CardHandValue(4, 0), 7);
    EXPECT_EQ(CardHandValue(6, 0), 0);
    EXPECT_EQ(CardHandValue(4, 2), 0);
}

// ---- Drawing ---------------------------------------------------------------------------------

TEST_F(CardTest, SeatsShowWhatTheirPanelsHold) {
    OpenTable(2);
    // Seat 2 (panel at (1, 240)) is the own seat, seat 0 the dealer, the others empty.
    EXPECT_EQ(g_cardSeats[0].occupied, 1);
    EXPECT_STREQ(g_cardSeats[2].name, "Aldric");
    EXPECT_EQ(g_cardSeats[2].portrait, 2);
    EXPECT_EQ(g_cardSeats[1].occupied, 0);
    // Large yellow words on the empty panels and the dealer's.
    EXPECT_GT(CountShown(131, 259, 2, 35, 251), 60);         // DEALER
    EXPECT_GT(CountShown(261, 389, 2, 35, 251), 40);         // EMPTY
    EXPECT_EQ(CountShown(1, 129, 241, 478, 251) > 20, true); // the own name and gold
    // The portrait fills its 61 x 57 place and stays inside its panel.
    const Bytes portrait = Shown(3, 63, 242, 298);
    EXPECT_LT(std::count(portrait.begin(), portrait.end(), kFelt), 20);
    EXPECT_EQ(CountShown(66, 129, 242, 246, kFelt), 64 * 5); // right of it: felt
    EXPECT_EQ(Shown(130, 130, 0, 479), Bytes(480, 253));     // the panel lines
    EXPECT_EQ(Shown(70, 391, 240, 240), Bytes(322, 253)); // the portrait's frame, then the groove

    // A face-down card shows the back, a face-up one the face with its rank and suit.
    Deal(0, 0, 0, 3, 0, false);
    Deal(0, 1, 0, 12, 2);
    std::vector<uint8_t> back;
    ASSERT_EQ(LoadResource("CARDBACK.PCX", &back, g_cardsArchive), RES_OK);
    kit::Picture backPic;
    ASSERT_TRUE(kit::DecodePcxPicture(back, &backPic));
    // Card 0 of the dealer: left 13 columns at x 132..144, top at y 1 + 120 + 1.
    for (int r = 2; r < backPic.height - 2; r += 7)
        for (int c = 2; c < 13; ++c)
            EXPECT_EQ(kit::ShownFrame().pixels[(122 + r) * 640 + 132 + c],
                      backPic.pixels[r * backPic.width + c])
                << r << "," << c;
    EXPECT_GT(CountShown(145, 190, 125, 140, 0), 5); // "K" in black on the second card
    // The seat's line above the cards.
    EXPECT_GT(CountShown(140, 250, 60, 74, 251), 30);

    // A seat that the host fills shows its player; one it clears is empty again.
    Dispatch(host::CardTableSitPayload(5, 4, 1, 9, "Mira"));
    EXPECT_STREQ(g_cardSeats[5].name, "Mira");
    EXPECT_EQ(g_cardSeats[5].extra, 9);
    EXPECT_LT(CountShown(263, 323, 3, 59, kFelt), 20); // her portrait
    Dispatch(host::CardTableExitPayload(5));
    EXPECT_EQ(g_cardSeats[5].occupied, 0);
    EXPECT_EQ(CountShown(263, 323, 40, 59, kFelt), 61 * 20);
}

TEST_F(CardTest, GoldAndBetsAreRedrawnInPlace) {
    OpenTable(1);
    const Bytes before = Shown(66, 129, 18, 62);
    Dispatch(host::CardGoldPayload(1234));
    EXPECT_EQ(g_ownChar.gold, 1234);
    const Bytes gold = Shown(66, 129, 18, 62);
    EXPECT_NE(gold, before);
    Dispatch(host::CardBetPayload(1, 0, 20));
    EXPECT_EQ(g_cardHands[1].bet0, 20);
    EXPECT_EQ(g_cardHands[1].active, 1);
    EXPECT_NE(Shown(66, 129, 48, 61), Bytes(64 * 14, kFelt));
    // A bet of a split seat shows both hands' bets, and round's end clears them.
    Dispatch(host::CardDealPayload(1, 0, 1, 1, 1, 1, C(4)));
    Dispatch(host::CardBetPayload(1, 1, 20));
    EXPECT_EQ(g_cardHands[1].bet1, 20);
    Dispatch({0x74});
    EXPECT_EQ(g_cardHands[1].bet0, 0);
    EXPECT_EQ(g_cardHands[1].count1, 0);
    EXPECT_EQ(g_cardHands[1].active, 1); // occupied seats stay in the game
    EXPECT_EQ(g_cardHands[3].active, 0);
    EXPECT_EQ(g_ownChar.gold, 1234);
}

// ---- The button panel ------------------------------------------------------------------------

TEST_F(CardTest, ClicksSendTheEnabledChoiceFirstInOrder) {
    using B = std::initializer_list<int>;
    struct Case {
        const char* what;
        B enabled;
        int x, y;
        Bytes sent; // empty: nothing is sent
    };
    const Case cases[] = {
        {"deal with the next bet", {0}, 450, 360, {0x70, 0, 10, 0, 0, 0}},
        {"hit", {1}, 403, 374, {0x70, 1, 0, 0, 0, 0}},
        {"stand", {2}, 503, 423, {0x70, 2, 0, 0, 0, 0}},
        {"insurance", {3}, 450, 440, {0x70, 3, 0, 0, 0, 0}},
        {"no insurance", {4}, 600, 410, {0x70, 7, 0, 0, 0, 0}},
        {"double", {5}, 520, 400, {0x70, 4, 0, 0, 0, 0}},
        {"split", {6}, 620, 449, {0x70, 5, 0, 0, 0, 0}},
        {"pass", {8}, 560, 430, {0x70, 9, 0, 0, 0, 0}},
        {"pass before split", {6, 8}, 560, 430, {0x70, 9, 0, 0, 0, 0}},
        {"double before no insurance", {4, 5}, 560, 410, {0x70, 4, 0, 0, 0, 0}},
        {"a disabled button", {0, 1, 2}, 560, 410, {}},
        {"beside a button", {0}, 504, 360, {}},
        {"split note alone", {}, 518, 468, {}},
    };
    OpenTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<uint8_t, 10> b{};
        for (int i : c.enabled) b[i] = 1;
        Dispatch(host::CardChoicesPayload(b));
        MarkLink();
        CardTableClick(c.x, c.y);
        EXPECT_EQ(LastSent(), c.sent.empty() ? kMark : c.sent);
        if (!c.sent.empty()) {
            // The next choices are the host's: nothing is left to press.
            EXPECT_EQ(g_cardButtons, (std::array<uint8_t, 10>{}));
            EXPECT_EQ(CountShown(400, 639, 346, 371, kFelt) > 0, true);
        }
    }
}

TEST_F(CardTest, TheNextBetStaysBetweenTwoAndThirty) {
    OpenTable();
    EXPECT_EQ(g_cardNextBet, 10);
    for (int i = 0; i < 10; ++i) CardTableClick(530, 380); // "-"
    EXPECT_EQ(g_cardNextBet, 2);
    for (int i = 0; i < 20; ++i) CardTableClick(610, 390); // "+"
    EXPECT_EQ(g_cardNextBet, 30);
    CardTableClick(628, 397);
    EXPECT_EQ(g_cardNextBet, 30);
    CardTableClick(548, 374);
    EXPECT_EQ(g_cardNextBet, 28);
    CardTableClick(549, 380); // past the "-" button
    EXPECT_EQ(g_cardNextBet, 28);
    // The box shows it, and a deal sends it.
    EXPECT_GT(CountShown(553, 597, 378, 397, 255), 20);
    Choices({0});
    MarkLink();
    CardTableClick(403, 348);
    EXPECT_EQ(LastSent(), (Bytes{0x70, 0, 28, 0, 0, 0}));
    // It is kept when the table opens again.
    OpenTable();
    EXPECT_EQ(g_cardNextBet, 28);
}

TEST_F(CardTest, ButtonPanelShowsTheChoicesAndTheSplitNote) {
    OpenTable();
    const Bytes empty = Shown(397, 639, 345, 479);
    Choices({0, 7, 8});
    const Bytes betting = Shown(397, 639, 345, 479);
    EXPECT_NE(betting, empty);
    EXPECT_GT(CountShown(403, 513, 348, 371, 252), 1000); // Deal's face
    EXPECT_GT(CountShown(403, 620, 452, 475, 252), 3000); // Leave Table's
    EXPECT_EQ(CountShown(403, 503, 374, 397, 252), 0);    // no Hit
    // The note of the hand being played, and none for a note the client does not know.
    const auto noteArea = [] { return CountShown(420, 620, 456, 472, 255); };
    Choices({1, 2}, 0);
    EXPECT_EQ(noteArea(), 0);
    Choices({1, 2}, 2);
    EXPECT_GT(noteArea(), 40);
    Choices({1, 2}, 3);
    EXPECT_EQ(noteArea(), 0);
    EXPECT_STREQ(CardSplitNoteText(1), "(Playing top hand)");
    EXPECT_STREQ(CardSplitNoteText(2), "(Playing bottom hand)");
    EXPECT_STREQ(CardSplitNoteText(200), "");
}

TEST_F(CardTest, LeaveTableGoesBackToTheLobby) {
    OpenTable();
    ASSERT_TRUE(CardPicturesLoaded());
    Choices({0, 7});
    CardTableClick(500, 460);
    EXPECT_EQ(g_currentScreen, SCR_CARD_LOBBY);
    EXPECT_FALSE(CardPicturesLoaded());
    // The lobby asks for its lists again, after the table was left.
    EXPECT_EQ(LastSent(), Bytes{0x68});
    EXPECT_NE(g_textWindow, nullptr);
}

TEST_F(CardTest, MissingCardPictureEndsTheProgram) {
    // An archive without the suit marks in the start directory.
    assetgen::AssetSet set;
    assetgen::BuildAllAssets(set);
    assetgen::ArchiveBuilder cards;
    for (const auto& e : set.Archives().at("CARDS.RES").Entries())
        if (e.name != "HELMS_SM.PCX") cards.Add(e.name, e.type, e.data);
    CloseResourceArchives();
    ASSERT_TRUE(cards.WriteFile(dir + "/CARDS.RES"));
    ASSERT_EQ(OpenResourceArchives(), nullptr);
    g_exitMessage = nullptr;
    const int quits = g_quitGameCount;
    OpenTable();
    EXPECT_STREQ(g_exitMessage, "Can't get filesize Load Card Pic");
    EXPECT_EQ(g_quitGameCount, quits + 1);
    EXPECT_FALSE(CardPicturesLoaded());
}

// ---- Host messages ---------------------------------------------------------------------------

TEST_F(CardTest, TableMessagesWaitForTheTable) {
    OpenTable(2);
    g_currentScreen = SCR_CARD_LOBBY;
    Dispatch(host::CardTableSitPayload(3, 0, 0, 0, "Ghost"));
    Deal(2, 0, 0, 5);
    Dispatch(host::CardGoldPayload(1));
    Dispatch(host::CardBetPayload(2, 0, 4));
    Choices({0});
    Dispatch(host::CardTableExitPayload(2));
    EXPECT_EQ(g_cardSeats[3].occupied, 0);
    EXPECT_EQ(g_cardHands[2].count0, 0);
    EXPECT_EQ(g_ownChar.gold, 250);
    EXPECT_EQ(g_cardHands[2].bet0, 0);
    EXPECT_EQ(g_cardButtons[0], 0);
    EXPECT_EQ(g_cardSeats[2].occupied, 1);
}

// Seats, hands, card places, counts and cards that the table's arrays do not have drop the
// message, whatever else it holds.
TEST_F(CardTest, MessagesOutsideTheTableAreDropped) {
    struct Case {
        const char* what;
        Bytes payload;
    };
    const Case cases[] = {
        {"deal to seat 6", host::CardDealPayload(6, 0, 0, 0, 1, 1, C(3))},
        {"deal to seat 255", host::CardDealPayload(255, 0, 0, 0, 1, 1, C(3))},
        {"deal to hand 2", host::CardDealPayload(2, 0, 2, 1, 1, 1, C(3))},
        {"deal at place 7", host::CardDealPayload(2, 7, 0, 0, 1, 7, C(3))},
        {"deal at place 200", host::CardDealPayload(2, 200, 0, 0, 1, 1, C(3))},
        {"count of 8", host::CardDealPayload(2, 0, 0, 0, 1, 8, C(3))},
        {"count of 255", host::CardDealPayload(2, 0, 0, 0, 1, 255, C(3))},
        {"rank 13", host::CardDealPayload(2, 0, 0, 0, 1, 1, C(13))},
        {"suit 4", host::CardDealPayload(2, 0, 0, 0, 1, 1, C(3, 4))},
        {"bet of seat 6", host::CardBetPayload(6, 0, 5)},
        {"bet of hand 2", host::CardBetPayload(2, 2, 5)},
        {"sit in seat 6", host::CardTableSitPayload(6, 0, 0, 0, "Ghost")},
        {"exit of seat 9", host::CardTableExitPayload(9)},
        {"short deal", {0x73, 2, 0, 0, 0, 1, 1, 3}},
    };
    OpenTable(2);
    Deal(2, 0, 0, 4);
    Dispatch(host::CardBetPayload(2, 0, 10));
    const auto seats = g_cardSeats;
    const auto hands = g_cardHands;
    const Bytes shown = Shown(0, 639, 0, 479);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch(c.payload);
        EXPECT_EQ(std::memcmp(&seats, &g_cardSeats, sizeof seats), 0);
        EXPECT_EQ(std::memcmp(&hands, &g_cardHands, sizeof hands), 0);
        EXPECT_EQ(Shown(0, 639, 0, 479), shown);
    }
    // The last places of the arrays are taken.
    Dispatch(host::CardDealPayload(5, 6, 1, 1, 1, 7, C(12, 3)));
    EXPECT_EQ(g_cardHands[5].count1, 7);
    EXPECT_EQ(g_cardHands[5].cards1[6].rank, 12);
    EXPECT_EQ(g_cardHands[5].cards1[6].suit, 3);
}

TEST_F(CardTest, SeatNamesKeepTheirTerminator) {
    OpenTable(2);
    Dispatch(host::CardTableSitPayload(4, 0, 0, 0, "ABCDEFGHIJKLMNOPQRST")); // 20 characters
    EXPECT_EQ(std::string(g_cardSeats[4].name), "ABCDEFGHIJKLMNOPQRS");
}

} // namespace
