#pragma once
// Shared set-up of the chat, hover and pop-up tests: a fresh kit, an active application on a
// given screen, and pixel helpers on the buffer and the display.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/program.h"
#include "common/screens.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/recent_names.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"

namespace chattest {

// The chat, hover and pop-up state as at start, so that cases also pass in one process.
inline void ResetChatState() {
    CloseMessageDialog();
    DeleteTextWindow(g_textWindow);
    g_textWindow = nullptr;
    ClearChatHistory();
    ClearMessageQueue();
    for (RecentNames* list : {&g_colonNames, &g_doubleArrowNames, &g_arrowNames}) list->Clear();
    g_chatEntryOpen = 0;
    g_chatEntryHidden = 0;
    g_chatInput.fill('\0');
    g_chatInputLength = 0;
    g_textPromptOpen = 0;
    g_noticeBoxOpen = 0;
    FreeScratchBuffer();
    ResumeHoverLabel();
    g_hoverLabel = nullptr;
    for (int s = SCR_TOWN_MAP; s <= SCR_ARENA_RESULTS; ++s)
        if (HoverLabel* r = HoverLabelForScreen(s)) *r = HoverLabel{};
    SetLetterTipFunctions(nullptr, nullptr);
    ResetHoverLabelColours();
}

inline void ResetToolkit(int screen) {
    ResetChatState();
    headless::Install();
    kit::ResetKit();
    g_appActive = 1;
    g_currentScreen = screen;
    g_previousScreen = -1;
    CreateInterfaceFonts();
}

inline uint8_t Shown(int x, int y) {
    return kit::ShownFrame().pixels[static_cast<size_t>(y) * kit::kScreenWidth + x];
}

// The buffer's pixels of a rectangle (edges included), row by row.
inline std::vector<uint8_t> Grab(int minx, int maxx, int miny, int maxy) {
    std::vector<uint8_t> out;
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) out.push_back(static_cast<uint8_t>(fg_getpixel(x, y)));
    return out;
}

inline int CountColour(int minx, int maxx, int miny, int maxy, int colour) {
    int n = 0;
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) n += fg_getpixel(x, y) == colour;
    return n;
}

// A patterned screen, so that a restore that lands in the wrong place shows.
inline void FillPattern() {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            fg_setcolor((x * 7 + y * 13) % 200 + 1);
            fg_point(x, y);
        }
}

} // namespace chattest
