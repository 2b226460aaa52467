#pragma once
// The program-wide calls and state that every layer may use: the orderly end with its exit text,
// the game window, the program's flags and the settings values read across the client, the
// screen change, and the tavern entry handshake's pending switch. The shell defines them.

#include <cstdint>

#include "platform/win/win.h"

// The text shown after the window is gone; null when none was set.
extern const char* g_exitMessage;
// The game window; null until it exists.
extern HWND g_mainWindow;
void QuitGame();
// Sets g_exitMessage (overwriting an earlier text) and quits.
void QuitGameWith(const char* text);
// Sets g_exitMessage only when none is set yet, then quits.
void QuitGameIfFirst(const char* text);

extern int32_t g_appActive;
extern int32_t g_screenShown;
// The message loop runs the per-frame work while this is set.
extern int32_t g_frameWorkOn;
extern int32_t g_enableMusic;

// A screen change that waits for the host's answer to a tavern entry; input is blocked meanwhile.
extern int32_t g_pendingScreenSwitch;
extern int32_t g_pendingScreen;
extern int32_t g_inputBlocked;

void SwitchScreen(int screen);
void DrawScreen(int screen);
