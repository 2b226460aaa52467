#pragma once
// The first-person view's palette work, shared with the screens that show full pictures.

#include <cstdint>

// Entries first..first+count-1 of a 256-entry RGB palette whose red, green and blue are all 255
// become 254, 254, 254: index 255 is the interface's white, and a picture's white must not
// change with it. Entries outside 0..255 are never touched.
void ClampPaletteWhite(int first, int count, uint8_t* palette);
