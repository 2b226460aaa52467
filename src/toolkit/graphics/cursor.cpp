/*
 * Draws a mouse cursor in software and routes mouse messages to registered rectangles. A move
 * reported by the hook draws the cursor into the buffer, pastes its old and new places to the
 * display and then restores the buffer, so the buffer does not keep the cursor. Other pastes do
 * the same by running between BeginCursorOverlay and EndCursorOverlay. Separately, the region
 * table decides which callback gets a move, press or release.
 */
#include "toolkit/graphics/cursor.h"

#include "common/program.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"

#include <algorithm>

int32_t g_cursorShown = 0;
std::array<MouseRegion, kMaxMouseRegions> g_mouseRegions{};
int g_activeMouseRegion = -1;

namespace {

constexpr int kBlock = kCursorSize * kCursorSize;

std::array<uint8_t, kBlock> g_cursorImage{};
int g_curX = -1, g_curY = -1;
// Lower-left corner of the cursor as last drawn on the display, 32 rows below the mouse position;
// -1 means there is nothing to erase.
int g_lastX = -1, g_lastY = -1;
std::array<uint8_t, kBlock> g_moveSave{};
std::array<uint8_t, kBlock> g_overlaySave{};
int g_overlayX = 0, g_overlayY = 0;
bool g_overlayActive = false;
int g_passThrough = 0;
HHOOK g_hook = nullptr;

// Pastes the buffer around where the cursor was last drawn, which no longer holds it.
void PasteAroundLast() {
    const int ox = std::min(g_lastX, 608), oy = std::min(g_lastY, 479);
    fg_vbpaste(ox - 1, ox + 31, oy - 32, oy, ox - 1, oy);
}

void SaveBlock(std::array<uint8_t, kBlock>& save, int x, int y) {
    fg_move(x, y);
    fg_getimage(save.data(), kCursorSize, kCursorSize);
}

void PutBlock(const std::array<uint8_t, kBlock>& save, int x, int y) {
    fg_move(x, y);
    fg_putimage(save.data(), kCursorSize, kCursorSize);
}

} // namespace

void InitMouseCursor(int32_t archive, HINSTANCE instance) {
    const RECT confine{1, 0, 639, 479};
    ClipCursor(&confine);
    fg_setclip(0, 639, 0, 479);
    // The picture passes through the top-left corner of the buffer, which is put back after.
    std::array<uint8_t, kCursorSize*(kCursorSize + 1)> under{};
    fg_move(0, kCursorSize);
    fg_getimage(under.data(), kCursorSize, kCursorSize + 1);
    const int colour = fg_getcolor();
    // Cleared to colour 0, so that pixels the picture does not cover are captured as 0.
    fg_setcolor(0);
    fg_rect(0, kCursorSize - 1, 0, kCursorSize);
    fg_setcolor(colour);
    ShowBmpResource("MOUSEPTR.BMP", 9, archive);
    SaveBlock(g_cursorImage, 0, kCursorSize);
    fg_move(0, kCursorSize);
    fg_putimage(under.data(), kCursorSize, kCursorSize + 1);
    // The hook covers the calling thread's messages, so this has to run on the thread that
    // receives the mouse input.
    if (!g_hook) g_hook = SetWindowsHookEx(WH_MOUSE, MouseHookProc, instance, GetCurrentThreadId());
}

void SetMouseMovePassThrough(int flag) { g_passThrough = flag; }

LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return CallNextHookEx(g_hook, code, wParam, lParam);
    if (wParam != WM_MOUSEMOVE || lParam == 0) return 0;
    const auto* event = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    MoveMouseCursor(event->pt.x, event->pt.y);
    return g_passThrough ? 0 : 1;
}

void MoveMouseCursor(int x, int y) {
    if ((x == g_curX && y == g_curY) || !g_appActive) return;
    // Recorded even while the cursor is hidden, so that ShowMouseCursor knows where to draw it.
    g_curX = x, g_curY = y;
    if (!g_cursorShown) return;
    // The kit places images by their lower-left corner, hence y + 32. The limits keep the saved 32
    // x 32 block on the screen: at x 630 it starts at 608 and ends at 639.
    const int bx = std::min(x, 608), by = std::min(y + 32, 479);
    SaveBlock(g_moveSave, bx, by);
    fg_move(x, y + 32);
    fg_clpimage(g_cursorImage.data(), kCursorSize, kCursorSize);
    // The old place is pasted with the new cursor already in the buffer, so where the two overlap
    // the display goes straight to the new picture.
    if (g_lastX != -1) PasteAroundLast();
    fg_vbpaste(bx - 1, bx + 31, by - 32, by, bx - 1, by);
    PutBlock(g_moveSave, bx, by);
    g_lastX = x, g_lastY = y + 32;
}

void ShowMouseCursor(int show) {
    if (!show) {
        if (g_cursorShown && g_lastX != -1) {
            PasteAroundLast();
            g_lastX = g_lastY = -1;
        }
        g_cursorShown = 0;
        return;
    }
    if (g_cursorShown) return;
    const int x = g_curX, y = g_curY;
    // Forgetting the position keeps MoveMouseCursor from returning early as if nothing had moved.
    // Before the first mouse move it is -1, -1 anyway, and nothing is drawn.
    g_curX = g_curY = -1;
    g_cursorShown = 1;
    MoveMouseCursor(x, y);
}

// Changes the flag and leaves the picture on the display, unlike ShowMouseCursor(0).
void MarkMouseCursorHidden() { g_cursorShown = 0; }
int IsMouseCursorShown() { return g_cursorShown; }

void GetMousePosition(int* x, int* y) {
    if (x) *x = g_curX;
    if (y) *y = g_curY;
}

void ShutdownMouseCursor() {
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    if (g_cursorShown && g_lastX != -1) PasteAroundLast();
    g_lastX = g_lastY = -1;
}

// Has to be closed by EndCursorOverlay before the next call: a second call would save the buffer
// with the cursor already in it.
void BeginCursorOverlay() {
    // Before the first mouse move the position is unknown: nothing to draw.
    if (!g_cursorShown || g_curX < 0 || g_curY < 0) return;
    g_overlayActive = true;
    const int bx = std::min(g_curX, 608), by = std::min(g_curY + 32, 479);
    SaveBlock(g_overlaySave, bx, by);
    fg_move(g_curX, g_curY + 32);
    // The unclipped draw is used when the whole block fits: y 446 puts it on rows 447..478.
    if (g_curX >= 0 && g_curX < 608 && g_curY >= 1 && g_curY < 447) {
        fg_drwimage(g_cursorImage.data(), kCursorSize, kCursorSize);
    } else {
        fg_clpimage(g_cursorImage.data(), kCursorSize, kCursorSize);
    }
    g_overlayX = bx, g_overlayY = by;
}

void EndCursorOverlay() {
    if (!g_overlayActive) return;
    PutBlock(g_overlaySave, g_overlayX, g_overlayY);
    g_overlayActive = false;
}

void PasteToDisplay(int minx, int maxx, int miny, int maxy) {
    minx = std::max(minx, 0), miny = std::max(miny, 0);
    maxx = std::min(maxx, 639), maxy = std::min(maxy, 479);
    if (minx > maxx || miny > maxy) return;
    BeginCursorOverlay();
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    EndCursorOverlay();
}

const std::array<uint8_t, kCursorSize * kCursorSize>& MouseCursorImage() { return g_cursorImage; }

void ClearMouseRegions() {
    g_mouseRegions.fill(MouseRegion{});
    g_activeMouseRegion = -1;
}

int FindFreeMouseRegion() {
    for (int i = 0; i < kMaxMouseRegions; ++i)
        if (!g_mouseRegions[i].inUse) return i;
    return -1;
}

// Bit 0 of flags goes to option0 and bit 1 to option1, so 2 gives 0 and 1. Returns the slot that
// the other region functions take, or -1 when all 20 are in use.
int RegisterMouseRegion(int x1, int x2, int y1, int y2, int flags, MouseRegionProc callback) {
    const int slot = FindFreeMouseRegion();
    if (slot < 0) return -1;
    // A fresh slot holds no press of a former owner.
    g_mouseRegions[slot] = MouseRegion{x1,
                                       x2,
                                       y1,
                                       y2,
                                       1,
                                       0,
                                       0,
                                       static_cast<uint8_t>(flags & 1),
                                       static_cast<uint8_t>((flags >> 1) & 1),
                                       0,
                                       callback};
    return slot;
}

void UnregisterMouseRegion(int slot) {
    if (slot < 0 || slot >= kMaxMouseRegions || !g_mouseRegions[slot].inUse) return;
    g_mouseRegions[slot] = MouseRegion{};
}

void MoveMouseRegion(int slot, int x1, int x2, int y1, int y2) {
    if (slot < 0 || slot >= kMaxMouseRegions || !g_mouseRegions[slot].inUse) return;
    MouseRegion& r = g_mouseRegions[slot];
    r.x1 = x1, r.x2 = x2, r.y1 = y1, r.y2 = y2;
}

void SetMouseRegionState(int slot, intptr_t value) {
    if (slot < 0 || slot >= kMaxMouseRegions) return;
    g_mouseRegions[slot].state = value;
}

// Answers for the region whose callback is running; outside a callback it gives 0.
intptr_t GetMouseRegionState() {
    if (g_activeMouseRegion < 0 || g_activeMouseRegion >= kMaxMouseRegions) return 0;
    const MouseRegion& r = g_mouseRegions[g_activeMouseRegion];
    return r.inUse ? r.state : 0;
}

// Offers the message to the slots in rising order and stops at the first that takes it, so the
// lower slot wins where regions overlap.
int DispatchMouseRegions(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    auto holds = [&](const MouseRegion& r) {
        return r.inUse && x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
    };
    int slot = -1;
    for (int i = 0; i < kMaxMouseRegions && slot < 0; ++i) {
        MouseRegion& r = g_mouseRegions[i];
        switch (message) {
        case WM_MOUSEMOVE:
            if (holds(r)) slot = i;
            break;
        case WM_LBUTTONDOWN:
            if (holds(r)) slot = i, r.leftPressed = 1;
            break;
        case WM_RBUTTONDOWN:
            if (holds(r)) slot = i, r.rightPressed = 1;
            break;
        // A release goes to a region that holds the press, wherever the pointer is now. A press in
        // slot 3 that is dragged out still ends there, and a release with no press on record is
        // left to the caller.
        case WM_LBUTTONUP:
            if (r.inUse && r.leftPressed) slot = i, r.leftPressed = 0;
            break;
        case WM_RBUTTONUP:
            if (r.inUse && r.rightPressed) slot = i, r.rightPressed = 0;
            break;
        default: return 0;
        }
    }
    if (slot < 0) return 0;
    g_activeMouseRegion = slot;
    if (g_mouseRegions[slot].callback)
        g_mouseRegions[slot].callback(window, message, wParam, lParam);
    g_activeMouseRegion = -1;
    return 1;
}

bool MouseRegionHoldsPress(int button) {
    return std::any_of(g_mouseRegions.begin(), g_mouseRegions.end(), [&](const MouseRegion& r) {
        return r.inUse && (button == 0 ? r.leftPressed : r.rightPressed);
    });
}

// No callback runs, so a region is not told that its press has ended.
void ReleaseMouseRegionPresses(int button) {
    for (MouseRegion& r : g_mouseRegions) (button == 0 ? r.leftPressed : r.rightPressed) = 0;
}
