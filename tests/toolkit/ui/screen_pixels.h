#pragma once
// Reading and summarising the kit's off-screen buffer in the toolkit tests.

#include "platform/kit/fg.h"

#include <algorithm>
#include <array>
#include <cstdint>

inline uint8_t Px(int x, int y) { return kit::BufferPixels()[static_cast<size_t>(y) * 640 + x]; }

// Bounds (minx, maxx, miny, maxy) of the pixels that differ from background; maxx -1 if none.
inline std::array<int, 4> Bounds(uint8_t background) {
    std::array<int, 4> b{640, -1, 480, -1};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (Px(x, y) != background) {
                b[0] = std::min(b[0], x), b[1] = std::max(b[1], x);
                b[2] = std::min(b[2], y), b[3] = std::max(b[3], y);
            }
    return b;
}

inline void FillScreen(int colour) {
    fg_setcolor(colour);
    fg_fillpage();
}
