#pragma once
// The orderly end of the program, callable from anywhere.

#include "platform/win/win.h"

// The text shown after the window is gone; null when none was set.
extern const char* g_exitMessage;
// The game window; null until it exists.
extern HWND g_mainWindow;
// How often QuitGame ran (tests look at it).
extern int g_quitGameCount;

void QuitGame();
// Sets g_exitMessage (overwriting an earlier text) and quits.
void QuitGameWith(const char* text);
// Sets g_exitMessage only when none is set yet, then quits.
void QuitGameIfFirst(const char* text);

// Saves the explored map when the current screen is the dungeon or the battle, or the equipment
// screen entered from one of them. The link calls it before a fatal parse error.
void SaveMapIfInDungeon();
