// Turns and steps with their wall and square triggers, the continuation of a move whose script
// waits for the host, death and leaving, and random encounters.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "battle/battle.h"
#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/senders.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/util/util.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_internal.h"
#include "world/dungeon/sight.h"
#include "world/files/game_module.h"
#include "world/script/script.h"

// Trigger results and deadly squares only raise died, leaveDungeon and rerunEntry here; AfterStep
// and HandleDeathOrExit act on them once the move itself is over.
DungeonFlags g_dungeonFlags{};
// CheckEncounter compares this with the current position, to tell a real one-square step from a
// turn, a bump or a teleport.
DungeonPosition g_prevPosition{};
int32_t g_lastStepDirection = 0;
// Grows with each roll and drops by 90 when an encounter comes, so it can be negative; death sets
// it back to 0.
int32_t g_encounterCounter = 0;
int32_t g_battleRequested = 0;
int32_t g_inBattle = 0;
int32_t g_sheetShown = 0;
// While set, Step does not send the move to the host, and CheckEncounter requests the battle
// g_battleEncounter at once, without a roll.
int32_t g_battlePending = 0;
int32_t g_battleMonsterGroup = -1;
int32_t g_battleEncounter = 0;
// Which part of a move is still to be done when the host answers a suspended script. It is set
// wherever a trigger returns kTriggerSuspended and read by OnRemoteScriptReply.
int32_t g_pendingContinuation = kContinueNone;

namespace {

constexpr const char* kBrokenSyncText = "Remote VQOM Server Query encountered broken sync.";

// One absolute direction (1 north .. 4 west): the step, the square whose wall is crossed (from
// the player's), the wall's trigger event, and the continuations of its two triggers.
struct Direction {
    int dx, dy;
    int wallDx, wallDy;
    int event;
    int wallKind, entryKind;
};
// Indexed by direction, with entry 0 as a filler. A square stores only its north and west walls,
// so a move east from (5, 7) crosses the west wall of (6, 7), and a move south crosses the north
// wall of (5, 8).
constexpr std::array<Direction, 5> kDirections = {{
    {0, 0, 0, 0, 0, 0, 0},
    {0, -1, 0, 0, kEventNorthWall, kContinueNorthWall, kContinueNorthEntry},
    {1, 0, 1, 0, kEventWestWall, kContinueEastWall, kContinueEastEntry},
    {0, 1, 0, 1, kEventNorthWall, kContinueSouthWall, kContinueSouthEntry},
    {-1, 0, 0, 0, kEventWestWall, kContinueWestWall, kContinueWestEntry},
}};

int WallCode(const Direction& d) {
    const int x = g_dungeonX + d.wallDx, y = g_dungeonY + d.wallDy;
    return d.event == kEventNorthWall ? GetSquareNorthWall(x, y) : GetSquareWestWall(x, y);
}

int TargetKind(const Direction& d) { return GetSquareKind(g_dungeonX + d.dx, g_dungeonY + d.dy); }

// Takes the step without any test: the callers have already settled wall, square and triggers. The
// crossed wall becomes explored and is shared before the position changes.
void Step(int dir) {
    const Direction& d = kDirections[static_cast<size_t>(dir)];
    // Worked out from the old square; after the position has changed the same offsets would name a
    // different wall.
    const int wx = g_dungeonX + d.wallDx, wy = g_dungeonY + d.wallDy;
    const auto level = static_cast<uint8_t>(g_dungeonLevel);
    if (d.event == kEventNorthWall) {
        ExploredByte(wx, wy, 0) = static_cast<uint8_t>(GetSquareNorthWall(wx, wy));
        MVDUShareNorthWall(static_cast<uint8_t>(wx), static_cast<uint8_t>(wy), level);
    } else {
        ExploredByte(wx, wy, 1) = static_cast<uint8_t>(GetSquareWestWall(wx, wy));
        MVDUShareWestWall(static_cast<uint8_t>(wx), static_cast<uint8_t>(wy), level);
    }
    g_dungeonX += d.dx;
    g_dungeonY += d.dy;
    StartDungeonTimer();
    if (!g_battlePending) MVDUPlrMove();
    g_lastStepDirection = dir;
}

// The entry trigger's result: 0 when the move waits again, else 1.
int AfterEntryTrigger(int dir, int r, int kind) {
    // Results that return 1 without calling Step leave the player on the old square, but the move
    // still counts as finished and the raised flags are handled later.
    switch (r) {
    case kTriggerSuspended:
        g_pendingContinuation = kDirections[static_cast<size_t>(dir)].entryKind;
        return 0;
    case kTriggerDied: g_dungeonFlags.died = 1; return 1;
    case kTriggerLeave: g_dungeonFlags.leaveDungeon = 1; return 1;
    case kTriggerTeleported: g_dungeonFlags.rerunEntry = 1; return 1;
    case kTriggerEnded: return 1;
    // This result steps without asking CanEnterSquareKind, so the square's kind can neither stop
    // nor kill the player here.
    case kTriggerEndedOther: Step(dir); return 1;
    }
    // With no deciding result from a script the square's kind rules: kind 0 refuses the step, and
    // kinds 3 to 5 refuse it and raise died.
    if (CanEnterSquareKind(kind)) Step(dir);
    return 1;
}

// The script of the target square runs while the player still stands on the old one; Step follows
// only if the result allows it. The kind is read first, so it is the one from before the script
// ran.
int RunEntryTrigger(int dir) {
    const Direction& d = kDirections[static_cast<size_t>(dir)];
    const int kind = TargetKind(d);
    const int r =
        RunScriptTrigger(g_dungeonX + d.dx, g_dungeonY + d.dy, g_dungeonLevel, kEventEnter, dir);
    return AfterEntryTrigger(dir, r, kind);
}

// The wall trigger's result: 0 when the move waits, else 1 (the entry trigger ran or not).
int AfterWallTrigger(int dir, int r, int wallCode) {
    switch (r) {
    case kTriggerSuspended:
        g_pendingContinuation = kDirections[static_cast<size_t>(dir)].wallKind;
        return 0;
    case kTriggerDied: g_dungeonFlags.died = 1; return 1;
    case kTriggerLeave: g_dungeonFlags.leaveDungeon = 1; return 1;
    case kTriggerTeleported: g_dungeonFlags.rerunEntry = 1; return 1;
    case kTriggerEnded: return 1;
    // The wall's code counts only when the trigger gave kTriggerNone. A result not listed here,
    // such as kTriggerEndedOther, goes on to the entry trigger whatever the wall is.
    case kTriggerNone:
        if (!CanPassWall(dir, wallCode)) return 1;
        break;
    }
    return RunEntryTrigger(dir);
}

int TryMove(int dir) {
    const Direction& d = kDirections[static_cast<size_t>(dir)];
    // Read before the script runs, so that CanPassWall judges the wall as it stood when the move
    // began.
    const int wallCode = WallCode(d);
    const int r = RunScriptTrigger(g_dungeonX + d.wallDx, g_dungeonY + d.wallDy, g_dungeonLevel,
                                   d.event, dir);
    return AfterWallTrigger(dir, r, wallCode);
}

// A trigger's death, leave and teleport results as flags.
void TakeFlags(int r) {
    if (r == kTriggerDied) g_dungeonFlags.died = 1;
    if (r == kTriggerLeave) g_dungeonFlags.leaveDungeon = 1;
    if (r == kTriggerTeleported) g_dungeonFlags.rerunEntry = 1;
}

// Beyond the outer border there is no square to enter, so the wall's script may run and raise
// flags but no step follows. That is why a suspended script needs just kContinueResume and no
// direction.
int TryEdgeWall(int x, int y, int event, int dir) {
    const int r = RunScriptTrigger(x, y, g_dungeonLevel, event, dir);
    if (r == kTriggerSuspended) {
        g_pendingContinuation = kContinueResume;
        return 0;
    }
    TakeFlags(r);
    return 1;
}

// The absolute direction of a move relative to the facing: 0 ahead, 1 right, 2 back, 3 left.
int Absolute(int turn) {
    // A facing outside 1..4 gives direction 0, for which MoveTowards does nothing. The wrap works
    // on 0..3: facing 4 (west) with turn 1 gives (3 + 1) % 4 + 1 = 1, north.
    if (g_facing < 1 || g_facing > 4) return 0;
    return (g_facing - 1 + turn) % 4 + 1;
}

// Squares run from 0 to 24 both ways, so a move off the border takes the edge variant, which never
// changes the position. Returns 0 while a script waits for the host, else 1.
int MoveTowards(int dir) {
    switch (dir) {
    case 1: return g_dungeonY == 0 ? TryEdgeWallNorth() : TryMoveNorth();
    case 2: return g_dungeonX == 24 ? TryEdgeWallEast() : TryMoveEast();
    case 3: return g_dungeonY == 24 ? TryEdgeWallSouth() : TryMoveSouth();
    case 4: return g_dungeonX == 0 ? TryEdgeWallWest() : TryMoveWest();
    }
    return 1;
}

// The square's turn trigger runs first and can cancel the turn: ended, died, leave and teleported
// all return before the facing changes. A suspended script does not hold the turn back.
void Turn(int argument, int delta) {
    const int r = RunScriptTrigger(g_dungeonX, g_dungeonY, g_dungeonLevel, kEventTurn, argument);
    switch (r) {
    case kTriggerEnded: return;
    case kTriggerDied:
    case kTriggerLeave:
    case kTriggerTeleported: TakeFlags(r); return;
    case kTriggerSuspended:
        // A turn has no move to finish, but the host's answer must still find its script.
        g_pendingContinuation = kContinueResume;
        break;
    }
    // Adding 4 keeps the remainder from going negative: facing 1 with delta -1 gives (0 - 1 + 4) %
    // 4 + 1 = 4, west.
    if (g_facing >= 1 && g_facing <= 4) g_facing = (g_facing - 1 + delta + 4) % 4 + 1;
    MVDUPlrMove();
}

// A square whose entry teleports onto a square that teleports back would run for ever: after
// this many teleports in a row the player stays where the last one put them.
constexpr int kMaxEntryReruns = 16;

void RunSquareEntryTriggers() {
    for (int runs = 0; g_dungeonFlags.rerunEntry && runs < kMaxEntryReruns; ++runs) {
        // Cleared before the script runs, so the loop goes on only if this run teleports again.
        // Any other result, a suspended script included, ends it.
        g_dungeonFlags.rerunEntry = 0;
        const int r =
            RunScriptTrigger(g_dungeonX, g_dungeonY, g_dungeonLevel, kEventEnter, kArgumentRerun);
        if (r == kTriggerDied) g_dungeonFlags.died = 1;
        if (r == kTriggerLeave) g_dungeonFlags.leaveDungeon = 1;
        if (r == kTriggerTeleported) {
            g_dungeonFlags.inTriggerLoop = 1;
            g_dungeonFlags.rerunEntry = 1;
        }
        if (r == kTriggerSuspended) g_pendingContinuation = kContinueResume;
        StartDungeonTimer();
    }
    // Drops a request still standing when the limit is reached, so that the next AfterStep does
    // not take up the chain again.
    g_dungeonFlags.rerunEntry = 0;
}

void Fatal(const char* text) {
    g_exitMessage = text;
    QuitGame();
}

// Changes only the position, level and facing. The old level's explored map has to be saved before
// this call, because g_dungeonLevel no longer names it afterwards.
void RestoreCharacter() {
    g_dungeonX = g_restoreX;
    g_dungeonY = g_restoreY;
    g_dungeonLevel = g_restoreLevel;
    g_facing = 1;
}

} // namespace

// Takes the direction of the move. Code 1 stops all four; code 4 stops north and west, code 5 east
// and south. A north wall with code 4 can therefore be crossed going south but not going north.
int CanPassWall(int direction, int code) {
    if (direction == 1 || direction == 4) return code == 1 || code == 4 ? 0 : 1;
    if (direction == 2 || direction == 3) return code == 1 || code == 5 ? 0 : 1;
    return 1;
}

// More than a question: kinds 3, 4 and 5 raise died as well as refusing, so call it only when the
// player is really about to enter the square.
int CanEnterSquareKind(int kind) {
    if (kind == 0) return 0;
    if (kind == 3 || kind == 4 || kind == 5) {
        g_dungeonFlags.died = 1;
        return 0;
    }
    return 1;
}

int ManhattanDistance(int x1, int y1, int x2, int y2) {
    return std::abs(x1 - x2) + std::abs(y1 - y2);
}

int TryMoveNorth() { return TryMove(1); }
int TryMoveEast() { return TryMove(2); }
int TryMoveSouth() { return TryMove(3); }
int TryMoveWest() { return TryMove(4); }
int TryEdgeWallNorth() { return TryEdgeWall(g_dungeonX, g_dungeonY, kEventNorthWall, 1); }
// The eastern border is kept as the west wall of column 25, one past the last square; the southern
// border likewise is the north wall of row 25.
int TryEdgeWallEast() { return TryEdgeWall(25, g_dungeonY, kEventWestWall, 2); }
int TryEdgeWallSouth() { return TryEdgeWall(g_dungeonX, 25, kEventNorthWall, 3); }
int TryEdgeWallWest() { return TryEdgeWall(g_dungeonX, g_dungeonY, kEventWestWall, 4); }
void StepNorth() { Step(1); }
void StepEast() { Step(2); }
void StepSouth() { Step(3); }
void StepWest() { Step(4); }

int MoveForward() { return MoveTowards(Absolute(0)); }
int MoveRight() { return MoveTowards(Absolute(1)); }
int MoveBack() { return MoveTowards(Absolute(2)); }
int MoveLeft() { return MoveTowards(Absolute(3)); }

void DungeonTurnLeft() { Turn(kArgumentLeft, -1); }
void DungeonTurnRight() { Turn(kArgumentRight, 1); }

void RedrawAfterStep() {
    if (g_currentScreen == SCR_DUNGEON && !g_dungeonFlags.leaveDungeon) RefreshDungeonView(1);
    ReleasePressedButton();
}

// The order matters: entry scripts rerun after a teleport can themselves raise died or
// leaveDungeon, so they come before HandleDeathOrExit, and an encounter is considered only if the
// player stays in the dungeon.
void AfterStep() {
    if (g_currentScreen != SCR_DUNGEON) return;
    if (g_dungeonFlags.rerunEntry) {
        g_dungeonFlags.inTriggerLoop = 1;
        RunSquareEntryTriggers();
    }
    if (!HandleDeathOrExit()) CheckEncounter();
}

// Returns 1 when the dungeon has been left. Death is tested first and clears leaveDungeon too, so
// a move that raised both flags is handled once, as a death.
int HandleDeathOrExit() {
    DungeonFlags& f = g_dungeonFlags;
    if (f.died) {
        if (g_inParty) {
            MVDUPtyDied();
            MVDUPtyDrop();
        }
        ShowChatLine("You have died!", 255);
        f.died = 0;
        // Saved under the level the player died on, before RestoreCharacter replaces
        // g_dungeonLevel.
        SaveLevelExploredMap(g_dungeonLevel);
        RestoreCharacter();
        MVDUPlrPlace();
        g_encounterCounter = 0;
        g_ownChar.health = g_ownChar.maxHealth;
        MVDUHealthChange(0, 1);
        g_ownChar.essence = g_ownChar.maxEssence;
        MVDUEssenceChange(0, 1);
        FadeToGrey(2);
        LoadLevelMap(g_restoreLevel);
        LoadLevelExploredMap(g_restoreLevel);
        f.leaveDungeon = 0;
        Sleep(500);
        LeaveDungeon();
        return 1;
    }
    if (f.leaveDungeon) {
        if (g_inParty) MVDUPtyDrop();
        f.leaveDungeon = 0;
        SaveLevelExploredMap(g_dungeonLevel);
        // An exit can leave the position off the 25 x 25 squares; the restore point then takes its
        // place before the dungeon is left.
        if (g_dungeonX < 0 || g_dungeonX > 24 || g_dungeonY < 0 || g_dungeonY > 24)
            RestoreCharacter();
        LeaveDungeon();
        return 1;
    }
    return 0;
}

// A higher rate makes encounters rarer, since RollRandomEncounter divides by it. Level numbers
// below 0 count as 0, which adds nothing, and those above 9 use the last rate.
int EncounterRate(int levelNumber) {
    static constexpr std::array<int, 10> kRates = {0, 16, 19, 23, 25, 27, 28, 28, 33, 35};
    return kRates[static_cast<size_t>(std::clamp(levelNumber, 0, 9))];
}

int RollRandomEncounter() {
    const int rate = EncounterRate(GetLevelNumber(g_dungeonLevel));
    // Whole-number division: level 1 adds 50 / 16 = 3 a roll, level 9 adds 50 / 35 = 1.
    if (rate > 0) g_encounterCounter += 50 / rate;
    // The chance is capped at 60, and a counter below 3, even a negative one, still leaves a
    // chance of 1.
    int c = std::min(g_encounterCounter, 60);
    if (c < 3) c = 1;
    if (RandomRange(0, 105) >= c) return 0;
    // Makes a lull after an encounter: from 60 the counter falls to -30, and on level 1 it takes
    // 11 more rolls to climb back to 3.
    g_encounterCounter -= 90;
    return 1;
}

namespace {

// The battle block of the rooms around the party goes with the request; the host's battle
// start opens the battle screen.
void RequestBattle(uint32_t encounter, int levelNumber) {
    g_battleRequested = 1;
    const int facing = BuildBattleArena();
    MVDUBatRequest(static_cast<uint8_t>(facing), encounter, static_cast<uint16_t>(levelNumber));
}

} // namespace

// A pending battle skips every condition below. Otherwise a roll needs a single step between two
// squares of kind 1 on the same level, away from the restore level and outside a chain of entry
// triggers.
void CheckEncounter() {
    if (g_battlePending) {
        RequestBattle(static_cast<uint32_t>(g_battleEncounter), GetLevelNumber(g_dungeonLevel));
        return;
    }
    if (g_dungeonFlags.inTriggerLoop) return;
    if (g_dungeonLevel == g_restoreLevel) return;
    if (GetSquareKind(g_dungeonX, g_dungeonY) != 1 ||
        GetSquareKind(g_prevPosition.x, g_prevPosition.y) != 1)
        return;
    if (g_prevPosition.level != g_dungeonLevel) return;
    // Distance 0 is a turn or a blocked move, and more than 1 a jump; neither rolls.
    if (ManhattanDistance(g_dungeonX, g_dungeonY, g_prevPosition.x, g_prevPosition.y) != 1) return;
    const int number = GetLevelNumber(g_dungeonLevel);
    if (number < 1 || g_dungeonLevel == 105) return;
    if (!RollRandomEncounter()) return;
    RequestBattle(0, number);
}

// Takes up the script and then the rest of the move that waited for this answer. A key other than
// the awaited one ends the program with a message; a reply with no known continuation is ignored.
int OnRemoteScriptReply(uint32_t key, int answer) {
    if (key != g_pendingQueryKey) {
        Fatal(kBrokenSyncText);
        return 1;
    }
    const int kind = g_pendingContinuation;
    if (kind == kContinueResume) {
        const int r = ResumeScript(answer);
        // The continuation stays kContinueResume, so the next answer comes back to this branch.
        if (r == kTriggerSuspended) return 0;
        g_pendingContinuation = kContinueNone;
        TakeFlags(r);
    } else if (kind >= kContinueWestWall && kind <= kContinueNorthEntry) {
        // Kinds 2..9 pair up by direction: west, east, south, north; the even one is the wall.
        static constexpr int kDirectionOfPair[4] = {4, 2, 3, 1};
        // Kind 5, for example, gives (5 - 2) / 2 = 1, direction 2, and the odd remainder marks the
        // entry trigger: a move east waiting on its target square.
        const int dir = kDirectionOfPair[(kind - kContinueWestWall) / 2];
        const Direction& d = kDirections[static_cast<size_t>(dir)];
        const bool wall = (kind - kContinueWestWall) % 2 == 0;
        // Wall and target are read before the script resumes, since they depend on the player's
        // position and the map, which the script may change.
        const int wallCode = WallCode(d);
        const int targetKind = TargetKind(d);
        const int r = ResumeScript(answer);
        // The continuation is cleared before the move goes on, so that a trigger that waits
        // again (now or in the steps after) sets its own.
        g_pendingContinuation = kContinueNone;
        const int done =
            wall ? AfterWallTrigger(dir, r, wallCode) : AfterEntryTrigger(dir, r, targetKind);
        if (!done) return 0;
    } else {
        return 0;
    }
    // A move that waited never reached its redraw and after-step work, so both are done here, in
    // the same order for turns, edges and steps.
    RedrawAfterStep();
    AfterStep();
    return 0;
}
