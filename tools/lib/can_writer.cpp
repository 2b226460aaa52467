#include "can_writer.h"

#include <cstring>

namespace assetgen {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::vector<uint8_t> WriteCan(const CanAnimation& a) {
    const size_t n = static_cast<size_t>(a.cellSize);
    size_t frameCount = 0;
    for (const auto& f : a.frames) frameCount += f.size();
    const size_t paletteAt = can::kHeaderSize;
    const size_t lengthsAt = paletteAt + 4 * a.colours.size();
    const size_t framesAt = lengthsAt + 16;
    const size_t cellsAt = framesAt + 2 * frameCount;
    std::vector<uint8_t> b(cellsAt + n * n * a.cells.size(), 0);
    static constexpr char kTag[] = "Morvandel battle animation";
    std::memcpy(b.data(), kTag, sizeof kTag);
    Put16(b, can::kWidth, a.cellSize);
    Put16(b, can::kHeight, a.cellSize);
    Put32(b, can::kPalette, static_cast<uint32_t>(paletteAt));
    b[can::kPaletteCount] = static_cast<uint8_t>(a.colours.size());
    Put32(b, can::kLengths, static_cast<uint32_t>(lengthsAt));
    Put32(b, can::kFrames, static_cast<uint32_t>(framesAt));
    Put32(b, can::kCells, static_cast<uint32_t>(cellsAt));
    Put16(b, can::kCellCount, static_cast<uint32_t>(a.cells.size()));
    for (size_t i = 0; i < 8; ++i) b[can::kFlags + i] = a.frames[i].empty() ? 0 : 1;
    // Records: index, red, blue, green.
    for (size_t i = 0; i < a.colours.size(); ++i) {
        const CanColour& c = a.colours[i];
        b[paletteAt + 4 * i] = c.index;
        b[paletteAt + 4 * i + 1] = c.red;
        b[paletteAt + 4 * i + 2] = c.blue;
        b[paletteAt + 4 * i + 3] = c.green;
    }
    size_t frame = 0;
    for (size_t i = 0; i < 8; ++i) {
        Put16(b, lengthsAt + 2 * i, static_cast<uint32_t>(a.frames[i].size()));
        for (int16_t cell : a.frames[i])
            Put16(b, framesAt + 2 * frame++, static_cast<uint16_t>(cell));
    }
    for (size_t c = 0; c < a.cells.size(); ++c) {
        const std::vector<uint8_t>& cell = a.cells[c];
        for (size_t row = 0; row < n; ++row) {
            // The kit's image order: the bottom row first.
            const size_t source = (n - 1 - row) * n;
            if (source + n <= cell.size())
                std::memcpy(&b[cellsAt + c * n * n + row * n], &cell[source], n);
        }
    }
    return b;
}

} // namespace assetgen
