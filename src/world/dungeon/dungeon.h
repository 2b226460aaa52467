#pragma once
// The dungeon screen (screen 12): entering and leaving, the sub-screens' return, keys and clicks,
// turns and steps with the wall and square triggers of the module's scripts, the continuation of
// a move whose script waits for the host, death and leaving, random encounters, the ten-second
// timer trigger and the ambient sounds. The client decides every step itself and tells the host
// where the player went.
//
// This is the header the other subsystems meet the dungeon through (scripts/check-layers.py):
// it brings what they call of the world with it.

#include <array>
#include <cstdint>

// What it draws (the automap, the map viewer's squares, the first-person view and its tile set).
#include "world/dungeon/dungeon_view.h"
// The party panel at the screen's right edge, which the character refresh and the battle's
// party vitals redraw.
#include "world/dungeon/party_panel.h"
// The explored map's load and save, around the deaths in a battle.
#include "world/dungeon/sight.h"
// The other users on the level, whose drawn places the shell forgets and whose table it dumps.
#include "world/dungeon/users.h"
// The level store and the restore point: the battle's terrain is read from the current level,
// and its deaths send the player back.
#include "world/files/game_module.h"
// The character sheet, which the battle lays over its battlefield too.
#include "world/dungeon/char_sheet.h"
// The square's trigger of a won battle.
#include "world/script/script.h"
// A battle that starts over the map viewer shuts it.
#include "world/viewer/map_viewer.h"

// ---- State -----------------------------------------------------------------------------------

struct DungeonFlags {
    int32_t died;          // the player has died and must be sent back
    int32_t leaveDungeon;  // the player leaves the dungeon
    int32_t rerunEntry;    // the entry trigger of the current square runs again (a teleport)
    int32_t inTriggerLoop; // the step came from a re-run or teleport: no encounter
};
extern DungeonFlags g_dungeonFlags;

struct DungeonPosition {
    int32_t x, y, level;
};
// Where the player stood when the last movement key was taken; the battle's flight returns
// there.
extern DungeonPosition g_prevPosition;
// 1..4: the direction of the last completed step (the battle terrain turns with it).
extern int32_t g_lastStepDirection;
extern int32_t g_encounterCounter;
// A battle was asked for and has not started; blocks movement and most clicks.
extern int32_t g_battleRequested;
// The host's battle start arrived; cleared when the battle is over and on entering the screen.
extern int32_t g_inBattle;
// The character sheet covers the view.
extern int32_t g_sheetShown;
// A script asked for a battle (set by the interpreter, with the monster group and the
// encounter number the request carries).
extern int32_t g_battlePending;
extern int32_t g_battleMonsterGroup;
extern int32_t g_battleEncounter;

// Which continuation finishes the key's work once a suspended script is resumed; 0 none.
extern int32_t g_pendingContinuation;
enum : int32_t {
    kContinueNone = 0,
    // Resume, then finish the key: an edge wall's trigger, and also a turn, timer or re-run
    // trigger that asked the host (which have no move to finish).
    kContinueResume = 1,
    kContinueWestWall = 2,
    kContinueWestEntry = 3,
    kContinueEastWall = 4,
    kContinueEastEntry = 5,
    kContinueSouthWall = 6,
    kContinueSouthEntry = 7,
    kContinueNorthWall = 8,
    kContinueNorthEntry = 9,
    // The script sent the player to a tavern.
    kContinueTavern = 10,
};

struct DungeonTimer {
    uint32_t startTick; // 0: not started
    uint32_t lastTick;
};
extern DungeonTimer g_dungeonTimer;
extern int32_t g_ambientCountdown;
extern int32_t g_ambientLastClock;

// Scan codes of the movement keys (and of the movement buttons).
enum : int {
    kKeyEscape = 27,
    kKeyTurnLeft = 71,
    kKeyForward = 72,
    kKeyTurnRight = 73,
    kKeyLeft = 75,
    kKeyRight = 77,
    kKeyBack = 80,
};

// ---- The screen --------------------------------------------------------------------------------

void EnterDungeonScreen();
void LeaveDungeon();
void ReturnToDungeonScreen();
// Screen 12 as the screen manager draws it: background, palette, automap, caption, view and
// party panel.
void DrawDungeonScreen();
void DungeonKey(int scan);
void DungeonMouseClick(int x, int y);
void DungeonTimerTick();
void AmbientSoundTick();
// 0, or 1 after a fatal mismatch.
int OnRemoteScriptReply(uint32_t key, int answer);
void StartDungeonTimer();
int GetDungeonSeconds();
// The host's messages of the level (PlrMove, PlrEnter, PlrLeave and MapCellShare) and the
// parties'.
void RegisterDungeonHostMessages();

// ---- Movement --------------------------------------------------------------------------------

int HandleDeathOrExit();
void DungeonTurnLeft();
void DungeonTurnRight();
int MoveForward();
int MoveBack();
int MoveLeft();
int MoveRight();
int TryMoveNorth();
int TryMoveEast();
int TryMoveSouth();
int TryMoveWest();
int TryEdgeWallNorth();
int TryEdgeWallEast();
int TryEdgeWallSouth();
int TryEdgeWallWest();
void StepNorth();
void StepEast();
void StepSouth();
void StepWest();
int CanPassWall(int direction, int code);
int CanEnterSquareKind(int kind);
int ManhattanDistance(int x1, int y1, int x2, int y2);
// After a completed move: re-run entry triggers, death or leaving, encounters.
void AfterStep();
void RedrawAfterStep();
void CheckEncounter();
int RollRandomEncounter();
// The random-encounter rate of a displayed level number (clamped into 0..9).
int EncounterRate(int levelNumber);

// The ambient sound effects, by index 0..11.
extern const std::array<const char*, 12> g_ambientSounds;
