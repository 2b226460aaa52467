// The host's 22 arena messages: each code on each screen condition, handled or dropped; ids,
// cells and blocks outside the tables; the longer forms too short; names with no end.
#include "arena_fixture.h"

#include <functional>

namespace {

using namespace arenatest;

// The screens a message can arrive on. The current screen alone doesn't tell them apart: both
// equipment conditions show SCR_EQUIPMENT and differ only in g_previousScreen, which decides
// whether an arena message such as 0x76 or 0x79 is taken.
enum Condition { kArena, kEquipOverArena, kEquipOverDungeon, kLobby, kTeamChoice, kTown };
constexpr Condition kConditions[] = {kArena, kEquipOverArena, kEquipOverDungeon,
                                     kLobby, kTeamChoice,     kTown};
const char* Name(Condition c) {
    // Indexed by the enum's value, so a new condition needs its text at the same position here,
    // besides an entry in kConditions and a case in Prepare.
    static const char* names[] = {
        "arena", "equipment over the arena", "equipment over the dungeon", "lobby", "team choice",
        "town"};
    return names[c];
}

// A spell message of 10 bytes. Caster and target are 16-bit, so the tests can also pass the
// negative ids that stand for gates or for nothing.
Bytes Spell(int caster, int spell, int x, int y, int target) {
    Bytes p(10, 0);
    p[0] = 0x89;
    Put16(p, 1, caster);
    Put16(p, 3, spell);
    p[5] = static_cast<uint8_t>(x);
    p[6] = static_cast<uint8_t>(y);
    Put16(p, 7, target);
    p[9] = 1;
    return p;
}

// A lobby add whose name begins at byte 11. The id fills only the low byte of its field, so it
// must stay below 256.
Bytes Lobby(int id) {
    Bytes p = {0x7D, 1, 0, 0, 0, static_cast<uint8_t>(id), 0, 1, 0, 0, 0};
    p.insert(p.end(), {'K', 'a', 'i', 0});
    return p;
}

// The team choice's counterpart of Lobby, with one more byte before the id: the name begins at
// byte 12, which the tests that cut this message short rely on.
Bytes Roster(int id) {
    Bytes p = {0x7C, 1, 0, 0, 0, 1, static_cast<uint8_t>(id), 0, 1, 0, 0, 0};
    p.insert(p.end(), {'K', 'a', 'i', 0});
    return p;
}

Bytes Game(int id) {
    Bytes p(70, 0);
    p[0] = 0x83;
    p[1] = 1;
    p[2] = static_cast<uint8_t>(id);
    return p;
}

class MessagesTest : public ArenaTest {
protected:
    // An arena with player 9 on (8, 8) facing north, then the screen of the condition.
    static void Prepare(Condition c) {
        // The join comes first on all conditions, so the rows, the map and the scene are filled
        // even when the town is showing. What differs afterwards is the screen alone, and a
        // dropped message can't be put down to a missing arena.
        Join(5, 5, 1, 3, PlainBlock(0, 0, 55));
        Send(TeamJoinPayload(9, 0, 0, 3, 2, 8, 8, 1, "Newbie"));
        // Known amounts for the marks: 0x82 sets health to 11, and the own spell of 0x89 costs 8,
        // leaving 22 of the 30 essence.
        g_ownChar.health = 40;
        g_ownChar.essence = 30;
        g_previousScreen = SCR_NONE;
        switch (c) {
        case kArena: break;
        case kEquipOverArena:
            g_currentScreen = SCR_EQUIPMENT;
            g_previousScreen = SCR_ARENA_BATTLE;
            break;
        case kEquipOverDungeon:
            g_currentScreen = SCR_EQUIPMENT;
            g_previousScreen = SCR_DUNGEON;
            break;
        case kLobby: g_currentScreen = SCR_ARENA_LOBBY; break;
        case kTeamChoice: g_currentScreen = SCR_TEAM_CHOICE; break;
        case kTown: g_currentScreen = SCR_TOWN_MAP; break;
        }
    }
};

// The arena claims its 21 inbound types, and nothing outside 0x76 to 0x8B.
TEST_F(MessagesTest, TheArenaClaimsEveryInboundArenaType) {
    // 0x7F lies inside the range but has no handler here; the table test below sends it as well
    // and expects no effect on any screen.
    for (int code = 0x76; code <= 0x8B; ++code)
        EXPECT_EQ(ClaimedHostMessageHandler(static_cast<uint8_t>(code)) != nullptr, code != 0x7F)
            << code;
    EXPECT_EQ(ClaimedHostMessageHandler(0x74), nullptr);
    EXPECT_EQ(ClaimedHostMessageHandler(0x8C), nullptr);
    EXPECT_EQ(ClaimedHostMessageHandler(0x85), HandleArenaResult);
}

// Runs 22 codes on 6 conditions, 132 cases, each from a fresh Prepare. A mark has to be false
// after Prepare and true only once the message is taken, because it is checked in both directions.
// For 0x76, the join leaves one block and the message makes it two.
TEST_F(MessagesTest, EveryCodeOnEveryScreenConditionIsHandledOrDropped) {
    struct Case {
        uint8_t code;
        std::function<Bytes()> payload;
        std::function<bool()> handled; // the message's mark, looked at after it came
        std::vector<Condition> where;
    };
    const std::vector<Condition> arena = {kArena, kEquipOverArena};
    const std::vector<Condition> any(std::begin(kConditions), std::end(kConditions));
    // Declared outside the table because the payload lambdas write them and the marks read them.
    // The lists are measured by growth, so entries already in them do no harm.
    size_t lobbyBefore = 0, gamesBefore = 0;
    int startScreen = SCR_NONE;
    const std::vector<Case> cases = {
        {0x76, [] { return MapBlockPayload(PlainBlock(3, 3, 17)); },
         [] { return g_arenaBlockCount == 2; }, arena},
        {0x77, [] { return TeamJoinPayload(11, 0, 0, 1, 0, 6, 6, 1, "Newcomer"); },
         [] { return std::string(g_arenaPlayers[11].name) == "Newcomer"; }, arena},
        {0x78, [] { return JoinPayload(7, 7, 1, 12, PlainBlock(0, 0)); },
         [] { return g_currentScreen == SCR_ARENA_BATTLE && g_battleParams.ownSlot == 12; }, any},
        {0x79, [] { return Bytes{0x79, 9, 0, 0, 8, 7, 1}; },
         [] { return g_arenaPlayers[9].y == 7; }, arena},
        {0x7A,
         [] {
             // An answer shows only if a request is open, so one is set up here, after Prepare and
             // just before the message goes out.
             g_arenaPendingMoves = 1;
             return Bytes{0x7A, 0};
         },
         [] { return g_arenaPendingMoves == 0; }, arena},
        {0x7B, [] { return Bytes{0x7B, 1, 9, 0, 4, 4, 2, 1}; },
         [] { return g_arenaPlayers[9].x == 4; }, any},
        {0x7C,
         [&] {
             lobbyBefore = g_lobbyPlayers.size();
             return Roster(30);
         },
         [&] { return g_lobbyPlayers.size() == lobbyBefore + 1; },
         {kTeamChoice}},
        {0x7D,
         [&] {
             lobbyBefore = g_lobbyPlayers.size();
             return Lobby(31);
         },
         [&] { return g_lobbyPlayers.size() == lobbyBefore + 1; },
         {kLobby}},
        {0x7E,
         [] {
             return Bytes{0x7E, 55, 0, 0, 0};
         },
         [] { return g_matchSecondsLeft == 55; }, any},
        {0x80, [] { return Bytes{0x80, 9, 0, 2, 2, 3}; }, [] { return g_arenaPlayers[9].x == 2; },
         arena},
        {0x81, [] { return Bytes{0x81, 1, 7, 0, 0, 0}; }, [] { return g_gateHealth[1] == 7; }, any},
        {0x82, [] { return Bytes{0x82, 0, 11, 0, 0, 0}; }, [] { return g_ownChar.health == 11; },
         arena},
        {0x83,
         [&] {
             gamesBefore = g_arenaGames.size();
             return Game(32);
         },
         [&] { return g_arenaGames.size() == gamesBefore + 1; },
         {kLobby}},
        {0x84, [] { return Bytes{0x84, 1, 1, 5, 0, 0, 0}; }, [] { return g_gatesHeld == 1; }, any},
        {0x85,
         [] { return Bytes(226, 0x85); },
         [&] { return g_currentScreen != startScreen; },
         {kArena, kEquipOverArena, kTeamChoice}},
        {0x86,
         [] {
             // Tile (6, 6) lies in the block of code 55 that Prepare lays over columns and rows 0
             // to 11. On a tile of code 0 the arena screen would drop this change.
             return Bytes{0x86, 6, 6, 17};
         },
         [] { return ArenaTileCode(6, 6) == 17; }, arena},
        {0x87,
         [] {
             return Bytes{0x87, 1, 0};
         },
         [] {
             // Seat 3 is the own figure, placed by the join in Prepare.
             const int r = g_arenaScene.FindBySeat(3);
             return r >= 0 && g_arenaScene.Object(r).state == ARENA_ACTION;
         },
         arena},
        {0x88, [] { return Bytes{0x88, 9, 0, 8, 8, 2, 11}; },
         [] { return g_arenaPlayers[9].facing == 2; }, any},
        {0x89, [] { return Spell(3, 1, 6, 6, 9); }, [] { return g_ownChar.essence == 30 - 8; },
         any},
        {0x8A,
         [] {
             return Bytes{0x8A, 1, 9, 0};
         },
         [] { return LastMessage() == "You attack Newbie."; }, any},
        {0x8B,
         [] {
             return Bytes{0x8B, 50, 0};
         },
         [] { return g_arenaMovePeriod == 50; }, any},
        {0x7F,
         [] {
             // The mark is inverted: the last line must still be the one from player 9's join in
             // Prepare, so any new text would count as handled.
             return Bytes{0x7F, 1, 'h', 'i', 0};
         },
         [] { return LastMessage() != "Newbie joins the Fire team."; },
         {}},
    };
    for (const Case& c : cases) {
        for (Condition where : kConditions) {
            SCOPED_TRACE(std::to_string(c.code) + " on " + Name(where));
            Prepare(where);
            const int screen = g_currentScreen;
            startScreen = screen;
            // Built after Prepare and before Send, since some payload lambdas also set state or
            // note a list's size; built earlier, Prepare could undo that.
            const Bytes payload = c.payload();
            Send(payload);
            const bool expected = std::find(c.where.begin(), c.where.end(), where) != c.where.end();
            EXPECT_EQ(c.handled(), expected);
            // A message dropped leaves the screen as it was.
            if (!expected) {
                EXPECT_EQ(g_currentScreen, screen);
            }
        }
    }
}

TEST_F(MessagesTest, ACellOfCodeZeroChangesOnlyUnderTheEquipmentScreen) {
    // Tile (30, 30) is outside the one block sent, so its code is 0. The same message is dropped
    // in the arena and taken under the equipment screen.
    Prepare(kArena);
    Send({0x86, 30, 30, 17});
    EXPECT_EQ(ArenaTileCode(30, 30), 0);
    Prepare(kEquipOverArena);
    Send({0x86, 30, 30, 17});
    EXPECT_EQ(ArenaTileCode(30, 30), 17);
    // The map ends at 239: a cell beyond it is dropped.
    const auto map = g_arenaMap;
    // Still under the equipment screen, where code 0 is no obstacle, so only the range check can
    // drop these. 240 is the first value past the edge and 255 the largest a byte holds.
    Send({0x86, 240, 3, 17});
    Send({0x86, 3, 255, 17});
    EXPECT_EQ(g_arenaMap, map);
}

TEST_F(MessagesTest, IdsOutsideThe500RowsAreDropped) {
    // 500 is the first id past the last row, 499; the others are -1 and both ends of the signed
    // 16-bit range.
    for (int id : {500, 32767, -1, -32768}) {
        SCOPED_TRACE(id);
        Prepare(kArena);
        // A copy, not a reference: the comparison needs the rows as they were before the messages.
        const auto rows = g_arenaPlayers;
        const auto same = [&rows] {
            for (size_t i = 0; i < rows.size(); ++i) {
                const ArenaPlayer &a = rows[i], &b = g_arenaPlayers[i];
                if (a.x != b.x || a.y != b.y || a.facing != b.facing ||
                    std::strcmp(a.name, b.name) != 0 || a.team != b.team ||
                    a.figureSlot != b.figureSlot)
                    return false;
            }
            return true;
        };
        const std::string said = LastMessage();
        const int essence = g_ownChar.essence;
        // Catches a figure added to the scene for a row that doesn't exist, which comparing the
        // rows would miss.
        const int used = g_arenaScene.UsedCount();
        Bytes join = TeamJoinPayload(0, 0, 0, 1, 0, 6, 6, 1, "Ghost");
        Put16(join, 2, id);
        Send(join);
        Bytes leave = {0x77, 0, 0, 0};
        Put16(leave, 2, id);
        Send(leave);
        Bytes move = {0x79, 0, 0, 0, 8, 7, 1};
        Put16(move, 1, id);
        Send(move);
        Bytes relocate = {0x80, 0, 0, 2, 2, 3};
        Put16(relocate, 1, id);
        Send(relocate);
        Bytes action = {0x7B, 1, 0, 0, 4, 4, 2, 1};
        Put16(action, 2, id);
        Send(action);
        // The same message in its second form, which has to check the id as well.
        action[1] = 2;
        Send(action);
        Bytes missile = {0x88, 0, 0, 8, 8, 2, 11};
        Put16(missile, 1, id);
        Send(missile);
        Bytes text = {0x8A, 1, 0, 0};
        Put16(text, 2, id);
        Send(text);
        // As a spell's caster or target -1 means nothing, so it is a valid value there and is left
        // out. With the other ids as target, the own cast must not cost its 8 essence.
        if (id != -1) {
            Send(Spell(id, 1, 6, 6, 3));
            Send(Spell(3, 1, 6, 6, id));
        }
        EXPECT_TRUE(same());
        EXPECT_EQ(LastMessage(), said);
        EXPECT_EQ(g_ownChar.essence, essence);
        EXPECT_EQ(g_arenaScene.UsedCount(), used);
        // The own id of a join answer too: no arena opens on a row that is not there.
        g_currentScreen = SCR_TEAM_CHOICE;
        Send(JoinPayload(5, 5, 1, id, PlainBlock(0, 0)));
        EXPECT_EQ(g_currentScreen, SCR_TEAM_CHOICE);
    }
    // Nothing (-1) and the gates (-2 to -4) are names of a spell, not rows.
    Prepare(kArena);
    Send(Spell(-4, 1, 5, 5, 3));
    EXPECT_EQ(LastMessage(), "The Fire Gate casts Burn at you.");
    // -5 is the first value below the gates. The spell is dropped, so the line from -4 stays the
    // last one.
    Send(Spell(-5, 1, 5, 5, 3));
    EXPECT_EQ(LastMessage(), "The Fire Gate casts Burn at you.");
}

TEST_F(MessagesTest, TheLongerFormsAreCheckedByTheirHandlers) {
    Prepare(kArena);
    // A join answer without its whole block, a team join before its name.
    Bytes joined = JoinPayload(5, 5, 1, 12, PlainBlock(0, 0));
    // Cut inside the block. The screen is set to team choice, where a complete answer would open
    // the arena, so staying there shows the drop.
    joined.resize(194);
    g_currentScreen = SCR_TEAM_CHOICE;
    Send(joined);
    EXPECT_EQ(g_currentScreen, SCR_TEAM_CHOICE);
    Prepare(kArena);
    Bytes join = TeamJoinPayload(11, 0, 0, 1, 0, 6, 6, 1, "X");
    join.resize(13);
    Send(join);
    // -1 marks an empty row: the join was dropped whole, not stored without a name.
    EXPECT_EQ(g_arenaPlayers[11].figureSlot, -1);
    // A blow without its attack type; a hold without its countdown.
    Send({0x7B, 1, 9, 0, 4, 4, 2});
    // Player 9 stays on column 8, where Prepare put him; with its eighth byte the blow would move
    // him to column 4.
    EXPECT_EQ(g_arenaPlayers[9].x, 8);
    Send({0x84, 1, 1, 5, 0, 0});
    EXPECT_EQ(g_gatesHeld, 0);
    // A confirmed move without its square counts as an answer and moves nothing.
    g_arenaPendingMoves = 2;
    // The complete form has a sixth byte. Without it the open requests still fall from 2 to 1, but
    // the own row stays on y 5 instead of going to 4.
    Send({0x7A, 1, 0, 5, 4});
    EXPECT_EQ(g_arenaPendingMoves, 1);
    EXPECT_EQ(OwnArenaPlayer().y, 5);
    // A roster's add before its name.
    g_currentScreen = SCR_TEAM_CHOICE;
    const size_t n = g_lobbyPlayers.size();
    Bytes roster = Roster(40);
    roster.resize(11);
    Send(roster);
    EXPECT_EQ(g_lobbyPlayers.size(), n);
}

// The count of open requests stops at 0. If these two answers took it to -2, four of the five key
// presses below would be sent before it reached the limit of two.
TEST_F(MessagesTest, AnAnswerNobodyAskedForDoesNotLiftTheLimitOfTwo) {
    Prepare(kArena);
    ResetArenaMovement();
    Send({0x7A, 0});
    Send({0x7A, 1, 0, 5, 4, 1});
    EXPECT_EQ(g_arenaPendingMoves, 0);
    SendWatch watch;
    for (int i = 0; i < 5; ++i) {
        // Longer than the 275 ms move period, so the timer lets each press through and only the
        // unanswered requests hold the later ones back.
        headless::AdvanceClock(300);
        ArenaKeyDown(VK_UP);
        watch.Look();
    }
    EXPECT_EQ(watch.Sent().size(), 2u);
}

TEST_F(MessagesTest, NamesWithNoEndStayInTheirFields) {
    Prepare(kArena);
    // A join whose name runs to the end of the message with no NUL: what came, at most 16.
    Bytes join = TeamJoinPayload(11, 0, 0, 1, 0, 6, 6, 1, "Bartholomew Longname");
    // Removes the closing NUL. The name has 20 characters, of which the row keeps 16.
    join.pop_back();
    Send(join);
    EXPECT_STREQ(g_arenaPlayers[11].name, "Bartholomew Long");
    Bytes shortJoin = TeamJoinPayload(12, 0, 0, 1, 0, 6, 7, 1, "Ann");
    shortJoin.pop_back();
    Send(shortJoin);
    EXPECT_STREQ(g_arenaPlayers[12].name, "Ann");
    Bytes empty = TeamJoinPayload(13, 0, 0, 1, 0, 6, 8, 1, "");
    empty.pop_back();
    Send(empty);
    EXPECT_STREQ(g_arenaPlayers[13].name, "");
    // A message ending exactly where its name would begin is still a valid join with an empty
    // name. The 13 is the figure slot of class 0, not the player's id.
    EXPECT_EQ(g_arenaPlayers[13].figureSlot, 13);
    // The roster's the same.
    g_currentScreen = SCR_TEAM_CHOICE;
    Bytes roster = Roster(40);
    // Twelve bytes before the name plus two of its letters, so "Kai" arrives as "Ka" with no NUL.
    roster.resize(12 + 2);
    Send(roster);
    ASSERT_FALSE(g_lobbyPlayers.empty());
    EXPECT_STREQ(g_lobbyPlayers.back().name, "Ka");
}

} // namespace
