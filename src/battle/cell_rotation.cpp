#include <algorithm>
#include <vector>

#include "battle/battle_shared.h"

void RotateCellClockwise(std::span<uint8_t> cell, int n) {
    if (n <= 0 || cell.size() < static_cast<size_t>(n) * n) return;
    std::vector<uint8_t> turned(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            turned[static_cast<size_t>(c) * n + (n - 1 - r)] = cell[static_cast<size_t>(r) * n + c];
    std::copy(turned.begin(), turned.end(), cell.begin());
}
