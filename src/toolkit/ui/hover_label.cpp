/*
 * Shows a small text box beside the pointer over the active places of a screen. Each supported
 * screen has its own HoverLabel record with a hit test and a text function; an update calls these,
 * measures the text, places the box, saves the pixels under it and draws. Drawing happens in the
 * virtual buffer, and the changed areas are then pasted to the display. g_hoverLabel points to the
 * record that erasing and suspending act on. SuspendHoverLabel and ResumeHoverLabel bracket
 * drawing by other code beneath a visible box, so that the saved background stays current.
 */
#include "toolkit/ui/hover_label.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/program.h"
#include "common/screens.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"

HoverLabel g_townMapHover, g_arenaDistrictHover, g_studyHover, g_gamblingHallHover, g_smithHover,
    g_coopHover, g_westHallHover, g_guildHover, g_intersectionHover, g_northWingEntryHover,
    g_northWingHover, g_trainingGroundHover, g_eldersHover, g_castleEntranceHover, g_battleHover,
    g_arenaHover, g_challengeArenaHover;

HoverLabel* g_hoverLabel = nullptr;
std::array<char, 200> g_letterTipSubject{};
std::array<char, 200> g_letterTipSender{};

int32_t g_hoverFillColour = 252, g_hoverLightColour = 253, g_hoverDarkColour = 254;

namespace {

LetterAtFn g_letterAt = nullptr;
FormatLetterTipFn g_formatLetterTip = nullptr;

// The label's own pixels while other code draws under it.
struct Suspension {
    std::unique_ptr<uint8_t[]> pixels;
    HoverLabel* record = nullptr;
    int width = 0, height = 0;
};
Suspension g_suspension;

// The pigeon coop shows the Windows cursor, which the copy would otherwise paint over.
void PasteBox(int minx, int maxx, int miny, int maxy) {
    const bool coop = g_currentScreen == SCR_PIGEON_COOP;
    if (coop) HideWinCursor();
    fg_vbpaste(minx, std::min(maxx, 639), std::max(miny, 0), maxy, minx, maxy);
    if (coop) ShowWinCursor();
}

void PutBackground(HoverLabel& r) {
    fg_move(r.x, r.y);
    fg_putimage(r.background.data(), r.width, r.height);
}

void SaveBackground(HoverLabel& r) {
    fg_move(r.x, r.y);
    fg_getimage(r.background.data(), r.width, r.height);
}

void PasteRecord(const HoverLabel& r) { PasteBox(r.x, r.x + r.width, r.y - r.height, r.y); }

// Number of leading characters of text that fit maxWidth pixels in the label font.
int FitLabel(const char* text, int maxWidth) {
    // Binary search, which relies on the width growing with the length. The midpoint is rounded
    // up: with lo 3 and hi 4 it is 4, so one bound moves either way; rounded down it would stay 3
    // and loop forever when 3 characters fit.
    int lo = 0, hi = static_cast<int>(std::strlen(text));
    if (GetTextWidth(g_fontSmall, text, hi) <= maxWidth) return hi;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (GetTextWidth(g_fontSmall, text, mid) <= maxWidth) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

struct LabelLine {
    const char* text;
    int count;
    int width;
};

LabelLine MeasureLine(const char* text, int maxBoxWidth) {
    if (text == nullptr) text = "";
    // Five pixels are held back for the padding that ShowBox adds, so the box stays within
    // maxBoxWidth and its pixels within the background array.
    const int n = FitLabel(text, maxBoxWidth - 5);
    return {text, n, GetTextWidth(g_fontSmall, text, n)};
}

// Box of the record's width and height at its x, y: fill, raised edges, then the lines, the last
// one on the bottom row - 1 and the others 12 rows apart above it.
void DrawBox(const HoverLabel& r, const LabelLine* lines, int lineCount) {
    const int top = r.y - (r.height - 1);
    const int right = r.x + r.width - 1;
    fg_setcolor(g_hoverFillColour);
    fg_rect(r.x, right, top, r.y);
    fg_setcolor(g_hoverLightColour);
    // fg_draw continues from the previous end point, so the edges must stay in this order: left
    // and top light, then right and bottom dark.
    fg_move(r.x, r.y);
    fg_draw(r.x, top);
    fg_draw(right, top);
    fg_setcolor(g_hoverDarkColour);
    fg_draw(right, r.y);
    fg_draw(r.x, r.y);
    fg_setcolor(255);
    fg_justify(-1, -1);
    for (int i = 0; i < lineCount; ++i) {
        // With two lines and r.y at 100 the lines are placed at 87 and 99.
        fg_move(r.x + 2, r.y - 1 - 12 * (lineCount - 1 - i));
        WinPrintText(g_fontSmall, lines[i].text, lines[i].count);
    }
}

void HideBox(HoverLabel& r) {
    if (!r.visible) return;
    PutBackground(r);
    PasteRecord(r);
    r.visible = 0;
}

// Moves the record's box to the pointer with the given lines and copies old and new places.
void ShowBox(HoverLabel& r, int mx, int my, int height, const LabelLine* lines, int lineCount) {
    const bool wasVisible = r.visible != 0;
    const int oldX = r.x, oldY = r.y, oldWidth = r.width, oldHeight = r.height;
    // The old background goes back before the new one is saved; where the two places overlap, the
    // old label would otherwise be saved as background and reappear later.
    if (wasVisible) PutBackground(r);
    int textWidth = 0;
    for (int i = 0; i < lineCount; ++i) textWidth = std::max(textWidth, lines[i].width);
    r.height = height;
    r.width = textWidth + 5;
    const HoverPlace place = PlaceHoverBox(mx, my, r.width, r.height, g_currentScreen);
    r.x = place.x;
    r.y = place.y;
    SaveBackground(r);
    r.visible = 1;
    DrawBox(r, lines, lineCount);
    if (wasVisible) PasteBox(oldX, oldX + oldWidth, oldY - oldHeight, oldY);
    PasteRecord(r);
}

} // namespace

// Puts the box to the right of the pointer and above it, held inside the screen. For a box of 80
// by 16, pointer (100, 200) gives (120, 186) and pointer (600, 200) gives x 559; with my at 5 the
// computed y of -9 becomes 18, which puts the top row at 3. In the upper part of the battle screen
// the right limit is 397.
HoverPlace PlaceHoverBox(int mx, int my, int width, int height, int screen) {
    int right = 639;
    if (screen == SCR_BATTLE && my < 310) right = 397;
    int x = std::min(mx + 20, right - width);
    int y = std::min(my - (height - 2), 470);
    if (y < height + 3) y = height + 2;
    return {std::max(x, 0), y};
}

// Integer division rounds down, so width times height stays within the bytes of a record's
// background.
int HoverMaxBoxWidth(int height) { return std::min(639, kHoverBackgroundBytes / height); }

HoverLabel* HoverLabelForScreen(int screen) {
    switch (screen) {
    case SCR_TOWN_MAP: return &g_townMapHover;
    case SCR_ARENA_DISTRICT: return &g_arenaDistrictHover;
    case SCR_WIZARDS_STUDY: return &g_studyHover;
    case SCR_GAMBLING_HALL: return &g_gamblingHallHover;
    case SCR_BLACK_SMITH: return &g_smithHover;
    case SCR_PIGEON_COOP: return &g_coopHover;
    case SCR_WEST_HALL: return &g_westHallHover;
    case SCR_GUILD_HALL: return &g_guildHover;
    case SCR_INTERSECTION: return &g_intersectionHover;
    case SCR_NORTH_WING_ENTRY: return &g_northWingEntryHover;
    case SCR_NORTH_WING: return &g_northWingHover;
    case SCR_TRAINING_GROUND: return &g_trainingGroundHover;
    case SCR_HOUSE_OF_ELDERS: return &g_eldersHover;
    case SCR_CASTLE_ENTRANCE: return &g_castleEntranceHover;
    case SCR_BATTLE: return &g_battleHover;
    case SCR_ARENA_BATTLE: return &g_arenaHover;
    case SCR_CHALLENGE_ARENA: return &g_challengeArenaHover;
    default: return nullptr;
    }
}

void SetHoverLabelPair(HoverLabel& record, HoverHitTest hitTest, HoverLabelText label) {
    record.hitTest = hitTest;
    record.label = label;
}

void SetLetterTipFunctions(LetterAtFn letterAt, FormatLetterTipFn formatTip) {
    g_letterAt = letterAt;
    g_formatLetterTip = formatTip;
}

void UpdateHoverLabel(int x, int y, HoverLabel* record) {
    if (record == nullptr) return;
    g_hoverLabel = record;
    HoverLabel& r = *record;
    // A pointer that has not moved changes nothing, so a label taken down by EraseHoverLabel stays
    // away until the pointer moves.
    if (!g_appActive || (x == r.lastX && y == r.lastY)) return;
    const int index = r.hitTest != nullptr ? r.hitTest(x, y) : -1;
    if (index < 0) {
        HideBox(r);
    } else {
        const LabelLine line = MeasureLine(r.label != nullptr ? r.label(index) : nullptr,
                                           HoverMaxBoxWidth(kHoverOneLineHeight));
        ShowBox(r, x, y, kHoverOneLineHeight, &line, 1);
    }
    r.lastX = x;
    r.lastY = y;
}

void UpdateMailHoverLabel(int x, int y, HoverLabel* record) {
    if (record == nullptr) return;
    HoverLabel& r = *record;
    if (!g_appActive || (x == r.lastX && y == r.lastY)) return;
    g_hoverLabel = record;
    const int index = r.hitTest != nullptr ? r.hitTest(x, y) : -1;
    // Letters are looked up only in area 0. Elsewhere the ordinary update runs in full, since
    // lastX and lastY are not stored yet.
    if (index != 0) {
        UpdateHoverLabel(x, y, record);
        return;
    }
    const int letter = g_letterAt != nullptr ? g_letterAt(x, y) : -1;
    if (letter >= 0 && g_formatLetterTip != nullptr) {
        // The formatter leaves its result in these two arrays. Clearing them first keeps the
        // previous letter's text from showing, and the last byte is forced to zero so that
        // measuring finds an end.
        g_letterTipSubject.fill('\0');
        g_letterTipSender.fill('\0');
        g_formatLetterTip(letter);
        g_letterTipSubject.back() = '\0';
        g_letterTipSender.back() = '\0';
    }
    if (letter < 0 || g_formatLetterTip == nullptr || g_letterTipSender[0] == '\0') {
        HideBox(r);
        return;
    }
    const int maxWidth = HoverMaxBoxWidth(kHoverLetterTipHeight);
    const LabelLine lines[2] = {MeasureLine(g_letterTipSubject.data(), maxWidth),
                                MeasureLine(g_letterTipSender.data(), maxWidth)};
    ShowBox(r, x, y, kHoverLetterTipHeight, lines, 2);
    r.lastX = x;
    r.lastY = y;
}

void EraseHoverLabel() {
    if (!g_appActive || g_hoverLabel == nullptr) return;
    HideBox(*g_hoverLabel);
}

void SuspendHoverLabel() {
    if (g_hoverLabel == nullptr || g_suspension.pixels || !g_hoverLabel->visible) return;
    HoverLabel& r = *g_hoverLabel;
    g_suspension.pixels =
        std::make_unique<uint8_t[]>(static_cast<size_t>(r.width * (r.height + 1)));
    g_suspension.record = &r;
    g_suspension.width = r.width;
    g_suspension.height = r.height;
    fg_move(r.x, r.y);
    // The label's pixels are read before PutBackground wipes them; visible stays set, which
    // ResumeHoverLabel checks.
    fg_getimage(g_suspension.pixels.get(), r.width, r.height);
    PutBackground(r);
}

void ResumeHoverLabel() {
    if (!g_suspension.pixels) return;
    HoverLabel* r = g_hoverLabel;
    // The box must still be the one whose pixels were taken.
    if (r != nullptr && r->visible && r == g_suspension.record && r->width == g_suspension.width &&
        r->height == g_suspension.height) {
        // What other code drew in the meantime becomes the new background, then the label goes on
        // top. If the label was hidden or resized, or another record took over, the kept pixels
        // are dropped.
        SaveBackground(*r);
        fg_move(r->x, r->y);
        fg_putimage(g_suspension.pixels.get(), r->width, r->height);
    }
    g_suspension = Suspension{};
}

bool HoverSuspended() { return static_cast<bool>(g_suspension.pixels); }

// Only forgets the box: no pixels are restored or pasted, so the next ShowBox has no old place to
// clear.
void HideHoverRecord(int screen) {
    HoverLabel* r = HoverLabelForScreen(screen);
    if (r == nullptr) return;
    r->visible = 0;
    r->width = 0;
}

void ResetHoverLabelColours() { SetHoverLabelColours(252, 253, 254); }

// A box already on display keeps its colours until it is drawn again.
void SetHoverLabelColours(int fill, int light, int dark) {
    g_hoverFillColour = fill;
    g_hoverLightColour = light;
    g_hoverDarkColour = dark;
}
