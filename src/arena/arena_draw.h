#pragma once
// Drawing the arena's screens share: a rectangle of the buffer to the display, a line of text
// in a font and justification, a line, a palette entry.

#include <cstdint>

#include "platform/gdi/gdi.h"

// Columns minx..maxx, rows miny..maxy, to the same place on the display, with the cursor.
void ArenaPaste(int minx, int maxx, int miny, int maxy);
// Bottom-justified; xJustify -1 left, 0 centred, 1 right. The kit's justification is left and
// bottom again afterwards.
void ArenaPrint(HFONT font, int xJustify, int x, int y, int colour, const char* text);
void ArenaLine(int colour, int x0, int y0, int x1, int y1);
// An entry of the working palette, and of the display's when asked.
void SetArenaPaletteEntry(int index, int r, int g, int b, bool display);
