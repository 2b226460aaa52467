/*
 * Runs the spell book from opening to closing: it draws two scrolling lists, turns clicks into
 * requests and applies the host's answers. A click on a row puts a hand beside it and remembers
 * the spell id; a click on that hand sends the request. The character's spells and gold change
 * here only when a successful answer arrives, which also rebuilds both lists, while a known
 * refusal closes the book with a message. Drawing goes to the buffer and is then pasted to the
 * display, with g_spellShopPicture as the blank page that old text is wiped with.
 */
#include "town/shops/spell_shop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/char_record.h"
#include "common/program.h"
#include "common/spells.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "town/shops/pointer_markers.h"

// Index in the sorted list of the row shown at the top of the page; 0 shows the list from its
// start.
int32_t g_learnOffset = 0;
int32_t g_sellOffset = 0;
int16_t g_selectedLearnSpell = -1;
int16_t g_selectedSellSpell = -1;
int32_t g_maxKnownSpells = 0;
std::vector<uint8_t> g_spellShopPicture;

namespace {

// The book's place on the study.
constexpr int kBookLeft = 87, kBookRight = 558, kBookTop = 29, kBookBottom = 361;
constexpr int kLearnNameX = 148, kLearnPriceX = 272, kSellNameX = 372, kSellPriceX = 496;
// Fourteen rows of 12 pixels fill 141 to 309 exactly. The heading's lines at 136 and 314 lie
// outside, so wiping a list leaves them standing.
constexpr int kListTop = 141, kListBottom = 309;
constexpr int kNotAffordable = 246, kText = 251;

void Print(int x, int y, int colour, const char* text, bool rightAligned = false) {
    if (rightAligned) fg_justify(1, -1);
    PrintSmallText(x, y, colour, text);
    fg_justify(-1, -1);
}

void Line(int x1, int x2, int y) {
    fg_move(x1, y);
    fg_draw(x2, y);
}

// Puts the book back over columns x1..x2, rows y1..y2.
void PutBook(int x1, int x2, int y1, int y2) {
    if (!g_spellShopPicture.empty())
        PutScreenBox(x1, x2 + 1, y1 - 1, y2, g_spellShopPicture.data());
}

int32_t SpellPrice(int spellId) {
    const SpellType* s = FindSpell(spellId);
    return s ? s->price : 0;
}

void DrawList(bool learn) {
    const auto& list = learn ? g_learnList : g_sellList;
    const int count = learn ? g_learnCount : g_sellCount;
    const int offset = learn ? g_learnOffset : g_sellOffset;
    for (int r = 0; r < kSpellRowsShown && offset + r < count; ++r) {
        const int id = list[static_cast<size_t>(offset + r)];
        if (learn) {
            DrawLearnRow(kLearnNameX, 153 + 12 * r, id);
        } else {
            DrawSellRow(kSellNameX, 153 + 12 * r, id);
        }
    }
}

void RedrawList(bool learn) {
    const int left = learn ? kLearnNameX : kSellNameX;
    const int right = learn ? kLearnPriceX : kSellPriceX;
    // The hands come off first, or their saved backgrounds would still hold the old rows after the
    // wipe. They return before the paste, so the display gets page, text and hands together.
    HidePointerMarkers();
    PutBook(left, right, kListTop, kListBottom);
    DrawList(learn);
    ShowPointerMarkers();
    PasteToDisplay(left, right, kListTop, kListBottom);
}

// Tests the place only, both edges included, and does not ask whether the hand is showing; callers
// check Active as well.
bool OnMarker(int n, int x, int y) {
    const PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
    return x >= m.x && x <= m.x + m.width && y >= m.y && y <= m.y + m.height;
}

bool Active(int n) { return g_pointerMarkers[static_cast<size_t>(n)].active != 0; }

void SelectRow(int marker, int row, int spellId, int16_t& selected) {
    // The hand is stopped at its old place before y changes. Its centre then lands on the middle
    // of the row: for row 2 and a height of 50, y is 147 + 24 - 25 = 146, so the centre is 171 and
    // the row spans 166 to 177.
    StopPointerMarker(marker);
    PointerMarker& m = g_pointerMarkers[static_cast<size_t>(marker)];
    m.y = 147 + 12 * row - m.height / 2;
    StartPointerMarker(marker);
    selected = static_cast<int16_t>(spellId);
}

// A list's column titles from left to right, their underlines and the line that closes the list.
void DrawHeading(int left, int right, const char* priceTitle) {
    Print(left, 133, 255, "Spell Name");
    Print(right, 133, 255, priceTitle, true);
    fg_setcolor(255);
    Line(left, left + 56, 136);
    Line(left + 65, right, 136);
    Line(left, right, 314);
}

// Closes the book, then tells the player why.
void CloseWith(const char* text) {
    CloseSpellShop();
    ShowGameMessage(text, 255);
}

bool SpellIdInRange(int id) { return id >= 1 && id < kSpellCount; }

constexpr int kAnswerLength = 9;

} // namespace

void ResetSpellShop() {
    g_learnList.fill(-1);
    g_sellList.fill(-1);
    g_learnCount = 0;
    g_learnOffset = 0;
    g_sellOffset = 0;
    ResetPointerMarkers();
    FreePointerFrames();
}

void DrawLearnHeading() { DrawHeading(143, 277, "Cost To Learn"); }
void DrawSellHeading() { DrawHeading(367, 501, "Profit to Sell"); }

void DrawLearnRow(int x, int y, int spellId) {
    const int32_t price = SpellPrice(spellId);
    const int colour = price > g_ownChar.gold ? kNotAffordable : kText;
    Print(x, y, colour, SpellName(spellId));
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(price));
    Print(kLearnPriceX, y, colour, text, true);
}

void DrawSellRow(int x, int y, int spellId) {
    Print(x, y, kText, SpellName(spellId));
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(SpellPrice(spellId) / 2));
    Print(kSellPriceX, y, kText, text, true);
}

void RedrawLearnList() { RedrawList(true); }
void RedrawSellList() { RedrawList(false); }

// Rows touch without overlapping: row 0 takes y 142 to 153, row 1 takes 154 to 165. A row's text
// is placed at its last y, 153 + 12 * row.
bool IsInSpellRow(int y, int row) { return y > 141 + 12 * row && y <= 153 + 12 * row; }

void SelectLearnRow(int row) {
    SelectRow(MARKER_LEARN, row, g_learnList[static_cast<size_t>(g_learnOffset + row)],
              g_selectedLearnSpell);
}

void SelectSellRow(int row) {
    SelectRow(MARKER_SELL, row, g_sellList[static_cast<size_t>(g_sellOffset + row)],
              g_selectedSellSpell);
}

int ComputeMaxKnownSpells() {
    // Each division drops its own remainder: wisdom 50 and level 25 give 16 + 2 = 18.
    g_maxKnownSpells = std::min(g_ownChar.wisdom / 3 + g_ownChar.level / 10, kKnownSpellPlaces);
    return g_maxKnownSpells;
}

void DrawSpellShopStatus() {
    char text[16];
    Print(357, 72, kText, "Max. Known Spells:");
    std::snprintf(text, sizeof text, "%i", static_cast<int>(g_maxKnownSpells));
    Print(501, 72, kText, text, true);
    Print(357, 87, kText, "Current Gold:");
    std::snprintf(text, sizeof text, "%i", static_cast<int>(g_ownChar.gold));
    Print(501, 87, kText, text, true);
}

void RedrawSpellShopStatus() {
    PutBook(357, 501, 57, 88);
    DrawSpellShopStatus();
    PasteToDisplay(357, 501, 57, 88);
}

void UpdateSpellListArrows() {
    const auto show = [](int n, bool on) {
        if (on) {
            StartPointerMarker(n);
        } else {
            StopPointerMarker(n);
        }
    };
    // Fifteen left from the offset is one more than the page holds. With 20 spells the down arrow
    // shows up to offset 5 and goes at 6, where the last 14 rows are on the page.
    show(MARKER_LEARN_DOWN, g_learnCount - g_learnOffset >= 15);
    show(MARKER_LEARN_UP, g_learnOffset >= 1);
    show(MARKER_SELL_DOWN, g_sellCount - g_sellOffset >= 15);
    show(MARKER_SELL_UP, g_sellOffset >= 1);
}

void OpenSpellShop() {
    if (g_spellShopOpen) return;
    if (g_spellShopPicture.empty()) g_spellShopPicture.assign(640 * 480, 0);
    g_frameWorkOn = 1;
    // The order counts here. The reset frees the frames, so loading comes later; the hover label
    // is erased before the screen is saved, or closing the book would bring it back.
    ResetSpellShop();
    EraseHoverLabel();
    SaveScreen();
    LoadPointerFrames();
    g_spellShopOpen = 1;

    fg_move(kBookLeft, kBookTop);
    ShowPcxResource("SBP.PCX", 3, g_genArchive);
    // Grabbed after the book is drawn and before any list text, so the copy holds blank pages to
    // wipe with.
    GrabScreen(g_spellShopPicture.data());

    BuildLearnList();
    SortLearnList();
    DrawLearnHeading();
    DrawList(true);
    BuildSellList();
    SortSellList();
    DrawSellHeading();
    DrawList(false);
    ComputeMaxKnownSpells();
    DrawSpellShopStatus();
    PasteToDisplay(kBookLeft, kBookRight, kBookTop, kBookBottom);
    UpdateSpellListArrows();
}

void RefreshSpellShop() {
    if (!g_spellShopOpen) return;
    // Learning or selling changes both lists, so both start again at the top; an old offset could
    // point past the end.
    g_learnOffset = 0;
    g_sellOffset = 0;
    BuildLearnList();
    SortLearnList();
    RedrawLearnList();
    BuildSellList();
    SortSellList();
    RedrawSellList();
    ComputeMaxKnownSpells();
    RedrawSpellShopStatus();
    UpdateSpellListArrows();
}

void CloseSpellShop() {
    if (!g_spellShopOpen) return;
    for (int n = 0; n < kPointerMarkers; ++n) StopPointerMarker(n);
    g_spellShopOpen = 0;
    // The area comes from the screen saved in OpenSpellShop before the book was drawn. The hands
    // are stopped by now, so none is left to animate over the study.
    RestoreScreenBox(kBookLeft, kBookRight + 1, kBookTop - 1, kBookBottom);
    PasteToDisplay(kBookLeft, kBookRight, kBookTop, kBookBottom);
    g_spellShopPicture.clear();
    g_spellShopPicture.shrink_to_fit();
    FreePointerFrames();
    ShowNextQueuedMessage();
}

void ForgetSpellShop() {
    g_spellShopOpen = 0;
    ResetPointerMarkers();
    g_spellShopPicture.clear();
    g_spellShopPicture.shrink_to_fit();
    FreePointerFrames();
}

int SpellShopClick(int x, int y) {
    if (g_spellShopBusy) return 0;
    // The arrows in the order they are tried; an arrow that cannot scroll lets the click fall
    // through to the rows.
    struct Arrow {
        int marker;
        bool learnList, down;
    };
    constexpr Arrow kArrows[] = {{MARKER_LEARN_DOWN, true, true},
                                 {MARKER_LEARN_UP, true, false},
                                 {MARKER_SELL_DOWN, false, true},
                                 {MARKER_SELL_UP, false, false}};
    bool toRows = false;
    for (const Arrow& a : kArrows) {
        if (!OnMarker(a.marker, x, y)) continue;
        int32_t& offset = a.learnList ? g_learnOffset : g_sellOffset;
        if (!Active(a.marker) || (!a.down && offset < 1)) {
            toRows = true;
            break;
        }
        // The chosen row moves away from its hand when the list scrolls, so the hand goes, and
        // with it the way to send that choice.
        StopPointerMarker(a.learnList ? MARKER_LEARN : MARKER_SELL);
        offset += a.down ? 1 : -1;
        RedrawList(a.learnList);
        UpdateSpellListArrows();
        return 0;
    }
    if (!toRows) {
        if (x < kBookLeft || x > kBookRight || y < kBookTop || y > kBookBottom) return 1;
        if (OnMarker(MARKER_LEARN, x, y) && Active(MARKER_LEARN)) {
            MVDUSpellLearn(static_cast<uint16_t>(g_selectedLearnSpell));
            StopPointerMarker(MARKER_LEARN);
        }
        if (OnMarker(MARKER_SELL, x, y) && Active(MARKER_SELL)) {
            MVDUSpellSell(static_cast<uint16_t>(g_selectedSellSpell),
                          static_cast<uint8_t>(FindKnownSpellIndex(g_selectedSellSpell)));
            StopPointerMarker(MARKER_SELL);
        }
    }
    for (int r = 0; r < kSpellRowsShown; ++r) {
        if (!IsInSpellRow(y, r)) continue;
        // A spell can be chosen only while there is room for one more and the gold covers it; the
        // host still has the last word.
        if (x >= kLearnNameX && x <= kLearnPriceX && g_learnOffset + r < g_learnCount &&
            g_sellCount < g_maxKnownSpells &&
            SpellPrice(g_learnList[static_cast<size_t>(g_learnOffset + r)]) <= g_ownChar.gold)
            SelectLearnRow(r);
        if (x >= kSellNameX && x <= kSellPriceX && g_sellOffset + r < g_sellCount &&
            SpellPrice(g_sellList[static_cast<size_t>(g_sellOffset + r)]) <= g_ownChar.gold)
            SelectSellRow(r);
    }
    return 0;
}

// ---- Host answers -----------------------------------------------------------------------------

void HandleResSpellLearn(const uint8_t* payload, int length) {
    // Cleared before anything is checked, so even an answer that is dropped lets the player click
    // again.
    g_spellShopBusy = 0;
    switch (payload[1]) {
    case 0: {
        if (length < kAnswerLength) return;
        // Counted from byte 0, the status is byte 1, the place byte 2, the spell id bytes 3 and 4,
        // and the gold bytes 5 to 8, which makes the nine of kAnswerLength.
        const int place = static_cast<int8_t>(payload[2]);
        const int id = ReadI16LE(payload + 3);
        // A place holds a spell id 1 to 70; another id has no place to go.
        if (place < 0 || place >= kKnownSpellPlaces || !SpellIdInRange(id)) {
            CloseWith("ERROR: LEARN SPELL>Invalid Destination Spell Slot received from server.");
            return;
        }
        // A free place holds -1 or 0, as spell ids start at 1.
        if (g_ownChar.knownSpells[place] > 0) {
            CloseWith("ERROR: LEARN SPELL>Destination Spell Slot received from server already "
                      "occupied.");
            return;
        }
        g_ownChar.knownSpells[place] = static_cast<int16_t>(id);
        // The host sends the new total, not the price, so it replaces the gold kept here.
        g_ownChar.gold = ReadI32LE(payload + 5);
        RefreshSpellShop();
        return;
    }
    case 1: CloseWith("You do not have enough gold to learn that spell."); return;
    case 2: CloseWith("You must become stronger before you may learn that spell."); return;
    case 3: CloseWith("Your mind can not hold any more spells."); return;
    default: return;
    }
}

void HandleResSpellSell(const uint8_t* payload, int length) {
    g_spellShopBusy = 0;
    switch (payload[1]) {
    case 0: {
        if (length < kAnswerLength) return;
        const int place = static_cast<int8_t>(payload[2]);
        const int id = ReadI16LE(payload + 3);
        if (place < 0 || place >= kKnownSpellPlaces) {
            CloseWith("ERROR: SELL SPELL>Invalid Destination Spell Slot received from server.");
            return;
        }
        // The place must still hold the spell the host names, or the two sides disagree about the
        // book.
        if (g_ownChar.knownSpells[place] != id) {
            CloseWith("ERROR: SELL SPELL>Destination Spell Slot no longer in sync.");
            return;
        }
        g_ownChar.knownSpells[place] = -1;
        g_ownChar.gold = ReadI32LE(payload + 5);
        RefreshSpellShop();
        return;
    }
    case 1: CloseWith("ERROR: SELL SPELL >Server Reports Spell Not Present."); return;
    default: return;
    }
}
