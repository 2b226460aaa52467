// A full-screen paste and one fade step (a palette change that recolours the shown image), each
// beside a memcpy of the same 307,200 bytes.
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Stands for a window: turns the whole shown image into 32-bit colour on every palette change,
// and the changed rectangle on a paste.
struct RgbDisplay : kit::DisplayBackend {
    kit::RgbTable table;
    std::vector<uint32_t> rgb = std::vector<uint32_t>(kit::kScreenPixels);
    void Present(const kit::DisplayFrame& frame, const kit::Rect& r) override {
        const auto& t = table.For(frame);
        for (int y = r.miny; y <= r.maxy; ++y) {
            const uint8_t* src = &frame.pixels[y * kit::kScreenWidth];
            uint32_t* dst = &rgb[y * kit::kScreenWidth];
            for (int x = r.minx; x <= r.maxx; ++x) dst[x] = t[src[x]];
        }
    }
};

void Setup() {
    kit::ResetKit();
    for (int y = 0; y < 480; ++y) {
        fg_setcolor(y % 256);
        fg_rect(0, 639, y, y);
    }
}

void BM_Memcpy307200(benchmark::State& state) {
    std::vector<uint8_t> a(307200, 1), b(307200);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 307200);
}
BENCHMARK(BM_Memcpy307200);

void BM_FullScreenPaste(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 307200);
}
BENCHMARK(BM_FullScreenPaste);

void BM_FullScreenPasteToRgb(benchmark::State& state) {
    Setup();
    RgbDisplay display;
    kit::SetDisplayBackend(&display);
    for (auto _ : state) {
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        benchmark::ClobberMemory();
    }
    kit::SetDisplayBackend(nullptr);
}
BENCHMARK(BM_FullScreenPasteToRgb);

void BM_FadeStepRecolour(benchmark::State& state) {
    Setup();
    RgbDisplay display;
    kit::SetDisplayBackend(&display);
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    std::array<uint8_t, 768> a{}, b{};
    for (int i = 0; i < 768; ++i)
        a[i] = static_cast<uint8_t>(i), b[i] = static_cast<uint8_t>(i + 1);
    bool flip = false;
    for (auto _ : state) {
        fg_setdacs(0, 256, (flip ? a : b).data());
        flip = !flip;
        benchmark::ClobberMemory();
    }
    kit::SetDisplayBackend(nullptr);
}
BENCHMARK(BM_FadeStepRecolour);

void BM_WholeFadeToBlack(benchmark::State& state) {
    Setup();
    RgbDisplay display;
    kit::SetDisplayBackend(&display);
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    std::array<uint8_t, 768> full{};
    full.fill(255);
    for (auto _ : state) {
        fg_setdacs(0, 256, full.data());
        FadeToBlack(1); // 200 steps
    }
    kit::SetDisplayBackend(nullptr);
}
BENCHMARK(BM_WholeFadeToBlack)->Unit(benchmark::kMillisecond);

} // namespace
