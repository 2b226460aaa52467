// Stand-in for the equipment screen's way back, which a party's death takes before it leaves,
// until the equipment screen is built: back to the dungeon it came from.
#include "common/screens.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/party.h"

void LeaveEquipScreen() {
    if (g_previousScreen == SCR_DUNGEON) ReturnToDungeonScreen();
}
