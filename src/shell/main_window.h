#pragma once
// The game window's procedure: input routing by screen, socket events, the tavern entry
// handshake, message dialog buttons and activation.

#include <cstdint>

#include "platform/win/win.h"

extern int32_t g_ctrlDown;
extern HDC g_windowDC;
extern int32_t g_windowPalette;
extern int32_t g_pendingScreenSwitch;
extern int32_t g_pendingScreen;
extern int32_t g_deferredScreenSwitch;
extern int32_t g_inputBlocked;

// Private window messages.
inline constexpr UINT WM_WORLD_SOCKET = WM_USER + 3;
inline constexpr UINT WM_TAVERN_GRANTED = WM_USER + 4;
inline constexpr UINT WM_TAVERN_REFUSED = WM_USER + 5;
inline constexpr UINT WM_TEXT_PROMPT_DONE = WM_USER + 6;
inline constexpr UINT WM_MESSAGE_DIALOG_BUTTON = WM_USER + 10;

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Timer 1 of the game window polls the chat caret and the dungeon's timer trigger, and its
// handler acts only while the window is active. The message loop calls this before it waits:
// the timer runs only while its handler can act, so an idle screen is not woken every 10 ms.
inline constexpr UINT kWindowTimerMs = 10;
void PaceWindowTimer();
// One key press through the key table of the current screen.
void RouteKeyDown(UINT vk);
