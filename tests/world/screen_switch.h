#pragma once
// The screen switch as the shell's screen manager makes it, as far as the world and the battle
// rely on it: a sub-screen remembers the screen it was opened over, the conversation screen is
// drawn, and the new screen becomes current. Tests below the shell put it in with
// SetProgramCalls.

#include "common/screens.h"
#include "world/script/script.h"

inline void SwitchScreenAsTheShell(int screen) {
    if (screen == SCR_NPC_TALK || screen == SCR_EQUIPMENT || screen == SCR_MAP_VIEWER)
        g_previousScreen = g_currentScreen;
    if (screen == SCR_NPC_TALK) DrawNpcScreen();
    g_currentScreen = screen;
}
