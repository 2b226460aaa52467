#pragma once
// The card screens' one-line texts: printed at a place in a font and colour, left or centred.

#include <string_view>

#include "platform/kit/fg.h"
#include "toolkit/ui/text.h"

namespace cards {

inline void Print(HFONT font, int x, int y, int colour, std::string_view text) {
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(font, text.data(), static_cast<int>(text.size()));
}

inline void PrintCentred(HFONT font, int x, int y, int colour, std::string_view text) {
    fg_justify(0, -1);
    Print(font, x, y, colour, text);
    fg_justify(-1, -1);
}

} // namespace cards
