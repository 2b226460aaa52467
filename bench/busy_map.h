#pragma once
// The explored map the drawing benchmarks draw: every square known, a third of them lava, water
// or pits with their bevels, and a wall, door or one-way wall on every side.

#include <array>
#include <cstdint>
#include <random>

inline void FillBusyMap(std::array<uint8_t, 2704>& map, uint32_t seed) {
    std::mt19937 random(seed);
    for (int x = 0; x <= 25; ++x)
        for (int y = 0; y <= 25; ++y) {
            uint8_t* c = &map[x * 104 + y * 4];
            c[0] = static_cast<uint8_t>(1 + random() % 5);
            c[1] = static_cast<uint8_t>(1 + random() % 5);
            c[2] = static_cast<uint8_t>(random() % 6);
        }
}
