#pragma once
// What the player has explored of the current level: 26 x 26 cells of 4 bytes, cell (x, y) at
// x*104 + y*4 (north wall, west wall, square kind, spare); 0xFF is unknown.

#include <array>
#include <cstdint>

extern std::array<uint8_t, 2704> g_exploredMap;
