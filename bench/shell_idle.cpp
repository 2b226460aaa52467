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

#include "idle_cpu.h"

#include <filesystem>
#include <string>

namespace {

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

    HWND window = OpenIdleGameWindow();
    g_screenBuffer = fg_vballoc(640, 480);
    fg_vbopen(g_screenBuffer);
    g_initDone = g_appActive = g_screenShown = 1;
    SwitchScreen(SCR_TOWN_MAP);
    MeasureIdleCpu(state, window);
}
BENCHMARK(BM_IdleOnTheTownMap)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
