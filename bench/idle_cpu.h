#pragma once
// The idle benchmarks' yardstick: the game window with its 10 ms timer, and the CPU the client's
// message loop uses over 10 s of real time on the headless back end. Goal: below 1% of a core.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "common/program.h"
#include "platform/headless/headless.h"
#include "shell/main_window.h"
#include "shell/winmain.h"

// The window as the start makes it, shown, with its timer running.
inline HWND OpenIdleGameWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0,
                                 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    g_mainWindow = window;
    ShowWindow(window, SW_SHOW);
    SetTimer(window, 1, 10, nullptr);
    return window;
}

// Runs the message loop for 10 s of real time, then closes the window; reports the share of a
// core it took.
inline void MeasureIdleCpu(benchmark::State& state, HWND window) {
    const auto cpuSeconds = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec / 1e9;
    };
    double percent = 0;
    for (auto _ : state) {
        headless::UseRealTime(true);
        headless::At(headless::NowMs() + 10000, [window] { PostMessage(window, WM_CLOSE, 0, 0); });
        const double cpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        RunMessageLoop();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        percent = 100.0 * (cpuSeconds() - cpu) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.SetLabel(percent < 1.0 ? "goal met (< 1% of a core)" : "GOAL MISSED (>= 1% of a core)");
}
