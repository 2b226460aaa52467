#pragma once
// The dungeon screen: the first-person view with its wall sets, the movement, the automap with
// the other users, the party and the ambient sounds. Its state that other subsystems read is in
// common/world_state.h.

// Not built yet (pending.cpp).
// The first-person view's tile set; -1 the start's default.
void Load3DTileSet(int set);
void Free3DTileSet();
void EnterDungeonScreen();
void DrawDungeonScreen();
void DungeonKey(int scan);
void DungeonMouseClick(int x, int y);
void DungeonTimerTick();
void AmbientSoundTick();
void ClearDrawnUserPositions();
void RedrawAutomapUsers();
void DumpUserPartyTable();
// Rebuilds the dungeon screen after one of its sub-screens and makes it current.
void ReturnToDungeonScreen();
// Redraws party slot n (0 to 5) of the dungeon screen's panel; with flush it reaches the display.
void DrawDungeonPartySlot(int n, int flush);
void RegisterDungeonHostMessages();
