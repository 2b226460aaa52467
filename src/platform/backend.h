// What a back end provides to the core of the layer, and what the core offers back ends: the
// input queue, the clock, and the sockets to watch. The headless back end is installed unless
// another one is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <poll.h>

#include "platform/win/win.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;

    // The one wait primitive: return when a message may be queued (input arrived, a socket is
    // ready, another thread posted) or when the clock reaches deadlineMs (clock::NowMs time).
    // No deadline: wait until something happens (a back end may return early).
    virtual void Wait(std::optional<std::uint64_t> deadlineMs) = 0;
    // Any thread: a message was posted, end a Wait in progress.
    virtual void Wake() = 0;
    // Called on every look at the queue (PeekMessage, GetMessage): gather waiting events
    // without blocking. Must not run client code.
    virtual void Pump() {}
    // Sleep in the back end's time.
    virtual void Sleep(std::uint32_t ms) = 0;

    // Presents a message box and returns the button.
    virtual int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption,
                               UINT type) = 0;

    // Notices of state the core keeps; a back end shows them as it can.
    virtual void CursorVisibilityChanged(bool /*visible*/) {}
    virtual void CursorClipChanged(const RECT* /*clip or null*/) {}
    virtual void CursorWarped(int /*x*/, int /*y*/) {}
    virtual void WindowCreated(HWND) {}
    virtual void WindowDestroyed(HWND) {}
    virtual void WindowShown(HWND, bool /*visible*/) {}
    virtual void WindowTextChanged(HWND) {}
    virtual void WindowMoved(HWND) {}
};

// Replaces the back end (null puts the headless one back). Call before anything else runs.
void InstallBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();

// ---- The clock ------------------------------------------------------------------------------
namespace clock {
// Milliseconds since the program started (or since the last Reset), monotonic.
std::uint64_t NowMs();
// Microseconds, same source.
std::uint64_t NowUs();
// Virtual: time moves only by Advance. Real: the monotonic system clock.
void SetVirtual(bool isVirtual);
bool IsVirtual();
void Advance(std::uint64_t ms);
// Moves a virtual clock forward to ms (never back).
void AdvanceTo(std::uint64_t ms);
// GetTickCount = tick base + NowMs, truncated to 32 bits.
void SetTickBase(std::uint32_t base);
} // namespace clock

// ---- Input from back ends -------------------------------------------------------------------
// Called on the client's thread (GTK callbacks and tests run there); they update the key and
// pointer state and queue messages behind the posted ones. Only PostMessage may be called from
// other threads. Coordinates are screen pixels of the 640 x 480
// image. A null window means the focus window for keys and the active window for the mouse.

// Key down or up with the virtual key; ch is the Windows-1252 character the key makes on this
// keyboard (0: let TranslateMessage derive it). Updates the keyboard state.
void QueueKeyEvent(bool down, UINT vk, std::uint32_t ch = 0, HWND target = nullptr);
// A WM_CHAR that is not tied to a key (input methods, pasted text).
void QueueCharEvent(std::uint32_t ch, HWND target = nullptr);
// WM_MOUSEMOVE or a button message. The point is clamped to the cursor clip, becomes the
// logical pointer, passes the mouse hook, and is queued unless the hook drops it. Mouse moves
// coalesce with a mouse move still waiting at the end of the input queue.
void QueueMouseEvent(UINT message, int x, int y, HWND target = nullptr);
// WM_ACTIVATEAPP to every top-level window, posted.
void QueueActivateApp(bool active);

// Registers a class the system provides without the program registering it ("EDIT"); false
// for any other name.
bool RegisterSystemClass(const char* name);

// ---- Queue state for wait loops -------------------------------------------------------------
// True when the waiting GetMessage (or, outside one, PeekMessage without a filter) would find
// something, timers due included. Looks only at what is queued: waits gather while they wait.
bool HasQueuedMessage();
// The clock time at which the next timer falls due, if any timer is set.
std::optional<std::uint64_t> NextTimerDeadline();
// The window that keys go to and the active window.
HWND InputFocusWindow();

// ---- Sockets --------------------------------------------------------------------------------
namespace net {
// The descriptors the socket layer watches now, with the events it waits for. Recompute after
// every delivery: the set changes as notices are posted and re-enabled.
std::vector<pollfd> WatchedPollFds();
// Turns readiness (revents filled in by poll or by GLib) into the notices of WSAAsyncSelect.
// Returns true when a notice was posted.
bool DeliverSocketReadiness(std::span<const pollfd> ready);
// poll over the watched sockets and an optional extra descriptor (a back end's wake-up), for at
// most timeoutMs real milliseconds (0: no wait, -1: no bound). Returns true when a notice was
// posted or the extra descriptor became readable.
bool PollSocketNotices(int timeoutMs, int extraFd = -1);
// Host look-ups whose worker has not posted yet. Virtual time must not jump past them: their
// answer comes in real time.
bool LookupsInFlight();
} // namespace net

} // namespace platform
