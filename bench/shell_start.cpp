// From the call of WinMain to the Connect As dialog on the screen (headless back end, generated
// assets, updater hand-over off). Goal: under 150 ms; the label says whether it was met.
#include "lib/assets.h"
#include "platform/dialogs/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/settings/registry.h"
#include "shell/winmain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The static flag makes the setup run once per process, however often the benchmark body is
// entered; later entries reuse the same directory and settings.
void PrepareStartDirectory() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string dir = (std::filesystem::temp_directory_path() / "mv-bench-start").string();
    std::filesystem::remove_all(dir);
    assetgen::GenerateAll(dir);
    std::filesystem::current_path(dir);
    // Must come before the key is written, so that the setting goes under this temporary
    // directory.
    SetRegistryDirectory(dir + "/config");
    HKEY k = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", &k, nullptr);
    const uint32_t off = 0;
    RegSetValueEx(k, "AutoUpdate", REG_DWORD, &off, 4);
    RegCloseKey(k);
}

void BM_StartToConnectAs(benchmark::State& state) {
    PrepareStartDirectory();
    double worstMs = 0;
    for (auto _ : state) {
        // WinMain runs again in the same process on each pass, so the back end, kit, window class
        // and quit flag are reset first, outside the timed span.
        headless::Install();
        kit::ResetKit();
        UnregisterClass("Morvandel", nullptr);
        g_quitRequested = 0;
        using Clock = std::chrono::steady_clock;
        Clock::time_point shown{};
        dialogs::SetAnswerer([&](HWND d, const std::string& name) {
            if (name != "CONNECTDLG") return;
            // The time is taken before Cancel is pressed, so closing the dialog and leaving
            // WinMain are not counted.
            shown = Clock::now();
            dialogs::PressButton(d, IDCANCEL);
        });
        std::string commandLine;
        const Clock::time_point start = Clock::now();
        WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
        // The answerer holds references to this pass's locals, so it is removed before they go out
        // of scope.
        dialogs::SetAnswerer(nullptr);
        const double ms = std::chrono::duration<double, std::milli>(shown - start).count();
        // Manual time is in seconds: 120 ms is passed as 0.12.
        state.SetIterationTime(ms / 1000.0);
        worstMs = std::max(worstMs, ms);
    }
    // The slowest pass decides the label: one of 151 ms among twenty misses the goal, whatever the
    // mean.
    state.counters["worst_ms"] = worstMs;
    state.SetLabel(worstMs < 150.0 ? "goal met (< 150 ms)" : "GOAL MISSED (>= 150 ms)");
}
BENCHMARK(BM_StartToConnectAs)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
