// Text output against an image draw. Goal: a 40-character line printed in under 20 microseconds
// (half a microsecond a character); measuring it costs far less, and a 32 x 32 image draw is the
// yardstick of what a frame already pays for a small picture.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/kit/fg.h"
#include "toolkit/ui/text.h"

namespace {

constexpr char kLine[] = "Ziz says: meet me at the west hall gate!";
static_assert(sizeof kLine - 1 == 40);

void Setup() {
    kit::ResetKit();
    CreateInterfaceFonts();
    fg_setcolor(255);
    fg_justify(-1, -1);
}

void BM_PrintLine40(benchmark::State& state) {
    Setup();
    const HFONT fonts[] = {g_fontSmall, g_fontMedium, g_fontLarge};
    const HFONT font = fonts[state.range(0)];
    for (auto _ : state) {
        fg_move(10, 200);
        WinPrintText(font, kLine, 40);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40);
    state.SetLabel("per item: one character");
}
BENCHMARK(BM_PrintLine40)->Arg(0)->Arg(1)->Arg(2);

void BM_MeasureLine40(benchmark::State& state) {
    Setup();
    for (auto _ : state) benchmark::DoNotOptimize(GetTextWidth(g_fontSmall, kLine, 40));
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_MeasureLine40);

// The wraps measure one character at a time with the kept context.
void BM_MeasureLine40ByCharacter(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        BeginTextMeasure(g_fontSmall);
        int width = 0;
        for (int i = 0; i < 40; ++i) {
            SIZE size;
            MeasureText(g_fontSmall, kLine + i, 1, &size);
            width += size.cx;
        }
        EndTextMeasure();
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_MeasureLine40ByCharacter);

void BM_DrawImage32(benchmark::State& state) {
    Setup();
    std::array<uint8_t, 32 * 32> image{};
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 7 ? i : 0);
    for (auto _ : state) {
        fg_move(100, 200);
        fg_drwimage(image.data(), 32, 32);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawImage32);

} // namespace
