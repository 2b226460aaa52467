#pragma once
// The software mouse cursor, drawn straight to the display when the mouse moves and put into the
// buffer around every copy to the display; and the registry of mouse regions that receive the
// mouse messages on their rectangle before the screen does.

#include "platform/win/win.h"

#include <array>
#include <cstdint>

constexpr int kCursorSize = 32;

extern int32_t g_cursorShown;

// Loads "MOUSEPTR.BMP" from the archive, confines the pointer and installs the mouse hook.
void InitMouseCursor(int32_t archive, HINSTANCE instance);
void SetMouseMovePassThrough(int flag);
// The WH_MOUSE hook: moves the cursor on WM_MOUSEMOVE, and swallows the move unless pass-through
// is on.
LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
void MoveMouseCursor(int x, int y);
void ShowMouseCursor(int show);
void MarkMouseCursorHidden();
int IsMouseCursorShown();
void GetMousePosition(int* x, int* y);
void ShutdownMouseCursor();
void BeginCursorOverlay();
void EndCursorOverlay();
// Columns minx..maxx and rows miny..maxy of the buffer to the same place on the display, inside
// the cursor bracket; what lies off the screen is left out.
void PasteToDisplay(int minx, int maxx, int miny, int maxy);
// The 32 x 32 cursor picture in the kit's image order (for tests).
const std::array<uint8_t, kCursorSize * kCursorSize>& MouseCursorImage();

// A region's callback gets the window procedure's arguments; its result is ignored.
using MouseRegionProc = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MouseRegion {
    int32_t x1, x2, y1, y2; // all four edges included
    int32_t inUse;
    int32_t leftPressed, rightPressed;
    uint8_t option0, option1;
    intptr_t state;
    MouseRegionProc callback;
};
constexpr int kMaxMouseRegions = 20;
extern std::array<MouseRegion, kMaxMouseRegions> g_mouseRegions;
extern int g_activeMouseRegion;

void ClearMouseRegions();
int FindFreeMouseRegion();
int RegisterMouseRegion(int x1, int x2, int y1, int y2, int flags, MouseRegionProc callback);
void UnregisterMouseRegion(int slot);
void MoveMouseRegion(int slot, int x1, int x2, int y1, int y2);
void SetMouseRegionState(int slot, intptr_t value);
intptr_t GetMouseRegionState();
// 1 when a region's callback took the message.
int DispatchMouseRegions(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Whether some region holds a press of the left (button 0) or right (1) button.
bool MouseRegionHoldsPress(int button);
// Forgets the presses of that button (its release was dropped).
void ReleaseMouseRegionPresses(int button);
