// The card lobby: the table rows, the player list, the seat request's answer, and the host's
// lobby messages, faulty ones included.
#include "card_fixture.h"

#include "shell/click.h"

namespace {

using namespace cardtest;

constexpr int kListed = 251, kSelected = 255;

int RowPixels(int row, uint8_t colour) {
    return CountShown(3, 586, 62 + 18 * row, 77 + 18 * row, colour);
}

TEST_F(CardTest, LobbyOpensEmptyAndAsksForItsLists) {
    g_ownPlayerIndex = 7;
    g_cardSelectedTable = 4;
    OpenLobby();
    EXPECT_EQ(LastSent(), Bytes{0x68});
    EXPECT_EQ(g_cardSelectedTable, -1);
    for (const CardTable& t : g_cardTables) {
        EXPECT_EQ(t.full, 0);
        for (const CardTable::Seat& s : t.seats) EXPECT_EQ(s.ident, kCardFreeSeat);
    }
    // The own player is counted, but the list shows it only with the host's next news.
    EXPECT_EQ(g_cardLobbyCount, 1);
    EXPECT_STREQ(g_cardLobbyPlayers[7].name, "Aldric");
    EXPECT_EQ(CountShown(3, 276, 336, 476, kListed), 0);
    // Eleven rows of "-  Table Empty  -" and "NO".
    for (int row = 0; row < 11; ++row) EXPECT_GT(RowPixels(row, kListed), 60) << row;
    EXPECT_EQ(RowPixels(11, kListed), 0);
    EXPECT_EQ(CardTableRowNames(0), "-  Table Empty  -");
}

TEST_F(CardTest, TableRowsListTheSeatedPlayers) {
    OpenLobby();
    struct Seat {
        int ident, table, seat;
        const char* name;
        int full;
    };
    const Seat seats[] = {
        {20, 0, 2, "Grimble", 0}, {21, 0, 4, "Osric", 0}, {22, 0, 1, "Hilde", 0},
        {23, 1, 0, "Dealer", 0},  {24, 10, 5, "Wat", 1},  {25, 12, 3, "Far Away", 0},
        {26, 29, 5, "Last", 1},
    };
    for (const Seat& s : seats)
        Dispatch(host::CardSeatTakenPayload(
            static_cast<uint16_t>(s.ident), static_cast<uint16_t>(s.table),
            static_cast<uint8_t>(s.seat), static_cast<uint8_t>(s.full), s.name));
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_EQ(CardTableRowNames(0), "Hilde, Grimble, Osric");
    EXPECT_EQ(CardTableRowNames(1), "-  Table Empty  -"); // only the dealer's seat is taken
    EXPECT_EQ(CardTableRowNames(10), "Wat");
    EXPECT_EQ(CardTableRowNames(12), "Far Away"); // stored, never shown
    EXPECT_EQ(g_cardTables[12].seats[3].ident, 25);
    EXPECT_EQ(g_cardTables[10].full, 1);
    EXPECT_EQ(g_cardTables[29].full, 1);
    // Table 0's names take more of its row than an empty table's text; "YES" for table 10.
    EXPECT_GT(RowPixels(0, kListed), RowPixels(2, kListed));
    EXPECT_NE(Shown(540, 586, 242, 257), Shown(540, 586, 224, 239));

    // Rows 0 to 10 only: news of table 11 changes nothing on the screen.
    const Bytes list = Shown(0, 639, 0, 479);
    Dispatch(host::CardSeatTakenPayload(27, 11, 1, 0, "Hidden"));
    EXPECT_EQ(g_cardTables[11].seats[1].ident, 27);
    EXPECT_EQ(Shown(0, 639, 0, 479), list);

    // A seat set free again.
    Dispatch(host::CardSeatFreedPayload(21, 0, 4, 0));
    EXPECT_EQ(CardTableRowNames(0), "Hilde, Grimble");
    EXPECT_EQ(g_chatHistory.count > 0, true);
    EXPECT_STREQ(g_chatHistory.entries[0].text.get(), "Processing Remove Player");
    EXPECT_EQ(g_chatHistory.entries[0].colour, 255);
}

TEST_F(CardTest, SelectingARowMarksItOnce) {
    OpenLobby();
    EXPECT_EQ(RowPixels(3, kSelected), 0);
    ClickScreen(300, 61 + 18 * 3 + 5, nullptr);
    EXPECT_EQ(g_cardSelectedTable, 3);
    EXPECT_GT(RowPixels(3, kSelected), 60); // the mark and the texts in white
    EXPECT_EQ(RowPixels(3, kListed), 0);
    // Clicking the selected row again draws nothing: a mark put into the buffer stays.
    fg_setcolor(7);
    fg_point(300, 62 + 18 * 3 + 2);
    CardSelectTableRow(300, 61 + 18 * 3 + 1);
    EXPECT_EQ(fg_getpixel(300, 62 + 18 * 3 + 2), 7);
    // The band below the last row and the area above the first select nothing.
    CardSelectTableRow(300, 262);
    CardSelectTableRow(300, 40);
    EXPECT_EQ(g_cardSelectedTable, 3);
    CardSelectTableRow(300, 61 + 18 * 10);
    EXPECT_EQ(g_cardSelectedTable, 10);
    EXPECT_NE(fg_getpixel(300, 62 + 18 * 3 + 2), 7); // redrawn
}

TEST_F(CardTest, PlayerListShowsTheFirstSevenByIdent) {
    OpenLobby();
    const char* names[] = {"Ann", "Bo", "Cy", "Di", "Ed", "Flo", "Gus"};
    for (int i = 0; i < 7; ++i)
        Dispatch(host::CardLobbyEnterPayload(static_cast<uint16_t>(10 + i), names[i]));
    EXPECT_EQ(g_cardLobbyCount, 8); // with the own player
    EXPECT_EQ(g_cardLobbyFirstDrawn, 1);
    EXPECT_EQ(g_cardLobbyLastDrawn, 15);
    const Bytes seven = Shown(3, 276, 336, 476);
    // An eighth with a higher ident is counted, not listed.
    Dispatch(host::CardLobbyEnterPayload(100, "Hal"));
    EXPECT_EQ(g_cardLobbyCount, 9);
    EXPECT_EQ(Shown(3, 276, 336, 476), seven);
    EXPECT_EQ(g_cardLobbyLastDrawn, 15);
    // A newcomer ahead of the first listed one is listed, and the last one drops out.
    Dispatch(host::CardLobbyEnterPayload(0, "Abe"));
    EXPECT_NE(Shown(3, 276, 336, 476), seven);
    EXPECT_EQ(g_cardLobbyFirstDrawn, 0);
    EXPECT_EQ(g_cardLobbyLastDrawn, 14);
    // Leaving: counted down once, and the next one moves up.
    Dispatch(host::CardLobbyLeavePayload(12));
    Dispatch(host::CardLobbyLeavePayload(12));
    EXPECT_EQ(g_cardLobbyCount, 9);
    EXPECT_EQ(g_cardLobbyLastDrawn, 15);
    // A name that is sent again replaces the old one without a second count.
    Dispatch(host::CardLobbyEnterPayload(100, "Hal the Second"));
    EXPECT_EQ(g_cardLobbyCount, 9);
    EXPECT_STREQ(g_cardLobbyPlayers[100].name, "Hal the Second");
}

TEST_F(CardTest, SeatConflictsEndTheProgram) {
    struct Case {
        const char* what;
        Bytes second;
        const char* text;
    };
    const Case cases[] = {
        {"a taken seat taken again", host::CardSeatTakenPayload(31, 5, 2, 0, "Other"),
         "BA Card Table seat double usage error."},
        {"freed by another player", host::CardSeatFreedPayload(31, 5, 2, 0),
         "BA Card Table seat usage conflict type #1."},
        {"a free seat freed", host::CardSeatFreedPayload(30, 5, 3, 0),
         "BA Card Table seat usage conflict type #1."},
    };
    OpenLobby();
    Dispatch(host::CardSeatTakenPayload(30, 5, 2, 0, "First"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_exitMessage = nullptr;
        const int quits = g_quitGameCount;
        Dispatch(c.second);
        EXPECT_STREQ(g_exitMessage, c.text);
        EXPECT_EQ(g_quitGameCount, quits + 1);
        EXPECT_EQ(g_cardTables[5].seats[2].ident, 30);
        EXPECT_STREQ(g_cardTables[5].seats[2].name, "First");
    }
}

// Tables, seats and idents that the lobby's arrays do not have drop the message.
TEST_F(CardTest, LobbyMessagesOutsideTheArraysAreDropped) {
    const Bytes cases[] = {
        host::CardSeatTakenPayload(20, 30, 2, 0, "Ghost"),
        host::CardSeatTakenPayload(20, 0xFFFF, 2, 0, "Ghost"),
        host::CardSeatTakenPayload(20, 3, 6, 0, "Ghost"),
        host::CardSeatTakenPayload(210, 3, 2, 0, "Ghost"),
        host::CardSeatTakenPayload(0xFFFF, 3, 2, 0, "Ghost"),
        host::CardSeatFreedPayload(20, 30, 1, 0),
        host::CardSeatFreedPayload(20, 3, 6, 0),
        host::CardSeatFreedPayload(0xFFFF, 3, 1, 0), // the free seat's own mark
        host::CardLobbyEnterPayload(210, "Ghost"),
        host::CardLobbyEnterPayload(0xFFFF, "Ghost"),
        host::CardLobbyLeavePayload(210),
        {0x6B, 20, 0, 3, 0, 2, 0}, // short
    };
    OpenLobby();
    Dispatch(host::CardSeatTakenPayload(20, 3, 1, 0, "Real"));
    const auto tables = g_cardTables;
    const auto players = g_cardLobbyPlayers;
    const int count = g_cardLobbyCount, history = g_chatHistory.count;
    const Bytes shown = Shown(0, 639, 0, 479);
    for (const Bytes& c : cases) {
        SCOPED_TRACE(static_cast<int>(c[0]));
        Dispatch(c);
        EXPECT_EQ(g_exitMessage, nullptr);
        EXPECT_EQ(std::memcmp(&tables, &g_cardTables, sizeof tables), 0);
        EXPECT_EQ(std::memcmp(&players, &g_cardLobbyPlayers, sizeof players), 0);
        EXPECT_EQ(g_cardLobbyCount, count);
        EXPECT_EQ(g_chatHistory.count, history);
        EXPECT_EQ(Shown(0, 639, 0, 479), shown);
    }
    // The last table, seat and ident are the arrays' own.
    Dispatch(host::CardSeatTakenPayload(209, 29, 5, 1, "Edge"));
    EXPECT_EQ(g_cardTables[29].seats[5].ident, 209);
    Dispatch(host::CardLobbyEnterPayload(209, "Edge"));
    EXPECT_EQ(g_cardLobbyPlayers[209].present, 1);
}

TEST_F(CardTest, LobbyNamesKeepTheirTerminator) {
    OpenLobby();
    Dispatch(host::CardLobbyEnterPayload(40, "ABCDEFGHIJKLMNOPQRST")); // 20 characters
    Dispatch(host::CardSeatTakenPayload(40, 2, 3, 0, "ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(std::string(g_cardLobbyPlayers[40].name), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(std::string(g_cardTables[2].seats[3].name), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(CardTableRowNames(2), "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(CardTest, LobbyMessagesWaitForTheLobby) {
    OpenLobby();
    g_currentScreen = SCR_GAMBLING_HALL;
    Dispatch(host::CardLobbyEnterPayload(40, "Late"));
    Dispatch(host::CardSeatTakenPayload(40, 2, 3, 0, "Late"));
    EXPECT_EQ(g_cardLobbyPlayers[40].present, 0);
    EXPECT_EQ(g_cardTables[2].seats[3].ident, kCardFreeSeat);
}

TEST_F(CardTest, SeatAnswers) {
    struct Case {
        const char* what;
        Bytes answer;
        bool seated;
    };
    const Case cases[] = {
        {"granted seat 1", host::CardTableJoinAnswer(1, 1), true},
        {"granted seat 5", host::CardTableJoinAnswer(7, 5), true},
        {"table full", host::CardTableJoinAnswer(0, 3), false},
        {"granted the dealer's seat", host::CardTableJoinAnswer(1, 0), false},
        {"granted seat 6", host::CardTableJoinAnswer(1, 6), false},
        {"granted seat 255", host::CardTableJoinAnswer(1, 255), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLobby();
        g_cardMySeat = 3;
        g_cardSeatRequestPending = 1;
        const int history = g_chatHistory.count;
        Dispatch(c.answer);
        EXPECT_EQ(g_cardSeatRequestPending, 0);
        if (c.seated) {
            EXPECT_EQ(g_currentScreen, SCR_CARD_TABLE);
            EXPECT_EQ(g_cardMySeat, c.answer[2]);
            EXPECT_STREQ(g_cardSeats[c.answer[2]].name, "Aldric");
        } else {
            EXPECT_EQ(g_currentScreen, SCR_CARD_LOBBY);
            EXPECT_EQ(g_cardMySeat, 3);
            ASSERT_EQ(g_chatHistory.count, history + 1);
            EXPECT_STREQ(g_chatHistory.entries[0].text.get(),
                         "Sorry, that table has become full. Please try another table.");
            EXPECT_EQ(g_chatHistory.entries[0].colour, 251);
        }
    }
    // The answer is taken on any screen.
    g_currentScreen = SCR_GAMBLING_HALL;
    g_cardSeatRequestPending = 1;
    Dispatch(host::CardTableJoinAnswer(0, 0));
    EXPECT_EQ(g_cardSeatRequestPending, 0);
}

TEST_F(CardTest, GoToTableAndExitLobby) {
    OpenLobby();
    ClickScreen(300, 61 + 18 * 7 + 2, nullptr);
    MarkLink();
    ClickScreen(78, 290, nullptr);
    EXPECT_EQ(LastSent(), (Bytes{0x6A, 7, 0}));
    EXPECT_EQ(g_cardSeatRequestPending, 1);
    Dispatch(host::CardTableJoinAnswer(0, 0));
    ClickScreen(235, 290, nullptr);
    EXPECT_EQ(LastSent(), Bytes{0x69});
    EXPECT_EQ(g_currentScreen, SCR_GAMBLING_HALL);
}

} // namespace
