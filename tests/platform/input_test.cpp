/*
 * Injects pointer, button, key and activation events into the headless backend and checks what a
 * program sees of them through the Win32 calls: queued messages, the mouse hook, key state, cursor
 * and message boxes. The fixture installs the backend, clears the records and opens a recorder
 * window before each test. A test then injects, drains the queue with TakeAll and compares. The
 * hook callback takes no context argument, so it shares its log, its handle and the swallow switch
 * with the tests through globals.
 */
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "recorder.h"

namespace {

// What the hook was told, plus the state of the queue at that moment, which shows whether it ran
// before the message was queued.
struct HookSeen {
    WPARAM message;
    POINT pt;
    size_t queuedBefore;
};
std::vector<HookSeen> g_hookSeen;
bool g_swallowMoves = false;
HHOOK g_hook = nullptr;

// Each message number in the mouse range is peeked once, so the result is the number of kinds
// waiting: two queued left-button presses count as one. Nothing is removed, so the hook can call
// this without disturbing the test.
size_t QueuedInputCount() {
    size_t n = 0;
    MSG m;
    // Counting needs the messages back in order: peek by range without removal is enough here
    // because the tests only look at whether the queue has grown.
    for (UINT msg = WM_MOUSEFIRST; msg <= WM_MOUSELAST; ++msg)
        if (PeekMessage(&m, nullptr, msg, msg, PM_NOREMOVE)) ++n;
    return n;
}

LRESULT TestMouseHook(int code, WPARAM w, LPARAM l) {
    // Win32 requires a negative code to be passed on unprocessed.
    if (code < 0) return CallNextHookEx(g_hook, code, w, l);
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(l);
    g_hookSeen.push_back({w, info->pt, QueuedInputCount()});
    // A nonzero return drops the message. Only moves are dropped, and only while the switch is on.
    return (g_swallowMoves && w == WM_MOUSEMOVE) ? 1 : 0;
}

class WinInput : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        g_recorded.clear();
        g_hookSeen.clear();
        window = MakeRecorderWindow();
    }
    void TearDown() override {
        // The hook is global, so one left by a test that stopped early would go on recording into
        // the next test.
        if (g_hook) UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
    }
    // Empties the queue in order. Paint messages are removed but not returned, because the
    // window's own painting would upset the counts of input messages.
    std::vector<MSG> TakeAll() {
        std::vector<MSG> out;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_PAINT) out.push_back(m);
        return out;
    }
    HWND window = nullptr;
};

TEST_F(WinInput, ClipCursorClampsInjectedPointsLikeWindows) {
    RECT clip{1, 0, 639, 479}; // right and bottom exclusive
    ClipCursor(&clip);
    struct Case {
        int x, y, wantX, wantY;
    };
    // With exclusive right and bottom edges the pointer can reach 1 to 638 across and 0 to 478
    // down, so 700, 500 ends at 638, 478 and 0, 0 at 1, 0.
    const Case cases[] = {{0, 0, 1, 0},
                          {700, 500, 638, 478},
                          {-5, 200, 1, 200},
                          {320, 240, 320, 240},
                          {638, 478, 638, 478}};
    for (const Case& c : cases) {
        headless::MouseDown(c.x, c.y);
        auto msgs = TakeAll();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), c.wantX) << c.x;
        EXPECT_EQ(GET_Y_LPARAM(msgs[0].lParam), c.wantY) << c.y;
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.wantX);
        EXPECT_EQ(p.y, c.wantY);
        headless::MouseUp(c.x, c.y);
        // The release is drained too, otherwise the next round would find two messages where it
        // expects one.
        TakeAll();
    }
    // A single-point clip (the thumb drag) holds the pointer there.
    RECT point{100, 200, 100, 200};
    // Left equals right here, so exclusive edges would leave no position at all; the pointer must
    // settle on the left and top edge, 100, 200, and not on 99, 199.
    ClipCursor(&point);
    headless::MouseMove(300, 300);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 200);
    ClipCursor(nullptr);
    headless::MouseMove(630, 470);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 630);
}

TEST_F(WinInput, SetCursorPosWarpsTheLogicalPointerAndMakesAMove) {
    RECT clip{1, 0, 639, 479};
    ClipCursor(&clip);
    // The position set by the program goes through the same clip as injected ones, so x becomes 1.
    // It also queues a move message, as if the mouse had moved.
    SetCursorPos(0, 50);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 50);
    auto msgs = TakeAll();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_MOUSEMOVE);
}

// Four events reach the hook but only three messages stay queued, since the second move replaces
// the first. The zero in the first queuedBefore shows that the hook ran before its message was
// queued.
TEST_F(WinInput, MouseHookSeesEveryMouseMessageBeforeItIsQueued) {
    g_hook = SetWindowsHookEx(WH_MOUSE, TestMouseHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    headless::MouseMove(10, 20);
    headless::MouseMove(11, 21); // coalesces in the queue, but the hook sees it
    headless::MouseDown(11, 21);
    headless::MouseUp(11, 21, false);
    ASSERT_EQ(g_hookSeen.size(), 4u);
    EXPECT_EQ(g_hookSeen[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(g_hookSeen[0].pt.x, 10);
    EXPECT_EQ(g_hookSeen[0].queuedBefore, 0u);
    EXPECT_EQ(g_hookSeen[1].pt.y, 21);
    EXPECT_EQ(g_hookSeen[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(g_hookSeen[3].message, WM_LBUTTONUP);
    EXPECT_EQ(TakeAll().size(), 3u);

    // A hook that swallows moves keeps them out of the queue but lets buttons through.
    g_swallowMoves = true;
    // The hook drops this move, so only the right-button press is left in the queue.
    headless::MouseMove(50, 60);
    headless::MouseDown(50, 60, true);
    g_swallowMoves = false;
    auto msgs = TakeAll();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_RBUTTONDOWN);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 50); // the pointer moved all the same

    UnhookWindowsHookEx(g_hook);
    // Cleared so that TearDown doesn't remove the same hook a second time.
    g_hook = nullptr;
    g_hookSeen.clear();
    headless::MouseMove(1, 1);
    EXPECT_TRUE(g_hookSeen.empty());
}

TEST_F(WinInput, KeyboardStateFollowsInjectedKeys) {
    headless::KeyDown(VK_CONTROL);
    // The high bit says the key is down now, the low bit that it was pressed since the last call.
    // This first call uses up the low bit, so the next one finds it clear.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 1, 0); // "pressed since" is read once
    headless::KeyUp(VK_CONTROL);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);

    // A quick press between two polls is still seen.
    headless::KeyPress(VK_UP);
    // The key is already up, so the high bit is clear and the value is exactly 1; reading it
    // resets it to 0.
    EXPECT_EQ(GetAsyncKeyState(VK_UP), 1);
    EXPECT_EQ(GetAsyncKeyState(VK_UP), 0);

    // Num Lock: each press toggles; SetKeyboardState can switch it off.
    BYTE keys[256];
    GetKeyboardState(keys);
    // In the keyboard array the low bit is the toggle state, separate from whether the key is
    // held. One press and release flips it once.
    EXPECT_EQ(keys[VK_NUMLOCK] & 1, 0);
    headless::KeyPress(VK_NUMLOCK);
    GetKeyboardState(keys);
    EXPECT_EQ(keys[VK_NUMLOCK] & 1, 1);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
    keys[VK_NUMLOCK] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);

    // Buttons show in the mouse messages' flags.
    headless::MouseDown(5, 5);
    headless::MouseMove(6, 6);
    auto msgs = TakeAll();
    // The key messages from the steps above are still queued, so only a minimum is asked for and
    // the move is taken from the end.
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs.back().message, WM_MOUSEMOVE);
    EXPECT_EQ(msgs.back().wParam & MK_LBUTTON, MK_LBUTTON);
}

TEST_F(WinInput, KeyMessagesCarryScanCodesAndTransitions) {
    headless::KeyDown(VK_HOME);
    headless::KeyDown(VK_HOME); // auto-repeat
    headless::KeyUp(VK_HOME);
    auto msgs = TakeAll();
    ASSERT_EQ(msgs.size(), 3u);
    // Bits 16 to 23 of lParam hold the scan code, 71 for Home. Bit 30 tells whether the key was
    // already down: 0 for the first press, 1 for the repeat.
    EXPECT_EQ((msgs[0].lParam >> 16) & 0xFF, 71);
    EXPECT_EQ((msgs[0].lParam >> 30) & 1, 0);
    EXPECT_EQ((msgs[1].lParam >> 30) & 1, 1);
    EXPECT_EQ(msgs[2].message, WM_KEYUP);
}

TEST_F(WinInput, MouseCoordinatesAreRelativeToTheTargetWindow) {
    HWND child = CreateWindowEx(0, "Recorder", "edit", WS_CHILD | WS_VISIBLE, 100, 50, 200, 100,
                                window, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    // The child starts at 100, 50, so this press arrives there as 10, 10, while pt keeps the
    // screen position 110. The press at 20, 20 misses the child and goes to the parent.
    headless::MouseDown(110, 60);
    headless::MouseDown(20, 20);
    auto msgs = TakeAll();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].hwnd, child);
    EXPECT_EQ(GET_X_LPARAM(msgs[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(msgs[0].lParam), 10);
    EXPECT_EQ(msgs[1].hwnd, window);
    EXPECT_EQ(msgs[0].pt.x, 110);
}

TEST_F(WinInput, ActivationReachesTopLevelWindows) {
    headless::Activate(false);
    headless::Activate(true);
    // The window records messages only when they are dispatched, so the pending ones are delivered
    // before the record is read.
    headless::DispatchPending();
    std::vector<WPARAM> states;
    for (auto& r : g_recorded)
        if (r.message == WM_ACTIVATEAPP) states.push_back(r.wParam);
    EXPECT_EQ(states, (std::vector<WPARAM>{FALSE, TRUE}));
}

// The cursor is visible while the count is zero or more. Two hides take it to -2, so it needs two
// shows before it appears again.
TEST_F(WinInput, ShowCursorKeepsADisplayCount) {
    EXPECT_TRUE(headless::CursorVisible());
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_FALSE(headless::CursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(headless::CursorVisible());
}

TEST_F(WinInput, MessageBoxesAreRecordedAndAnswered) {
    EXPECT_EQ(
        MessageBox(nullptr, "Could not open file: GEN.RES.", "Morvandel", MB_OK | MB_ICONSTOP),
        IDOK);
    // A prepared answer serves one box: the first question gets IDNO, and the second falls back to
    // the default, IDYES.
    headless::AnswerMessageBoxes({IDNO});
    EXPECT_EQ(MessageBox(window, "Sure?", "Q", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(window, "Again?", "Q", MB_YESNO), IDYES);
    headless::OnMessageBox(
        [](const headless::RecordedMessageBox& b) { return b.caption == "Fatal" ? IDCANCEL : 0; });
    EXPECT_EQ(MessageBox(nullptr, "x", "Fatal", MB_OKCANCEL), IDCANCEL);
    const auto& boxes = headless::MessageBoxes();
    // All four boxes are kept in the order shown, whichever way they were answered.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Could not open file: GEN.RES.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(boxes[1].owner, window);
    EXPECT_EQ(boxes[3].answer, IDCANCEL);
}

} // namespace
