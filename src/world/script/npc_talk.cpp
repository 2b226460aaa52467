/*
 * Draws the screen on which an NPC speaks and turns the player's clicks into progress of the
 * script behind it. A script opens the conversation and shows answers or a CONTINUE button, at
 * which point it suspends; NpcScreenClick records the answer and resumes it. g_npcMode says which
 * buttons are live, and g_panelLines keeps the visible text so that the panel can be drawn again.
 * The conversation closes once the resumed script ends without suspending.
 */
#include "world/script/npc_talk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/program.h"
#include "common/screens.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/ui/widgets.h"
#include "world/dungeon/dungeon.h"
#include "world/script/script.h"

int32_t g_npcPortrait = 0;
std::array<char, 100> g_npcName{};
std::array<char, 100> g_npcQuestion{};
std::array<std::array<char, 100>, 3> g_npcAnswers{};
int32_t g_npcAnswerCount = 2;
int32_t g_npcButtonWidth = 0;
// 0 means no buttons, 1 the answers and 2 CONTINUE. Drawing and clicks both go by it.
int32_t g_npcMode = 0;
// Counts the lines added since the last clearing, including those that have scrolled away, so it
// can exceed the number shown.
int32_t g_npcLine = 0;
int32_t g_dialogueChoice = -1;

namespace {

// The panel's lines as shown, so that a redraw or a scroll can write them again.
std::vector<std::string> g_panelLines;
// The answer buttons are drawn in the small style (the texts were too wide for the medium).
bool g_smallButtons = false;

constexpr int kButtonX = 323;
constexpr int kContinueX = 430, kContinueY = 260, kContinueWidth = 100;

// Keeps at most 99 characters; the zero fill guarantees the terminator. A null text gives an empty
// one.
void CopyText(std::array<char, 100>& out, const char* text) {
    out.fill(0);
    if (text) std::strncpy(out.data(), text, out.size() - 1);
}

void PastePanel() {
    BeginCursorOverlay();
    fg_vbpaste(312, 639, 0, 295, 312, 295);
    EndCursorOverlay();
}

void Print(HFONT font, int colour, int x, int y, const std::string& text) {
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(font, text.c_str(), static_cast<int>(text.size()));
}

// The dark copy, one pixel right and down, comes first so that the text lies over its own shadow.
void PrintNpcLine(int row, const std::string& text) {
    const int y = kNpcLineOrigin + kNpcLineHeight * (row + 1);
    Print(g_fontMedium, 0, kNpcTextX + 1, y + 1, text);
    Print(g_fontMedium, 251, kNpcTextX, y, text);
}

// The last answer is at 210 either way, so two answers leave the top row free; -1 marks a row that
// is not used.
std::array<int, 3> AnswerRows() {
    if (g_npcAnswerCount == 3) return {150, 180, 210};
    return {180, 210, -1};
}

void DrawModeButtons() {
    if (g_npcMode == 1) {
        const std::array<int, 3> rows = AnswerRows();
        // Takes back the 11 that ShowNpcChoice added: a widest text of 100 in the medium font
        // gives w 110, a stored width of 121 and drawn buttons of 110.
        const int width = g_npcButtonWidth - 11;
        for (int i = 0; i < 3 && rows[static_cast<size_t>(i)] >= 0; ++i) {
            const char* text = g_npcAnswers[static_cast<size_t>(i)].data();
            if (g_smallButtons)
                DrawButtonSmall(text, kButtonX, rows[static_cast<size_t>(i)], width, 0);
            else
                DrawButtonB(text, kButtonX, rows[static_cast<size_t>(i)], width, 0);
        }
    } else if (g_npcMode == 2) {
        DrawButtonB("CONTINUE", kContinueX, kContinueY, kContinueWidth, 0);
    }
}

void RestorePanelBackground() { RestoreScreenBox(312, 640, -1, 294); }

// Writes one line below the others; a full panel moves up by one line first.
void AddPanelLine(std::string line) {
    // A wrapped line can begin with the space it was broken at. A line of spaces only becomes
    // empty but still takes a row.
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                   : line.find_first_not_of(' '));
    if (static_cast<int>(g_panelLines.size()) >= kNpcVisibleLines) {
        g_panelLines.erase(g_panelLines.begin());
        RestorePanelBackground();
        for (size_t row = 0; row < g_panelLines.size(); ++row)
            PrintNpcLine(static_cast<int>(row), g_panelLines[row]);
        // Restoring the background wiped the buttons too.
        DrawModeButtons();
    }
    PrintNpcLine(static_cast<int>(g_panelLines.size()), line);
    g_panelLines.push_back(std::move(line));
    ++g_npcLine;
}

// Measures with the font PrintNpcLine uses, or the lines would not fit the panel.
void WrapIntoPanel(const char* text) {
    const auto width = [](char c) { return GetTextWidth(g_fontMedium, &c, 1); };
    for (const NpcLine& l : WrapNpcText(text, kNpcWrapWidth, width)) {
        std::string line(text + l.start, static_cast<size_t>(l.count));
        if (l.hyphen) line += '-';
        AddPanelLine(std::move(line));
    }
}

int WidestText(HFONT font) {
    int w = GetTextWidth(font, g_npcQuestion.data(), -1);
    for (int i = 0; i < std::min(g_npcAnswerCount, 3); ++i)
        w = std::max(w, GetTextWidth(font, g_npcAnswers[static_cast<size_t>(i)].data(), -1));
    return w;
}

// Resets the state only and leaves the pixels alone, unlike ClearNpcTextPanel, which in turn
// leaves g_npcMode as it is.
void ResetPanel() {
    g_npcMode = 0;
    g_npcLine = 0;
    g_panelLines.clear();
}

} // namespace

// Breaks behind the last non-word character that fits, else inside the word with a hyphen. With
// each character 1 wide and a limit of 8, "hello world" gives "hello " and "world"; with a limit
// of 5, "abcdefgh" gives "abcd" plus a hyphen and "efgh". The hyphen is only flagged, and
// WrapIntoPanel adds it.
std::vector<NpcLine> WrapNpcText(const char* text, int maxWidth,
                                 const std::function<int(char)>& charWidth) {
    std::vector<NpcLine> lines;
    if (!text) return lines;
    const int length = static_cast<int>(std::strlen(text));
    int start = 0;
    while (start < length) {
        int width = 0;
        int lastBreak = -1;
        int over = -1; // the first character that does not fit
        for (int i = start; i < length; ++i) {
            width += charWidth(text[i]);
            if (width > maxWidth) {
                over = i;
                break;
            }
            if (!IsWordChar(static_cast<unsigned char>(text[i]))) lastBreak = i;
        }
        if (over < 0) {
            lines.push_back({start, length - start, false});
            break;
        }
        // The last character that fits; one always goes on the line.
        const int fit = std::max(over - 1, start);
        int end = fit;
        bool hyphen = false;
        if (!IsWordChar(static_cast<unsigned char>(text[fit]))) {
            end = fit;
        } else if (!IsWordChar(static_cast<unsigned char>(text[fit + 1]))) {
            end = fit; // the word ends here
        } else if (lastBreak >= start) {
            end = lastBreak;
        } else {
            // One character less than fits, to make room for the hyphen.
            end = std::max(fit - 1, start);
            hyphen = true;
        }
        lines.push_back({start, end - start + 1, hyphen});
        // end is never below start, so each pass uses up at least one character, even one wider
        // than the limit.
        start = end + 1;
    }
    return lines;
}

const std::vector<std::string>& NpcPanelLines() { return g_panelLines; }

void SetNpcPortrait(int number) { g_npcPortrait = number; }
void SetNpcName(const char* text) { CopyText(g_npcName, text); }

// Clears the texts of the previous choice, so it must come before the SetNpcChoiceText calls.
void BeginNpcChoice(int count) {
    g_npcQuestion.fill(0);
    for (auto& a : g_npcAnswers) a.fill(0);
    g_dialogueChoice = 0;
    g_npcAnswerCount = count;
    g_npcButtonWidth = 0;
}

void SetNpcChoiceText(const char* text, int slot) {
    if (slot == -1)
        CopyText(g_npcQuestion, text);
    else if (slot >= 0 && slot <= 2)
        CopyText(g_npcAnswers[static_cast<size_t>(slot)], text);
}

const char* GetNpcPortraitFile() {
    switch (g_npcPortrait) {
    case 1: return "DWFINAL.PCX";
    case 2: return "ELD1.PCX";
    case 3: return "BOOKNPC.PCX";
    }
    return nullptr;
}

void DrawNpcScreen() {
    const char* portrait = GetNpcPortraitFile();
    std::array<uint8_t, 768> palette{};
    GetPcxPalette("NPCBACK.PCX", palette.data(), g_npcArchive);
    // Colours 0 to 69 come from the background picture and 70 to 229 from the portrait, so both
    // can be on the screen together.
    std::copy(palette.begin(), palette.begin() + 70 * 3, g_workPalette.begin());
    if (portrait) {
        GetPcxPalette(portrait, palette.data(), g_npcArchive);
        std::copy(palette.begin() + 70 * 3, palette.begin() + 230 * 3,
                  g_workPalette.begin() + 70 * 3);
    }
    InstallUiColors();
    ShowPcxResource("NPCBACK.PCX", 9, g_npcArchive);
    if (portrait) {
        fg_move(10, 10);
        ShowPcxResource(portrait, 11, g_npcArchive);
        DrawBevelBox(9, 305, 9, 285, 253, 252, 254);
    }
    // Large enough: the fixed text takes 15 characters and the name at most 99.
    char title[140];
    std::snprintf(title, sizeof title, "(Speaking to: %s)", g_npcName.data());
    fg_justify(0, -1);
    Print(g_fontLarge, 0, 482, 41, title);
    Print(g_fontLarge, 255, 480, 39, title);
    fg_justify(-1, -1);
    // Saved before any panel text or buttons are drawn, so that RestorePanelBackground brings back
    // an empty panel.
    SaveScreen();
    DrawBevelBox(5, 635, 296, 473, 253, 252, 254);
    if (g_textWindow) g_textWindow->Draw();
    // Drawn again (the window came back to the front): what the panel showed stays, and so do
    // the buttons the script waits on.
    for (size_t row = 0; row < g_panelLines.size(); ++row)
        PrintNpcLine(static_cast<int>(row), g_panelLines[row]);
    DrawModeButtons();
}

void ShowNpcText(const char* text) {
    WrapIntoPanel(text);
    PastePanel();
}

void ShowNpcChoice() {
    // The widest of question and answers sets one width for all buttons; if that is too wide, the
    // small font is measured instead.
    int w = WidestText(g_fontMedium) + 10;
    g_smallButtons = false;
    if (w > kNpcWrapWidth) {
        w = WidestText(g_fontSmall) + 20;
        g_smallButtons = true;
    }
    g_npcButtonWidth = w + 11;
    ClearNpcTextPanel();
    // Set before the question is written, because a scroll redraws the buttons according to the
    // mode.
    g_npcMode = 1;
    WrapIntoPanel(g_npcQuestion.data());
    DrawModeButtons();
    PastePanel();
}

void ShowNpcContinue() {
    g_npcMode = 2;
    DrawButtonB("CONTINUE", kContinueX, kContinueY, kContinueWidth, 1);
}

void ClearNpcTextPanel() {
    RestorePanelBackground();
    PastePanel();
    g_npcLine = 0;
    g_panelLines.clear();
}

void NpcScreenClick(int x, int y) {
    if (g_npcMode == 2) {
        if (x < 430 || x > 541 || y < 259 || y > 282) return;
        // Cleared before resuming, since the script may show new buttons at once and set the mode
        // itself.
        g_npcMode = 0;
        RestoreScreenBox(430, 542, 258, 283);
        BeginCursorOverlay();
        fg_vbpaste(430, 541, 259, 283, 430, 283);
        EndCursorOverlay();
        ResumeNpcScript();
    } else if (g_npcMode == 1) {
        // A click that misses leaves -1 and the script goes on waiting.
        g_dialogueChoice = -1;
        if (x < 322 || x > 322 + g_npcButtonWidth + 1) return;
        const std::array<int, 3> rows = AnswerRows();
        for (int i = 0; i < 3; ++i) {
            // An answer at row 180 takes clicks from 179 to 203, and the next one starts at 209,
            // so a click meets at most one.
            const int top = rows[static_cast<size_t>(i)] - 1;
            if (rows[static_cast<size_t>(i)] >= 0 && y >= top && y <= top + 24)
                g_dialogueChoice = i;
        }
        if (g_dialogueChoice < 0) return;
        ClearNpcTextPanel();
        g_npcMode = 0;
        ResumeNpcScript();
    }
}

void ResumeNpcScript() {
    // Either answer value would do for a button, because both stored positions are then the same.
    if (ResumeScript(1) == kTriggerSuspended) return;
    CloseNpcConversation();
}

void OpenNpcConversation(int portrait, uint32_t nameString) {
    // Speaker and panel are set before the screen is switched to or drawn.
    SetNpcPortrait(portrait);
    SetNpcNameFromString(nameString);
    ResetPanel();
    if (g_currentScreen != SCR_NPC_TALK) {
        SwitchScreen(SCR_NPC_TALK);
        return;
    }
    // A new speaker while the screen is up: drawn anew, and it still returns where it came from.
    DrawNpcScreen();
    // The new portrait brought its own colours into g_workPalette, so they are set before the full
    // 640 by 480 picture is pasted.
    fg_setdacs(0, 256, g_workPalette.data());
    BeginCursorOverlay();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    EndCursorOverlay();
}

void CloseNpcConversation() {
    // Makes a second call harmless, as when FinishRun has closed the conversation before
    // ResumeNpcScript does.
    if (g_currentScreen != SCR_NPC_TALK) return;
    TextWindow* window = g_textWindow;
    // Emptied before the window is deleted, so that DrawNpcScreen cannot meet a deleted one.
    g_textWindow = nullptr;
    DeleteTextWindow(window);
    g_pendingContinuation = kContinueNone;
    ResetPanel();
    // Without a usable previous screen, or if that was the talk screen itself, the town map is
    // shown.
    const int back = g_previousScreen;
    if (back == SCR_DUNGEON)
        ReturnToDungeonScreen();
    else
        SwitchScreen(back >= 0 && back != SCR_NPC_TALK ? back : SCR_TOWN_MAP);
}
