// A window that records what reaches its procedure, for the platform tests.
#pragma once

#include <functional>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/win/win.h"

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Recorded> g_recorded;
// Runs inside the procedure before the message is recorded; a test may react (read a socket,
// send a message to itself).
inline std::function<void(HWND, UINT, WPARAM, LPARAM)> g_onMessage;

inline LRESULT RecorderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_NCCREATE && m != WM_CREATE && m != WM_PAINT && m != WM_NCDESTROY)
        g_recorded.push_back({h, m, w, l});
    if (g_onMessage) g_onMessage(h, m, w, l);
    return DefWindowProc(h, m, w, l);
}

inline HWND MakeRecorderWindow(int x = 0, int y = 0, int w = 640, int h = 480) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = "Recorder";
        RegisterClass(&wc);
        registered = true;
    }
    HWND hwnd = CreateWindowEx(0, "Recorder", "rec", WS_POPUP, x, y, w, h, nullptr, nullptr,
                               nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

inline std::vector<UINT> RecordedMessages(UINT lo = 0, UINT hi = 0xFFFFFFFF) {
    std::vector<UINT> out;
    for (const auto& r : g_recorded)
        if (r.message >= lo && r.message <= hi) out.push_back(r.message);
    return out;
}
