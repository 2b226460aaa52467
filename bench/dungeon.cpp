// The dungeon's drawing beside a memcpy of the screen's 307,200 bytes in the same run. Goals:
// the first-person view in its worst case within 100 x memcpy and facing a wall within a third
// of that; the whole automap within 50 x memcpy; the automap's work of one step within a fifth
// of the whole automap. The label of each says whether it met its goal.
#include "common/screens.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/dungeon/view_slots.h"
#include "world/files/game_module.h"

#include "busy_map.h"
#include "screen_memcpy.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times the body per iteration in CPU nanoseconds.
template <typename Body>
double TimeEach(benchmark::State& state, Body body) {
    const double start = CpuNs();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    return (CpuNs() - start) / static_cast<double>(state.iterations());
}

void Goal(benchmark::State& state, double ratio, double goal, const char* what) {
    state.counters["x_memcpy"] = ratio;
    state.SetLabel(std::string(ratio <= goal ? "goal met (" : "GOAL MISSED (") + what + ")");
}

// The generated tiles of "DUNGEON.RES", loaded as at start.
void LoadTiles() {
    static const bool loaded = [] {
        const std::string dir = "/tmp/bench_dungeon_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        assetgen::AssetSet set;
        assetgen::AddWallSetAssets(set);
        set.Archive("DUNGEON.RES").WriteFile(dir + "/DUNGEON.RES");
        g_dungeonArchive = OpenResourceFile((dir + "/DUNGEON.RES").c_str());
        Load3DTileSet(-1);
        std::filesystem::remove_all(dir);
        return !g_tileBuffer.empty();
    }();
    if (!loaded) std::abort();
}

uint8_t& WallByte(const MapWallRef& w) {
    return g_levelMap[w.x * 104 + w.y * 4 + (w.west ? 1 : 0)];
}
uint8_t& KindByte(const MapSquareRef& s) { return g_levelMap[s.x * 104 + s.y * 4 + 2]; }

// The bytes of tiles a view of the current level map decodes.
int64_t ViewCost() {
    const ViewPlan plan = PlanView(g_levelMap, g_dungeonX, g_dungeonY, g_facing);
    int64_t cost = 0;
    for (int i = 0; i < plan.count; ++i) cost += g_tileSizes[plan.tiles[i]];
    return cost;
}

// The costliest view: a climb over the slots' wall codes and square kinds from a few starts,
// changing one slot at a time while the decoded bytes grow.
void WorstView() {
    g_dungeonX = 12, g_dungeonY = 12, g_facing = 1;
    std::mt19937 random(7);
    std::vector<uint8_t*> walls, kinds;
    for (int w = 0; w < kWallSlots; ++w) walls.push_back(&WallByte(WallSlotWall(w, 12, 12, 1)));
    for (int s = 0; s < kSquareSlots; ++s)
        kinds.push_back(&KindByte(SquareSlotSquare(s, 12, 12, 1)));
    std::vector<uint8_t> best;
    int64_t bestCost = -1;
    for (int start = 0; start < 8; ++start) {
        g_levelMap.fill(0);
        for (uint8_t* k : kinds) *k = 1;
        if (start > 0)
            for (uint8_t* w : walls) *w = static_cast<uint8_t>(random() % 3);
        int64_t cost = ViewCost();
        // Keeps the value of one byte that makes the view costliest.
        auto climb = [&](uint8_t* byte, std::initializer_list<int> values) {
            bool better = false;
            for (int v : values) {
                const uint8_t old = *byte;
                *byte = static_cast<uint8_t>(v);
                const int64_t c = ViewCost();
                if (c > cost) {
                    cost = c, better = true;
                } else {
                    *byte = old;
                }
            }
            return better;
        };
        for (bool better = true; better;) {
            better = false;
            for (uint8_t* w : walls) better |= climb(w, {0, 1, 2});
            for (uint8_t* k : kinds) better |= climb(k, {1, 3, 4});
        }
        if (cost > bestCost) bestCost = cost, best.assign(g_levelMap.begin(), g_levelMap.end());
    }
    std::copy(best.begin(), best.end(), g_levelMap.begin());
}

void Setup() {
    kit::ResetKit();
    LoadTiles();
    g_viewPaletteSet = 1;
    g_skipNextView = 0;
    g_currentScreen = SCR_DUNGEON;
}

BENCHMARK(BM_Memcpy307200);

// The view that decodes the most: every slot's piece laid, as costly as the tiles make it.
void BM_Draw3DViewWorstCase(benchmark::State& state) {
    Setup();
    WorstView();
    state.counters["tiles"] = PlanView(g_levelMap, 12, 12, 1).count;
    const double ns = TimeEach(state, [] { Draw3DView(1); });
    Goal(state, ns / MemcpyNs(), 100, "within 100 x memcpy");
}
BENCHMARK(BM_Draw3DViewWorstCase);

// Facing a wall on the own square: the background, the two side walls and three floors.
void BM_Draw3DViewAtAWall(benchmark::State& state) {
    Setup();
    g_levelMap.fill(0);
    g_dungeonX = 12, g_dungeonY = 12, g_facing = 1;
    for (int s = 0; s < kSquareSlots; ++s) KindByte(SquareSlotSquare(s, 12, 12, 1)) = 1;
    for (int w : {0, 1, 2}) WallByte(WallSlotWall(w, 12, 12, 1)) = 1;
    const double ns = TimeEach(state, [] { Draw3DView(1); });
    Goal(state, ns / MemcpyNs(), 100.0 / 3, "within 33 x memcpy");
}
BENCHMARK(BM_Draw3DViewAtAWall);

void BusyExploredMap() { FillBusyMap(g_exploredMap, 11); }

double DrawAutomapNs(benchmark::State* state) {
    BusyExploredMap();
    if (state) return TimeEach(*state, [] { DrawAutomap(1); });
    constexpr int kRounds = 50;
    const double start = CpuNs();
    for (int i = 0; i < kRounds; ++i) DrawAutomap(1);
    return (CpuNs() - start) / kRounds;
}

void BM_DrawAutomap(benchmark::State& state) {
    Setup();
    const double ns = DrawAutomapNs(&state);
    Goal(state, ns / MemcpyNs(), 50, "within 50 x memcpy");
}
BENCHMARK(BM_DrawAutomap);

// One step north along a corridor into the unknown, as the automap sees it: the sight rule
// records the player's square, the square three ahead and its three walls, and the wall before
// it, each change redrawing the cells round it in batch mode; then the arrow moves.
void AutomapStep(int y) {
    auto redraw = [](std::initializer_list<std::pair<int, int>> cells) {
        for (const auto& [cx, cy] : cells) {
            RedrawAutomapCell(cx, cy, 1);
            DrawUserMarkersAt(cx, cy, 1);
        }
    };
    const int x = 12;
    g_dungeonY = y;
    g_automapBatch = 1;
    g_exploredMap[x * 104 + y * 4 + 2] = 1; // the own square
    redraw({{x + 1, y}, {x, y + 1}, {x + 1, y + 1}, {x - 1, y}, {x, y - 1}, {x - 1, y - 1}});
    const int far = y - 3;
    g_exploredMap[x * 104 + (far + 1) * 4 + 0] = 0; // the front wall of the square two ahead
    redraw({{x, far}, {x - 1, far}, {x - 1, far + 1}});
    g_exploredMap[x * 104 + far * 4 + 2] = 1; // the square three ahead
    redraw({{x, far},
            {x, far - 1},
            {x - 1, far - 1},
            {x - 1, far},
            {x, far + 1},
            {x + 1, far + 1},
            {x + 1, far}});
    g_exploredMap[x * 104 + far * 4 + 1] = 1; // its left, right and front walls
    redraw({{x - 1, far}, {x - 1, far - 1}, {x, far - 1}});
    g_exploredMap[(x + 1) * 104 + far * 4 + 1] = 1;
    redraw({{x, far}, {x, far - 1}, {x + 1, far - 1}});
    g_exploredMap[x * 104 + far * 4 + 0] = 1;
    redraw({{x, far - 1}, {x - 1, far - 1}, {x - 1, far}});
    FlushBlitList();
    g_automapBatch = 0;
    DrawAutomapOverlay(1);
}

void BM_AutomapStep(benchmark::State& state) {
    Setup();
    const double whole = DrawAutomapNs(nullptr);
    g_exploredMap.fill(0xFF);
    DrawAutomap(0);
    g_dungeonX = 12, g_dungeonY = 20, g_facing = 1;
    g_lastDrawnX = 12, g_lastDrawnY = 20;
    int y = 20;
    const double ns = TimeEach(state, [&] {
        // Back and forth over the same squares, each time into the unknown again.
        y = y == 20 ? 19 : 20;
        for (int yy = y - 4; yy <= y; ++yy)
            std::memset(&g_exploredMap[12 * 104 + yy * 4], 0xFF, 4),
                std::memset(&g_exploredMap[13 * 104 + yy * 4], 0xFF, 4);
        AutomapStep(y);
    });
    state.counters["x_draw_automap"] = ns / whole;
    state.counters["x_memcpy"] = ns / MemcpyNs();
    state.SetLabel(ns <= whole / 5 ? "goal met (within a fifth of DrawAutomap)"
                                   : "GOAL MISSED (within a fifth of DrawAutomap)");
}
BENCHMARK(BM_AutomapStep);

} // namespace
