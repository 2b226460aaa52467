// The dungeon screen is not built yet: coming back to it only makes it the current screen.
#include "world/dungeon/dungeon.h"

#include "common/screens.h"
#include "toolkit/graphics/screen.h"

void ReturnToDungeonScreen() {
    g_currentScreen = SCR_DUNGEON;
    FlushInputMessages();
}
