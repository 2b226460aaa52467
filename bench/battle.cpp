// The battle screen's costs, headless:
// - one animation frame (put back what the last cell covered or save what the next one covers,
//   the cell copied and turned and drawn, the dirty rectangles copied to the display), in place
//   (mode 0) and as a missile (mode 3), for cells of 32, 64 and 100 pixels, beside a plain memcpy
//   of the same bytes in the same run; goal: a frame within 8 times that memcpy at 64 pixels;
// - the CPU the battle screen takes while nothing moves, over 10 s of real time in the message
//   loop; goal: below 1% of one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/anim_engine.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "lib/assets.h"
#include "lib/can_writer.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"

#include "idle_cpu.h"

namespace {

constexpr int kSlot = 7;
constexpr int kFrames = 1000;

// The battle screen up once per process, from generated assets in a scratch directory.
void BattleScreenUp() {
    static bool up = false;
    if (up) return;
    up = true;
    const std::string dir = (std::filesystem::temp_directory_path() / "mv-bench-battle").string();
    std::filesystem::remove_all(dir);
    assetgen::GenerateAll(dir);
    std::filesystem::current_path(dir);
    headless::Install();
    kit::ResetKit();
    OpenResourceArchives();
    CreateInterfaceFonts();
    g_appActive = g_initDone = g_screenShown = 1;
    RegisterBattleHostMessages();
    std::vector<uint8_t> start = {0x4C, 0, 5, 9, 1, 0, 0};
    for (int room = 0; room < 9; ++room) start.insert(start.end(), {0, 0, 1, 0});
    DispatchHostMessage(start.data(), static_cast<int>(start.size()));
}

// A file of n-pixel cells whose walk (action 2) has many frames.
void LoadLongAnimation(int n) {
    assetgen::CanAnimation a;
    a.cellSize = n;
    for (int i = 0; i < 8; ++i)
        a.colours.push_back({static_cast<uint8_t>(i + 1), static_cast<uint8_t>(8 * i), 20, 40});
    for (int c = 0; c < 8; ++c) {
        std::vector<uint8_t> cell(static_cast<size_t>(n) * n, 0);
        for (int y = n / 4; y < n - n / 4; ++y)
            for (int x = n / 4; x < n - n / 4; ++x)
                cell[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>((x + y + c) % 8 + 1);
        a.cells.push_back(std::move(cell));
    }
    a.frames[0] = {0};
    for (int f = 0; f < kFrames; ++f) a.frames[1].push_back(static_cast<int16_t>(f % 8));
    LoadCanImage(assetgen::WriteCan(a), kSlot);
    g_combatants[kSlot].x = 2;
    g_combatants[kSlot].y = 2;
    g_combatants[kSlot].facing = 2;
}

void Restart(int mode) {
    g_animBusy = 0;
    if (mode == ANIM_MISSILE)
        StartAnimation(0, 0, 11, 11, 2, kSlot, 3, 1000, ANIM_MISSILE);
    else
        StartAnimation(2, 2, 2, 2, 2, kSlot, 2, 1000, ANIM_IN_PLACE);
}

// The bytes one frame moves: in place, the background put back under the last cell, the cell
// drawn and the rectangle shown; a missile puts back its block and shows that place (a cell
// each), saves the block at the next, draws the cell there and shows the cell's rectangle.
size_t FrameBytes(int n, int mode) {
    const size_t cell = static_cast<size_t>(n) * n, shown = static_cast<size_t>(n + 4) * (n + 2);
    if (mode == ANIM_MISSILE) return 4 * cell + shown;
    return static_cast<size_t>(n + 2) * (n + 2) + cell + shown;
}

void BM_AnimationFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    BattleScreenUp();
    LoadLongAnimation(n);
    Restart(mode);
    double frameSeconds = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            if (!g_animBusy) Restart(mode);
            NextAnimCell();
        }
        frameSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += 100;
    }
    // The same bytes through memcpy, in the same run.
    const size_t bytes = FrameBytes(n, mode);
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    const auto t0 = std::chrono::steady_clock::now();
    const long copies = 20000;
    for (long i = 0; i < copies; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double copySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / copies;
    const double ratio = (frameSeconds / frames) / copySeconds;
    state.counters["frame_us"] = 1e6 * frameSeconds / frames;
    state.counters["memcpy_us"] = 1e6 * copySeconds;
    state.counters["times_memcpy"] = ratio;
    if (n == 64)
        state.SetLabel(ratio <= 8 ? "goal met (within 8x memcpy)" : "GOAL MISSED (over 8x memcpy)");
    g_animBusy = 0;
}
BENCHMARK(BM_AnimationFrame)
    ->ArgNames({"mode", "cell"})
    ->Args({ANIM_IN_PLACE, 32})
    ->Args({ANIM_IN_PLACE, 64})
    ->Args({ANIM_IN_PLACE, 100})
    ->Args({ANIM_MISSILE, 32})
    ->Args({ANIM_MISSILE, 64})
    ->Args({ANIM_MISSILE, 100})
    ->Unit(benchmark::kMicrosecond);

void BM_IdleBattleScreen(benchmark::State& state) {
    BattleScreenUp();
    g_battleEvents.Reset();
    HWND window = OpenIdleGameWindow();
    g_currentScreen = SCR_BATTLE;
    g_frameWorkOn = 1;
    MeasureIdleCpu(state, window);
}
BENCHMARK(BM_IdleBattleScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
