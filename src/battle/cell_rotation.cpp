// The turning of square cells, apart from the rest of the battle: the town's pointing hands turn
// their cells too.

#include <algorithm>
#include <vector>

#include "battle/battle_shared.h"

namespace {

void Turn(std::span<uint8_t> cell, int n, int kind) {
    if (n <= 0 || cell.size() < static_cast<size_t>(n) * n) return;
    std::vector<uint8_t> out(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const uint8_t v = cell[r * n + c];
            switch (kind) {
            case 0: out[c * n + (n - 1 - r)] = v; break; // clockwise
            case 1: out[(n - 1 - c) * n + r] = v; break; // counter-clockwise
            default: out[n * n - 1 - (r * n + c)] = v; break;
            }
        }
    std::copy(out.begin(), out.end(), cell.begin());
}

} // namespace

void RotateCellClockwise(std::span<uint8_t> cell, int n) { Turn(cell, n, 0); }
void RotateCellCounterClockwise(std::span<uint8_t> cell, int n) { Turn(cell, n, 1); }
void RotateCell180(std::span<uint8_t> cell, int n) { Turn(cell, n, 2); }
