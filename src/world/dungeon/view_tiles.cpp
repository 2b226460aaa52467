/*
 * Keeps a wall set's PCX tiles in memory, still packed, and decodes them into g_viewBuffer when
 * they are drawn. Load3DTileSet joins the tiles into one block and notes the offset and size of
 * each, which Draw3DTile uses to find its tile. DecodeTileOpaque replaces the whole view, while
 * DecodeTileTransparent lays a tile over what is there, so the order of drawing decides what ends
 * up in front. If loading fails, the set is left empty.
 */
#include "common/program.h"
#include "toolkit/graphics/archive.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/view_slots.h"

#include <cstring>
#include <limits>
#include <new>

std::array<uint8_t, kViewPixels> g_viewBuffer{};
std::vector<uint8_t> g_tileBuffer;
std::array<int32_t, kViewTileCount> g_tileOffsets = [] {
    std::array<int32_t, kViewTileCount> offsets;
    // Zero is the offset of the first tile, so -1 marks a tile that is not loaded.
    offsets.fill(-1);
    return offsets;
}();
std::array<int32_t, kViewTileCount> g_tileSizes{};

namespace {

constexpr const char* kOpenFailedText = "Unable to open Wall Resource File.";
constexpr const char* kTileMissingText = "Unable to assimilate file for Dungeon 3d View";
constexpr const char* kNoMemoryText = "Could not allocate enough space for Dungeon 3d View";
constexpr const char* kBadTileText = "Invalid 3D Tile called for View.";
constexpr const char* kNullBufferText = "Tried to Display 3D tile from null buffer.";

// The packed pixels of a PCX file follow its header, which both decoders skip unread.
constexpr size_t kPcxHeader = 128;

} // namespace

bool ViewTileName(int index, std::array<char, 8>& name) {
    struct Range {
        int first, count;
        char letter;
    };
    // The index less the start of its range gives the number in the name: 60 falls in the range
    // from 50, so it is D10.PCX. Indexes 73 and 74 belong to no range and have no tile.
    static constexpr Range kRanges[] = {{0, 12, 'E'},  {12, 14, 'F'}, {26, 24, 'W'},
                                        {50, 23, 'D'}, {75, 14, 'H'}, {89, 14, 'L'}};
    if (index == kViewBackgroundTile) {
        name = {'C', '.', 'P', 'C', 'X', '\0'};
        return true;
    }
    for (const Range& r : kRanges) {
        const int n = index - r.first;
        if (n < 0 || n >= r.count) continue;
        // Wall slots 3, 6 and 17 have no door piece.
        if (r.letter == 'D' && (n == 3 || n == 6 || n == 17)) return false;
        name = {r.letter,
                static_cast<char>('0' + n / 10),
                static_cast<char>('0' + n % 10),
                '.',
                'P',
                'C',
                'X',
                '\0'};
        return true;
    }
    return false;
}

void Free3DTileSet() {
    g_tileBuffer.clear();
    g_tileBuffer.shrink_to_fit();
    g_tileOffsets.fill(-1);
    g_tileSizes.fill(0);
}

void Load3DTileSet(int set) {
    Free3DTileSet();
    // Set -1 reads from the dungeon archive, which is already open and must stay so. An archive
    // opened here is closed on success and on failure.
    const bool own = set != -1;
    const int32_t archive = own ? OpenResourceFile(GetWallSetFile(set)) : g_dungeonArchive;
    if (archive <= 0) {
        QuitGameIfFirst(kOpenFailedText);
        return;
    }
    auto fail = [&](const char* text) {
        Free3DTileSet();
        if (own) CloseResourceFile(archive);
        QuitGameIfFirst(text);
    };
    std::array<int32_t, kViewTileCount> sizes{};
    // Counted in 64 bits so that the sum of many sizes cannot overflow before it is compared with
    // the 32-bit limit of the offsets.
    int64_t total = 0;
    for (int i = 0; i < kViewTileCount; ++i) {
        std::array<char, 8> name{};
        if (!ViewTileName(i, name)) continue;
        sizes[i] = GetResourceSize(name.data(), archive);
        // A missing tile is found in this first pass, before any tile data is read.
        if (sizes[i] < 1) return fail(kTileMissingText);
        total += sizes[i];
    }
    if (total > std::numeric_limits<int32_t>::max()) return fail(kNoMemoryText);
    try {
        // Each entry is read whole (the reader refuses one that runs past its file) before it
        // joins the block, so a size in a broken directory allocates nothing.
        std::vector<uint8_t> tile;
        for (int i = 0; i < kViewTileCount; ++i) {
            std::array<char, 8> name{};
            if (!ViewTileName(i, name)) continue;
            if (LoadResource(name.data(), &tile, archive) != RES_OK ||
                static_cast<int64_t>(tile.size()) != sizes[i])
                return fail(kTileMissingText);
            // Taken before the insert, while the block's size is still the place where this tile
            // will start.
            g_tileOffsets[i] = static_cast<int32_t>(g_tileBuffer.size());
            g_tileSizes[i] = sizes[i];
            g_tileBuffer.insert(g_tileBuffer.end(), tile.begin(), tile.end());
        }
    } catch (const std::bad_alloc&) {
        return fail(kNoMemoryText);
    }
    if (own) CloseResourceFile(archive);
}

void Draw3DTile(int index) {
    if (index < 0 || index >= kViewTileCount) {
        QuitGameIfFirst(kBadTileText);
        return;
    }
    if (g_tileBuffer.empty()) {
        QuitGameIfFirst(kNullBufferText);
        return;
    }
    // An index without a tile, such as 73, draws nothing and is no error.
    if (g_tileOffsets[index] < 0 || g_tileSizes[index] <= 0) return;
    DecodeTileTransparent(std::span<const uint8_t>(g_tileBuffer)
                              .subspan(static_cast<size_t>(g_tileOffsets[index]),
                                       static_cast<size_t>(g_tileSizes[index])));
}

void DecodeTileOpaque(std::span<const uint8_t> tile) {
    size_t out = 0;
    // The pixels are filled as one stream, so a run may go on into the next row here.
    for (size_t at = kPcxHeader; out < g_viewBuffer.size() && at < tile.size();) {
        const uint8_t b = tile[at++];
        if (b < 0xC0) {
            g_viewBuffer[out++] = b;
            continue;
        }
        if (at >= tile.size()) break;
        const uint8_t colour = tile[at++];
        // A byte from 0xC0 up holds the run length in its low six bits: 0xC5 0x07 gives five
        // pixels of colour 7. The length is cut to the room left in the buffer.
        const size_t count = std::min<size_t>(b & 0x3F, g_viewBuffer.size() - out);
        std::memset(&g_viewBuffer[out], colour, count);
        out += count;
    }
    // What a short tile did not cover shows black, not the last view.
    std::memset(g_viewBuffer.data() + out, 0, g_viewBuffer.size() - out);
}

void DecodeTileTransparent(std::span<const uint8_t> tile) {
    int row = 0, col = 0;
    for (size_t at = kPcxHeader; at < tile.size();) {
        const uint8_t b = tile[at++];
        int count = 1;
        uint8_t colour = b;
        if (b >= 0xC0) {
            if (at >= tile.size()) return;
            count = b & 0x3F;
            colour = tile[at++];
            // A run never splits: one that does not fit starts the next row.
            if (col + count > kViewWidth) ++row, col = 0;
        } else if (col == kViewWidth) {
            ++row, col = 0;
        }
        // Checked after the step to a new row and before the write, so rows below the view are
        // never written.
        if (row >= kViewHeight) return;
        // Colour 0 only moves the column on, which leaves the pixels of earlier tiles showing
        // through.
        if (colour != 0 && count > 0)
            std::memset(&g_viewBuffer[static_cast<size_t>(row) * kViewWidth + col], colour,
                        static_cast<size_t>(count));
        col += count;
    }
}
