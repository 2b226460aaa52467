/*
 * Starts the explored map with all 2704 bytes at 0xFF, unknown.
 */
#include "world/dungeon/explored_map.h"

std::array<uint8_t, 2704> g_exploredMap = [] {
    std::array<uint8_t, 2704> map;
    map.fill(0xFF);
    return map;
}();
