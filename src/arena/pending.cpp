// Calls of the arena screen that is not built yet: each does what its callers can live with.
#include "arena/arena.h"
#include "common/screens.h"

void ReenterArenaScreen() { g_currentScreen = SCR_ARENA_BATTLE; }
