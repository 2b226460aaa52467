#pragma once
// The dungeon screen: the first-person view with its wall sets, the movement, the automap with
// the other users, the party and the ambient sounds. Its state that other subsystems read is in
// common/world_state.h.

// What it draws (the automap, the map viewer's squares, the first-person view and its tile set).
#include "world/dungeon/dungeon_view.h"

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
