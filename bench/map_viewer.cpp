// One page of the map viewer beside a memcpy of the screen's 307,200 bytes in the same run: a
// click on "Next" reads the next map from the store, puts back the map area, draws every square,
// wall and sign, the title and the count line and the page's comments, and copies them to the
// display. Goal: within 50 x memcpy. The label says whether it met it.
#include "world/viewer/map_viewer.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "lib/mapfile_gen.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/explored_map.h"
#include "world/files/file_formats.h"
#include "world/files/game_module.h"
#include "world/files/map_comments.h"
#include "world/files/map_store.h"

#include "busy_map.h"
#include "screen_memcpy.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMaps = 10, kCommentsPerMap = 20;

// Ten busy maps with twenty comments on each; the viewer open on the first. Once a process: the
// benchmark runs its body several times.
void OpenBusyViewer() {
    static bool open = false;
    if (open) return;
    open = true;
    const std::string dir = "/tmp/bench_map_viewer_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    headless::Install();
    kit::ResetKit();
    CreateInterfaceFonts();
    assetgen::AssetSet set;
    assetgen::AddViewerAssets(set);
    assetgen::AddCharsAssets(set);
    set.Archive("DUNGEON.RES").WriteFile("DUNGEON.RES");
    set.Archive("GEN2.RES").WriteFile("GEN2.RES");
    g_dungeonArchive = OpenResourceFile("DUNGEON.RES");
    g_gen2Archive = OpenResourceFile("GEN2.RES");
    g_gameModule.levels = std::make_unique<ModuleLevel[]>(fileformat::kModuleMaxLevels);
    g_gameModule.levelCount = kMaps;
    g_gameModule.header.moduleId = 7;
    for (int i = 0; i < kMaps; ++i) std::strcpy(g_gameModule.levels[i].name, "The Busy Halls");
    OpenMapFile();
    SelectMapFileCharacter(assetgen::MapName20("Bencher").data());
    for (int n = kMaps - 1; n >= 0; --n) {
        LoadMapIntoDungeon(n, 7);
        FillBusyMap(g_exploredMap, 11 + n);
        SaveCurrentMap();
    }
    g_mapComments.Allocate();
    g_mapComments.loaded = true;
    for (int n = 0; n < kMaps; ++n)
        for (int i = 0; i < kCommentsPerMap; ++i) {
            const int x = 20 + (i % 5) * 85, y = 40 + (i / 5) * 100;
            AddMapComment(n, i % 5, x, y, x + 5, y + 14, "A comment of some length");
        }
    g_dungeonLevel = 0;
    g_currentScreen = SCR_MAP_VIEWER;
    g_previousScreen = SCR_TOWN_MAP;
    OpenMapViewer();
    DrawMapViewerScreen(1);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_Memcpy307200);

void BM_MapViewerPage(benchmark::State& state) {
    OpenBusyViewer();
    const double start = CpuNs();
    for (auto _ : state) {
        MapViewerClick(600, 410);
        benchmark::ClobberMemory();
    }
    const double ns = (CpuNs() - start) / static_cast<double>(state.iterations());
    const double ratio = ns / MemcpyNs();
    state.counters["x_memcpy"] = ratio;
    state.SetLabel(ratio <= 50 ? "goal met (within 50 x memcpy)"
                               : "GOAL MISSED (within 50 x memcpy)");
}
BENCHMARK(BM_MapViewerPage);

} // namespace
