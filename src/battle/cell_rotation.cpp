/*
 * Rotates a square n by n byte cell in place, either way by a quarter turn or by a half turn; the
 * three public functions differ just in the Turning value they hand to Turn.
 */
#include <algorithm>
#include <vector>

#include "battle/battle_shared.h"

namespace {

enum class Turning { kClockwise, kCounterClockwise, kHalf };

void Turn(std::span<uint8_t> cell, int n, Turning turning) {
    // A size below 1 or a span shorter than n * n leaves the cell unchanged.
    if (n <= 0 || cell.size() < static_cast<size_t>(n) * n) return;
    std::vector<uint8_t> out(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const uint8_t v = cell[static_cast<size_t>(r) * n + c];
            switch (turning) {
            // For n = 3 the byte at row 0, column 1 lands at 1 * 3 + 2 = 5, the middle of the
            // right edge.
            case Turning::kClockwise: out[static_cast<size_t>(c) * n + (n - 1 - r)] = v; break;
            case Turning::kCounterClockwise: out[static_cast<size_t>(n - 1 - c) * n + r] = v; break;
            case Turning::kHalf: out[static_cast<size_t>(n) * n - 1 - (r * n + c)] = v; break;
            }
        }
    std::copy(out.begin(), out.end(), cell.begin());
}

} // namespace

void RotateCellClockwise(std::span<uint8_t> cell, int n) { Turn(cell, n, Turning::kClockwise); }
void RotateCellCounterClockwise(std::span<uint8_t> cell, int n) {
    Turn(cell, n, Turning::kCounterClockwise);
}
void RotateCell180(std::span<uint8_t> cell, int n) { Turn(cell, n, Turning::kHalf); }
