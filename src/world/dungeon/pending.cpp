// The dungeon is not built yet: entering it does nothing, so the player stays where he was, and
// coming back to it from a sub-screen only makes it the current screen.

#include "world/dungeon/dungeon.h"

#include "common/screens.h"
#include "toolkit/graphics/screen.h"

void EnterDungeonScreen() {}
void DrawDungeonScreen() {}
void ReturnToDungeonScreen() {
    g_currentScreen = SCR_DUNGEON;
    FlushInputMessages();
}
void DungeonKey(int) {}
void DungeonMouseClick(int, int) {}
void DungeonTimerTick() {}
void AmbientSoundTick() {}
void ClearDrawnUserPositions() {}
void DumpUserPartyTable() {}
void DrawDungeonPartySlot(int, int) {}
void RegisterDungeonHostMessages() {}
