#pragma once
// The dungeon screen: the first-person view with its wall sets, the movement, the automap with
// the other users, the party and the ambient sounds. Its state that other subsystems read is in
// common/world_state.h.

// The view and the automap the screen draws are in world/dungeon/dungeon_view.h.

// Not built yet (pending.cpp).
void EnterDungeonScreen();
void DrawDungeonScreen();
void DungeonKey(int scan);
void DungeonMouseClick(int x, int y);
void DungeonTimerTick();
void AmbientSoundTick();
void ClearDrawnUserPositions();
void DumpUserPartyTable();
void RegisterDungeonHostMessages();
