// The arena screen's costs, headless:
// - one scene frame with 20 walking figures and 5 missiles in flight (the tiles under them
//   repainted, their cells drawn, the rectangles pasted), beside a plain memcpy of the same bytes
//   in the same run; goal: a frame within 10 times that memcpy;
// - the CPU the arena screen takes while nothing moves, over 10 s of real time in the message
//   loop; goal: below 1% of one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "arena/arena.h"
#include "arena/arena_map.h"
#include "arena/arena_scene.h"
#include "common/char_record.h"
#include "common/screens.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"

namespace {

constexpr int kWalkers = 20;
constexpr int kMissiles = 5;
constexpr int kFirstWalker = 10;

double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void Send(const std::vector<uint8_t>& payload) {
    DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
}

std::vector<uint8_t> Block(int bx, int by) {
    std::vector<uint8_t> b(188, 55); // the floor's grid everywhere
    b[0] = 0x76;
    b.resize(188);
    b[185] = static_cast<uint8_t>(bx);
    b[186] = static_cast<uint8_t>(by);
    return b;
}

// The arena screen up once per process, from generated assets in a scratch directory: the whole
// map, the own player on (20, 20).
void ArenaScreenUp() {
    static bool up = false;
    if (up) return;
    up = true;
    const std::string dir = (std::filesystem::temp_directory_path() / "mv-bench-arena").string();
    std::filesystem::remove_all(dir);
    assetgen::GenerateAll(dir);
    std::filesystem::current_path(dir);
    GetCurrentDirectory(260, g_startDirectory.data());
    headless::Install();
    kit::ResetKit();
    OpenResourceArchives();
    CreateInterfaceFonts();
    g_appActive = g_initDone = g_screenShown = 1;
    std::strcpy(g_ownChar.name, "Borin");
    g_chosenTeam = 1;
    // Without its claims the join would be dropped and nothing drawn.
    RegisterArenaHostMessages();
    std::vector<uint8_t> join = {0x78, 1, 0, 20, 20, 3, 3, 0};
    const std::vector<uint8_t> first = Block(1, 1);
    join.insert(join.end(), first.begin() + 1, first.end());
    Send(join);
    for (int k = 0; k < 400; ++k)
        if (k != 21) Send(Block(k % 20, k / 20));
}

void Walk(int i) {
    const int id = kFirstWalker + i, x = 15 + i % 10, y = 15 + (i / 10) * 5;
    SetArenaPlayer(x, y, 2, id, "Walker", i % 6, 0, 5, i % 3);
    g_arenaScene.StartWalkAnim(id, x, y, 94, 2, 32, 1, 0, 1, 1);
}

void Shoot(int i) {
    g_arenaScene.StartMissileAnim(i % 2 ? 156 : 153, (14 + i) * 32, 14 * 32, (14 + i) * 32, 26 * 32,
                                  400, ARENA_LAYER_CAST_MISSILE, 3, 0, 1);
}

int Missiles() {
    int n = 0;
    for (int i = 0; i < kArenaObjectCount; ++i)
        n += g_arenaScene.Object(i).used && g_arenaScene.Object(i).state == ARENA_MISSILE;
    return n;
}

void BM_SceneFrame(benchmark::State& state) {
    ArenaScreenUp();
    if (g_currentScreen != SCR_ARENA_BATTLE) {
        state.SkipWithError("the join did not open the arena screen");
        return;
    }
    for (int i = 0; i < kWalkers; ++i) Walk(i);
    for (int i = 0; i < kMissiles; ++i) Shoot(i);
    double frameSeconds = 0;
    long frames = 0;
    for (auto _ : state) {
        // Walks of 32 steps and flights of some 20: keep them going between the timed frames.
        for (int i = 0; i < kWalkers; ++i)
            if (g_arenaScene.IsSeatIdle(kFirstWalker + i)) Walk(i);
        for (int m = Missiles(); m < kMissiles; ++m) Shoot(m);
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < 10; ++f) {
            headless::AdvanceClock(20);
            g_arenaScene.Draw(1, 1);
        }
        frameSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += 10;
    }
    // What a frame moves at least: per figure and missile the four tiles under it repainted,
    // its cell drawn, and the four tiles' rectangles copied to the display.
    const size_t bytes =
        static_cast<size_t>(kWalkers + kMissiles) * (4 * 1024 + 1024 + 4 * 33 * 33);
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
    state.SetLabel(ratio <= 10 ? "goal met (within 10x memcpy)" : "GOAL MISSED (over 10x memcpy)");
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleArenaScreen(benchmark::State& state) {
    ArenaScreenUp();
    if (g_currentScreen != SCR_ARENA_BATTLE) {
        state.SkipWithError("the join did not open the arena screen");
        return;
    }
    // Nothing moves: the walkers and missiles of the other benchmark are gone.
    for (int i = 0; i < kWalkers; ++i) g_arenaScene.ReleaseSeat(kFirstWalker + i);
    WNDCLASS wc{};
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0,
                                 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    g_mainWindow = window;
    ShowWindow(window, SW_SHOW);
    SetTimer(window, 1, 10, nullptr);
    g_currentScreen = SCR_ARENA_BATTLE;
    g_frameWorkOn = 1;
    double percent = 0, wakeups = 0;
    for (auto _ : state) {
        headless::UseRealTime(true);
        headless::At(headless::NowMs() + 10000, [window] { PostMessage(window, WM_CLOSE, 0, 0); });
        const double cpu = CpuSeconds();
        const uint64_t waits = g_messageLoopWaits;
        const auto start = std::chrono::steady_clock::now();
        RunMessageLoop();
        wakeups = static_cast<double>(g_messageLoopWaits - waits);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        percent = 100.0 * (CpuSeconds() - cpu) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["waits_per_s"] = wakeups / 10.0;
    state.SetLabel(percent < 1.0 ? "goal met (< 1% of a core)" : "GOAL MISSED (>= 1% of a core)");
}
BENCHMARK(BM_IdleArenaScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
