#include "shell/quit.h"

#include "common/screens.h"

const char* g_exitMessage = nullptr;
HWND g_mainWindow = nullptr;
int g_quitGameCount = 0;

void SaveMapIfInDungeon() {
    const bool dungeonOrBattle = g_currentScreen == SCR_DUNGEON || g_currentScreen == SCR_BATTLE;
    const bool equipmentOverOne =
        g_currentScreen == SCR_EQUIPMENT &&
        (g_previousScreen == SCR_DUNGEON || g_previousScreen == SCR_BATTLE);
    if (!dungeonOrBattle && !equipmentOverOne) return;
    // The explored map store plugs in here (SaveLevelExploredMap of the current level).
}

void QuitGame() {
    ++g_quitGameCount;
    // Still to come with the shell: stop sound and music, save the map, fade to black.
    if (g_mainWindow != nullptr && IsWindow(g_mainWindow))
        PostMessage(g_mainWindow, WM_CLOSE, 0, 0);
}

void QuitGameWith(const char* text) {
    g_exitMessage = text;
    QuitGame();
}

void QuitGameIfFirst(const char* text) {
    if (g_exitMessage == nullptr) g_exitMessage = text;
    QuitGame();
}
