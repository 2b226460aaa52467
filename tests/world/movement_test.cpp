// Steps and turns on the client's own map: the wall and square rules, the keys by facing, the
// wall and entry triggers' results, the continuations that finish a move after the host's
// answer, death and leaving, encounters and the timer trigger.
#include <array>
#include <string>

#include "common/char_record.h"
#include "platform/kit/fg.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "town/chars/equipment.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/explored_map.h"
#include "world/dungeon/sight.h"
#include "world/script/script.h"
#include "world_unit.h"

namespace {

using namespace worldtest;
using assetgen::ScriptAsm;
namespace sc = assetgen::sc;

void Place(int x, int y, int facing, int level = 0) {
    g_dungeonX = x;
    g_dungeonY = y;
    g_facing = facing;
    g_dungeonLevel = level;
    LoadLevelMap(level);
}

void ResetDungeonState() {
    g_dungeonFlags = {};
    g_pendingContinuation = kContinueNone;
    g_inParty = 0;
    g_battlePending = 0;
    g_battleRequested = 0;
    g_encounterCounter = 0;
    g_suspendedScript = SuspendedScript{};
}

Bytes Move(int x, int y, int level, int facing) {
    return {0x00, uint8_t(x), uint8_t(y), uint8_t(level), uint8_t(facing)};
}

// The question every waiting script asks: flag 99, which the character has set.
constexpr int kAskedFlag = 99;

// A script with the given RunScriptTrigger result; `mark`, when set, is acknowledged first so
// that a test sees the script ran.
ScriptAsm WithResult(int result, int mark = -1) {
    ScriptAsm a;
    if (mark >= 0) a.AckSetFlag(int16_t(mark));
    switch (result) {
    case kTriggerEnded: a.End(0); break;
    case kTriggerEndedOther: a.End(1); break;
    case kTriggerTeleported: a.TeleportQuiet(5, 5); break;
    case kTriggerLeave: a.LeaveDungeon(); break;
    case kTriggerDied: a.Die(); break;
    case kTriggerSuspended: a.If(sc::FlagAsked(kAskedFlag), "no").End(1).Label("no").End(0);
    }
    return a;
}

Bytes Ack(int flag) { return {0x3C, 0x01, uint8_t(flag), 0}; }
const Bytes kAsk = {0x61, kAskedFlag, 0, 0, 0};

class Movement : public WorldUnit {
protected:
    void SetUp() override {
        WorldUnit::SetUp();
        ResetDungeonState();
        SetCharFlag(g_ownChar, kAskedFlag, true);
    }
    // Waiting scripts ask the host only in a party.
    static void JoinParty() {
        g_inParty = 1;
        g_ownPartySlot = 0;
        g_party[0].playerIndex = 1;
        g_party[1].playerIndex = 9;
    }
};

TEST(WallRule, CodesByDirection) {
    // Directions 0..5, one character each: 1 the player passes, 0 the wall holds.
    const std::array<std::string, 6> passes = {"111111", "100001", "111111",
                                               "111111", "101101", "110011"};
    for (int code = 0; code < 6; ++code)
        for (int dir = 0; dir < 6; ++dir) {
            SCOPED_TRACE("code " + std::to_string(code) + " direction " + std::to_string(dir));
            EXPECT_EQ(CanPassWall(dir, code), passes[size_t(code)][size_t(dir)] - '0');
        }
}

TEST(SquareRule, KindsThatStopOrKill) {
    struct Case {
        int kind, result, died;
    };
    const Case cases[] = {{-1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {2, 1, 0},
                          {3, 0, 1},  {4, 0, 1}, {5, 0, 1}, {6, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        g_dungeonFlags.died = 0;
        EXPECT_EQ(CanEnterSquareKind(c.kind), c.result);
        EXPECT_EQ(g_dungeonFlags.died, c.died);
    }
    EXPECT_EQ(ManhattanDistance(3, 9, 5, 4), 7);
}

TEST_F(Movement, KeysByFacingAndTheMapEdges) {
    // Each edge's wall trigger acknowledges its own flag: nobody steps off the map.
    LoadModule(OpenModule({1}, {Trigger(12, 0, 0, 4, ScriptAsm().AckSetFlag(1).End(0)),
                                Trigger(25, 12, 0, 5, ScriptAsm().AckSetFlag(2).End(0)),
                                Trigger(12, 25, 0, 4, ScriptAsm().AckSetFlag(3).End(0)),
                                Trigger(0, 12, 0, 5, ScriptAsm().AckSetFlag(4).End(0))}));
    enum Key { kFwd, kBack, kLeftStep, kRightStep };
    struct Case {
        int x, y, facing;
        Key key;
        int toX, toY; // where the player stands after
        int edgeFlag; // the edge trigger that ran, 0 none
    };
    const Case cases[] = {
        {12, 12, 1, kFwd, 12, 11, 0},      {12, 12, 1, kBack, 12, 13, 0},
        {12, 12, 1, kLeftStep, 11, 12, 0}, {12, 12, 1, kRightStep, 13, 12, 0},
        {12, 12, 2, kFwd, 13, 12, 0},      {12, 12, 2, kLeftStep, 12, 11, 0},
        {12, 12, 3, kFwd, 12, 13, 0},      {12, 12, 3, kRightStep, 11, 12, 0},
        {12, 12, 4, kFwd, 11, 12, 0},      {12, 12, 4, kBack, 13, 12, 0},
        {12, 12, 0, kFwd, 12, 12, 0},      {12, 12, 5, kBack, 12, 12, 0},
        {12, 0, 1, kFwd, 12, 0, 1},        {12, 0, 2, kLeftStep, 12, 0, 1},
        {24, 12, 2, kFwd, 24, 12, 2},      {24, 12, 1, kRightStep, 24, 12, 2},
        {12, 24, 3, kFwd, 12, 24, 3},      {12, 24, 1, kBack, 12, 24, 3},
        {0, 12, 4, kFwd, 0, 12, 4},        {0, 12, 3, kRightStep, 0, 12, 4},
        {0, 0, 1, kLeftStep, 0, 0, 0},     {24, 24, 4, kBack, 24, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.x) + "," + std::to_string(c.y) + " facing " +
                     std::to_string(c.facing) + " key " + std::to_string(c.key));
        Place(c.x, c.y, c.facing);
        for (int f = 1; f <= 4; ++f) SetCharFlag(g_ownChar, f, false);
        int r = 0;
        switch (c.key) {
        case kFwd: r = MoveForward(); break;
        case kBack: r = MoveBack(); break;
        case kLeftStep: r = MoveLeft(); break;
        case kRightStep: r = MoveRight(); break;
        }
        EXPECT_EQ(r, 1);
        EXPECT_EQ(g_dungeonX, c.toX);
        EXPECT_EQ(g_dungeonY, c.toY);
        EXPECT_EQ(g_facing, c.facing);
        for (int f = 1; f <= 4; ++f) EXPECT_EQ(GetCharFlag(g_ownChar, f), f == c.edgeFlag) << f;
    }
}

// The wall trigger of the north wall of (12, 12) and the entry trigger of (12, 11), by result:
// whether the player steps, the flags, the continuation and what is sent.
TEST_F(Movement, WallAndEntryTriggerResults) {
    constexpr int kNone = 0; // no trigger at all
    struct Case {
        int wall, entry, wallCode;
        bool stepped;
        int died, leave, rerun, continuation;
        Messages sent;
    };
    const Bytes step = Move(12, 11, 0, 1), teleported = Move(5, 5, 0, 1);
    const Case cases[] = {
        {kNone, kNone, 0, true, 0, 0, 0, 0, {step}},
        {kNone, kNone, 1, false, 0, 0, 0, 0, {}},
        {kNone, 1, 0, false, 0, 0, 0, 0, {Ack(20)}},
        {kNone, 2, 0, true, 0, 0, 0, 0, {Ack(20), step}},
        {kNone, 3, 0, false, 0, 0, 1, 0, {Ack(20), teleported}},
        {kNone, -1, 0, false, 0, 1, 0, 0, {Ack(20)}},
        {kNone, -2, 0, false, 1, 0, 0, 0, {Ack(20)}},
        {kNone, -4, 0, false, 0, 0, 0, kContinueNorthEntry, {Ack(20), kAsk}},
        {2, kNone, 0, true, 0, 0, 0, 0, {Ack(21), step}},
        {2, kNone, 1, true, 0, 0, 0, 0, {Ack(21), step}}, // the script lets the player through
        {2, 2, 1, true, 0, 0, 0, 0, {Ack(21), Ack(20), step}},
        {1, 2, 0, false, 0, 0, 0, 0, {Ack(21)}},
        {3, 2, 0, false, 0, 0, 1, 0, {Ack(21), teleported}},
        {-1, 2, 0, false, 0, 1, 0, 0, {Ack(21)}},
        {-2, 2, 0, false, 1, 0, 0, 0, {Ack(21)}},
        {-4, 2, 0, false, 0, 0, 0, kContinueNorthWall, {Ack(21), kAsk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("wall " + std::to_string(c.wall) + " entry " + std::to_string(c.entry) +
                     " code " + std::to_string(c.wallCode));
        assetgen::ModuleDesc d = OpenModule({1});
        d.levels[0].SetSquare(12, 12, uint8_t(c.wallCode), 0, 1);
        if (c.wall != kNone) d.triggers.push_back(Trigger(12, 12, 0, 4, WithResult(c.wall, 21)));
        if (c.entry != kNone) d.triggers.push_back(Trigger(12, 11, 0, 1, WithResult(c.entry, 20)));
        LoadModule(d);
        ResetDungeonState();
        SetCharFlag(g_ownChar, kAskedFlag, true);
        // A waiting script asks the host only in a party; no step is made then.
        if (c.wall == -4 || c.entry == -4) JoinParty();
        Place(12, 12, 1);
        DropSent();
        EXPECT_EQ(MoveForward(), c.continuation ? 0 : 1);
        const bool teleported = c.wall == 3 || c.entry == 3;
        EXPECT_EQ(g_dungeonY, c.stepped ? 11 : teleported ? 5 : 12);
        EXPECT_EQ(g_dungeonFlags.died, c.died);
        EXPECT_EQ(g_dungeonFlags.leaveDungeon, c.leave);
        EXPECT_EQ(g_dungeonFlags.rerunEntry, c.rerun);
        EXPECT_EQ(g_pendingContinuation, c.continuation);
        EXPECT_EQ(Sent(), c.sent);
        // A step records the crossed wall as it really is.
        if (c.stepped) {
            EXPECT_EQ(g_exploredMap[12 * 104 + 12 * 4], c.wallCode);
        }
    }
}

// Continuations 1..9 (and the resume-only one of a turn): each answer finishes the move that
// waited, with every result the resumed script can give.
TEST_F(Movement, ContinuationsFinishTheMoveAfterTheAnswer) {
    struct Case {
        const char* what;
        int x, y, facing; // where the player stands; the move is a step forward, or a turn
        bool turn;
        int triggerX, triggerY, event; // the trigger that waits
        int continuation;
        int yes;    // the resumed script's result after a yes
        int answer; // the host's answer
        int toX, toY;
        int died, leave, rerun, after; // flags and the continuation after the answer
    };
    constexpr int S = kTriggerEndedOther, E = kTriggerEnded;
    const Case cases[] = {
        {"edge wall", 12, 0, 1, false, 12, 0, 4, kContinueResume, S, 1, 12, 0, 0, 0, 0, 0},
        {"west wall", 12, 12, 4, false, 12, 12, 5, kContinueWestWall, S, 1, 11, 12, 0, 0, 0, 0},
        {"west entry", 12, 12, 4, false, 11, 12, 1, kContinueWestEntry, S, 1, 11, 12, 0, 0, 0, 0},
        {"east wall", 12, 12, 2, false, 13, 12, 5, kContinueEastWall, S, 1, 13, 12, 0, 0, 0, 0},
        {"east entry", 12, 12, 2, false, 13, 12, 1, kContinueEastEntry, S, 1, 13, 12, 0, 0, 0, 0},
        {"south wall", 12, 12, 3, false, 12, 13, 4, kContinueSouthWall, S, 1, 12, 13, 0, 0, 0, 0},
        {"south entry", 12, 12, 3, false, 12, 13, 1, kContinueSouthEntry, S, 1, 12, 13, 0, 0, 0, 0},
        {"north wall", 12, 12, 1, false, 12, 12, 4, kContinueNorthWall, S, 1, 12, 11, 0, 0, 0, 0},
        {"north wall, no", 12, 12, 1, false, 12, 12, 4, kContinueNorthWall, S, 0, 12, 12, 0, 0, 0,
         0},
        {"north entry", 12, 12, 1, false, 12, 11, 1, kContinueNorthEntry, S, 1, 12, 11, 0, 0, 0, 0},
        {"north entry, END 0", 12, 12, 1, false, 12, 11, 1, kContinueNorthEntry, E, 1, 12, 12, 0, 0,
         0, 0},
        {"north entry, teleport", 12, 12, 1, false, 12, 11, 1, kContinueNorthEntry,
         kTriggerTeleported, 1, 5, 5, 0, 0, 0, 0},
        {"north entry, leave", 12, 12, 1, false, 12, 11, 1, kContinueNorthEntry, kTriggerLeave, 1,
         12, 12, 0, 1, 0, 0},
        {"north entry, died", 12, 12, 1, false, 12, 11, 1, kContinueNorthEntry, kTriggerDied, 1, 12,
         12, 1, 0, 0, 0},
        {"north entry, asks again", 12, 12, 1, false, 12, 11, 1, kContinueNorthEntry,
         kTriggerSuspended, 1, 12, 12, 0, 0, 0, kContinueNorthEntry},
        {"turn", 12, 12, 1, true, 12, 12, 3, kContinueResume, kTriggerLeave, 1, 12, 12, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assetgen::ModuleDesc d = OpenModule({1});
        // A yes runs the result's code (running off the end after a teleport), a no END 0.
        ScriptAsm waits;
        waits.If(sc::FlagAsked(kAskedFlag), "no").Bytes(WithResult(c.yes).Build()).Goto("off");
        waits.Label("no").End(0).Label("off");
        d.triggers.push_back(Trigger(c.triggerX, c.triggerY, 0, uint8_t(c.event), waits));
        LoadModule(d);
        ResetDungeonState();
        JoinParty();
        Place(c.x, c.y, c.facing);
        if (c.turn)
            DungeonTurnLeft();
        else
            EXPECT_EQ(MoveForward(), 0);
        ASSERT_EQ(g_pendingContinuation, c.continuation);
        ASSERT_TRUE(ScriptSuspended());
        EXPECT_EQ(OnRemoteScriptReply(kAskedFlag, c.answer), 0);
        // A death or a leave is taken up by the next completed move, not here (the screen is
        // not up).
        EXPECT_EQ(g_dungeonX, c.toX);
        EXPECT_EQ(g_dungeonY, c.toY);
        EXPECT_EQ(g_dungeonFlags.died, c.died);
        EXPECT_EQ(g_dungeonFlags.leaveDungeon, c.leave);
        EXPECT_EQ(g_pendingContinuation, c.after);
    }
}

TEST_F(Movement, AnAnswerToAnotherQuestionEndsTheProgram) {
    assetgen::ModuleDesc d = OpenModule({1});
    d.triggers.push_back(Trigger(12, 11, 0, 1, WithResult(kTriggerSuspended)));
    LoadModule(d);
    JoinParty();
    Place(12, 12, 1);
    EXPECT_EQ(MoveForward(), 0);
    const int quits = g_quitGameCount;
    EXPECT_EQ(OnRemoteScriptReply(kAskedFlag + 1, 1), 1);
    EXPECT_STREQ(g_exitMessage, "Remote VQOM Server Query encountered broken sync.");
    EXPECT_EQ(g_quitGameCount, quits + 1);
    // With nothing waiting, a matching answer does nothing.
    g_pendingContinuation = kContinueNone;
    EXPECT_EQ(OnRemoteScriptReply(kAskedFlag, 1), 0);
    EXPECT_EQ(g_dungeonY, 12);
}

TEST_F(Movement, TurnsByTriggerResult) {
    struct Case {
        int result;
        int facing; // after a left turn from east
        bool sent;
        int died, leave, rerun, continuation;
    };
    const Case cases[] = {
        {kTriggerNone, 1, true, 0, 0, 0, 0},
        {kTriggerEnded, 2, false, 0, 0, 0, 0},
        {kTriggerEndedOther, 1, true, 0, 0, 0, 0},
        {kTriggerTeleported, 2, false, 0, 0, 1, 0},
        {kTriggerLeave, 2, false, 0, 1, 0, 0},
        {kTriggerDied, 2, false, 1, 0, 0, 0},
        {kTriggerSuspended, 1, true, 0, 0, 0, kContinueResume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("result " + std::to_string(c.result));
        assetgen::ModuleDesc d = OpenModule({1});
        if (c.result != kTriggerNone)
            d.triggers.push_back(Trigger(12, 12, 0, 3, WithResult(c.result)));
        LoadModule(d);
        ResetDungeonState();
        if (c.result == kTriggerSuspended) JoinParty();
        SetCharFlag(g_ownChar, kAskedFlag, true);
        Place(12, 12, 2);
        DropSent();
        DungeonTurnLeft();
        EXPECT_EQ(g_facing, c.facing);
        const Messages sent = Sent();
        Messages expected;
        if (c.result == kTriggerSuspended) expected.push_back(kAsk);
        if (c.result == kTriggerTeleported) expected.push_back(Move(5, 5, 0, 2));
        if (c.sent) expected.push_back(Move(c.result == kTriggerTeleported ? 5 : 12, 12, 0, 1));
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(g_dungeonFlags.died, c.died);
        EXPECT_EQ(g_dungeonFlags.leaveDungeon, c.leave);
        EXPECT_EQ(g_dungeonFlags.rerunEntry, c.rerun);
        EXPECT_EQ(g_pendingContinuation, c.continuation);
    }
    // Right turns go the other way round, four of them back to the start.
    LoadModule(OpenModule({1}));
    Place(12, 12, 4);
    DungeonTurnRight();
    EXPECT_EQ(g_facing, 1);
    for (int i = 0; i < 4; ++i) DungeonTurnLeft();
    EXPECT_EQ(g_facing, 1);
}

TEST_F(Movement, DeathAndLeavingSendThePlayerBack) {
    LoadModule(OpenModule({1, 3}));
    g_currentScreen = SCR_DUNGEON;
    g_ownChar.health = 3;
    g_ownChar.essence = 1;
    Place(7, 8, 3, 1);
    g_dungeonFlags.died = 1;
    g_encounterCounter = 40;
    JoinParty();
    DropSent();
    EXPECT_EQ(HandleDeathOrExit(), 1);
    const Messages expected = {{0x53, 5, 0, 0}, {0x49},       {0x30, 12, 12, 0, 1},
                               {0x32, 0x01},    {0x33, 0x01}, {0x10, 0, 0, 0, 0}};
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(g_dungeonLevel, 0);
    EXPECT_EQ(g_ownChar.health, 30);
    EXPECT_EQ(g_ownChar.essence, 10);
    EXPECT_EQ(g_encounterCounter, 0);
    EXPECT_EQ(g_dungeonFlags.died, 0);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);

    // Leaving from a square on the map keeps it for the next entry; from off the map not.
    struct Case {
        int x, y;
        int toX, toY, toFacing;
    };
    for (const Case& c : {Case{7, 8, 7, 8, 3}, Case{100, 8, 12, 12, 1}, Case{7, -1, 12, 12, 1}}) {
        g_inParty = 0;
        g_currentScreen = SCR_DUNGEON;
        Place(c.x, c.y, 3, 1);
        g_dungeonFlags.leaveDungeon = 1;
        DropSent();
        EXPECT_EQ(HandleDeathOrExit(), 1);
        EXPECT_EQ(Sent(), (Messages{{0x10, 0, 0, 0, 0}}));
        EXPECT_EQ(g_dungeonX, c.toX);
        EXPECT_EQ(g_dungeonY, c.toY);
        EXPECT_EQ(g_facing, c.toFacing);
    }
    EXPECT_EQ(HandleDeathOrExit(), 0);
}

// With a fixed random stream, the encounter falls exactly where the stream's draw is below the
// pressure; the blocking conditions stop it before any draw.
TEST_F(Movement, EncountersOnAFixedRandomStream) {
    LoadModule(OpenModule({1, 1, 0}));
    g_currentScreen = SCR_DUNGEON;
    constexpr uint32_t kSeed = 4242;
    SeedRandomRange(kSeed);
    std::vector<int> draws;
    for (int i = 0; i < 40; ++i) draws.push_back(RandomRange(0, 105));
    SeedRandomRange(kSeed);
    // Steps east and back on level 1, facing east; the pressure grows by 50 / 16 = 3 a step,
    // from 0. The battle's up is east, the way of the last step, so the facing it gets is 1.
    g_lastStepDirection = 2;
    int counter = 0;
    int hits = 0;
    for (int i = 0; i < 40; ++i) {
        Place(10 + (i % 2), 10, 2, 1);
        g_prevPosition = {11 - (i % 2), 10, 1};
        g_battleRequested = 0;
        DropSent();
        CheckEncounter();
        counter += 3;
        const int chance = counter < 3 ? 1 : std::min(counter, 60);
        const bool hit = draws[size_t(i)] < chance;
        EXPECT_EQ(g_battleRequested, hit ? 1 : 0) << "step " << i;
        const Messages sent = Sent();
        if (hit) {
            counter -= 90;
            ++hits;
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].size(), 44u);
            EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 8),
                      (Bytes{0x4B, 1, 0, 0, 0, 0, 1, 0}));
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(g_encounterCounter, counter);
    }
    EXPECT_GT(hits, 0);

    // No encounter, and no draw, where any condition fails.
    struct Block {
        const char* what;
        std::function<void()> set;
    };
    const Block blocks[] = {
        {"after a teleport", [] { g_dungeonFlags.inTriggerLoop = 1; }},
        {"on the start level", [] { Place(10, 10, 2, 0); }},
        {"level numbered 0",
         [] {
             Place(10, 10, 2, 2);
             g_prevPosition.level = 2;
         }},
        {"from another level", [] { g_prevPosition.level = 0; }},
        {"a turn",
         [] {
             g_prevPosition = {10, 10, 1};
         }},
        {"two squares",
         [] {
             g_prevPosition = {8, 10, 1};
         }},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.what);
        Place(10, 10, 2, 1);
        g_prevPosition = {9, 10, 1};
        g_dungeonFlags.inTriggerLoop = 0;
        g_battleRequested = 0;
        g_encounterCounter = 60;
        b.set();
        CheckEncounter();
        EXPECT_EQ(g_battleRequested, 0);
        EXPECT_EQ(g_encounterCounter, 60);
    }
    // A battle a script asked for goes out at once, with the script's encounter and the block of
    // the rooms around: the party on (5, 5) facing south stepped east, so the battle's up is the
    // map's east, the party faces its right, and the top-left room shows (6, 4), lava here.
    Place(5, 5, 3, 1);
    g_levelMap[6 * 104 + 4 * 4 + 2] = 3;
    g_battlePending = 1;
    g_battleEncounter = 1234;
    g_dungeonFlags.inTriggerLoop = 1;
    DropSent();
    CheckEncounter();
    EXPECT_EQ(g_battleRequested, 1);
    const Messages sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Bytes expected = {0x4B, 2, 0xD2, 4, 0, 0, 1, 0};
    expected.insert(expected.end(), g_battleBlock.begin(), g_battleBlock.end());
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(sent[0][8 + 2], 3);
    EXPECT_EQ(sent[0][8 + 1 * 12 + 1 * 4 + 2], 1) << "the centre room is the party's square";
}

// Two squares whose entries teleport onto each other: the re-runs stop, the player stays.
TEST_F(Movement, TeleportsBackAndForthStop) {
    LoadModule(OpenModule({1, 1}, {Trigger(12, 11, 0, 1, ScriptAsm().TeleportQuiet(5, 5)),
                                   Trigger(5, 5, 0, 1, ScriptAsm().TeleportQuiet(12, 11))}));
    g_currentScreen = SCR_DUNGEON;
    Place(12, 12, 1);
    g_prevPosition = {12, 12, 0};
    EXPECT_EQ(MoveForward(), 1);
    EXPECT_EQ(g_dungeonFlags.rerunEntry, 1);
    AfterStep();
    EXPECT_EQ(g_dungeonFlags.rerunEntry, 0);
    EXPECT_EQ(g_dungeonFlags.inTriggerLoop, 1);
    EXPECT_EQ(g_dungeonX, 5); // sixteen re-runs from (5, 5): back on (5, 5)
    EXPECT_EQ(g_battleRequested, 0);
}

TEST_F(Movement, TimerTriggerAfterTenSecondsAndNotOverAWait) {
    LoadModule(OpenModule({1}, {Trigger(12, 12, 0, 7, ScriptAsm().AckSetFlag(7).End(0))}));
    Place(12, 12, 1);
    DungeonTimerTick(); // not started
    headless::AdvanceClock(1000);
    StartDungeonTimer();
    headless::AdvanceClock(9999);
    DungeonTimerTick();
    EXPECT_FALSE(GetCharFlag(g_ownChar, 7));
    headless::AdvanceClock(1);
    DungeonTimerTick();
    EXPECT_TRUE(GetCharFlag(g_ownChar, 7));
    EXPECT_EQ(GetDungeonSeconds(), 10);
    // Ten seconds more while a move waits for the host: the timer's script stays out of it.
    SetCharFlag(g_ownChar, 7, false);
    g_pendingContinuation = kContinueNorthEntry;
    headless::AdvanceClock(10000);
    DungeonTimerTick();
    EXPECT_FALSE(GetCharFlag(g_ownChar, 7));
    g_pendingContinuation = kContinueNone;
    SaveSuspendedScript(assetgen::ScriptAsm().End(0).Build().data(), 2, ScriptContext{}, 0, 0);
    DungeonTimerTick();
    EXPECT_FALSE(GetCharFlag(g_ownChar, 7));
    g_suspendedScript = SuspendedScript{};
    DungeonTimerTick();
    EXPECT_TRUE(GetCharFlag(g_ownChar, 7));
}

// The first chance of an ambient sound comes 30 s after entering, the next ones 10 s apart.
TEST_F(Movement, AmbientSoundsEveryTenSecondsAfterThirty) {
    g_ambientCountdown = 30000;
    AmbientSoundTick(); // arms the countdown
    headless::AdvanceClock(29999);
    AmbientSoundTick();
    EXPECT_LT(g_ambientCountdown, 0);
    headless::AdvanceClock(1);
    AmbientSoundTick();
    EXPECT_EQ(g_ambientCountdown, 10000);
    AmbientSoundTick();
    headless::AdvanceClock(9999);
    AmbientSoundTick();
    EXPECT_LT(g_ambientCountdown, 0);
    headless::AdvanceClock(1);
    AmbientSoundTick();
    EXPECT_EQ(g_ambientCountdown, 10000);
}

// The timer's and a re-run's triggers that ask the host keep their answer's way back: the
// resume-only continuation, which holds the keys until the answer.
TEST_F(Movement, TimerAndRerunTriggersThatAskTheHost) {
    ScriptAsm asks;
    asks.If(sc::FlagAsked(kAskedFlag), "no").AckSetFlag(30).End(1).Label("no").End(0);
    LoadModule(OpenModule({1, 1}, {Trigger(12, 12, 0, 7, asks), Trigger(5, 5, 0, 1, asks)}));
    JoinParty();
    g_currentScreen = SCR_DUNGEON;
    Place(12, 12, 1);
    headless::AdvanceClock(1000);
    StartDungeonTimer();
    headless::AdvanceClock(10000);
    DungeonTimerTick();
    EXPECT_EQ(g_pendingContinuation, kContinueResume);
    const int x = g_dungeonX;
    DungeonKey(kKeyForward); // held
    EXPECT_EQ(g_dungeonX, x);
    EXPECT_EQ(g_dungeonY, 12);
    EXPECT_EQ(OnRemoteScriptReply(kAskedFlag, 1), 0);
    EXPECT_TRUE(GetCharFlag(g_ownChar, 30));
    EXPECT_EQ(g_pendingContinuation, kContinueNone);

    SetCharFlag(g_ownChar, 30, false);
    Place(5, 5, 1);
    g_dungeonFlags.rerunEntry = 1;
    AfterStep();
    EXPECT_EQ(g_pendingContinuation, kContinueResume);
    EXPECT_EQ(OnRemoteScriptReply(kAskedFlag, 1), 0);
    EXPECT_TRUE(GetCharFlag(g_ownChar, 30));
    EXPECT_EQ(g_pendingContinuation, kContinueNone);
}

// A turn whose trigger opens the conversation leaves its pressed button alone: the button's
// place belongs to the conversation screen now.
TEST_F(Movement, AButtonPressedBeforeAConversationStaysOffIt) {
    assetgen::ModuleDesc d =
        OpenModule({1}, {Trigger(12, 12, 0, 3, ScriptAsm().Speaker(1, 0).Continue().End(1))});
    LoadModule(d);
    EnterDungeonScreen();
    ASSERT_EQ(g_currentScreen, SCR_DUNGEON);
    DungeonKey(kKeyTurnLeft);
    ASSERT_EQ(g_currentScreen, SCR_NPC_TALK);
    auto area = [] {
        std::vector<int> pixels;
        for (int y = 328; y <= 384; ++y)
            for (int x = 113; x <= 161; ++x) pixels.push_back(fg_getpixel(x, y));
        return pixels;
    };
    const std::vector<int> shown = area();
    DrawNpcScreen();
    EXPECT_EQ(area(), shown);
}

// The equipment screen's exit leads back into the dungeon, which is drawn anew with its message
// log.
TEST_F(Movement, TheEquipmentScreensExitLeadsBackIntoTheDungeon) {
    LoadModule(OpenModule({1}));
    EnterDungeonScreen();
    ASSERT_EQ(g_currentScreen, SCR_DUNGEON);
    DungeonMouseClick(80, 325); // the equipment button
    ASSERT_EQ(g_currentScreen, SCR_EQUIPMENT);
    EXPECT_EQ(g_textWindow, nullptr);
    EquipMouseDown(370, 450); // its exit
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    EXPECT_NE(g_textWindow, nullptr);
}

// The host's record names where the character stood; a place not on the module's map sends the
// player to the restore point, facing north.
TEST_F(Movement, EnteringChecksTheRecordsPosition) {
    LoadModule(OpenModule({1, 3}));
    struct Case {
        int x, y, level, facing;
        bool kept;
    };
    const Case cases[] = {{3, 4, 1, 2, true},   {25, 4, 1, 2, false}, {3, -1, 1, 2, false},
                          {3, 4, 2, 2, false},  {3, 4, 1, 0, false},  {3, 4, 1, 5, false},
                          {3, 4, 199, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " level " +
                     std::to_string(c.level) + " facing " + std::to_string(c.facing));
        g_dungeonX = c.x;
        g_dungeonY = c.y;
        g_dungeonLevel = c.level;
        g_facing = c.facing;
        EnterDungeonScreen();
        EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
        EXPECT_EQ(g_dungeonX, c.kept ? c.x : 12);
        EXPECT_EQ(g_dungeonY, c.kept ? c.y : 12);
        EXPECT_EQ(g_dungeonLevel, c.kept ? c.level : 0);
        EXPECT_EQ(g_facing, c.kept ? c.facing : 1);
        LeaveDungeon();
    }
}

} // namespace
