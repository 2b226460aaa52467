#pragma once
// The dungeon screen: the first-person view with its wall sets, the movement, the automap with
// the other users, the party and the ambient sounds. Its state that other subsystems read is in
// common/world_state.h, but for what the party battle reads below.

#include <cstdint>

// What it draws (the automap, the map viewer's squares, the first-person view and its tile set).
#include "world/dungeon/dungeon_view.h"
// The level map the party walks and its loading (the battle builds its terrain from it), and the
// script trigger of a square (a won battle runs one).
#include "world/files/game_module.h"
#include "world/script/script.h"

// Not built yet (pending.cpp).
void EnterDungeonScreen();
void DrawDungeonScreen();
// Rebuilds screen 12 after one of its sub-screens (equipment, map viewer, conversation, battle)
// and makes it current.
void ReturnToDungeonScreen();
void DungeonKey(int scan);
void DungeonMouseClick(int x, int y);
void DungeonTimerTick();
void AmbientSoundTick();
void ClearDrawnUserPositions();
void DumpUserPartyTable();
// Redraws party slot n (0 to 5) of the dungeon screen's panel; with flush it reaches the display.
void DrawDungeonPartySlot(int n, int flush);
void RegisterDungeonHostMessages();

// ---- As the party battle meets it --------------------------------------------------------------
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

// Ends the dungeon screen; the player is on the town map.
void LeaveDungeon();
// The explored map of the current level, written to the map store and read back.
void SaveLevelExploredMap(int level);
void LoadLevelExploredMap(int level);
// Closes the map viewer (screen 31) when a battle starts over it.
void CloseMapViewer();
// Leaves the party, if any (the arena starts without one).
void ClearParty();
