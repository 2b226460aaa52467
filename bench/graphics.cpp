// A full-screen paste and one fade step (a palette change that recolours the shown image), each
// beside a memcpy of the same 307,200 bytes in the same run. Goals: a paste within 4 x memcpy,
// a whole fade (200 steps) under 100 ms of CPU; the label of each says whether it met its goal.
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"

#include "screen_memcpy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Stands for a window: the shown image in 32-bit colour, converted as the desktop does it.
struct RgbDisplay : kit::DisplayBackend {
    kit::RgbTable table;
    std::vector<uint32_t> rgb = std::vector<uint32_t>(kit::kScreenPixels);
    void Present(const kit::DisplayFrame& frame, const kit::Rect& r) override {
        kit::ConvertToRgb(frame, r, table, rgb.data(), kit::kScreenWidth);
    }
};

void Setup() {
    kit::ResetKit();
    for (int y = 0; y < 480; ++y) {
        fg_setcolor(y % 256);
        fg_rect(0, 639, y, y);
    }
}

void Report(benchmark::State& state, double stepNs, double memcpyNs) {
    state.counters["x_memcpy"] = stepNs / memcpyNs;
}

BENCHMARK(BM_Memcpy307200);

// The paste into the display's image: the goal.
void BM_FullScreenPaste(benchmark::State& state) {
    Setup();
    const double start = CpuNs();
    for (auto _ : state) {
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        benchmark::ClobberMemory();
    }
    const double step = (CpuNs() - start) / state.iterations();
    const double memcpyNs = MemcpyNs();
    Report(state, step, memcpyNs);
    state.SetLabel(step <= 4 * memcpyNs ? "goal met (within 4 x memcpy)"
                                        : "GOAL MISSED (within 4 x memcpy)");
    state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_FullScreenPaste);

// The same with a window's colour conversion of the pasted rectangle.
void BM_FullScreenPasteToRgb(benchmark::State& state) {
    Setup();
    RgbDisplay display;
    kit::SetDisplayBackend(&display);
    const double start = CpuNs();
    for (auto _ : state) {
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        benchmark::ClobberMemory();
    }
    Report(state, (CpuNs() - start) / state.iterations(), MemcpyNs());
    kit::SetDisplayBackend(nullptr);
}
BENCHMARK(BM_FullScreenPasteToRgb);

// One fade step: a new palette, the whole shown image recoloured.
void BM_FadeStepRecolour(benchmark::State& state) {
    Setup();
    RgbDisplay display;
    kit::SetDisplayBackend(&display);
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    std::array<uint8_t, 768> a{}, b{};
    for (int i = 0; i < 768; ++i)
        a[i] = static_cast<uint8_t>(i), b[i] = static_cast<uint8_t>(i + 1);
    bool flip = false;
    const double start = CpuNs();
    for (auto _ : state) {
        fg_setdacs(0, 256, (flip ? a : b).data());
        flip = !flip;
        benchmark::ClobberMemory();
    }
    const double step = (CpuNs() - start) / state.iterations();
    Report(state, step, MemcpyNs());
    state.counters["fade_ms"] = step * 200 / 1e6;
    state.SetLabel(step * 200 < 100e6 ? "goal met (200 steps under 100 ms)"
                                      : "GOAL MISSED (200 steps under 100 ms)");
    kit::SetDisplayBackend(nullptr);
}
BENCHMARK(BM_FadeStepRecolour);

// A whole fade to black as the screens run it (step time 0 for durations 1 and 2).
void BM_WholeFadeToBlack(benchmark::State& state) {
    Setup();
    RgbDisplay display;
    kit::SetDisplayBackend(&display);
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    std::array<uint8_t, 768> full{};
    full.fill(255);
    for (auto _ : state) {
        fg_setdacs(0, 256, full.data());
        FadeToBlack(1);
    }
    kit::SetDisplayBackend(nullptr);
}
BENCHMARK(BM_WholeFadeToBlack)->Unit(benchmark::kMillisecond);

} // namespace
