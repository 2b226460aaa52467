// Windows, the message queue, timers, keys, the mouse hook and the logical cursor.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/win/win.h"

// The state behind a window handle. It is allocated once and stays in g_allWindows, so reading a
// field of a destroyed window does not touch freed memory; whether the handle still counts is
// decided by g_live.
struct HWND__ {
    std::string className;
    UINT classStyle = 0;
    // Copied from the class at creation, then replaceable per window through SetWindowLongPtr.
    // SendMessage reads it afresh for each call.
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    // The control id of a child window; 0 for a top-level one.
    int id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    // The cbWndExtra bytes of the class, zeroed at creation and reached with the indexes from 0 up
    // in GetWindowLongPtr.
    std::vector<BYTE> extra;
    // Not owning, in creation order. That order decides which of two overlapping children gets the
    // mouse and which of two equal ids GetDlgItem finds.
    std::vector<HWND> children;
    // The window's own flag, whatever its parents' are; IsWindowVisible combines them.
    bool visible = false;
    bool enabled = true;
    // Stands in for a queued WM_PAINT: FindMessage makes the message up while this is set, so
    // several invalidations give one paint.
    bool needsPaint = false;
    // Set as soon as destruction begins, while the handle is still live, so that a DestroyWindow
    // from inside a WM_DESTROY handler returns instead of recursing.
    bool destroying = false;
};

struct HHOOK__ {
    int kind = 0;
    HOOKPROC proc = nullptr;
};

namespace {

struct WindowClass {
    WNDCLASS wc;
    std::string name;
};

// A running timer. No WM_TIMER is stored for it anywhere; FindMessage makes one up once the clock
// reaches due.
struct Timer {
    // Null for a thread timer, whose id then comes from g_nextThreadTimerId.
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    // An absolute time on the platform::clock::NowMs scale, not a remaining time.
    std::uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

constexpr UINT kTimerMinimumMs = 10;
constexpr std::uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

// Everything below except the queue is touched only by the client's thread.
std::vector<WindowClass> g_classes;
// The handles are raw pointers into these objects. Since an address is not reused, an old handle
// cannot come to mean a newer window.
std::vector<std::unique_ptr<HWND__>> g_allWindows; // never freed, so a stale handle stays unique
// DestroyWindow takes the next active window from the front, and ShowWindow the first visible one
// when the active window is hidden.
std::vector<HWND> g_topLevel;                      // most recently shown first
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
std::vector<Timer> g_timers;
// Incremented before use, so the first thread timer gets 0x7F01.
UINT_PTR g_nextThreadTimerId = 0x7F00;
std::vector<std::unique_ptr<HHOOK__>> g_hooks; // last installed first in the chain
// The time of the last message taken off the queue; a peek that leaves the message in place does
// not change it.
DWORD g_lastMessageTime = 0;
// The filter of the GetMessage that is waiting: only what it would take ends the wait.
struct WaitFilter {
    // While no GetMessage is waiting, all three members are empty, which HasQueuedMessage and
    // NextTimerDeadline read as "any message".
    HWND hwnd = nullptr;
    UINT lo = 0, hi = 0;
} g_waitFilter;

// Shared with back-end threads.
std::mutex g_queueMutex;
// The handles that are valid now. A handle is tested against this set before it is dereferenced,
// so a stale one is harmless to look up.
std::unordered_set<HWND> g_live;
std::deque<MSG> g_posted;
std::deque<MSG> g_input;
// WM_QUIT is a flag and not a queue entry, which lets it come after the posted and input messages
// whenever it was asked for.
bool g_quitPosted = false;
int g_quitCode = 0;
// One byte per virtual key: 0x80 while it is down, bit 0 flips with each fresh press.
std::array<BYTE, 256> g_keys{};
// Set by a press and cleared when GetAsyncKeyState reports it, so a key tapped between two calls
// is still seen.
std::array<bool, 256> g_pressedSinceAsync{};
POINT g_cursor{320, 240};
bool g_clipSet = false;
RECT g_clip;
// Shown at 0 or more, so the cursor starts visible and one ShowCursor(FALSE) hides it.
int g_cursorCount = 0;
// The last left or right press on a window of a CS_DBLCLKS class, kept as the possible first half
// of a double click.
struct LastDown {
    UINT message = 0;
    std::uint64_t at = 0;
    POINT pt;
    HWND hwnd = nullptr;
} g_lastDown;

// The functions ending in Locked expect the caller to hold g_queueMutex. It is not recursive, so
// code that holds it must use this one and not IsLive.
bool IsLiveLocked(HWND h) { return h && g_live.count(h) != 0; }

// The answer can be trusted after the lock is released because windows are created and destroyed
// by the client's thread.
bool IsLive(HWND h) {
    std::lock_guard lock(g_queueMutex);
    return IsLiveLocked(h);
}

// A window counts as its own descendant. A null h gives false, since the loop does not run.
bool IsDescendant(HWND ancestor, HWND h) {
    for (HWND p = h; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

bool MatchesFilter(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (lo != 0 || hi != 0) {
        if (m.message < lo || m.message > hi) return false;
    }
    // A thread message has no window, so a window filter leaves it in the queue.
    if (filter && !IsDescendant(filter, m.hwnd)) return false;
    return true;
}

// The range test of MatchesFilter for the messages that are made up rather than queued: quit,
// paint and timer.
bool RangeHas(UINT lo, UINT hi, UINT message) {
    return (lo == 0 && hi == 0) || (message >= lo && message <= hi);
}

// Positions are relative to the parent, so they add up along the chain. A child at (10, 20) in a
// window at (100, 50) starts at (110, 70). Null gives (0, 0).
POINT ScreenOrigin(HWND h) {
    POINT p;
    for (HWND w = h; w; w = w->parent) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

// The result points into g_classes and is invalid once a class is registered or unregistered.
WindowClass* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (auto& c : g_classes)
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

void ClampToClipLocked(int& x, int& y) {
    if (!g_clipSet) return;
    // right is exclusive, so a clip from 100 to 200 allows 100..199. For an empty clip, left =
    // right = 100, the maximum lifts 99 back to 100; std::clamp requires its lower bound not to
    // exceed the upper one.
    const int right = std::max<int>(g_clip.left, g_clip.right - 1);
    const int bottom = std::max<int>(g_clip.top, g_clip.bottom - 1);
    x = std::clamp<int>(x, g_clip.left, right);
    y = std::clamp<int>(y, g_clip.top, bottom);
}

// Takes the lock itself, so it must not be called with the lock held.
void PurgeQueuedFor(HWND h) {
    std::lock_guard lock(g_queueMutex);
    auto dead = [h](const MSG& m) { return m.hwnd == h; };
    std::erase_if(g_posted, dead);
    std::erase_if(g_input, dead);
}

// Screen coordinates in. The first visible child that contains the point wins and is searched in
// turn; when none does, the answer is h itself. The children of a hidden window are not reached.
// The caller has already checked that the point lies inside h.
HWND DeepestChildAt(HWND h, int sx, int sy) {
    for (HWND c : h->children) {
        if (!c->visible) continue;
        const POINT o = ScreenOrigin(c);
        if (sx >= o.x && sx < o.x + c->width && sy >= o.y && sy < o.y + c->height)
            return DeepestChildAt(c, sx, sy);
    }
    return h;
}

// The character a key makes on a US layout with the present key state, or 0 for none. It reads
// g_keys, so the caller holds the queue lock.
char CharForKey(UINT vk) {
    const bool shift = (g_keys[VK_SHIFT] & 0x80) != 0;
    const bool control = (g_keys[VK_CONTROL] & 0x80) != 0;
    const bool caps = (g_keys[VK_CAPITAL] & 1) != 0;
    const bool numLock = (g_keys[VK_NUMLOCK] & 1) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
        if (control) return static_cast<char>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so a letter is upper case when exactly one of
        // them is on.
        return static_cast<char>((shift != caps) ? vk : vk - 'A' + 'a');
    }
    // From here on Ctrl suppresses the character, Enter, Tab and Space included.
    if (control) return 0;
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit: Shift+2 takes entry 2, '@', and Shift+0 takes entry 0, ')'.
        static constexpr char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<char>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return numLock ? static_cast<char>('0' + vk - VK_NUMPAD0) : 0;
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DIVIDE: return '/';
    case VK_DECIMAL: return numLock ? '.' : 0;
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}

// The keyboard scan code that QueueKeyEvent puts in lParam. A numeric pad key and the navigation
// key on the same cap share a code; 0 stands for a key not listed, letters and digits among them.
BYTE ScanCodeFor(UINT vk) {
    switch (vk) {
    case VK_ESCAPE: return 1;
    case VK_BACK: return 14;
    case VK_TAB: return 15;
    case VK_RETURN: return 28;
    case VK_CONTROL: return 29;
    case VK_SHIFT: return 42;
    case VK_SPACE: return 57;
    case VK_HOME:
    case VK_NUMPAD7: return 71;
    case VK_UP:
    case VK_NUMPAD8: return 72;
    case VK_PRIOR:
    case VK_NUMPAD9: return 73;
    case VK_LEFT:
    case VK_NUMPAD4: return 75;
    case VK_NUMPAD5: return 76;
    case VK_RIGHT:
    case VK_NUMPAD6: return 77;
    case VK_END:
    case VK_NUMPAD1: return 79;
    case VK_DOWN:
    case VK_NUMPAD2: return 80;
    case VK_NEXT:
    case VK_NUMPAD3: return 81;
    case VK_INSERT:
    case VK_NUMPAD0: return 82;
    case VK_DELETE:
    case VK_DECIMAL: return 83;
    default:
        // F1 to F10 run on from 59, so F5 is 63. F11 and F12 do not continue that run.
        if (vk >= VK_F1 && vk <= VK_F10) return static_cast<BYTE>(59 + vk - VK_F1);
        if (vk == VK_F11) return 87;
        if (vk == VK_F12) return 88;
        return 0;
    }
}

// Built from g_keys, so a button's own change must be recorded first for its flag to be right.
WPARAM MouseKeyFlagsLocked() {
    WPARAM flags = 0;
    if (g_keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
    if (g_keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
    if (g_keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
    return flags;
}

void SetKeyDownLocked(UINT vk, bool down) {
    vk &= 0xFF;
    if (down) {
        // Only a press from the up state flips the toggle, so auto-repeat leaves Caps Lock alone.
        // From 0 the byte goes to 0x81 on a press and 0x01 on release, then to 0x80 and 0 with the
        // next press.
        if (!(g_keys[vk] & 0x80)) g_keys[vk] ^= 1;
        g_keys[vk] |= 0x80;
        g_pressedSinceAsync[vk] = true;
    } else {
        g_keys[vk] &= static_cast<BYTE>(~0x80);
    }
}

// A run of moves over one window shrinks to its newest position, so a slow reader does not work
// through old ones. Only the last entry is looked at: a click or key in between stays in its
// place, with the moves before and after it kept apart.
void QueueInputLocked(const MSG& m) {
    if (m.message == WM_MOUSEMOVE && !g_input.empty()) {
        MSG& last = g_input.back();
        if (last.message == WM_MOUSEMOVE && last.hwnd == m.hwnd) {
            last = m;
            return;
        }
    }
    g_input.push_back(m);
}

// Gathers what came without waiting: the back end's events and the sockets' notices.
void Gather() {
    platform::CurrentBackend().Pump();
    platform::net::PollSocketNotices(0);
}

// Takes the first message that matches; the queue lock is not held while paint and timers
// are looked at, because those belong to the client's thread alone.
bool FindMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    {
        std::lock_guard lock(g_queueMutex);
        // g_posted goes first, so a posted message overtakes input that arrived earlier. Within
        // one queue the oldest match wins.
        for (auto* queue : {&g_posted, &g_input}) {
            for (auto it = queue->begin(); it != queue->end(); ++it) {
                // A message whose window has died is passed over; a null window is a thread
                // message and stays eligible.
                if (it->hwnd && !IsLiveLocked(it->hwnd)) continue;
                if (!MatchesFilter(*it, filter, lo, hi)) continue;
                *out = *it;
                // Erasing invalidates the iterator, which is harmless here because the search ends
                // at once.
                if (remove) queue->erase(it);
                return true;
            }
        }
        // Reached when neither queue had a match. The window filter is not applied to WM_QUIT, so
        // a loop over a single window still ends.
        if (g_quitPosted && RangeHas(lo, hi, WM_QUIT)) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(g_quitCode);
            out->time = GetTickCount();
            out->pt = g_cursor;
            // A peek without removal leaves the flag, so the next call reports the same quit.
            if (remove) g_quitPosted = false;
            return true;
        }
    }
    if (RangeHas(lo, hi, WM_PAINT)) {
        // In creation order, so among several dirty windows the oldest is painted first.
        for (auto& w : g_allWindows) {
            HWND h = w.get();
            if (!h->needsPaint || !h->visible || !IsLive(h)) continue;
            if (filter && !IsDescendant(filter, h)) continue;
            *out = MSG{};
            out->hwnd = h;
            out->message = WM_PAINT;
            out->time = GetTickCount();
            // Taking the message validates the window; if it is not painted, nothing asks again
            // until it is invalidated.
            if (remove) h->needsPaint = false;
            return true;
        }
    }
    if (RangeHas(lo, hi, WM_TIMER)) {
        const std::uint64_t now = platform::clock::NowMs();
        Timer* best = nullptr;
        for (auto& t : g_timers) {
            if (t.due > now) continue;
            // A thread timer has no window and does not pass a window filter.
            if (filter && !(t.hwnd && IsDescendant(filter, t.hwnd))) continue;
            // The most overdue timer goes first, so one with a short period cannot starve the
            // others. Equal times go to the one set first.
            if (!best || t.due < best->due) best = &t;
        }
        if (best) {
            *out = MSG{};
            out->hwnd = best->hwnd;
            out->message = WM_TIMER;
            out->wParam = best->id;
            out->lParam = reinterpret_cast<LPARAM>(best->proc);
            out->time = GetTickCount();
            // Counted from now and not from the old due time, which drops missed periods: with
            // period 100 and due 1000, taken at 1350, the next is 1450. Without removal the timer
            // stays due.
            if (remove) best->due = now + best->period;
            return true;
        }
    }
    return false;
}

// Takes a window and everything below it out of use. It leaves the parent's child list alone;
// DestroyWindow does that for the topmost window of the tree.
void DestroyTree(HWND h) {
    h->destroying = true;
    if (g_capture == h) g_capture = nullptr;
    SendMessage(h, WM_DESTROY, 0, 0);
    // A copy, because a handler may destroy a sibling and so change h->children during the loop.
    // The IsLive test then skips those already gone.
    const std::vector<HWND> children = h->children;
    for (HWND c : children)
        if (IsLive(c)) DestroyTree(c);
    // Must come before the handle leaves g_live, since SendMessage ignores a dead one. By now the
    // children are gone.
    SendMessage(h, WM_NCDESTROY, 0, 0);
    // After the last message to the window, so timers that its handlers set on the way out go too.
    std::erase_if(g_timers, [h](const Timer& t) { return t.hwnd == h; });
    {
        std::lock_guard lock(g_queueMutex);
        // Before the purge: from here PostMessage refuses the handle, so nothing new can arrive
        // behind it.
        g_live.erase(h);
    }
    PurgeQueuedFor(h);
    if (g_focus == h) g_focus = nullptr;
    if (g_active == h) g_active = nullptr;
    std::erase(g_topLevel, h);
    platform::CurrentBackend().WindowDestroyed(h);
}

// Expects a live top-level window. It moves it to the front of g_topLevel and leaves the focus
// alone when that is already inside it. No focus messages are sent, unlike in SetFocus.
void Activate(HWND h) {
    std::erase(g_topLevel, h);
    g_topLevel.insert(g_topLevel.begin(), h);
    g_active = h;
    if (!g_focus || !IsDescendant(h, g_focus)) g_focus = h;
}

} // namespace

// ---- Classes and windows --------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    // Null, an empty name and a name already taken, in any case, are all refused here.
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || FindClass(wc->lpszClassName)) return 0;
    g_classes.push_back({*wc, wc->lpszClassName});
    g_classes.back().wc.lpszClassName = g_classes.back().name.c_str();
    // Non-zero means success; the first class gives 0xC001.
    return static_cast<ATOM>(0xC000 + g_classes.size());
}

// Windows of the class live on, because each took its own copy of the name, style and procedure
// when it was created.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    WindowClass* c = FindClass(className);
    if (!c) return FALSE;
    g_classes.erase(g_classes.begin() + (c - g_classes.data()));
    return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
    const WindowClass* cls = FindClass(className);
    // The system's own classes ("EDIT") exist without being registered by the program.
    if (!cls && platform::RegisterSystemClass(className)) cls = FindClass(className);
    // A class without a procedure could not answer WM_NCCREATE, so it makes no window.
    if (!cls || !cls->wc.lpfnWndProc) return nullptr;
    if (parent && !IsLive(parent)) return nullptr;
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) width = 640;
    if (height == CW_USEDEFAULT) height = 480;
    auto owned = std::make_unique<HWND__>();
    HWND h = owned.get();
    h->className = cls->name;
    h->classStyle = cls->wc.style;
    h->proc = cls->wc.lpfnWndProc;
    h->text = windowName ? windowName : "";
    // The window starts hidden even when WS_VISIBLE is asked for. The ShowWindow at the end then
    // sees a real change, and activates the window and sends WM_SHOWWINDOW.
    h->style = style & ~WS_VISIBLE;
    h->exStyle = exStyle;
    h->x = x;
    h->y = y;
    h->width = std::max(0, width);
    h->height = std::max(0, height);
    // Only a WS_CHILD window is tied to its parent. Any other becomes top-level, its coordinates
    // are screen coordinates, and the parent given appears in the CREATESTRUCT alone.
    h->parent = (style & WS_CHILD) ? parent : nullptr;
    // For a child the menu argument carries the control id, which GetDlgItem looks for.
    h->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<std::intptr_t>(menu)) : 0;
    h->instance = instance;
    h->extra.assign(static_cast<std::size_t>(std::max(0, cls->wc.cbWndExtra)), 0);
    h->enabled = !(style & WS_DISABLED);
    // Ownership moves to the list; h stays valid because the object itself does not move when the
    // vector grows.
    g_allWindows.push_back(std::move(owned));
    {
        std::lock_guard lock(g_queueMutex);
        // The handle must be live before the creation messages, or SendMessage would drop them.
        g_live.insert(h);
    }
    if (h->parent) h->parent->children.push_back(h);
    platform::CurrentBackend().WindowCreated(h);

    // Lives on this stack, so a handler may use it during the two creation messages but must not
    // keep the pointer. From here on cls is not used either: a handler may register a class and
    // move the list.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = h->width;
    cs.cy = h->height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = h->text.c_str();
    cs.lpszClass = h->className.c_str();
    cs.dwExStyle = exStyle;
    const LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // The IsLive test separates a refusal from a handler that has already destroyed the window
    // itself; there is nothing left to destroy then.
    if (!SendMessage(h, WM_NCCREATE, 0, csParam) && IsLive(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (IsLive(h) && SendMessage(h, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // WM_CREATE may have destroyed the window and still returned something other than -1.
    if (!IsLive(h)) return nullptr;
    if (h->parent) {
        auto& sib = h->parent->children;
        // Added only when absent, so a child is not listed twice.
        if (std::find(sib.begin(), sib.end(), h) == sib.end()) sib.push_back(h);
    }
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

BOOL DestroyWindow(HWND hwnd) {
    // False also while the window is already being destroyed, which is what a second call from its
    // own WM_DESTROY handler gets.
    if (!IsLive(hwnd) || hwnd->destroying) return FALSE;
    HWND parent = hwnd->parent;
    // Asked before the tree goes, because DestroyTree clears g_focus.
    const bool hadFocus = g_focus && IsDescendant(hwnd, g_focus);
    DestroyTree(hwnd);
    if (parent) std::erase(parent->children, hwnd);
    // When the active window went, the most recently shown of the rest takes its place.
    if (!g_active && !g_topLevel.empty()) Activate(g_topLevel.front());
    // Keys that went to a child that is gone go to its main window again.
    if (hadFocus && parent && IsLive(parent)) {
        HWND top = parent;
        while (top->parent) top = top->parent;
        // Through SetFocus and not by assignment, so that the main window gets its WM_SETFOCUS.
        SetFocus(top);
    }
    return TRUE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsLive(hwnd)) return 0;
    switch (message) {
    // A procedure that hands WM_NCCREATE on to here must get non-zero, or CreateWindowEx would
    // destroy the window.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: hwnd->needsPaint = false; return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT:
        hwnd->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        platform::CurrentBackend().WindowTextChanged(hwnd);
        return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(hwnd->text.size());
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the NUL, and the test for 0 above keeps the subtraction from wrapping.
        // With the text "Hello" and wParam 4 this copies "Hel" and returns 3.
        const std::size_t n = std::min<std::size_t>(hwnd->text.size(), wParam - 1);
        std::memcpy(buffer, hwnd->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    default: return 0;
    }
}

// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int command) {
    if (!IsLive(hwnd)) return FALSE;
    const BOOL wasVisible = hwnd->visible ? TRUE : FALSE;
    const bool show = command != SW_HIDE;
    hwnd->visible = show;
    if (show) {
        hwnd->style |= WS_VISIBLE;
        hwnd->needsPaint = true;
        // Children are not activated, nor is a window shown minimized or with SW_SHOWNOACTIVATE.
        if (!hwnd->parent && command != SW_SHOWNOACTIVATE && command != SW_MINIMIZE &&
            command != SW_SHOWMINIMIZED)
            Activate(hwnd);
    } else {
        hwnd->style &= ~WS_VISIBLE;
        if (g_active == hwnd) {
            g_active = nullptr;
            // The next visible top-level window takes over. The break after Activate is needed:
            // Activate reorders g_topLevel, which invalidates this loop's iterators.
            for (HWND t : g_topLevel)
                if (t != hwnd && t->visible) {
                    Activate(t);
                    break;
                }
        }
        // The focus must not stay inside a hidden window. It goes to the active window, or to
        // none. If Activate has just moved it, this test no longer holds.
        if (g_focus && IsDescendant(hwnd, g_focus)) g_focus = g_active;
    }
    // Showing a visible window again repaints it and may activate it, but neither the back end nor
    // the procedure is told.
    if (show != static_cast<bool>(wasVisible)) {
        platform::CurrentBackend().WindowShown(hwnd, show);
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsLive(hwnd)) return FALSE;
    // Calls the procedure directly, ahead of everything queued. The flag is cleared by the
    // handler, through BeginPaint, ValidateRect or DefWindowProc.
    if (hwnd->needsPaint && hwnd->visible) SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return IsLive(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
    if (!IsLive(hwnd)) return FALSE;
    for (HWND w = hwnd; w; w = w->parent)
        if (!w->visible) return FALSE;
    return TRUE;
}

// Returns whether the window was disabled before. WM_ENABLE goes out only when the state changes,
// after flag and style have been updated.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    if (!IsLive(hwnd)) return FALSE;
    const BOOL wasDisabled = hwnd->enabled ? FALSE : TRUE;
    if (hwnd->enabled != static_cast<bool>(enable)) {
        hwnd->enabled = enable != 0;
        if (enable)
            hwnd->style &= ~WS_DISABLED;
        else
            hwnd->style |= WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) { return IsLive(hwnd) && hwnd->enabled ? TRUE : FALSE; }

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    if (!IsLive(hwnd)) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(hwnd->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(hwnd->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(hwnd->parent);
    case GWLP_ID: return hwnd->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(hwnd->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(hwnd->exStyle);
    case GWLP_USERDATA: return hwnd->userData;
    default:
        // The whole value must fit in the extra bytes: with 8-byte pointers and 8 extra bytes,
        // index 0 is accepted and index 1 gives 0. memcpy is used because an index need not be
        // aligned.
        if (index >= 0 &&
            static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= hwnd->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, hwnd->extra.data() + index, sizeof v);
            return v;
        }
        return 0;
    }
}

// Returns the previous value, so 0 can mean either failure or an old value of 0. The parent can be
// read but not set here: GWLP_HWNDPARENT falls to the default and changes nothing.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    if (!IsLive(hwnd)) return 0;
    const LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC: hwnd->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: hwnd->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_ID: hwnd->id = static_cast<int>(value); break;
    case GWL_STYLE: hwnd->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: hwnd->exStyle = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: hwnd->userData = value; break;
    default:
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= hwnd->extra.size())
            std::memcpy(hwnd->extra.data() + index, &value, sizeof value);
        else
            return 0;
    }
    return old;
}

HWND GetParent(HWND hwnd) { return IsLive(hwnd) ? hwnd->parent : nullptr; }

// Looks at direct children only, not at grandchildren.
HWND GetDlgItem(HWND parent, int id) {
    if (!IsLive(parent)) return nullptr;
    for (HWND c : parent->children)
        if (c->id == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return IsLive(hwnd) ? hwnd->id : 0; }

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!IsLive(hwnd)) return FALSE;
    // Goes through the procedure, so a control that keeps its own text can handle WM_SETTEXT
    // itself. Null is sent as an empty text.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    // Terminated first, so the caller has a valid empty string even when the handle is stale or
    // the procedure ignores WM_GETTEXT.
    buffer[0] = '\0';
    if (!IsLive(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return IsLive(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!IsLive(hwnd) || !rect) return FALSE;
    const POINT o = ScreenOrigin(hwnd);
    *rect = RECT{o.x, o.y, o.x + hwnd->width, o.y + hwnd->height};
    return TRUE;
}

// The same size as the window rectangle moved to (0, 0): the layer takes nothing off for a border
// or caption.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!IsLive(hwnd) || !rect) return FALSE;
    *rect = RECT{0, 0, hwnd->width, hwnd->height};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    if (!IsLive(hwnd)) return FALSE;
    const bool moved = hwnd->x != x || hwnd->y != y;
    const bool sized = hwnd->width != width || hwnd->height != height;
    hwnd->x = x;
    hwnd->y = y;
    hwnd->width = std::max(0, width);
    hwnd->height = std::max(0, height);
    platform::CurrentBackend().WindowMoved(hwnd);
    // Sent after the new position and size are stored, so a handler that asks for the rectangle
    // sees the new one. Negative coordinates survive as 16 bits: -5 travels as 0xFFFB and
    // GET_X_LPARAM gives -5 again.
    if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(LOWORD(x), LOWORD(y)));
    if (sized) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(LOWORD(hwnd->width), LOWORD(hwnd->height)));
    if (repaint) hwnd->needsPaint = true;
    return TRUE;
}

HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsLive(hwnd)) return nullptr;
    HWND old = g_focus;
    if (old == hwnd) return old;
    // Changed before the messages, so GetFocus inside either handler already names the new window.
    g_focus = hwnd;
    if (IsLive(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // Tested again because the WM_KILLFOCUS handler may have destroyed the window that was to get
    // the focus.
    if (IsLive(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return IsLive(g_focus) ? g_focus : nullptr; }

// A child stands for its top-level window, the only kind Activate takes. Null or a stale handle
// changes nothing, and the previous active window is returned in either case.
HWND SetActiveWindow(HWND hwnd) {
    HWND old = g_active;
    if (hwnd && IsLive(hwnd)) {
        HWND top = hwnd;
        while (top->parent) top = top->parent;
        Activate(top);
    }
    return old;
}

HWND GetActiveWindow() { return IsLive(g_active) ? g_active : nullptr; }

int GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    buffer[0] = '\0';
    if (!IsLive(hwnd)) return 0;
    const std::size_t n = std::min<std::size_t>(hwnd->className.size(), maxCount - 1);
    std::memcpy(buffer, hwnd->className.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// The rectangle is ignored: a window is dirty as a whole or not at all, which is why BeginPaint
// reports the full client area.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    if (!hwnd) {
        // This marks dead windows too; FindMessage passes over them.
        for (auto& w : g_allWindows) w->needsPaint = true;
        return TRUE;
    }
    if (!IsLive(hwnd)) return FALSE;
    hwnd->needsPaint = true;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    if (!IsLive(hwnd)) return FALSE;
    hwnd->needsPaint = false;
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (!IsLive(hwnd) || !paint) return nullptr;
    hwnd->needsPaint = false;
    *paint = PAINTSTRUCT{};
    paint->rcPaint = RECT{0, 0, hwnd->width, hwnd->height};
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

// ---- The queue ------------------------------------------------------------------------------

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard lock(g_queueMutex);
        // Checked under the same lock as the push, so the window cannot leave g_live between the
        // two.
        if (hwnd && !IsLiveLocked(hwnd)) return FALSE;
        MSG m;
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        // Called with the queue lock held, so GetTickCount must not take that lock.
        m.time = GetTickCount();
        m.pt = g_cursor;
        g_posted.push_back(m);
    }
    // After the lock is released, so a thread that wakes can take it straight away.
    platform::CurrentBackend().Wake();
    return TRUE;
}

// There is a single queue, so the thread id makes no difference.
BOOL PostThreadMessage(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessage(nullptr, message, wParam, lParam);
}

// Runs the procedure with no lock held, so it may post, send and destroy freely. After the call
// the window may be dead, and callers that go on using it test IsLive again.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsLive(hwnd) || !hwnd->proc) return 0;
    return hwnd->proc(hwnd, message, wParam, lParam);
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    MSG m;
    Gather();
    if (!FindMessage(&m, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return FALSE;
    if (removeFlags & PM_REMOVE) g_lastMessageTime = m.time;
    if (msg) *msg = m;
    return TRUE;
}

// Each wait is followed by a new search, so a back end may return from Wait early without harm.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG m;
    Gather();
    while (!FindMessage(&m, hwnd, filterMin, filterMax, true)) {
        const WaitFilter saved = g_waitFilter;
        // Set before the deadline is worked out, because NextTimerDeadline reads it. Putting the
        // saved one back afterwards lets waits nest.
        g_waitFilter = {hwnd, filterMin, filterMax};
        const auto deadline = platform::NextTimerDeadline();
        platform::CurrentBackend().Wait(deadline);
        g_waitFilter = saved;
    }
    g_lastMessageTime = m.time;
    if (msg) *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // The back end's own character wins, since it knows the real layout; CharForKey only guesses
    // from the US one.
    std::uint32_t ch = msg->lPrivate;
    if (!ch) {
        std::lock_guard lock(g_queueMutex);
        // Through BYTE, so a character above 127 would not be sign-extended into a huge code.
        ch = static_cast<BYTE>(CharForKey(static_cast<UINT>(msg->wParam)));
    }
    if (!ch) return FALSE;
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = ch;
    // Cleared because the character now travels in wParam.
    c.lPrivate = 0;
    {
        // Ahead of everything, so the character follows its key.
        std::lock_guard lock(g_queueMutex);
        g_posted.push_front(c);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // A timer with its own procedure is called directly and its window procedure is not involved.
    // FindMessage put that procedure into lParam.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// The waits gather while they wait: nothing is gathered before.
BOOL WaitMessage() {
    if (platform::HasQueuedMessage()) return TRUE;
    // No filter is set here, so whatever arrives for the client, or the next timer, ends the wait.
    platform::CurrentBackend().Wait(platform::NextTimerDeadline());
    return TRUE;
}

BOOL WaitMessageTimeout(DWORD ms) {
    if (platform::HasQueuedMessage()) return TRUE;
    std::uint64_t deadline = platform::clock::NowMs() + ms;
    // The earlier of the two limits ends the wait: at 5000 with ms 200 and a timer due at 5120, it
    // waits until 5120.
    if (const auto timer = platform::NextTimerDeadline()) deadline = std::min(deadline, *timer);
    platform::CurrentBackend().Wait(deadline);
    return platform::HasQueuedMessage() ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    {
        std::lock_guard lock(g_queueMutex);
        // A second call before the quit is taken replaces the exit code and does not make a second
        // WM_QUIT.
        g_quitPosted = true;
        g_quitCode = exitCode;
    }
    platform::CurrentBackend().Wake();
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

DWORD GetMessageTime() { return g_lastMessageTime; }

// ---- Timers ---------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !IsLive(hwnd)) return 0;
    // Shorter periods are raised to 10 ms, 0 included, so a timer cannot be due again at the
    // moment it is taken.
    const UINT period = std::max(elapseMs, kTimerMinimumMs);
    const std::uint64_t due = platform::clock::NowMs() + period;
    if (hwnd) {
        for (auto& t : g_timers) {
            // Setting a window's timer again restarts it with the new period and procedure.
            if (t.hwnd == hwnd && t.id == id) {
                t.period = period;
                t.due = due;
                t.proc = proc;
                return id == 0 ? 1 : id;
            }
        }
    } else {
        id = ++g_nextThreadTimerId;
    }
    g_timers.push_back({hwnd, id, period, due, proc});
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    // Nothing has to be taken out of the queue, because a WM_TIMER does not exist until
    // FindMessage makes it.
    const auto n =
        std::erase_if(g_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n ? TRUE : FALSE;
}

// ---- Keys -----------------------------------------------------------------------------------

std::int16_t GetAsyncKeyState(int vk) {
    std::lock_guard lock(g_queueMutex);
    const auto k = static_cast<std::size_t>(vk & 0xFF);
    std::uint16_t r = (g_keys[k] & 0x80) ? 0x8000 : 0;
    if (g_pressedSinceAsync[k]) r |= 1;
    // Reading uses up the press mark, so of two callers asking for the same key only the first
    // sees bit 0.
    g_pressedSinceAsync[k] = false;
    return static_cast<std::int16_t>(r);
}

std::int16_t GetKeyState(int vk) {
    std::lock_guard lock(g_queueMutex);
    const BYTE b = g_keys[static_cast<std::size_t>(vk & 0xFF)];
    // 0xFF80 and not 0x80, so the result is negative while the key is down and both a sign test
    // and a test of 0x80 work. Down with the toggle on gives 0xFF81.
    std::uint16_t r = (b & 0x80) ? 0xFF80 : 0;
    if (b & 1) r |= 1;
    return static_cast<std::int16_t>(r);
}

BOOL GetKeyboardState(BYTE* keys) {
    if (!keys) return FALSE;
    std::lock_guard lock(g_queueMutex);
    std::memcpy(keys, g_keys.data(), g_keys.size());
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* keys) {
    if (!keys) return FALSE;
    std::lock_guard lock(g_queueMutex);
    std::memcpy(g_keys.data(), keys, g_keys.size());
    return TRUE;
}

// ---- Hooks ----------------------------------------------------------------------------------

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (idHook != WH_MOUSE || !proc) return nullptr;
    auto hook = std::make_unique<HHOOK__>();
    hook->kind = idHook;
    hook->proc = proc;
    HHOOK h = hook.get();
    // At the front, so the newest hook is the one QueueMouseEvent calls; older ones run only if it
    // calls CallNextHookEx.
    g_hooks.insert(g_hooks.begin(), std::move(hook));
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    const auto n = std::erase_if(g_hooks, [hook](const auto& p) { return p.get() == hook; });
    return n ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto it = std::find_if(g_hooks.begin(), g_hooks.end(),
                           [hook](const auto& p) { return p.get() == hook; });
    // An unknown hook or the last in the chain gives 0, which lets the message through.
    if (it == g_hooks.end() || ++it == g_hooks.end()) return 0;
    return (*it)->proc(code, wParam, lParam);
}

// ---- Cursor ---------------------------------------------------------------------------------

int ShowCursor(BOOL show) {
    const bool wasVisible = g_cursorCount >= 0;
    g_cursorCount += show ? 1 : -1;
    const bool visible = g_cursorCount >= 0;
    // The back end hears only of a crossing between -1 and 0: from 0, two hides report once, and
    // the first show after them reports nothing.
    if (visible != wasVisible) platform::CurrentBackend().CursorVisibilityChanged(visible);
    return g_cursorCount;
}

BOOL ClipCursor(const RECT* rect) {
    {
        std::lock_guard lock(g_queueMutex);
        g_clipSet = rect != nullptr;
        if (rect) {
            g_clip = *rect;
            // A pointer outside the new rectangle is pulled in at once, without a WM_MOUSEMOVE.
            int x = g_cursor.x, y = g_cursor.y;
            ClampToClipLocked(x, y);
            g_cursor = POINT{x, y};
        }
    }
    platform::CurrentBackend().CursorClipChanged(rect);
    return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) return FALSE;
    std::lock_guard lock(g_queueMutex);
    *rect = g_clipSet ? g_clip : RECT{0, 0, 640, 480};
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    std::lock_guard lock(g_queueMutex);
    *point = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    platform::QueueMouseEvent(WM_MOUSEMOVE, x, y);
    POINT p;
    // Read back because QueueMouseEvent may have clamped the position; the back end must warp to
    // where the pointer really is.
    GetCursorPos(&p);
    platform::CurrentBackend().CursorWarped(p.x, p.y);
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = g_capture;
    // A null or stale handle ends the capture.
    g_capture = IsLive(hwnd) ? hwnd : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    g_capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return IsLive(g_capture) ? g_capture : nullptr; }

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return platform::CurrentBackend().ShowMessageBox(owner, text ? text : "",
                                                     caption ? caption : "Error", type);
}

// ---- What back ends call --------------------------------------------------------------------

namespace platform {

// Where keys go when the back end names no window: the focus, else the active window, else none.
// It takes the lock, so call it without.
HWND InputFocusWindow() {
    if (IsLive(g_focus)) return g_focus;
    if (IsLive(g_active)) return g_active;
    return nullptr;
}

void QueueKeyEvent(bool down, UINT vk, std::uint32_t ch, HWND target) {
    if (!target) target = InputFocusWindow();
    {
        std::lock_guard lock(g_queueMutex);
        // Read before the state changes; it becomes the "was already down" bit below and marks
        // auto-repeat.
        const bool wasDown = (g_keys[vk & 0xFF] & 0x80) != 0;
        SetKeyDownLocked(vk, down);
        // A left or right key also moves the general one, because CharForKey and the mouse flags
        // look only at VK_SHIFT and VK_CONTROL. wParam keeps the key as it came.
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) SetKeyDownLocked(VK_SHIFT, down);
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) SetKeyDownLocked(VK_CONTROL, down);
        // With Alt held, other keys become WM_SYSKEYDOWN and WM_SYSKEYUP; Alt itself stays an
        // ordinary key message.
        const bool alt = (g_keys[VK_MENU] & 0x80) != 0 && vk != VK_MENU;
        MSG m;
        m.hwnd = target;
        m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        m.wParam = vk;
        // Repeat count 1 in the low word, the scan code from bit 16, bit 30 for a key that was
        // down, bit 31 for a release. Letting go of Escape, scan code 1, gives 0xC0010001.
        DWORD lp = 1u | (static_cast<DWORD>(ScanCodeFor(vk)) << 16);
        if (wasDown) lp |= 1u << 30;
        if (!down) lp |= (1u << 30) | (1u << 31);
        m.lParam = static_cast<LPARAM>(static_cast<LONG>(lp));
        m.time = GetTickCount();
        m.pt = g_cursor;
        m.lPrivate = down ? ch : 0;
        QueueInputLocked(m);
    }
    CurrentBackend().Wake();
}

// For a character that comes without a key: it leaves the key state alone and needs no
// TranslateMessage.
void QueueCharEvent(std::uint32_t ch, HWND target) {
    if (!target) target = InputFocusWindow();
    {
        std::lock_guard lock(g_queueMutex);
        MSG m;
        m.hwnd = target;
        m.message = WM_CHAR;
        m.wParam = ch;
        m.lParam = 1;
        m.time = GetTickCount();
        m.pt = g_cursor;
        QueueInputLocked(m);
    }
    CurrentBackend().Wake();
}

// Updates the pointer and buttons, picks the window, recognises double clicks, asks the hook and
// queues the result. The lock is taken twice and not held in between, because IsLive takes it and
// the hook may call functions that do, such as GetCursorPos.
void QueueMouseEvent(UINT message, int x, int y, HWND target) {
    MSG m;
    {
        std::lock_guard lock(g_queueMutex);
        ClampToClipLocked(x, y);
        g_cursor = POINT{x, y};
        switch (message) {
        case WM_LBUTTONDOWN: SetKeyDownLocked(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: SetKeyDownLocked(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN: SetKeyDownLocked(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: SetKeyDownLocked(VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN: SetKeyDownLocked(VK_MBUTTON, true); break;
        case WM_MBUTTONUP: SetKeyDownLocked(VK_MBUTTON, false); break;
        default: break;
        }
        // After the button change, so a WM_LBUTTONDOWN carries MK_LBUTTON and its WM_LBUTTONUP
        // does not.
        m.wParam = MouseKeyFlagsLocked();
    }
    if (!target) target = IsLive(g_capture) ? g_capture : IsLive(g_active) ? g_active : nullptr;
    // With a capture the window is left as chosen; otherwise the message goes down to the child
    // under the pointer. Outside the window it stays with the window itself, with coordinates
    // beyond its edges.
    if (target && !IsLive(g_capture)) {
        const POINT o = ScreenOrigin(target);
        const bool inside =
            x >= o.x && y >= o.y && x < o.x + target->width && y < o.y + target->height;
        if (inside) target = DeepestChildAt(target, x, y);
    }
    const std::uint64_t now = platform::clock::NowMs();
    // The second press becomes a double click if it has the same button and window, comes within
    // 500 ms and lies at most 4 pixels away on each axis: (100, 100) at 1000 and (103, 98) at 1400
    // qualify.
    if (target && (target->classStyle & CS_DBLCLKS) &&
        (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)) {
        if (g_lastDown.message == message && g_lastDown.hwnd == target &&
            now - g_lastDown.at <= kDoubleClickMs &&
            std::abs(g_lastDown.pt.x - x) <= kDoubleClickSlop &&
            std::abs(g_lastDown.pt.y - y) <= kDoubleClickSlop) {
            message = message == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
            // Forgotten after a double click, so a third quick press counts as a new first one.
            g_lastDown = {};
        } else {
            g_lastDown = {message, now, POINT{x, y}, target};
        }
    }
    MOUSEHOOKSTRUCT info;
    info.pt = POINT{x, y};
    info.hwnd = target;
    if (!g_hooks.empty()) {
        HOOKPROC first = g_hooks.front()->proc;
        // Dropping the message does not undo the move: the pointer position and button state have
        // already been stored.
        if (first(HC_ACTION, message, reinterpret_cast<LPARAM>(&info)) != 0) return;
    }
    const POINT o = target ? ScreenOrigin(target) : POINT{};
    m.hwnd = target;
    m.message = message;
    // Relative to the target and possibly negative under capture. Without a target the origin is
    // (0, 0), so they are screen coordinates.
    m.lParam = MAKELPARAM(LOWORD(x - o.x), LOWORD(y - o.y));
    m.time = GetTickCount();
    m.pt = POINT{x, y};
    {
        std::lock_guard lock(g_queueMutex);
        QueueInputLocked(m);
    }
    CurrentBackend().Wake();
}

void QueueActivateApp(bool active) {
    // Collected first and posted afterwards, because PostMessage takes the lock itself.
    std::vector<HWND> tops;
    {
        std::lock_guard lock(g_queueMutex);
        for (HWND h : g_live)
            if (!h->parent) tops.push_back(h);
    }
    // g_live has no order of its own, so the windows are put in creation order to make the
    // sequence predictable.
    std::sort(tops.begin(), tops.end(), [](HWND a, HWND b) {
        auto pos = [](HWND h) {
            return std::find_if(g_allWindows.begin(), g_allWindows.end(),
                                [h](const auto& p) { return p.get() == h; });
        };
        return pos(a) < pos(b);
    });
    for (HWND h : tops) PostMessage(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// Looks without removing, through the filter of the GetMessage that is waiting, so a message which
// that call would not take does not end its wait.
bool HasQueuedMessage() {
    MSG m;
    return FindMessage(&m, g_waitFilter.hwnd, g_waitFilter.lo, g_waitFilter.hi, false);
}

// When the next timer that the waiting call would accept is due, or nothing if there is none. The
// time may already have passed.
std::optional<std::uint64_t> NextTimerDeadline() {
    std::optional<std::uint64_t> best;
    if (!RangeHas(g_waitFilter.lo, g_waitFilter.hi, WM_TIMER)) return best;
    for (const auto& t : g_timers) {
        if (g_waitFilter.hwnd && !(t.hwnd && IsDescendant(g_waitFilter.hwnd, t.hwnd))) continue;
        if (!best || t.due < *best) best = t.due;
    }
    return best;
}

} // namespace platform

namespace platform {
int CursorDisplayCount() { return g_cursorCount; }
} // namespace platform
