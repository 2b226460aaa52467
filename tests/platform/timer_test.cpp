/*
 * Tests timers, message waits and clocks, nearly all on a virtual clock that moves when told to,
 * so exact millisecond counts can be expected. Timer tests share a recorder window: TimersNow
 * dispatches what is due and reads the WM_TIMER ids back from g_recorded. Clock tests need no
 * window and compare the time functions with each other. The last test covers the C library's
 * random numbers.
 */
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "recorder.h"

namespace {

class WinTimers : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        g_recorded.clear();
        window = MakeRecorderWindow();
    }
    // Dispatches what is due now and returns the WM_TIMER ids seen.
    std::vector<WPARAM> TimersNow() {
        // Cleared first, so the result holds the ids of this call alone; whatever was recorded
        // before is lost.
        g_recorded.clear();
        headless::DispatchPending();
        std::vector<WPARAM> ids;
        for (auto& r : g_recorded)
            if (r.message == WM_TIMER) ids.push_back(r.wParam);
        return ids;
    }
    HWND window = nullptr;
};

TEST_F(WinTimers, FireByPeriodAndCoalesceMissedPeriods) {
    ASSERT_EQ(SetTimer(window, 1, 10, nullptr), 1u);
    EXPECT_TRUE(TimersNow().empty());
    // The limit is exact: nothing at 9 ms, one message at 10.
    headless::AdvanceClock(9);
    EXPECT_TRUE(TimersNow().empty());
    headless::AdvanceClock(1);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{1});
    // Ten periods late: one message, and the next a full period after it.
    headless::AdvanceClock(100);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{1});
    headless::AdvanceClock(9);
    EXPECT_TRUE(TimersNow().empty());
    headless::AdvanceClock(1);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{1});
}

TEST_F(WinTimers, KillTimerStopsItAndResetReplaces) {
    SetTimer(window, 1, 10, nullptr);
    SetTimer(window, 2, 30, nullptr);
    SetTimer(window, 1, 50, nullptr); // same id: replaced, not doubled
    headless::AdvanceClock(30);
    // The first setting of timer 1 would have fired at 10 ms; seeing only id 2 shows that it was
    // replaced.
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{2});
    EXPECT_TRUE(KillTimer(window, 2));
    EXPECT_FALSE(KillTimer(window, 2));
    // 30 + 20 = 50 ms, the new period of timer 1 counted from its second SetTimer.
    headless::AdvanceClock(20);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{1});
    headless::AdvanceClock(100);
    EXPECT_EQ(TimersNow(), std::vector<WPARAM>{1});
    DestroyWindow(window);
    // Timer 1 was still running; destroying its window must remove it and leave no deadline.
    EXPECT_FALSE(platform::NextTimerDeadline().has_value());
}

TEST_F(WinTimers, GetMessageJumpsTheVirtualClockToTheNextTimer) {
    SetTimer(window, 5, 250, nullptr);
    const auto start = headless::NowMs();
    MSG m;
    // With no timer due yet, the call moves the clock on instead of blocking.
    ASSERT_TRUE(GetMessage(&m, nullptr, WM_TIMER, WM_TIMER));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(headless::NowMs() - start, 250u);
}

TEST_F(WinTimers, WaitMessageTimeoutEndsAtItsBoundOrTheNextTimer) {
    // One way for a wait to end: result is TRUE when a message or timer ended it and FALSE at the
    // bound; moved is the virtual time it took.
    struct Case {
        const char* what;
        UINT timerMs; // 0: no timer
        bool posted;
        DWORD boundMs;
        BOOL result;
        uint64_t moved;
    };
    const Case cases[] = {
        {"nothing to wait for: the bound", 0, false, 10, FALSE, 10},
        {"a later timer: the bound", 250, false, 10, FALSE, 10},
        {"an earlier timer: the timer", 30, false, 100, TRUE, 30},
        {"a message waiting: at once", 30, true, 100, TRUE, 0},
        {"no bound: a look only", 0, false, 0, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share a window, so messages left by the row before are dispatched and its timer
        // killed; either could end the next wait early.
        headless::DispatchPending();
        KillTimer(window, 1);
        if (c.timerMs) SetTimer(window, 1, c.timerMs, nullptr);
        if (c.posted) PostMessage(window, WM_USER, 0, 0);
        const auto start = headless::NowMs();
        EXPECT_EQ(WaitMessageTimeout(c.boundMs), c.result);
        EXPECT_EQ(headless::NowMs() - start, c.moved);
    }
}

TEST_F(WinTimers, RunForDeliversEveryPeriodOnce) {
    SetTimer(window, 1, 10, nullptr);
    headless::RunFor(1000);
    // 1000 / 10 = 100: RunFor must deliver at each deadline, whereas one large AdvanceClock merges
    // the missed periods.
    EXPECT_EQ(RecordedMessages(WM_TIMER, WM_TIMER).size(), 100u);
}

int g_procCalls = 0;
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) { ++g_procCalls; }

TEST_F(WinTimers, ThreadTimerWithProcedure) {
    // Without a window the id passed in is not used; the returned one is needed to kill the timer.
    const UINT_PTR id = SetTimer(nullptr, 0, 20, CountingTimerProc);
    EXPECT_NE(id, 0u);
    headless::AdvanceClock(20);
    headless::DispatchPending();
    EXPECT_EQ(g_procCalls, 1);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST(WinClocks, TickCountWrapsPast32Bits) {
    headless::Install();
    // Picks the base so that base plus the current time is 0xFFFFFFFA, whatever the clock shows.
    // Ten more wrap to 4: six reach zero, four remain.
    headless::SetTickBase(0xFFFFFFFFu - 5 - static_cast<std::uint32_t>(headless::NowMs()));
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFAu);
    headless::AdvanceClock(10);
    EXPECT_EQ(GetTickCount(), 4u);
    // Unsigned differences still measure the time across the wrap.
    EXPECT_EQ(GetTickCount() - 0xFFFFFFFAu, 10u);
}

TEST(WinClocks, SleepAndEveryClockMoveTogether) {
    headless::Install();
    LARGE_INTEGER f, c0, c1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c0);
    const DWORD t0 = GetTickCount();
    const long p0 = ProcessClock();
    const std::time_t cal0 = CalendarTime();
    const auto real0 = std::chrono::steady_clock::now();
    Sleep(5000);
    QueryPerformanceCounter(&c1);
    EXPECT_EQ(GetTickCount() - t0, 5000u);
    EXPECT_EQ(ProcessClock() - p0, 5 * PROCESS_CLOCKS_PER_SEC);
    EXPECT_EQ((c1.QuadPart - c0.QuadPart) / f.QuadPart, 5);
    // Calendar time counts whole seconds, so one second of margin is left.
    EXPECT_GE(CalendarTime() - cal0, 4);
    EXPECT_LT(std::chrono::steady_clock::now() - real0, std::chrono::seconds(1));
}

TEST(WinClocks, ScheduledActionsRunWhenTheirTimeComes) {
    headless::Install();
    std::vector<std::uint64_t> ran;
    const auto t = headless::NowMs();
    headless::At(t + 300, [&] { ran.push_back(headless::NowMs() - t); });
    headless::At(t + 100, [&] { ran.push_back(headless::NowMs() - t); });
    Sleep(200);
    // Added in reverse order, but run by time: 100 lies within the 200 ms sleep, 300 does not.
    EXPECT_EQ(ran, std::vector<std::uint64_t>{100});
    headless::AdvanceClock(150);
    // The clock ends at 350, yet the action reads 300, so it runs at its own time and not after
    // the jump.
    EXPECT_EQ(ran, (std::vector<std::uint64_t>{100, 300}));
}

TEST(WinClocks, RealTimeModeMoves) {
    headless::Install();
    headless::UseRealTime(true);
    const DWORD t0 = GetTickCount();
    Sleep(30);
    // Leaves 5 ms of tolerance for real clocks.
    EXPECT_GE(GetTickCount() - t0, 25u);
    headless::UseRealTime(false);
    const auto v = headless::NowMs();
    EXPECT_GE(v, static_cast<std::uint64_t>(t0));
}

} // namespace

namespace {

// The C library's generator as the client was written for it: 15 bits, the classic sequence.
TEST(CrtRandom, FifteenBitsAndTheClassicSequence) {
    CrtSrand(1);
    EXPECT_EQ(CrtRand(), 41);
    EXPECT_EQ(CrtRand(), 18467);
    EXPECT_EQ(CrtRand(), 6334);
    CrtSrand(12345);
    for (int i = 0; i < 10000; ++i) {
        const int v = CrtRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CRT_RAND_MAX);
        // At the top of the range, 32767 * 20 / 32768 gives 19.
        ASSERT_LT(v * 20 / (CRT_RAND_MAX + 1), 20); // the ambient sounds' chance stays in range
    }
}

} // namespace
