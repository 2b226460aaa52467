// CPU the client uses while it shows the town map and nothing happens, over 10 s of real time:
// the game window (whose 10 ms timer runs only while its handler can act) and the message loop of
// the start, on the headless back end in real time. Goal: below 1% of one core; the label says
// whether it was met.
#include "common/screens.h"
#include "lib/assets.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void BM_IdleOnTheTownMap(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / "mv-bench-idle").string();
    std::filesystem::remove_all(dir);
    assetgen::GenerateAll(dir);
    std::filesystem::current_path(dir);
    GetCurrentDirectory(260, g_startDirectory.data());
    headless::Install();
    kit::ResetKit();
    InstallProgramCalls();
    OpenResourceArchives();

    WNDCLASS wc{};
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0,
                                 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    g_mainWindow = window;
    ShowWindow(window, SW_SHOW);
    g_screenBuffer = fg_vballoc(640, 480);
    fg_vbopen(g_screenBuffer);
    SetTimer(window, 1, 10, nullptr);
    g_initDone = g_appActive = g_screenShown = 1;
    SwitchScreen(SCR_TOWN_MAP);

    double percent = 0;
    for (auto _ : state) {
        headless::UseRealTime(true);
        headless::At(headless::NowMs() + 10000, [window] { PostMessage(window, WM_CLOSE, 0, 0); });
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        RunMessageLoop();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        percent = 100.0 * (CpuSeconds() - cpu) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.SetLabel(percent < 1.0 ? "goal met (< 1% of a core)" : "GOAL MISSED (>= 1% of a core)");
}
BENCHMARK(BM_IdleOnTheTownMap)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
