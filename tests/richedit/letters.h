#pragma once
// Small letters built in code, for the tests of the rich text model.

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/richedit/document.h"
#include "platform/richedit/richedit.h"

namespace letters {

// A fresh headless back end and the game's main window, shown, for the controls to sit on.
inline HWND MakeMainWindow() {
    headless::Install();
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    return CreateWindowEx(0, "Morvandel", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                          nullptr, nullptr, nullptr);
}

struct Piece {
    std::u32string text;
    richedit::CharFormat format;
};

inline richedit::CharFormat Plain() { return {}; }
inline richedit::CharFormat Bold() {
    richedit::CharFormat f;
    f.bold = true;
    return f;
}
inline richedit::CharFormat Italic() {
    richedit::CharFormat f;
    f.italic = true;
    return f;
}
inline richedit::CharFormat Coloured(COLORREF c) {
    richedit::CharFormat f;
    f.autoColour = false;
    f.colour = c;
    return f;
}

// The pieces one after the other, then the paragraphs' alignments in order (missing ones left).
inline richedit::Document Build(const std::vector<Piece>& pieces,
                                const std::vector<richedit::Align>& aligns = {}) {
    richedit::Document d;
    for (const Piece& p : pieces) d.Insert(d.Length(), p.text, p.format);
    for (std::size_t i = 0; i < aligns.size() && i < d.ParagraphCount(); ++i)
        d.SetAlign(i, i, aligns[i]);
    if (!pieces.empty()) d.SetEndFormat(pieces.back().format);
    return d;
}

} // namespace letters
