#pragma once
// The program-wide calls and flags every layer may use; the shell defines them.

#include <cstdint>

#include "platform/win/win.h"

// The text shown after the window is gone; null when none was set.
extern const char* g_exitMessage;
// The game window; null until it exists.
extern HWND g_mainWindow;
// The orderly end of the program.
void QuitGame();
// Sets g_exitMessage (overwriting an earlier text) and quits.
void QuitGameWith(const char* text);

// The change of the current screen (fade out, draw, fade in, flush the input).
void SwitchScreen(int screen);

// The application is active; the per-frame work runs.
extern int32_t g_appActive;
extern int32_t g_frameWorkOn;
// The Control key is held.
extern int32_t g_ctrlDown;
// Where typed chat lines go on the arena screen: 1 Ice, 2 Air, 3 Fire, anything else everybody.
extern int32_t g_messageTarget;
