/*
 * Wraps the fg kit for the arena's screens. Text and lines go to the buffer and appear only when
 * ArenaPaste copies their rectangle.
 */
#include "arena/arena_draw.h"

#include <cstring>

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"

void ArenaPaste(int minx, int maxx, int miny, int maxy) {
    BeginCursorOverlay();
    // The destination is given by its left and bottom edges, hence minx and maxy.
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    EndCursorOverlay();
}

void ArenaPrint(HFONT font, int xJustify, int x, int y, int colour, const char* text) {
    fg_justify(xJustify, -1);
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(font, text, static_cast<int>(std::strlen(text)));
    fg_justify(-1, -1);
}

void ArenaLine(int colour, int x0, int y0, int x1, int y1) {
    fg_setcolor(colour);
    fg_move(x0, y0);
    fg_draw(x1, y1);
}

void SetArenaPaletteEntry(int index, int r, int g, int b, bool display) {
    // Three bytes per entry: index 240 fills bytes 720 to 722.
    g_workPalette[static_cast<size_t>(index * 3)] = static_cast<uint8_t>(r);
    g_workPalette[static_cast<size_t>(index * 3 + 1)] = static_cast<uint8_t>(g);
    g_workPalette[static_cast<size_t>(index * 3 + 2)] = static_cast<uint8_t>(b);
    // Otherwise the colour waits for fg_setdacs.
    if (display) fg_setrgb(index, r, g, b);
}
