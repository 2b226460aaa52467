// The first-person view's tile decoders on any bytes, and the whole view over any level map and
// place, laid from the generated wall set or from the input's bytes as every tile.
//
// Input: x, y, facing, a mode byte (bit 0: the input's tile stands for every tile), the 2,704
// bytes of the level map (missing bytes are 0), then the tile.
#include "common/world_state.h"
#include "lib/assets.h"
#include "scratch_dir.h"
#include "toolkit/graphics/archive.h"
#include "world/dungeon/dungeon_view.h"
#include "world/files/game_module.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kHead = 4, kMap = 2704;

// The generated set as loaded at start.
const std::vector<uint8_t>& GeneratedSet() {
    static const std::vector<uint8_t> block = [] {
        const fuzz::ScratchDir scratch("view_tiles");
        assetgen::AssetSet set;
        assetgen::AddWallSetAssets(set);
        set.Archive("DUNGEON.RES").WriteFile("DUNGEON.RES");
        g_dungeonArchive = OpenResourceFile("DUNGEON.RES");
        Load3DTileSet(-1);
        return g_tileBuffer;
    }();
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t>& generated = GeneratedSet();
    static const std::array<int32_t, kViewTileCount> offsets = g_tileOffsets;
    static const std::array<int32_t, kViewTileCount> sizes = g_tileSizes;

    const std::span<const uint8_t> input(data, size);
    const std::span<const uint8_t> tile = input.subspan(std::min(size, kHead + kMap));
    DecodeTileTransparent(tile);
    DecodeTileOpaque(tile);

    if (size < kHead) return 0;
    g_dungeonX = static_cast<int8_t>(data[0]);
    g_dungeonY = static_cast<int8_t>(data[1]);
    g_facing = static_cast<int8_t>(data[2]);
    g_levelMap.fill(0);
    std::memcpy(g_levelMap.data(), data + kHead, std::min(size - kHead, kMap));
    if ((data[3] & 1) && !tile.empty()) {
        g_tileBuffer.assign(tile.begin(), tile.end());
        for (int i = 0; i < kViewTileCount; ++i) {
            g_tileOffsets[i] = offsets[i] < 0 ? -1 : 0;
            g_tileSizes[i] = offsets[i] < 0 ? 0 : static_cast<int32_t>(tile.size());
        }
    } else {
        g_tileBuffer = generated;
        g_tileOffsets = offsets;
        g_tileSizes = sizes;
    }
    g_skipNextView = 0;
    Draw3DView(data[3] & 2);
    return 0;
}
