#pragma once
// The card screens' one-line texts, printed at a place in a font and colour, left or centred,
// and the 20-byte names of their records.

#include <algorithm>
#include <cstring>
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

// At most 19 characters, so the terminator stays inside the field.
inline void CopyName(char (&out)[20], const char* name) {
    std::memset(out, 0, sizeof out);
    if (name) std::memcpy(out, name, strnlen(name, sizeof out - 1));
}

inline std::string_view NameOf(const char (&name)[20]) {
    return {name, strnlen(name, sizeof name)};
}

} // namespace cards
