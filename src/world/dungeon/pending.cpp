// The dungeon is not built yet: entering it does nothing, so the player stays where he was.

#include "world/dungeon/dungeon.h"

void EnterDungeonScreen() {}
void DrawDungeonScreen() {}
void DungeonKey(int) {}
void DungeonMouseClick(int, int) {}
void DungeonTimerTick() {}
void AmbientSoundTick() {}
void ClearDrawnUserPositions() {}
void DumpUserPartyTable() {}
void RegisterDungeonHostMessages() {}
