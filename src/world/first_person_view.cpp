/*
 * Takes pure white out of part of a palette; first -5 with count 10 leaves only entries 0..4 to
 * check.
 */
#include "world/first_person_view.h"

#include <algorithm>

void ClampPaletteWhite(int first, int count, uint8_t* palette) {
    const int begin = std::max(first, 0);
    const int end = std::min(first + std::max(count, 0), 256);
    for (int i = begin; i < end; ++i) {
        uint8_t* e = palette + i * 3;
        if (e[0] == 255 && e[1] == 255 && e[2] == 255) e[0] = e[1] = e[2] = 254;
    }
}
