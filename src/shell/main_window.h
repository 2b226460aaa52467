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
// One key press through the key table of the current screen.
void RouteKeyDown(UINT vk);
