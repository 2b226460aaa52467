/*
 * Runs two small modal windows that are drawn into the off-screen buffer and pasted to the
 * display. Opening one copies the pixels beneath it into the scratch block, then draws the window
 * and raises its open flag. Closing drops the flag, puts the pixels back and frees the block once
 * neither window is up. While the prompt is open, TextPromptKey edits the caller's buffer in
 * place, so that buffer must outlive the prompt, and repeated calls of BlinkTextPromptCaret toggle
 * the caret.
 */
#include "toolkit/ui/popups.h"

#include <cstring>

#include "common/program.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "toolkit/util/util.h"

int32_t g_textPromptOpen = 0;
int32_t g_noticeBoxOpen = 0;

namespace {

// Saved areas, lower-left corner and size.
constexpr int kPromptX = 209, kPromptY = 279, kPromptW = 220, kPromptH = 80;
constexpr int kNoticeX = 169, kNoticeY = 279, kNoticeW = 300, kNoticeH = 80;
// Each keeps its area at its own place in the scratch block, so neither overwrites the other.
constexpr int kPromptOffset = 0;
// Saved images take one byte per pixel. The prompt needs 220 * 80 = 17600 bytes, so the notice
// starts at 17600 and both together need 17600 + 24000 = 41600.
constexpr int kNoticeOffset = kPromptW * kPromptH;
constexpr int kScratchNeeded = kNoticeOffset + kNoticeW * kNoticeH;

struct TextPrompt {
    char* buffer = nullptr;
    const char* promptText = "";
    int maxLength = 0;
    int length = 0;
    bool done = false;
    int x0 = 0;
    int caretX = 0;
    bool caretDrawn = false;
    int32_t caretTimer = 0, caretClock = 0;
};
TextPrompt g_prompt;

uint8_t* HoldScratch() {
    // A block that is already large enough is kept, because replacing it would lose the area the
    // other pop-up may have saved there.
    if (g_scratchBuffer == nullptr || ScratchBufferSize() < kScratchNeeded)
        AllocScratchBuffer(kScratchScreenSize);
    return g_scratchBuffer;
}

// The block is shared by both pop-ups: it goes only when neither is up.
void ReleaseScratch() {
    // A closing pop-up must clear its own flag before calling this, or the block stays allocated.
    if (!g_textPromptOpen && !g_noticeBoxOpen) FreeScratchBuffer();
}

void PrintShadowedCentred(const char* text, int x, int y) {
    const int n = static_cast<int>(std::strlen(text));
    fg_setcolor(0);
    fg_move(x + 1, y + 1);
    WinPrintText(g_fontSmall, text, n);
    fg_setcolor(255);
    fg_move(x, y);
    WinPrintText(g_fontSmall, text, n);
}

void DrawPromptCaret(int colour) {
    fg_setcolor(colour);
    fg_move(g_prompt.caretX, 249);
    fg_draw(g_prompt.caretX, 241);
}

void Polygon(std::initializer_list<int> vertices) {
    fg_polyfill(vertices.begin(), nullptr, static_cast<int>(vertices.size() / 2));
}

void Line(int x1, int y1, int x2, int y2) {
    fg_move(x1, y1);
    fg_draw(x2, y2);
}

} // namespace

void OpenTextPrompt(char* buffer, const char* promptText, int maxLength) {
    g_prompt = TextPrompt{};
    g_prompt.buffer = buffer;
    g_prompt.promptText = promptText != nullptr ? promptText : "";
    g_prompt.maxLength = maxLength > 0 ? maxLength : 0;
    // A longer limit moves the text start left: 12 characters give 330 - 60 = 270, and 16 give
    // 250, just inside the black area that begins at column 247.
    g_prompt.x0 = 330 - 5 * g_prompt.maxLength;
    g_prompt.caretX = g_prompt.x0;
    uint8_t* scratch = HoldScratch();
    // The extra zero byte keeps the text terminated even at full length, since typing a character
    // writes no terminator.
    std::memset(buffer, 0, static_cast<size_t>(g_prompt.maxLength) + 1);
    fg_move(kPromptX, kPromptY);
    fg_getimage(scratch + kPromptOffset, kPromptW, kPromptH);
    DrawCenteredFrame(217, 67);
    DrawPolygonBevelBox(244, 255, 150, 18);
    fg_justify(0, -1);
    PrintShadowedCentred(g_prompt.promptText, 319, 229);
    g_prompt.caretTimer = 500;
    fg_justify(-1, -1);
    PasteToDisplay(209, 429, 199, 279);
    g_textPromptOpen = 1;
}

// Takes printable ASCII, Backspace (8) and Enter (13). A leading space, a character past the limit
// and Enter on an empty field change nothing.
void TextPromptKey(int ch, int editKey) {
    (void)editKey; // the prompt keeps no caret inside its text: the edit keys change nothing
    if (!g_textPromptOpen) return;
    TextPrompt& p = g_prompt;
    if (ch >= 32 && ch <= 126) {
        if (ch == ' ' && p.length == 0) return;
        if (p.length < p.maxLength) {
            p.buffer[p.length++] = static_cast<char>(ch);
            DrawTextPromptField();
        }
    } else if (ch == 8 && p.length > 0) {
        p.buffer[--p.length] = '\0';
        DrawTextPromptField();
    } else if (ch == 13 && p.length > 0) {
        p.done = true;
    }
    if (p.done) {
        // The flag drops before ReleaseScratch tests it, and the saved pixels are copied back
        // before the block can go. The paste at the end then shows the restored area.
        g_textPromptOpen = 0;
        if (g_scratchBuffer != nullptr) {
            fg_move(kPromptX, kPromptY);
            fg_putimage(g_scratchBuffer + kPromptOffset, kPromptW, kPromptH);
        }
        ReleaseScratch();
        PostMessage(g_mainWindow, WM_TEXT_PROMPT_DONE, 0, 0);
    }
    PasteToDisplay(209, 429, 199, 279);
}

// Drawing the field wipes the old text and the caret, so both are drawn again, the caret only in
// its visible phase. The caller pastes the result.
void DrawTextPromptField() {
    DrawPolygonBevelBox(244, 255, 150, 18);
    fg_setcolor(255);
    fg_justify(-1, -1);
    fg_move(g_prompt.x0, 251);
    WinPrintText(g_fontSmall, g_prompt.buffer, g_prompt.length);
    g_prompt.caretX = g_prompt.x0 + GetTextWidth(g_fontSmall, g_prompt.buffer, g_prompt.length);
    if (g_prompt.caretDrawn) DrawPromptCaret(255);
}

void BlinkTextPromptCaret() {
    if (!g_textPromptOpen) return;
    if (!ClockTimerElapsed(&g_prompt.caretTimer, &g_prompt.caretClock)) return;
    DrawPromptCaret(g_prompt.caretDrawn ? 0 : 255);
    g_prompt.caretTimer = 500;
    g_prompt.caretDrawn = !g_prompt.caretDrawn;
    PasteToDisplay(g_prompt.caretX, g_prompt.caretX + 4, 241, 249);
}

int TextPromptTextX() { return g_prompt.x0; }
int TextPromptCaretX() { return g_prompt.caretX; }
int TextPromptLength() { return g_prompt.length; }

void ShowNoticeBox(const char* line1, const char* line2) {
    uint8_t* scratch = HoldScratch();
    fg_move(kNoticeX, kNoticeY);
    // The area must be saved before the frame covers it. Its 300 by 80 pixels enclose the 297 by
    // 67 frame.
    fg_getimage(scratch + kNoticeOffset, kNoticeW, kNoticeH);
    DrawCenteredFrame(297, 67);
    fg_justify(0, -1);
    PrintShadowedCentred(line1 != nullptr ? line1 : "", 319, 229);
    PrintShadowedCentred(line2 != nullptr ? line2 : "", 319, 253);
    fg_justify(-1, -1);
    g_noticeBoxOpen = 1;
    PasteToDisplay(169, 469, 199, 279);
}

void ShowPressAnyKeyNotice(const char* text) {
    ShowNoticeBox(text, "Click or press any key to continue.");
}

void CloseNoticeBox() {
    if (!g_noticeBoxOpen) return;
    g_noticeBoxOpen = 0;
    if (g_scratchBuffer == nullptr) return;
    fg_move(kNoticeX, kNoticeY);
    fg_putimage(g_scratchBuffer + kNoticeOffset, kNoticeW, kNoticeH);
    PasteToDisplay(169, 469, 199, 279);
    ShowMouseCursor(1);
    ReleaseScratch();
}

// For the prompt's 217 by 67 this gives left 319 - 108 = 211 and bottom 239 + 33 = 272.
void DrawCenteredFrame(int w, int h) { DrawBevelFrame(319 - (w - 1) / 2, 239 + (h - 1) / 2, w, h); }

// Shadow on the left and top with light on the right and bottom makes the field look sunk. For
// (244, 255, 150, 18) R is 394 and T is 237, so the black interior spans columns 247 to 391 and
// rows 240 to 252.
void DrawPolygonBevelBox(int L, int B, int W, int H) {
    const int R = L + W, T = B - H;
    fg_setcolor(g_frameShadowColour);
    Polygon({L + 1, B, L + 3, B - 3, L + 3, T + 3, L + 1, T + 1, L + 1, B});
    Polygon({L + 1, T + 1, R, T + 1, R, T + 3, L + 3, T + 3, L, T + 1});
    fg_setcolor(g_frameLightColour);
    Polygon({R, T + 1, R, B, R - 3, B - 3, R - 3, T + 3, R, T + 1});
    Polygon({L + 1, B, L + 3, B - 3, R - 3, B - 3, R, B, L + 1, B});
    fg_setcolor(0);
    Line(L + 1, B - 1, L + 3, B - 3);
    Line(R - 3, T + 3, R - 1, T + 1);
    Line(L + 1, T + 1, L + 3, T + 3);
    Line(R - 3, B - 3, R - 1, B - 1);
    fg_rect(L + 3, R - 3, T + 3, B - 3);
}
