/*
 * Checks the window and message calls on the headless back end, which lets a test inject mouse and
 * keyboard input without a screen. Injected input and posted messages are taken out again with
 * PeekMessage or GetMessage, while sent messages go straight to the window procedure. The recorder
 * window logs what its procedure receives in g_recorded and calls g_onMessage, both global. The
 * fixture therefore installs the back end and empties the log before it makes the window. WM_PAINT
 * is skipped wherever order is compared, as a new window may have one waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "recorder.h"

namespace {

// Takes messages out without dispatching them, so no window procedure sees them. It stops at
// WM_QUIT because PeekMessage, unlike GetMessage, returns true for it.
std::vector<UINT> DrainAll() {
    std::vector<UINT> out;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        if (m.message != WM_PAINT) out.push_back(m.message);
    }
    return out;
}

class WinQueue : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        // Emptied before the window is made, so messages from its creation are already in the log
        // when a test starts.
        g_recorded.clear();
        window = MakeRecorderWindow();
    }
    HWND window = nullptr;
};

TEST_F(WinQueue, PostedMessagesComeBeforeInputThenQuit) {
    headless::MouseMove(10, 10);
    headless::KeyDown(VK_UP);
    PostMessage(window, WM_USER + 1, 0, 0);
    // Quitting is requested between the two posts but must be delivered last, after the waiting
    // input too; otherwise both would be lost.
    PostQuitMessage(7);
    PostMessage(window, WM_USER + 2, 0, 0);
    MSG m;
    std::vector<UINT> order;
    // GetMessage returns 0 for WM_QUIT but still fills in m, so the exit code can be read after
    // the loop.
    while (GetMessage(&m, nullptr, 0, 0))
        if (m.message != WM_PAINT) order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_MOUSEMOVE, WM_KEYDOWN}));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(WinQueue, PeekWithoutRemovalLeavesTheMessageAndRangesSelect) {
    PostMessage(window, WM_USER + 3, 11, 22);
    PostMessage(window, WM_COMMAND, 1, 0);
    MSG m;
    // Looking without removing must leave the message in the queue; the drain at the end finds it
    // again.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
    // The range picks the later message first and removes only it.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.message, WM_COMMAND);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(DrainAll(), std::vector<UINT>{WM_USER + 3});
}

// The posted message comes out before the mouse move although it was posted later, since posted
// messages go ahead of input.
TEST_F(WinQueue, InputFlushByRangesKeepsMovesAndOtherMessages) {
    headless::MouseMove(5, 5);
    headless::MouseDown(5, 5);
    PostMessage(window, WM_USER + 3, 0, 0);
    headless::KeyPress('A');
    headless::MouseUp(5, 5);
    headless::MouseDown(6, 6, true);
    MSG m;
    // As the client's input flush does it: buttons one by one, then the keyboard range.
    for (UINT b : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP})
        while (PeekMessage(&m, nullptr, b, b, PM_REMOVE)) {
        }
    // This range spans key downs, key ups and characters, so one loop clears everything the key
    // press queued.
    while (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    // The move after the button press did not coalesce with the first one.
    EXPECT_EQ(DrainAll(), (std::vector<UINT>{WM_USER + 3, WM_MOUSEMOVE}));
}

// A move replaces the one before it only if that is the newest input. 1 and 2 merge to 2, then 3
// and 4 to 4, but not across the button press, which would lose where the pointer was before it.
TEST_F(WinQueue, MouseMovesCoalesceOnlyWhenAdjacent) {
    headless::MouseMove(1, 1);
    headless::MouseMove(2, 2);
    headless::MouseDown(2, 2);
    headless::MouseMove(3, 3);
    headless::MouseMove(4, 4);
    MSG m;
    std::vector<std::pair<UINT, int>> got;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_PAINT) got.push_back({m.message, GET_X_LPARAM(m.lParam)});
    EXPECT_EQ(got, (std::vector<std::pair<UINT, int>>{
                       {WM_MOUSEMOVE, 2}, {WM_LBUTTONDOWN, 2}, {WM_MOUSEMOVE, 4}}));
}

TEST_F(WinQueue, SendMessageReentersTheProcedure) {
    int depth = 0, maxDepth = 0;
    // Every call with w below 3 sends the next one before returning, so w = 0, 1, 2, 3 are open at
    // once and the depth reaches 4. A queued message would give a depth of 1.
    g_onMessage = [&](HWND h, UINT msg, WPARAM w, LPARAM) {
        if (msg != WM_USER + 4) return;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (w < 3) SendMessage(h, WM_USER + 4, w + 1, 0);
        --depth;
    };
    SendMessage(window, WM_USER + 4, 0, 0);
    // The hook refers to locals of this test, so it must be gone before they are.
    g_onMessage = nullptr;
    EXPECT_EQ(maxDepth, 4);
    EXPECT_EQ(RecordedMessages(WM_USER + 4, WM_USER + 4).size(), 4u);
}

TEST_F(WinQueue, DestroyedWindowLosesItsMessagesAndRejectsPosts) {
    PostMessage(window, WM_USER + 1, 0, 0);
    HWND other = MakeRecorderWindow();
    PostMessage(other, WM_USER + 2, 0, 0);
    // Destroying a window drops what was queued for it but not the other window's message.
    // Afterwards posting fails and sending returns 0.
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessage(window, WM_USER + 1, 0, 0));
    EXPECT_EQ(SendMessage(window, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(DrainAll(), std::vector<UINT>{WM_USER + 2});
    // A new window never takes the stale handle's place.
    EXPECT_NE(MakeRecorderWindow(), window);
}

TEST_F(WinQueue, WmCloseThroughDefaultProcedureDestroysChildrenAfterParent) {
    // For a child window the menu argument carries its identifier, which GetDlgItem looks up.
    HWND child = CreateWindowEx(0, "Recorder", "c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, window,
                                reinterpret_cast<HMENU>(42), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetDlgItem(window, 42), child);
    EXPECT_EQ(GetParent(child), window);
    // Forgets the messages from creating both windows, so that just those from closing are
    // compared.
    g_recorded.clear();
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(child));
    std::vector<HWND> destroyed;
    for (auto& r : g_recorded)
        if (r.message == WM_DESTROY) destroyed.push_back(r.hwnd);
    // The parent hears of its end first, while its children still exist and can be reached.
    EXPECT_EQ(destroyed, (std::vector<HWND>{window, child}));
}

TEST_F(WinQueue, TranslateMessageMakesCharactersForTypingKeys) {
    struct Case {
        UINT vk;
        bool shift, control;
        int ch; // 0: none
    };
    // With Control a letter gives its place in the alphabet: Z is 26. Arrow and function keys make
    // no character.
    const Case cases[] = {
        {'A', false, false, 'a'},      {'A', true, false, 'A'},    {'Z', false, true, 26},
        {'5', false, false, '5'},      {'5', true, false, '%'},    {VK_RETURN, false, false, 13},
        {VK_ESCAPE, false, false, 27}, {VK_BACK, false, false, 8}, {VK_TAB, false, false, 9},
        {VK_SPACE, false, false, ' '}, {VK_UP, false, false, 0},   {VK_F12, false, false, 0},
        {VK_OEM_2, true, false, '?'},
    };
    for (const Case& c : cases) {
        // The modifier goes down first, because the character depends on the keys held at that
        // moment.
        if (c.shift) headless::KeyDown(VK_SHIFT);
        if (c.control) headless::KeyDown(VK_CONTROL);
        headless::KeyDown(c.vk);
        MSG m;
        // Skips the modifier's own key-down and anything else queued ahead of the key being
        // tested.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.wParam != c.vk) {
        }
        ASSERT_EQ(m.message, WM_KEYDOWN);
        // The return value must agree with whether a character was posted, which the next peek
        // checks.
        EXPECT_EQ(TranslateMessage(&m) != 0, c.ch != 0) << c.vk;
        MSG ch{};
        const bool got = PeekMessage(&ch, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
        EXPECT_EQ(got, c.ch != 0) << c.vk;
        if (got) {
            EXPECT_EQ(ch.wParam, static_cast<WPARAM>(c.ch)) << c.vk;
        }
        // Released and drained before the next case: a Shift still held would turn its 'a' into
        // 'A'.
        headless::KeyUp(c.vk);
        if (c.shift) headless::KeyUp(VK_SHIFT);
        if (c.control) headless::KeyUp(VK_CONTROL);
        DrainAll();
    }
    // A back end's own character wins over the derived one.
    headless::KeyDown('E', 0xE9);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    TranslateMessage(&m);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0xE9u);
}

TEST_F(WinQueue, PostFromAnotherThreadWakesAWaitingGetMessage) {
    std::thread poster([this] {
        // The delay makes it likely that GetMessage is already waiting on an empty queue, so the
        // post has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessage(window, WM_USER + 9, 1, 2);
    });
    MSG m;
    // The range keeps a pending paint message from ending the wait early.
    ASSERT_TRUE(GetMessage(&m, nullptr, WM_USER, WM_USER + 100));
    poster.join();
    EXPECT_EQ(m.message, WM_USER + 9);
}

TEST_F(WinQueue, WindowTextAndLongPtrRoundTrip) {
    SetWindowText(window, "Morvandel Full Screen");
    char buf[8];
    // Eight bytes hold 7 characters and the terminating null. The return value counts the
    // characters copied, while GetWindowTextLength still gives the full 21.
    EXPECT_EQ(GetWindowText(window, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Morvand");
    EXPECT_EQ(GetWindowTextLength(window), 21);
    SetWindowLongPtr(window, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(RecorderProc));
}

} // namespace
