/*
 * Runs a one-line chat input in a framed pop-up that is drawn into the virtual buffer and then
 * pasted to the display. OpenChatEntry saves the pixels under the box, each accepted character
 * goes through ChatEntryKey to a redraw, and CloseChatEntry puts the saved pixels back before the
 * line is sent. Layout wraps for both printing and counting, so the check that refuses a character
 * agrees with what is drawn. Between HideChatEntry and RestoreChatEntry the entry is out of the
 * buffer and other code can draw beneath it.
 */
#include "toolkit/ui/chat_entry.h"

#include <cstdio>
#include <cstring>

#include "common/program.h"
#include "common/screens.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/recent_names.h"
#include "toolkit/ui/text.h"
#include "toolkit/util/util.h"

std::array<char, 250> g_chatInput{};
int32_t g_chatInputLength = 0;
int32_t g_chatEntryHidden = 0;

namespace {

constexpr int kTextX = 77;
constexpr int kFirstBaseline = 76;
constexpr int kRowStep = 8;

std::array<uint8_t, kChatBoxWidth * kChatBoxHeight> g_savedBackground{};
std::array<uint8_t, kChatBoxWidth * kChatBoxHeight> g_hiddenEntry{};

int g_row = 0;
int g_caretX = kTextX + 1, g_caretY = kFirstBaseline - 2;
bool g_caretDrawn = false;
int32_t g_caretTimer = 0, g_caretClock = 0;

bool IsEntryChar(int ch) { return (ch >= 32 && ch <= 126) || (ch >= 161 && ch <= 167); }

// The pasted area, columns 55..265 and rows 50..150, is a few pixels larger on each side than the
// box, which covers columns 61..261 and rows 54..144.
void PasteEntry() {
    BeginCursorOverlay();
    fg_vbpaste(55, 265, 50, 150, 55, 150);
    EndCursorOverlay();
}

int CharWidth(const char* c) {
    SIZE size{};
    MeasureText(g_fontSmall, c, 1, &size);
    return size.cx;
}

bool WordAt(const char* text, int i) { return IsWordChar(static_cast<unsigned char>(text[i])); }

// Prints (or only counts) one line: text[start .. end] with a hyphen when asked.
void EmitChatEntryLine(const char* text, int start, int end, bool hyphen, bool print) {
    if (print) {
        while (start <= end && text[start] == ' ') ++start;
        std::array<char, 256> line{};
        // Capped at 254 characters, which leaves room for the hyphen in the 256-byte line; a row
        // of nothing but spaces gives 0 and still takes a row.
        const int n = std::max(0, std::min(end - start + 1, static_cast<int>(line.size()) - 2));
        std::memcpy(line.data(), text + start, static_cast<size_t>(n));
        int count = n;
        if (hyphen) line[static_cast<size_t>(count++)] = '-';
        fg_setcolor(251);
        fg_justify(-1, -1);
        const int baseline = kFirstBaseline + kRowStep * g_row;
        fg_move(kTextX, baseline);
        PrintTextRaw(g_fontSmall, line.data(), count);
        SIZE size{};
        MeasureText(g_fontSmall, line.data(), count, &size);
        g_caretX = kTextX + 1 + size.cx;
        g_caretY = baseline - 2;
    }
    ++g_row;
}

// The chat entry's word wrap: returns the rows the text takes.
int Layout(const char* text, bool print) {
    g_row = 0;
    if (print) {
        g_caretX = kTextX + 1;
        g_caretY = kFirstBaseline - 2;
    }
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0) return 0;
    BeginTextMeasure(g_fontSmall);
    int start = 0;
    while (start < length) {
        int i = start;
        int width = CharWidth(text + i);
        int lastBreak = -1;
        bool done = false;
        while (width <= kChatWrapWidth) {
            if (i == length - 1) {
                EmitChatEntryLine(text, start, i, false, print);
                done = true;
                break;
            }
            if (!WordAt(text, i)) lastBreak = i;
            ++i;
            width += CharWidth(text + i);
        }
        if (done) break;
        // If characters 0..20 fit and 21 does not, p is 20. Inside a word the row ends at
        // lastBreak, say 15, and the next one starts at 16; with no break in the row, cut becomes
        // 19, a hyphen takes the freed place and the next row starts at 20. A first character
        // wider than the field is still emitted alone, so start moves on in every pass.
        const int p = i > start ? i - 1 : start; // the last character that fits
        const bool wordEnds = !WordAt(text, p + 1);
        int cut = p;
        bool hyphen = false;
        if (WordAt(text, p) && !wordEnds) {
            if (lastBreak >= 0) {
                cut = lastBreak;
            } else if (p > start) {
                cut = p - 1;
                hyphen = true;
            }
        }
        EmitChatEntryLine(text, start, cut, hyphen, print);
        start = cut + 1;
    }
    EndTextMeasure();
    return g_row;
}

void DrawCaret(int colour) {
    fg_setcolor(colour);
    fg_move(g_caretX, g_caretY);
    fg_draw(g_caretX, g_caretY - 6);
}

bool InArena() {
    return g_currentScreen == SCR_ARENA_BATTLE ||
           (g_currentScreen == SCR_EQUIPMENT && g_previousScreen == SCR_ARENA_BATTLE);
}

void SendInput() {
    const char* input = g_chatInput.data();
    if (InArena()) {
        const char* format = nullptr;
        const uint8_t team = ArenaChatTarget(g_messageTarget, &format);
        MVDUTeamChat(input, team);
        std::array<char, 300> echo{};
        // NoteRecipient stands first so that it runs for every arena line; when it returns true
        // the echo is the plain input. Otherwise target 2 turns "hello" into "To Air> hello".
        if (NoteRecipient(input) || format == nullptr) {
            std::snprintf(echo.data(), echo.size(), "%s", input);
        } else {
            std::snprintf(echo.data(), echo.size(), format, input);
        }
        ShowChatLine(echo.data(), 251);
        AddChatHistory(echo.data(), 251);
        return;
    }
    MVDUTextMsg(input);
    NoteRecipient(input);
    ShowChatLine(input, 251);
    AddChatHistory(input, 251);
}

} // namespace

uint8_t ArenaChatTarget(int target, const char** echoFormat) {
    switch (target) {
    case 1: *echoFormat = "To Ice> %s"; return 0;
    case 2: *echoFormat = "To Air> %s"; return 1;
    case 3: *echoFormat = "To Fire> %s"; return 2;
    default: *echoFormat = nullptr; return 100;
    }
}

int LayoutChatEntryText(const char* text) { return Layout(text, true); }
int CountChatEntryRows(const char* text) { return Layout(text, false); }

bool ChatEntryIsOpen() { return g_chatEntryOpen != 0; }

// With keepText the earlier input stays and ch is not added, but ch must still be an accepted
// character other than a space, or nothing opens.
void OpenChatEntry(int ch, int keepText) {
    ResetRecipientCycles();
    if (!IsEntryChar(ch) || ch == ' ') return;
    if (!keepText) {
        g_chatInput.fill('\0');
        g_chatInput[0] = static_cast<char>(ch);
        g_chatInputLength = 1;
    }
    g_row = 0;
    fg_move(kChatBoxLeft, kChatBoxBottom);
    // Taken before the frame is drawn, since closing puts these pixels back.
    fg_getimage(g_savedBackground.data(), kChatBoxWidth, kChatBoxHeight);
    DrawBevelFrame(kChatBoxLeft, kChatBoxBottom, 200, 90);
    g_caretTimer = 500;
    g_caretDrawn = false;
    LayoutChatEntryText(g_chatInput.data());
    g_chatEntryOpen = 1;
    ShowChatCaret();
    PasteEntry();
}

void RedrawChatEntry() {
    const bool hidden = g_chatEntryHidden != 0;
    if (hidden) RestoreChatEntry();
    fg_setcolor(g_frameFaceColour);
    fg_rect(72, 250, 65, 133);
    LayoutChatEntryText(g_chatInput.data());
    ShowChatCaret();
    PasteEntry();
    if (hidden) HideChatEntry();
}

void ChatEntryKey(int ch) {
    if (!g_chatEntryOpen) return;
    if (ch == 13 || ch == 27) {
        // Closing comes first so that the pop-up is gone before the echo is written; g_chatInput
        // keeps its text through the close, and SendInput reads it there.
        CloseChatEntry();
        if (ch == 13 && g_chatInputLength > 0) SendInput();
        return;
    }
    if (IsEntryChar(ch)) {
        if (g_chatInputLength >= kChatInputMax) return;
        // A character that would wrap below the field is refused.
        std::array<char, 250> candidate = g_chatInput;
        // Works on a copy, so a refused character leaves the input as it was. With at most 238
        // characters in 250 bytes the terminator fits.
        candidate[static_cast<size_t>(g_chatInputLength)] = static_cast<char>(ch);
        candidate[static_cast<size_t>(g_chatInputLength) + 1] = '\0';
        if (CountChatEntryRows(candidate.data()) > kChatEntryRows) return;
        g_chatInput = candidate;
        ++g_chatInputLength;
        RedrawChatEntry();
    } else if (ch == 8 && g_chatInputLength > 0) {
        g_chatInput[static_cast<size_t>(--g_chatInputLength)] = '\0';
        RedrawChatEntry();
    }
}

void CloseChatEntry() {
    if (!g_chatEntryOpen) return;
    // Bringing a hidden entry back also refreshes g_savedBackground; without this step an outdated
    // background would cover whatever was drawn meanwhile.
    if (g_chatEntryHidden) RestoreChatEntry();
    fg_move(kChatBoxLeft, kChatBoxBottom);
    fg_putimage(g_savedBackground.data(), kChatBoxWidth, kChatBoxHeight);
    g_chatEntryOpen = 0;
    PasteEntry();
    // One dialog at a time: a dialog already up shows the next text when it closes.
    if (GetQueuedMessageCount() > 0 && g_messageDialog == nullptr)
        OpenGameMessageDialog(PopQueuedMessage());
}

void BlinkChatCaret() {
    if (!g_chatEntryOpen || g_chatEntryHidden) return;
    if (!ClockTimerElapsed(&g_caretTimer, &g_caretClock)) return;
    g_caretTimer = 500;
    // Each elapsed period flips the caret: the face colour erases it, 255 shows it.
    DrawCaret(g_caretDrawn ? g_frameFaceColour : 255);
    g_caretDrawn = !g_caretDrawn;
    BeginCursorOverlay();
    fg_vbpaste(g_caretX, g_caretX + 4, g_caretY - 6, g_caretY, g_caretX, g_caretY);
    EndCursorOverlay();
}

void ShowChatCaret() {
    if (g_chatEntryOpen && !g_chatEntryHidden && g_caretDrawn) DrawCaret(255);
}

// Changes only the buffer; the display goes on showing the entry until something pastes that area.
// The entry's pixels are read before the background covers them.
void HideChatEntry() {
    if (!g_chatEntryOpen || g_chatEntryHidden) return;
    g_chatEntryHidden = 1;
    fg_move(kChatBoxLeft, kChatBoxBottom);
    fg_getimage(g_hiddenEntry.data(), kChatBoxWidth, kChatBoxHeight);
    fg_putimage(g_savedBackground.data(), kChatBoxWidth, kChatBoxHeight);
}

void RestoreChatEntry() {
    if (!g_chatEntryOpen || !g_chatEntryHidden) return;
    fg_move(kChatBoxLeft, kChatBoxBottom);
    // The background is saved again before the entry covers it, so anything drawn while it was
    // hidden survives the close.
    fg_getimage(g_savedBackground.data(), kChatBoxWidth, kChatBoxHeight);
    fg_putimage(g_hiddenEntry.data(), kChatBoxWidth, kChatBoxHeight);
    g_chatEntryHidden = 0;
}
