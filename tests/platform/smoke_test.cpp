/*
 * Takes one window from class registration to the end of its message loop; the procedure counts
 * WM_CREATE and answers WM_DESTROY with a quit.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/win/win.h"

namespace {
int g_created = 0;
LRESULT SmokeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CREATE) ++g_created;
    if (m == WM_DESTROY) PostQuitMessage(3);
    return DefWindowProc(h, m, w, l);
}
} // namespace

TEST(PlatformSmoke, WindowLifecycleEndsTheLoop) {
    headless::Install();
    WNDCLASS wc;
    wc.lpfnWndProc = SmokeProc;
    wc.lpszClassName = "Smoke";
    ASSERT_NE(RegisterClass(&wc), 0);
    // Class names ignore case, so "smoke" must find "Smoke".
    HWND h = CreateWindowEx(0, "smoke", "t", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(g_created, 1);
    PostMessage(h, WM_CLOSE, 0, 0);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    // WM_QUIT ends the loop and carries the exit code.
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(IsWindow(h));
}
