#pragma once
// Battle animation files (".CAN"): square cells of palette indices for up to eight actions, drawn
// facing south, with a small palette of 6-bit colours. Written here from the format, apart from
// the client's loader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

struct CanColour {
    uint8_t index;            // the colour index the cells use
    uint8_t red, green, blue; // 0..63
};

struct CanAnimation {
    int cellSize = 32;
    std::vector<CanColour> colours;
    // Each cellSize x cellSize, top row first.
    std::vector<std::vector<uint8_t>> cells;
    // Per action 1..8: the cell of each frame; an empty list leaves the action out.
    std::array<std::vector<int16_t>, 8> frames;
};

// Header (77 bytes), palette records, sequence lengths, frame table, cells (bottom row first).
std::vector<uint8_t> WriteCan(const CanAnimation& animation);

// Header offsets, for tests that break files on purpose.
namespace can {
inline constexpr size_t kWidth = 44, kHeight = 46, kPalette = 48, kPaletteCount = 52, kLengths = 53,
                        kFrames = 57, kCells = 61, kCellCount = 65, kFlags = 69, kHeaderSize = 77;
} // namespace can

} // namespace assetgen
