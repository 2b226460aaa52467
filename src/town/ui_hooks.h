#pragma once
// A stand-in for the palette clamp of the dungeon's pictures until it lands: it does nothing.

#include <cstdint>

namespace uihook {

// Every pure white entry of first..last becomes 254, 254, 254.
void ClampPaletteWhite(uint8_t* palette, int first, int last);

} // namespace uihook
