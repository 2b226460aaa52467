#pragma once
// The game window's procedure: input routing by screen, socket events, the tavern entry
// handshake, message dialog buttons and activation.

#include <cstdint>

#include "common/program.h"
#include "platform/win/win.h"

extern int32_t g_ctrlDown;
extern HDC g_windowDC;
extern int32_t g_windowPalette;
// A granted tavern entry that waits for the window to be active again.
extern int32_t g_deferredScreenSwitch;

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timer 1 of the game window polls the chat caret and the dungeon's timer trigger, and its
// handler acts only while the window is active. The message loop calls this before it waits:
// the timer runs only while its handler can act, so an idle screen is not woken every 10 ms.
inline constexpr UINT kWindowTimerMs = 10;
void PaceWindowTimer();
// One key press through the key table of the current screen.
void RouteKeyDown(UINT vk);
