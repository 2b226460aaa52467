/*
 * Tracks the current and previous screens; the previous one matters only when deciding whether
 * equipment belongs to the dungeon.
 */
#include "common/screens.h"

int g_currentScreen = SCR_NONE;
int g_previousScreen = SCR_NONE;

int IsInDungeonScreens() {
    const int s = g_currentScreen;
    if (s == SCR_DUNGEON || s == SCR_BATTLE || s == SCR_NPC_TALK || s == SCR_MAP_VIEWER) return 1;
    return s == SCR_EQUIPMENT &&
           (g_previousScreen == SCR_DUNGEON || g_previousScreen == SCR_BATTLE);
}
