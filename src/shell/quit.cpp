/*
 * Supplies the shell's functions behind the program-wide calls; InstallProgramCalls must run
 * before those calls can reach them. Quitting takes one of two routes, depending on whether the
 * game window exists.
 */
#include "shell/quit.h"

#include "common/screens.h"
#include "platform/kit/fg.h"
#include "shell/connect.h"
#include "shell/screen_manager.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "world/files/map_store.h"

void InstallProgramCalls() {
    SetProgramCalls({ShellQuitGame, ShellSaveMapIfInDungeon, ShellSwitchScreen, ShellDrawScreen});
}

void ShellSaveMapIfInDungeon() {
    const bool dungeonOrBattle = g_currentScreen == SCR_DUNGEON || g_currentScreen == SCR_BATTLE ||
                                 g_currentScreen == SCR_NPC_TALK;
    // The equipment screen counts only when it was opened from the dungeon or a battle, which
    // g_previousScreen tells.
    const bool equipmentOverOne =
        g_currentScreen == SCR_EQUIPMENT &&
        (g_previousScreen == SCR_DUNGEON || g_previousScreen == SCR_BATTLE);
    if (!dungeonOrBattle && !equipmentOverOne) return;
    SaveCurrentMap();
}

void ShellQuitGame() {
    if (!g_mainWindow || !IsWindow(g_mainWindow)) {
        // Before the game window exists a fatal text belongs to the connecting dialog, which
        // shows it and ends the start; before that dialog, WinMain shows it and ends.
        if (g_connectDialog && IsWindow(g_connectDialog)) {
            const char* text =
                g_exitMessage ? g_exitMessage : "The Morvandel network socket closed unexectedly.";
            // Cleared first, so the same text is not reported twice.
            g_exitMessage = nullptr;
            ConnectError(g_connectDialog, text);
        }
        return;
    }
    ShutdownSound();
    SaveMapIfInDungeon();
    if (g_screenShown) {
        FadeToBlack(2);
        ShutdownMouseCursor();
        // A repeated quit then skips the fade and the cursor's shutdown.
        g_screenShown = 0;
        fg_setcolor(0);
        fg_fillpage();
        fg_vbpaste(0, 639, 0, 479, 0, 479);
    }
    // Posted, so the close is handled after this function returns.
    PostMessage(g_mainWindow, WM_CLOSE, 0, 0);
}
