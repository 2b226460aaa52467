#pragma once
// What the desktop tests that drive the game window by hand share: the client's message loop run
// until a condition holds, and xdotool commands sent to the game window in the background (they
// type while the loop runs).

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/win/win.h"

namespace desktoptest {

// The client's loop, until done() or the time is up; false when the time ran out.
inline bool Pump(const std::function<bool()>& done, int ms) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    while (!done()) {
        if (static_cast<int>(GetTickCount() - until) >= 0) return false;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            WaitMessageTimeout(10);
        }
    }
    return true;
}

inline void PumpFor(int ms) {
    Pump([] { return false; }, ms);
}

// Focuses the game window, then runs the commands, without waiting for them.
inline void XdotoolInGameWindow(const std::string& commands) {
    const std::string line = "(xdotool search --sync --name 'Morvandel Full Screen' "
                             "windowfocus --sync && " +
                             commands + ") >/dev/null 2>&1 &";
    std::system(line.c_str());
}

} // namespace desktoptest
