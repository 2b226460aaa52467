// Calls of the dungeon screen that is not built yet: each does what its callers can live with.
#include "common/screens.h"
#include "world/dungeon/dungeon.h"

void ReturnToDungeonScreen() { g_currentScreen = SCR_DUNGEON; }
void DrawDungeonPartySlot(int, int) {}
