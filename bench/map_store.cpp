// Saving the explored map of a full store. Every save puts a whole new file on the disk (written
// beside the old one, flushed, renamed over), so its cost grows with the file: the goal is that a
// save of a store of 20 characters with 50 maps each (about 2.8 MB) stays under 50 ms, short of
// what a player notices when leaving a level.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/mapfile_gen.h"
#include "world/dungeon/explored_map.h"
#include "world/files/map_store.h"

static void BM_SaveCurrentMap(benchmark::State& state) {
    const auto old = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / "mv_bench_map_store";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // The store is made by converting an old file of that many maps: one write instead of one
    // per map.
    assetgen::MapFileDesc desc;
    desc.version = 1;
    const int characters = int(state.range(0));
    for (int c = 0; c < characters; ++c) {
        desc.chars.push_back("Char" + std::to_string(c));
        for (int level = 0; level < 50; ++level) {
            assetgen::MapFileMap m;
            m.charId = assetgen::MapCharIdOf(desc.chars.back());
            m.mapNo = uint16_t(level);
            m.squares.fill(0xFF);
            desc.maps.push_back(m);
        }
    }
    const auto bytes = assetgen::BuildMapFileBytes(desc);
    if (std::FILE* f = std::fopen(kMapFileName, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    RunMapFileUpdater();
    OpenMapFile();
    SelectMapFileCharacter(assetgen::MapName20("Char0").data());
    LoadMapIntoDungeon(3, 7);
    for (auto _ : state) {
        g_exploredMap[17] ^= 1;
        SaveCurrentMap();
    }
    state.counters["file_bytes"] = double(std::filesystem::file_size(kMapFileName));
    ShutMapFile();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveCurrentMap)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);
