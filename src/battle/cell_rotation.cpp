#include "battle/battle_shared.h"

#include <cstring>
#include <vector>

void RotateCellClockwise(uint8_t* cell, int width, int height) {
    if (cell == nullptr || width != height || width <= 0) return;
    const int n = width;
    std::vector<uint8_t> turned(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            turned[static_cast<size_t>(c) * n + (n - 1 - r)] = cell[r * n + c];
    std::memcpy(cell, turned.data(), turned.size());
}
