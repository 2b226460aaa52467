// The scripted host's arena: its settings, the run command's world, and its generated map.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/arena_world.h"
#include "host/battle_world.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "host/raw_client.h"
#include "host/scripted_host.h"
#include "host/town_world.h"

namespace {

TEST(ArenaHostSettings, PlayersGamesFoesAndTheirErrors) {
    // The good lines come first and the bad ones after them, so an error that still stored its
    // value would show up in the checks below. The last line is well formed but for its name,
    // which has 17 characters.
    const char* text = "arena-player = Sela, 5, 6, 1, 7\n"
                       "arena-game = Crossroads, Grimwald, 1, 50, 1800\n"
                       "arena-foe = Grimwald, 0, 5, 6\n"
                       "arena-move-period = 120\n"
                       "arena-match-seconds = 300\n"
                       "arena-player = Sela, 5, 6, 1\n"      // 6: no level
                       "arena-player = Sela, 6, 6, 1, 7\n"   // no class 6
                       "arena-foe = Grimwald, 0, 5\n"        // no level
                       "arena-game = Crossroads, Grimwald\n" // no levels, no clock
                       "arena-move-period = -1\n"            // not a period
                       "arena-match-seconds = 0\n"           // no match
                       "arena-player = SeventeenCharName, 0, 0, 0, 1\n";
    host::HostSettings s;
    const std::vector<std::string> errors = host::ParseHostSettings(text, s);
    ASSERT_EQ(errors.size(), 7u);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("line " + std::to_string(6 + i) + ": ", 0), 0u) << errors[i];
    // One of the four arena-player lines is good, so a size of 1 shows that a rejected line leaves
    // no half-filled entry behind.
    ASSERT_EQ(s.arena.lobby.size(), 1u);
    EXPECT_EQ(s.arena.lobby[0].name, "Sela");
    EXPECT_EQ(s.arena.lobby[0].charClass, 5);
    EXPECT_EQ(s.arena.lobby[0].race, 6);
    EXPECT_EQ(s.arena.lobby[0].gender, 1);
    EXPECT_EQ(s.arena.lobby[0].level, 7);
    ASSERT_EQ(s.arena.games.size(), 1u);
    EXPECT_EQ(s.arena.games[0].grid, "Crossroads");
    EXPECT_EQ(s.arena.games[0].seconds, 1800);
    ASSERT_EQ(s.arena.foes.size(), 1u);
    EXPECT_EQ(s.arena.foes[0].level, 6);
    // The later -1 and 0 were refused, and a refused line has to leave the earlier value as it
    // was.
    EXPECT_EQ(s.arena.movePeriod, 120);
    EXPECT_EQ(s.arena.matchSeconds, 300);
}

TEST(ArenaHostSettings, TheRunCommandsWorldHasAGameTwoPlayersAndAnOpponent) {
    host::HostSettings s;
    // The call returns the list of errors, so an empty one means that the whole file parsed. The
    // counts below belong to that file: adding a player, game or foe there means changing them
    // here.
    EXPECT_TRUE(
        host::LoadHostSettings(std::string(MV_SOURCE_DIR) + "/tests/host/run_world.settings", s)
            .empty());
    EXPECT_EQ(s.arena.lobby.size(), 2u);
    EXPECT_EQ(s.arena.games.size(), 1u);
    EXPECT_EQ(s.arena.foes.size(), 1u);
}

// The run command's world as the program installs it: the town answers the selection, and the
// arena still knows whom the player chose.
TEST(ArenaHostSettings, TheRunCommandsLobbyShowsTheSelectedCharacter) {
    host::HostSettings s;
    ASSERT_TRUE(
        host::LoadHostSettings(std::string(MV_SOURCE_DIR) + "/tests/host/run_world.settings", s)
            .empty());
    std::unique_ptr<host::ScriptedHost> server = host::StartTestHost("arenahost.selected");
    ASSERT_NE(server, nullptr);
    host::CharWorld chars;
    host::TownWorld town(s.town, s.playerIndex);
    host::DungeonWorld dungeon;
    host::BattleWorld battles;
    host::InstallSettingsWorld(*server, chars, s, &town, &dungeon, &battles);
    host::ArenaWorldOptions options;
    options.world = s.arena;
    host::ArenaWorld arena(options);
    // The arena gets the settings' characters as well, so that it can find the class and level of
    // the name picked with 0x29 even though the town answers that message.
    arena.Install(*server, s.characters);
    host::RawClient client(server->Address());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send({0x29, 'M', 'i', 'r', 'a', 0}));
    const auto selected = client.ReceiveUntil([](const auto& p) { return p[0] == 0x29; });
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back()[1], 1) << "the town's answer";
    ASSERT_TRUE(client.Send({0x7D, 1}));
    // The lobby's own row: {0x7D, 1, class, race, gender, id, level, name}.
    const auto own = [&](const std::vector<uint8_t>& p) {
        // The id is sent low byte first in bytes 5 and 6. A size above 11 means that at least one
        // byte of the name, which starts at 11, is there to read.
        return p.size() > 11 && p[0] == 0x7D && p[1] == 1 && p[5] == (options.ownId & 0xFF) &&
               p[6] == (options.ownId >> 8);
    };
    const auto lobby = client.ReceiveUntil(own);
    ASSERT_FALSE(lobby.empty());
    // A list that isn't empty does not prove that the wanted row came, so the last payload is
    // tested again before its bytes are read.
    ASSERT_TRUE(own(lobby.back()));
    const std::vector<uint8_t>& row = lobby.back();
    // The name runs up to its NUL, or to the end of the payload if there is none.
    EXPECT_EQ(std::string(row.begin() + 11, std::find(row.begin() + 11, row.end(), 0)), "Mira");
    EXPECT_EQ(row[2], 4) << "her class";
    EXPECT_EQ(row[7], 5) << "her level";
    // The server is declared before the worlds and so would be destroyed after them; it is stopped
    // here while they still exist.
    server->Stop();
}

// The games' counts of players follow who is in them (the lobby player who goes into a game and
// comes back, the player who leaves a match early), and their clocks run.
TEST(ArenaHostSettings, AGamesCountsFollowWhoIsInItAndItsClockRuns) {
    std::unique_ptr<host::ScriptedHost> server = host::StartTestHost("arenahost.counts");
    ASSERT_NE(server, nullptr);
    host::ArenaWorldOptions options;
    options.world.lobby = {{"Sela", 5, 6, 1, 7}};
    options.world.games = {{"Crossroads", "Grimwald", 1, 50, 1800}};
    options.foeActs = false;
    host::ArenaWorld arena(options);
    arena.Install(*server);
    host::RawClient client(server->Address());
    ASSERT_TRUE(client.Connected());
    // The counts of game 1 in the last add or update of it among the payloads.
    const auto counts = [](const std::vector<std::vector<uint8_t>>& payloads) {
        // Each match overwrites the one before, so the last one wins, and with no match the result
        // stays empty and fails the comparison. The counts are four bytes each, at 6, 10 and 14
        // for Ice, Air and Fire, hence the 18 bytes; the low bytes are enough for numbers this
        // small.
        std::vector<int> out;
        for (const auto& p : payloads)
            if (p.size() >= 18 && p[0] == 0x83 && (p[1] == 1 || p[1] == 2) && p[2] == 1)
                out = {p[6], p[10], p[14]};
        return out;
    };
    // Waiting stops at the first 0x83 payload, so each step below reads its own update before the
    // next step causes another.
    const auto isGame = [](const std::vector<uint8_t>& p) { return p[0] == 0x83; };
    ASSERT_TRUE(client.Send({0x7D, 1}));
    EXPECT_EQ(counts(client.ReceiveUntil(isGame)), (std::vector<int>{0, 0, 0}));
    arena.Tick(*server, 10000);
    EXPECT_EQ(counts(client.ReceiveUntil(isGame)), (std::vector<int>{0, 1, 0})) << "Sela goes in";
    arena.Tick(*server, 20000);
    EXPECT_EQ(counts(client.ReceiveUntil(isGame)), (std::vector<int>{0, 0, 0})) << "and comes back";
    // Into the game on Fire, out again by Esc, back to the lobby.
    ASSERT_TRUE(client.Send({0x7D, 0}));
    // Game id 1 goes low byte first, here and in the next message, whose last byte is the team: 2
    // is Fire.
    ASSERT_TRUE(client.Send({0x7C, 1, 0}));
    ASSERT_TRUE(client.Send({0x78, 1, 0, 2}));
    // The answer is awaited so that the player is in the game before the leave is sent; the zero
    // counts below then show that the leave took the player out again.
    client.ReceiveUntil([](const auto& p) { return p[0] == 0x78; });
    ASSERT_TRUE(client.Send({0x78, 0}));
    ASSERT_TRUE(client.Send({0x7D, 1}));
    const auto lobby = client.ReceiveUntil(isGame);
    EXPECT_EQ(counts(lobby), (std::vector<int>{0, 0, 0}));
    // The game's clock ran on meanwhile: 30 of its 1800 seconds are gone.
    ASSERT_EQ(lobby.back().size(), 70u);
    // The ticks of 10000 and 20000 ms add up to 30 s, and 1800 - 30 = 1770, so Tick takes the time
    // passed and not a point in time. The clock's low two bytes hold it: 234 + 6 * 256.
    EXPECT_EQ(lobby.back()[66] | lobby.back()[67] << 8, 1770);
    server->Stop();
}

TEST(ArenaHostMap, WallsPoolsDoorsAndThreeGates) {
    using host::ArenaWorld;
    // The arguments are x, then y. The corners (23, 0) and (0, 23) have different codes, as do the
    // two edges, so swapped coordinates would fail here.
    EXPECT_EQ(ArenaWorld::MapCode(0, 0), 19);
    EXPECT_EQ(ArenaWorld::MapCode(23, 0), 18);
    EXPECT_EQ(ArenaWorld::MapCode(0, 23), 21);
    EXPECT_EQ(ArenaWorld::MapCode(23, 23), 20);
    EXPECT_EQ(ArenaWorld::MapCode(10, 0), 17);
    EXPECT_EQ(ArenaWorld::MapCode(0, 10), 22);
    EXPECT_EQ(ArenaWorld::MapCode(24, 10), 0) << "beyond the sent blocks";
    EXPECT_EQ(ArenaWorld::MapCode(5, 11), 23);
    EXPECT_EQ(ArenaWorld::MapCode(16, 17), 24);
    EXPECT_EQ(ArenaWorld::MapCode(13, 4), 1);
    EXPECT_EQ(ArenaWorld::MapCode(16, 7), 16);
    EXPECT_EQ(ArenaWorld::MapCode(4, 14), 25);
    EXPECT_EQ(ArenaWorld::MapCode(7, 17), 40);
    for (int team = 0; team < 3; ++team) {
        const auto g = ArenaWorld::GateCorner(team);
        // A gate is two squares by two with four codes of its own, counted from 43: 43 to 46, 47
        // to 50 and 51 to 54 for teams 0, 1 and 2. The square diagonally opposite the corner holds
        // the last of the four.
        EXPECT_EQ(ArenaWorld::MapCode(g.x, g.y), 43 + 4 * team);
        EXPECT_EQ(ArenaWorld::MapCode(g.x + 1, g.y + 1), 46 + 4 * team);
        EXPECT_TRUE(ArenaWorld::Blocks(ArenaWorld::MapCode(g.x, g.y)));
        const auto start = ArenaWorld::Start(team);
        // A player put on a blocked square could be stuck from the outset, so each team's start
        // has to be open.
        EXPECT_FALSE(ArenaWorld::Blocks(ArenaWorld::MapCode(start.x, start.y)));
    }
    EXPECT_TRUE(ArenaWorld::Blocks(17));
    EXPECT_FALSE(ArenaWorld::Blocks(23));
    EXPECT_FALSE(ArenaWorld::Blocks(1));
    // 55 comes right after the last gate code, 54, so this catches a blocking range that reaches
    // one too far.
    EXPECT_FALSE(ArenaWorld::Blocks(55));
}

} // namespace
