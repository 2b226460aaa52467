// The team choice and the match result: the rosters, the team names and their outline, "Go!" and
// "Cancel", a refused join, the result on either screen, the winner codes and the records.
#include "arena_fixture.h"

namespace {

using namespace arenatest;

Bytes RosterAdd(int id, int charClass, int team, int level, const std::string& name) {
    Bytes p(12, 0);
    p[0] = 0x7C;
    p[1] = 1;
    p[2] = static_cast<uint8_t>(charClass);
    p[3] = 1;
    p[4] = 1;
    p[5] = static_cast<uint8_t>(team);
    Put16(p, 6, id);
    Put32(p, 8, level);
    for (char c : name) p.push_back(static_cast<uint8_t>(c));
    p.push_back(0);
    return p;
}

// A result with a winner code, the own kills 3, and record k held by holders[k] with k + 10.
Bytes Result(int winner, const std::array<int, 12>& holders) {
    Bytes p(226, 0);
    p[0] = 0x85;
    p[1] = static_cast<uint8_t>(winner);
    Put32(p, 2, 3);
    Put32(p, 2 + 8, 250);
    for (size_t k = 0; k < 12; ++k) {
        Put16(p, 90 + 6 * k, holders[k]);
        Put32(p, 92 + 6 * k, static_cast<int32_t>(k + 10));
    }
    return p;
}

class TeamTest : public ArenaTest {
protected:
    static void ToTeamChoice() {
        SwitchScreen(SCR_ARENA_LOBBY);
        SwitchScreen(SCR_TEAM_CHOICE);
        ASSERT_EQ(g_currentScreen, SCR_TEAM_CHOICE);
    }
    static int Count(int x1, int x2, int y1, int y2, uint8_t colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Shown(x, y) == colour;
        return n;
    }
    // The outline's top edge over a team's name.
    static bool Outlined(int x1, int x2) { return Count(x1, x2, 52, 52, 251) == x2 - x1 + 1; }
};

TEST_F(TeamTest, RostersByTeam) {
    g_chosenTeam = 2;
    ToTeamChoice();
    EXPECT_EQ(g_chosenTeam, -1);
    EXPECT_TRUE(g_lobbyPlayers.empty());
    ASSERT_NE(g_textWindow, nullptr);
    Send(RosterAdd(7, 0, 2, 6, "Grimwald"));
    Send(RosterAdd(8, 5, 0, 7, "Sela"));
    ASSERT_EQ(g_lobbyPlayers.size(), 2u);
    EXPECT_EQ(g_lobbyPlayers[0].team, 2);
    EXPECT_GT(Count(436, 520, 92, 104, 249), 10) << "Grimwald in the Fire column";
    EXPECT_GT(Count(11, 100, 92, 104, 244), 10) << "Sela in the Ice column";
    EXPECT_EQ(Count(227, 320, 92, 104, 249), 0);
    Send({0x7C, 0, 7, 0});
    ASSERT_EQ(g_lobbyPlayers.size(), 1u);
    EXPECT_EQ(Count(436, 520, 92, 104, 249), 0);
    // Twenty-five on one team: the rows go on below the roster's line, unclipped.
    for (int i = 0; i < 25; ++i) Send(RosterAdd(20 + i, 0, 1, 1, "Fighter"));
    int below = 0;
    for (int y = 24 * 13 + 92; y <= 24 * 13 + 104; ++y)
        for (int x = 227; x <= 300; ++x) below += Buffer(x, y) == 249;
    EXPECT_GT(below, 10) << "row 25 at y 415, in the buffer";
    // Elsewhere the rosters do not change.
    g_currentScreen = SCR_ARENA_LOBBY;
    Send(RosterAdd(60, 0, 1, 1, "Late"));
    EXPECT_EQ(g_lobbyPlayers.size(), 26u);
}

TEST_F(TeamTest, ChoosingATeamGoAndCancel) {
    ToTeamChoice();
    TeamChoiceClick(30, 15);
    EXPECT_EQ(LastMessage(), "You must first select the team you wish to fight on by clicking "
                             "the team name.");
    const Bytes lobbyEnter = LastSent();
    EXPECT_EQ(lobbyEnter, (Bytes{0x7D, 1}));
    // Air: the outline appears; Air again draws nothing; Ice moves it.
    TeamChoiceClick(300, 75);
    EXPECT_EQ(g_chosenTeam, 1);
    EXPECT_TRUE(Outlined(259, 370));
    const uint32_t presents = kit::ShownFrame().presents;
    TeamChoiceClick(300, 75);
    EXPECT_EQ(kit::ShownFrame().presents, presents);
    TeamChoiceClick(100, 70);
    EXPECT_EQ(g_chosenTeam, 0);
    EXPECT_TRUE(Outlined(34, 147));
    EXPECT_FALSE(Outlined(259, 370));
    TeamChoiceClick(500, 80);
    EXPECT_EQ(g_chosenTeam, 2);
    TeamChoiceClick(200, 75); // between the names
    EXPECT_EQ(g_chosenTeam, 2);
    // Go!: the join; a refusal keeps the screen.
    TeamChoiceClick(30, 15);
    EXPECT_EQ(LastSent(), (Bytes{0x78, 1, 0, 2}));
    Send({0x78, 0});
    EXPECT_EQ(LastMessage(), "This game is full, please try another one.");
    EXPECT_EQ(g_currentScreen, SCR_TEAM_CHOICE);
    // Cancel: the lobby.
    TeamChoiceClick(600, 15);
    EXPECT_EQ(g_currentScreen, SCR_ARENA_LOBBY);
    EXPECT_EQ(LastSent(), (Bytes{0x7D, 1}));
}

TEST_F(TeamTest, AResultOnTheTeamChoiceGoesBackToTheLobbyAndStoresNothing) {
    ToTeamChoice();
    g_matchWinner = 0;
    Send(Result(3, {}));
    EXPECT_EQ(g_currentScreen, SCR_ARENA_LOBBY);
    EXPECT_EQ(g_matchWinner, 0);
}

TEST_F(TeamTest, TheResultClosesTheArenaAndShowsTheRecords) {
    g_ownChar.charClass = 3;
    Join(5, 5, 1, 3);
    Send(TeamJoinPayload(9, 0, 0, 3, 2, 8, 8, 1, "Grimwald"));
    ASSERT_NE(g_arenaButtons, nullptr);
    Send(Result(2, {3, 9, -1, 600, 9, 3, 3, -1, -1, -1, -1, -1}));
    EXPECT_EQ(g_currentScreen, SCR_ARENA_RESULTS);
    EXPECT_EQ(g_matchWinner, 2);
    EXPECT_STREQ(MatchWinnerText(2), "The Ice Team wins this match.") << "2 is Ice, not Fire";
    EXPECT_STREQ(MatchWinnerText(0), "This match was a draw.");
    EXPECT_STREQ(MatchWinnerText(1), "The Air Team wins this match.");
    EXPECT_STREQ(MatchWinnerText(3), "The Fire Team wins this match.");
    EXPECT_STREQ(MatchWinnerText(4), "");
    // The match ends the screen: its bar, its buffers, its frame work, its chat box.
    EXPECT_EQ(g_arenaButtons, nullptr);
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_EQ(g_frameWorkOn, 0);
    EXPECT_EQ(g_textWindow, nullptr);
    EXPECT_GT(Count(150, 490, 10, 32, 251), 100) << "the winner's line";
    // Records of 6 bytes at odd offsets: the id, then the value.
    for (int k = 0; k < 12; ++k) EXPECT_EQ(MatchRecordValue(k), k + 10) << k;
    EXPECT_EQ(MatchRecordHolder(3), 600);
    EXPECT_STREQ(GetArenaPlayerName(MatchRecordHolder(0)), "Borin");
    EXPECT_STREQ(GetArenaPlayerName(MatchRecordHolder(1)), "Grimwald");
    EXPECT_STREQ(GetArenaPlayerName(MatchRecordHolder(2)), "") << "nobody";
    EXPECT_STREQ(GetArenaPlayerName(MatchRecordHolder(3)), "") << "no such row";
    EXPECT_EQ(MatchRecordHolder(4), 9) << "record 4 is the deaths";
    EXPECT_EQ(MatchRecordHolder(5), 3) << "record 5 the kills";
    EXPECT_EQ(g_matchRecords.personal[0], 3);
    // A click goes to the lobby; the next match makes a new bar.
    headless::ClearMessageBoxes();
    Join(5, 5, 1, 3);
    EXPECT_NE(g_arenaButtons, nullptr);
    // Inactive, the result only sets the screen; its drawing comes with the activation.
    g_appActive = 0;
    Send(Result(1, {}));
    EXPECT_EQ(g_currentScreen, SCR_ARENA_RESULTS);
    EXPECT_EQ(g_matchWinner, 1);
}

} // namespace
