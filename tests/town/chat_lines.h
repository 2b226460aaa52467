#pragma once
// What the chat box holds, for the shop, tavern and trade tests.

#include <string>

#include "toolkit/ui/text_window.h"

namespace tradetest {

// Whether the chat box's lines hold the text, wherever they were wrapped (spaces and the hyphen
// of a word broken over two lines do not count).
inline bool ChatSays(const std::string& text) {
    const auto squeeze = [](std::string t) {
        std::erase(t, ' ');
        return t;
    };
    std::string all;
    for (int i = 0; i < g_textLines.count; ++i)
        if (const char* line = g_textLines.entries[static_cast<size_t>(i)].text.get()) {
            all += line;
            if (!all.empty() && all.back() == '-') all.pop_back();
        }
    return squeeze(all).find(squeeze(text)) != std::string::npos;
}

} // namespace tradetest
