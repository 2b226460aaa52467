#pragma once
// Small drawing steps the shops, the equipment screen and the tavern share: a copy of an area to
// the display inside the cursor bracket, and a line of the small font.

#include <algorithm>
#include <cstring>

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"

namespace town {

// Columns minx..maxx, rows miny..maxy to the same place on the display, kept on the screen.
inline void PasteArea(int minx, int maxx, int miny, int maxy) {
    minx = std::max(minx, 0), miny = std::max(miny, 0);
    maxx = std::min(maxx, 639), maxy = std::min(maxy, 479);
    if (minx > maxx || miny > maxy) return;
    BeginCursorOverlay();
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    EndCursorOverlay();
}

// The text in g_fontSmall at (x, y), placed by the kit's justification.
inline void PrintSmall(int x, int y, int colour, const char* text) {
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(g_fontSmall, text, static_cast<int>(std::strlen(text)));
}

} // namespace town
