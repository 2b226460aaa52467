// The dungeon is not built yet: entering it does nothing, so the player stays where he was.

#include "common/screens.h"
#include "world/dungeon/dungeon.h"

void Load3DTileSet(int) {}
void Free3DTileSet() {}
void EnterDungeonScreen() {}
void DrawDungeonScreen() {}
void DungeonKey(int) {}
void DungeonMouseClick(int, int) {}
void DungeonTimerTick() {}
void AmbientSoundTick() {}
void ClearDrawnUserPositions() {}
void RedrawAutomapUsers() {}
void DumpUserPartyTable() {}
void ReturnToDungeonScreen() { g_currentScreen = SCR_DUNGEON; }
void DrawDungeonPartySlot(int, int) {}
void RegisterDungeonHostMessages() {}
