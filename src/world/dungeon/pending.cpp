// Stand-ins for the exits of two screens over the dungeon that are not built yet, which a
// party's death takes before it leaves: the map viewer has nothing to close, and the
// equipment screen goes back to the dungeon it came from.
#include "common/screens.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/party.h"

void ShutMapViewer() {}

void LeaveEquipScreen() {
    if (g_previousScreen == SCR_DUNGEON) ReturnToDungeonScreen();
}
