// The arena lobby: the host's players and games, their rows, the selection, the buttons, Ctrl,
// the tags, the games' clocks, and names the host does not end.
#include "arena_fixture.h"
#include "shell/main_window.h"
#include "toolkit/util/util.h"

namespace {

using namespace arenatest;

Bytes LobbyAdd(int id, int charClass, int race, int gender, int level, const std::string& name,
               bool nul = true) {
    Bytes p(11, 0);
    p[0] = 0x7D;
    p[1] = 1;
    p[2] = static_cast<uint8_t>(charClass);
    p[3] = static_cast<uint8_t>(race);
    p[4] = static_cast<uint8_t>(gender);
    Put16(p, 5, id);
    Put32(p, 7, level);
    for (char c : name) p.push_back(static_cast<uint8_t>(c));
    if (nul) p.push_back(0);
    return p;
}

Bytes GameAdd(uint32_t id, int32_t seconds, const std::string& grid = "Crossroads",
              const std::string& starter = "Grimwald") {
    Bytes p(70, 0);
    p[0] = 0x83;
    p[1] = 1;
    Put32(p, 2, static_cast<int32_t>(id));
    Put32(p, 6, 1);
    Put32(p, 10, 2);
    Put32(p, 14, 3);
    for (size_t i = 0; i < grid.size() && i < 20; ++i) p[18 + i] = static_cast<uint8_t>(grid[i]);
    Put32(p, 38, 1);
    Put32(p, 42, 50);
    for (size_t i = 0; i < starter.size() && i < 20; ++i)
        p[46 + i] = static_cast<uint8_t>(starter[i]);
    Put32(p, 66, seconds);
    return p;
}

class LobbyTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        SwitchScreen(SCR_ARENA_LOBBY);
        ASSERT_EQ(g_currentScreen, SCR_ARENA_LOBBY);
    }
    static int Count(int x1, int x2, int y1, int y2, uint8_t colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Shown(x, y) == colour;
        return n;
    }
    static uint32_t Presents() { return kit::ShownFrame().presents; }
};

TEST_F(LobbyTest, EnteringAsksForTheListsAndDrawsThem) {
    EXPECT_EQ(LastSent(), (Bytes{0x7D, 1}));
    EXPECT_EQ(g_frameWorkOn, 1);
    ASSERT_NE(g_textWindow, nullptr);
    Send(LobbyAdd(20, 5, 6, 1, 7, "Sela"));
    Send(LobbyAdd(21, 0, 5, 0, 3, "Dorn"));
    Send(GameAdd(4, 3725));
    ASSERT_EQ(g_lobbyPlayers.size(), 2u);
    EXPECT_STREQ(g_lobbyPlayers[0].name, "Sela");
    EXPECT_EQ(g_lobbyPlayers[0].id, 20);
    EXPECT_EQ(g_lobbyPlayers[0].team, 0);
    ASSERT_EQ(g_arenaGames.size(), 1u);
    EXPECT_EQ(g_arenaGames[0].id, 4);
    EXPECT_EQ(g_arenaGames[0].secondsLeft, 3725);
    EXPECT_EQ(g_lobbyRowIds[0], 4);
    EXPECT_EQ(g_lobbyRowIds[1], -1);
    // The rows: the names in their classes' colours, the game's text in white, the counts in the
    // teams' colours.
    EXPECT_GT(Count(425, 510, 42, 54, 244), 10) << "Sela, a Mystic";
    EXPECT_GT(Count(425, 510, 55, 67, 249), 10) << "Dorn, a Warrior";
    EXPECT_GT(Count(109, 200, 66, 78, 255), 20);
    EXPECT_GT(Count(40, 50, 66, 78, 240), 3);
    EXPECT_GT(Count(90, 100, 66, 78, 242), 3);
    // The tags: class and race, the half sign of code page 1252.
    EXPECT_STREQ(GetClassAbbrev(0), "War");
    EXPECT_STREQ(GetRaceAbbrev(5), "\xBDOr");
    EXPECT_STREQ(GetRaceAbbrev(6), "\xBD"
                                   "El");
    for (auto [c, tag] :
         {std::pair{1, "Que"}, {2, "Sct"}, {3, "Brg"}, {4, "WMg"}, {5, "Mys"}, {9, "War"}})
        EXPECT_STREQ(GetClassAbbrev(c), tag);
    for (auto [r, tag] :
         {std::pair{0, "Hum"}, {1, "Elf"}, {2, "Haf"}, {3, "Dwf"}, {4, "Spe"}, {7, "???"}})
        EXPECT_STREQ(GetRaceAbbrev(r), tag);
    // Removals by id: the first of that id, an unknown one changes nothing.
    Send({0x7D, 0, 21, 0});
    Send({0x7D, 0, 99, 0});
    ASSERT_EQ(g_lobbyPlayers.size(), 1u);
    EXPECT_EQ(g_lobbyPlayers[0].id, 20);
    EXPECT_EQ(Count(425, 510, 55, 67, 249), 0);
}

TEST_F(LobbyTest, SelectionJoinNewExitAndCtrl) {
    SendWatch watch;
    // Join without a selection asks for one.
    ArenaLobbyClick(450, 465);
    EXPECT_EQ(LastMessage(), "You must select a game to join.  If no games exist, you must first "
                             "create a game.");
    // The sixth row of an empty table: no selection, and nothing drawn again.
    const uint32_t presents = Presents();
    ArenaLobbyClick(200, 59 + 5 * 19 + 5);
    EXPECT_EQ(g_selectedArenaGame, -1);
    EXPECT_EQ(Presents(), presents);
    Send(GameAdd(4, 100));
    Send(GameAdd(9, 100));
    ArenaLobbyClick(200, 59 + 19 + 5);
    EXPECT_EQ(g_selectedArenaGame, 9);
    EXPECT_GT(Count(4, 16, 83, 94, 255), 100) << "the selection square";
    // Removing the selected game drops the selection.
    Send({0x83, 0, 9, 0, 0, 0});
    EXPECT_EQ(g_selectedArenaGame, -1);
    ASSERT_EQ(g_arenaGames.size(), 1u);
    // Anywhere else drops it too.
    ArenaLobbyClick(200, 65);
    EXPECT_EQ(g_selectedArenaGame, 4);
    ArenaLobbyClick(500, 200);
    EXPECT_EQ(g_selectedArenaGame, -1);
    // New: 2, 0, 200, 901, or 1 first with Ctrl held.
    ArenaLobbyClick(520, 465);
    EXPECT_EQ(LastSent(), (Bytes{0x83, 1, 2, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0x85, 3, 0, 0}));
    g_ctrlDown = 1;
    ArenaLobbyClick(520, 465);
    EXPECT_EQ(LastSent(), (Bytes{0x83, 1, 1, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0x85, 3, 0, 0}));
    g_ctrlDown = 0;
    // Join with a selection: the game's id, the team choice.
    ArenaLobbyClick(200, 65);
    ArenaLobbyClick(450, 465);
    EXPECT_EQ(LastSent(), (Bytes{0x7C, 4, 0}));
    EXPECT_EQ(g_currentScreen, SCR_TEAM_CHOICE);
    EXPECT_EQ(g_chosenTeam, -1);
    // Exit from a lobby again: the leave, and the challenge arena.
    SwitchScreen(SCR_ARENA_LOBBY);
    ArenaLobbyClick(600, 465);
    EXPECT_EQ(LastSent(), (Bytes{0x7D, 0}));
    EXPECT_EQ(g_currentScreen, SCR_CHALLENGE_ARENA);
}

TEST_F(LobbyTest, UpdatesAndTheLimitsOfTheRows) {
    for (uint32_t id = 1; id <= 12; ++id) Send(GameAdd(id, 60));
    for (int id = 1; id <= 32; ++id) {
        std::string name = "P";
        name += std::to_string(id);
        Send(LobbyAdd(id, 1, 0, 0, id, name));
    }
    EXPECT_EQ(g_arenaGames.size(), 12u);
    EXPECT_EQ(g_lobbyPlayers.size(), 32u);
    EXPECT_EQ(g_lobbyRowIds[10], 11);
    for (int id : g_lobbyRowIds) EXPECT_NE(id, 12) << "no twelfth row";
    // The 32nd player is not drawn below the 31st (the lines stop at 448).
    EXPECT_EQ(Count(425, 510, 30 * 13 + 55, 447, 248), 0);
    Bytes update(18, 0);
    update[0] = 0x83;
    update[1] = 2;
    Put32(update, 2, 3);
    Put32(update, 6, 7);
    Put32(update, 10, 8);
    Put32(update, 14, 9);
    Send(update);
    EXPECT_EQ(g_arenaGames[2].ice, 7);
    EXPECT_EQ(g_arenaGames[2].air, 8);
    EXPECT_EQ(g_arenaGames[2].fire, 9);
    Put32(update, 2, 77);
    Send(update);
    EXPECT_EQ(g_arenaGames.size(), 12u);
    // Entering the lobby again empties the lists.
    SwitchScreen(SCR_ARENA_LOBBY);
    EXPECT_TRUE(g_arenaGames.empty());
    EXPECT_TRUE(g_lobbyPlayers.empty());
}

TEST_F(LobbyTest, TheGamesClocksCountDownOnceASecond) {
    Send(GameAdd(4, 3725));
    char text[16];
    FormatMatchClock(g_arenaGames[0].secondsLeft, text, sizeof text);
    EXPECT_STREQ(text, "1:02:05");
    ArenaLobbyTick();
    EXPECT_EQ(g_arenaGames[0].secondsLeft, 3725);
    const uint32_t presents = Presents();
    headless::AdvanceClock(1000);
    ArenaLobbyTick();
    EXPECT_EQ(g_arenaGames[0].secondsLeft, 3724);
    EXPECT_EQ(Presents(), presents + 1) << "the table repainted once";
    ArenaLobbyTick();
    EXPECT_EQ(Presents(), presents + 1);
    FormatMatchClock(g_arenaGames[0].secondsLeft, text, sizeof text);
    EXPECT_STREQ(text, "1:02:04");
    // A game counted later than now loses one second; none goes below 0.
    g_arenaGames[0].clock += 100;
    g_arenaGames.push_back(g_arenaGames[0]);
    g_arenaGames[1].secondsLeft = 2;
    g_arenaGames[1].clock = g_lobbyClock - 100;
    headless::AdvanceClock(1000);
    ArenaLobbyTick();
    EXPECT_EQ(g_arenaGames[0].secondsLeft, 3723);
    EXPECT_EQ(g_arenaGames[1].secondsLeft, 0);
}

// The message loop sleeps between polled deadlines: the games' clocks wake it each second, and
// with no game listed nothing does.
TEST_F(LobbyTest, TheLoopWakesForEachSecondOfTheGamesClocks) {
    BeginPolledPass();
    ArenaLobbyTick();
    EXPECT_FALSE(PolledPassDeadline().has_value()) << "no game to count down";
    Send(GameAdd(4, 3725));
    const uint32_t presents = Presents();
    headless::At(headless::NowMs() + 3500, [] { PostQuitMessage(0); });
    RunMessageLoop();
    EXPECT_EQ(g_arenaGames[0].secondsLeft, 3722);
    EXPECT_EQ(Presents(), presents + 3) << "the table repainted once a second";
}

TEST_F(LobbyTest, NamesTheHostDoesNotEndStayInTheirFields) {
    // Both names of a game fill their 20 bytes with no NUL, the starter's up to the clock.
    Bytes game = GameAdd(4, 100, std::string(20, 'A'), std::string(20, 'B'));
    Send(game);
    ASSERT_EQ(g_arenaGames.size(), 1u);
    char name[40];
    CopyNameField(name, sizeof name, g_arenaGames[0].grid, kArenaGameNameBytes);
    EXPECT_EQ(std::string(name), std::string(20, 'A'));
    CopyNameField(name, sizeof name, g_arenaGames[0].starter, kArenaGameNameBytes);
    EXPECT_EQ(std::string(name), std::string(20, 'B'));
    // A player's name at the end of the message, with no NUL: at most what came and 16.
    Send(LobbyAdd(5, 0, 0, 0, 1, "Ann", false));
    Send(LobbyAdd(6, 0, 0, 0, 1, "Bartholomew Longname", false));
    ASSERT_EQ(g_lobbyPlayers.size(), 2u);
    EXPECT_STREQ(g_lobbyPlayers[0].name, "Ann");
    EXPECT_STREQ(g_lobbyPlayers[1].name, "Bartholomew Long");
    // The longer forms are checked by their handlers.
    Bytes shortGame = GameAdd(5, 1), shortPlayer = LobbyAdd(7, 0, 0, 0, 1, "");
    shortGame.resize(69);
    shortPlayer.resize(10);
    Send(shortGame);
    Send(shortPlayer);
    Send({0x83, 2, 4, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0});
    EXPECT_EQ(g_arenaGames.size(), 1u);
    EXPECT_EQ(g_lobbyPlayers.size(), 2u);
    EXPECT_EQ(g_arenaGames[0].ice, 1);
}

} // namespace
