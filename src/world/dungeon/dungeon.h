#pragma once
// The dungeon screen as the party battle meets it: the state the battle reads and the calls that
// take the player back into the dungeon or out of it.

#include <cstdint>

struct DungeonPosition {
    int32_t x, y, level;
};
// The square of the last accepted movement key; a flight from battle goes back there.
extern DungeonPosition g_prevPosition;
// 1 to 4: the direction of the last completed step (the battle terrain turns by it).
extern int32_t g_lastStepDirection;
// The random-encounter pressure; a death clears it.
extern int32_t g_encounterCounter;
// A dungeon script asked for this battle.
extern int32_t g_battlePending;
// A battle was asked for and has not started; the host's battle start clears it.
extern int32_t g_battleRequested;
// From the host's battle start until its battle-over message.
extern int32_t g_inBattle;

// Rebuilds screen 12 after a sub-screen (the battle among them) and makes it current.
void ReturnToDungeonScreen();
// Ends the dungeon screen; the player is on the town map.
void LeaveDungeon();
// Runs the script trigger of a square for an event; 0 when none matched (6 is a battle won).
int RunScriptTrigger(int x, int y, int level, int event, int argument);
// Slot n of the dungeon's party panel.
void DrawDungeonPartySlot(int slot, int flush);
// The explored map of the current level, written to the map store and read back.
void SaveLevelExploredMap(int level);
void LoadLevelExploredMap(int level);
// Closes the map viewer (screen 31).
void CloseMapViewer();
// Leaves the party, if any (the arena starts without one).
void ClearParty();
