// The spell pick list of the battle (and, through its one virtual operation, of the arena).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/battle_data.h"
#include "battle/battle_screen.h"
#include "common/char_record.h"
#include "common/spells.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"

namespace {

constexpr int kRowHeight = 11;
constexpr int kTextColour = 255;

// An id missing from the spell table costs 0, so it still gets a row and sorts behind spells with
// a positive cost.
int SpellCost(int id) {
    const SpellType* spell = FindSpell(id);
    return spell != nullptr ? spell->essenceCost : 0;
}

// xJustify follows Fastgraph: -1 puts x at the left end of the text, 0 at its centre, 1 at its
// right end. Justification is global state in the library, so it goes back to left and bottom
// before returning, or later text elsewhere would shift.
void ShadowText(const char* text, int x, int y, int xJustify) {
    fg_justify(xJustify, -1);
    PrintShadowText(text, kTextColour, x, y);
    fg_justify(-1, -1);
}

} // namespace

// The operands are swapped on purpose: a negative result means a costs more and comes first. With
// costs 12 and 5 the result is 5 - 12 = -7, so the dearer spell leads the list.
int CompareSpellCost(int a, int b) { return SpellCost(b) - SpellCost(a); }

// Rebuilds the shared pick list from the player's known spells. The assignment of a fresh
// PickListData clears entries left by an earlier fill, and spells beyond the capacity of 30 are
// passed over. Entries stay in knownSpells order here; sorting waits until Draw.
void FillSpellPickList(int x1, int x2, int y1, int y2) {
    PickListData& d = g_pickListData;
    d = PickListData{};
    d.capacity = 30;
    for (int16_t id : g_ownChar.knownSpells) {
        // Only ids of the table's 70 spells make entries.
        if (id < 1 || id > 70 || d.count >= d.capacity) continue;
        PickListEntry& e = d.entries[static_cast<size_t>(d.count++)];
        std::snprintf(e.text, sizeof e.text, "%s", SpellName(id));
        e.id = id;
    }
    d.title = "Cast Spell?";
    d.showTitle = -1;
    d.third = 1;
    d.sorted = -1;
    d.x1 = x1, d.x2 = x2, d.y1 = y1, d.y2 = y2;
}

// The hover label is erased before Draw, because Draw saves the screen under the box and would
// otherwise save the label too and bring it back on closing.
void OpenBattleSpellList() {
    EraseHoverLabel();
    FillSpellPickList(220, 380, 210, 370);
    g_battleSpellList = std::make_unique<SpellList>(&g_pickListData);
    g_battleSpellList->Draw();
}

// Turns the highlighted row into a spell id by adding the scroll offset: first_ 3 and selected_ 2
// give entry 5. An empty list gives -1, which callers must expect.
int SpellList::SelectedId() const {
    const int index = first_ + selected_;
    return index >= 0 && index < data_->count ? data_->entries[index].id : -1;
}

// Copies a finished rectangle from the virtual buffer to the same place in the window. fg_vbpaste
// takes the lower-left corner as its destination, hence minx and maxy.
void SpellList::ShowArea(int minx, int maxx, int miny, int maxy) {
    BeginCursorOverlay();
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    EndCursorOverlay();
}

// Lays out the box, saves what lies under it, then paints everything and shows it. The geometry
// computed here is what the hit test and the later partial repaints use, so Draw must run before
// Click.
void SpellList::Draw() {
    PickListData& d = *data_;
    boxX1_ = d.x1;
    boxX2_ = d.x2 - 1;
    boxY1_ = d.y1 - 1;
    boxY2_ = d.y2;
    left_ = boxX1_ + 12;
    right_ = boxX2_ - 12;
    top_ = boxY1_ + 40;
    bottom_ = boxY2_ - 65;
    selected_ = 0;
    first_ = 0;
    upEnabled_ = downEnabled_ = false;
    upDrawn_ = downDrawn_ = true;
    arrowX_ = left_ + (right_ - left_) / 2;
    // The count is forced into the array's bounds before the sort and the row loops index with it.
    d.count = std::clamp(d.count, 0, static_cast<int>(d.entries.size()));
    // This reorders the entries themselves, so row numbers and SelectedId agree with what is
    // drawn. The stable sort keeps spells of equal cost in the order they were filled in.
    if (d.sorted)
        std::stable_sort(d.entries.begin(), d.entries.begin() + d.count,
                         [](const PickListEntry& a, const PickListEntry& b) {
                             return CompareSpellCost(a.id, b.id) < 0;
                         });
    if (d.showTitle) top_ += 10;
    // The row area is cut to whole rows and the box shrinks to fit. For the battle box top_ is 259
    // and bottom_ 305, so (46 + 11) / 11 gives 5 rows, bottom_ becomes 303 and boxY2_ 368.
    visibleRows_ = std::max((bottom_ - top_ + kRowHeight) / kRowHeight, 1);
    bottom_ = top_ + (visibleRows_ - 1) * kRowHeight;
    boxY2_ = bottom_ + 65;
    downEnabled_ = visibleRows_ < d.count;
    // The block holds the frame as drawn, whatever height the layout gave it.
    const int width = boxX2_ - boxX1_ + 1, height = boxY2_ - boxY1_ + 1;
    if (width <= 0 || height <= 0) return;
    // The save has to come after the final boxY2_ is known and before the frame is painted, or
    // closing the list would restore the wrong area or the frame itself.
    background_.assign(static_cast<size_t>(width) * height, 0);
    fg_move(boxX1_, boxY2_);
    fg_getimage(background_.data(), width, height);
    DrawBevelFrame(boxX1_, boxY2_, boxX2_ - boxX1_, boxY2_ - boxY1_);
    DrawRows();
    DrawScrollDown();
    if (d.showTitle && d.title != nullptr) ShadowText(d.title, arrowX_, top_ - 25, 0);
    DrawRow("Cast", boxY2_ - 39);
    DrawRow("Cancel", boxY2_ - 11);
    // Comes after DrawRows because it paints over the row area, including the selection outline
    // that DrawRows leaves even with no entries.
    if (d.count == 0) DrawEmpty();
    ShowArea(boxX1_, boxX2_, boxY1_, boxY2_);
}

// Repaints the whole row area, since erasing it also removes the old selection outline. top_ is
// the bottom edge of the first row, so row r spans top_ + 11 * r - 11 to top_ + 11 * r.
void SpellList::DrawRows() {
    fg_setcolor(g_frameFaceColour);
    fg_rect(left_, right_, top_ - kRowHeight, bottom_);
    for (int r = 0; r < visibleRows_ && first_ + r < data_->count; ++r) {
        const PickListEntry& e = data_->entries[static_cast<size_t>(first_ + r)];
        char cost[16];
        std::snprintf(cost, sizeof cost, "%i", SpellCost(e.id));
        ShadowText(e.text, left_ + 2, top_ + kRowHeight * r, -1);
        ShadowText(cost, right_ - 3, top_ + kRowHeight * r, 1);
    }
    const int rowBottom = top_ + kRowHeight * selected_;
    DrawTwoToneRect(left_, right_, rowBottom - kRowHeight, rowBottom);
    ShowArea(left_, right_, top_ - kRowHeight, bottom_);
}

void SpellList::DrawScrollUp() {
    if (upEnabled_ == upDrawn_) return;
    upDrawn_ = upEnabled_;
    fg_setcolor(g_frameFaceColour);
    fg_rect(left_, right_, top_ - 23, top_ - 15);
    if (upEnabled_) {
        fg_setcolor(255);
        // Five lines widening downwards, from 2 pixels at the top to 10 at the bottom, form an
        // arrow pointing up.
        for (int k = 0; k < 5; ++k)
            fg_rect(arrowX_ - k, arrowX_ + k + 1, top_ - 22 + k, top_ - 22 + k);
        DrawTwoToneRect(left_, right_, top_ - 23, top_ - 15);
    }
    ShowArea(left_, right_, top_ - 23, top_ - 15);
}

void SpellList::DrawScrollDown() {
    if (downEnabled_ == downDrawn_) return;
    downDrawn_ = downEnabled_;
    fg_setcolor(g_frameFaceColour);
    fg_rect(left_, right_, bottom_ + 3, bottom_ + 11);
    if (downEnabled_) {
        fg_setcolor(255);
        for (int k = 0; k < 5; ++k)
            fg_rect(arrowX_ - 4 + k, arrowX_ + 5 - k, bottom_ + 5 + k, bottom_ + 5 + k);
        DrawTwoToneRect(left_, right_, bottom_ + 3, bottom_ + 11);
    }
    ShowArea(left_, right_, bottom_ + 3, bottom_ + 11);
}

void SpellList::DrawRow(const char* label, int row) {
    ShadowText(label, arrowX_, row, 0);
    DrawTwoToneRect(left_, right_, row - kRowHeight, row);
}

void SpellList::DrawEmpty() {
    fg_setcolor(g_frameFaceColour);
    fg_rect(left_, right_, top_ - kRowHeight, bottom_);
    ShadowText("<no known spells>", arrowX_, top_ - 3, 0);
}

// Returns a visible row number from 0, or a negative code: -2 scroll up, -3 scroll down, -4 Cast,
// -6 Cancel, -1 nothing. Click switches on these same codes.
int SpellList::HitTest(int x, int y) const {
    if (x >= left_ && x <= right_ + 3) {
        if (y >= bottom_ + 4 && y <= bottom_ + 10) return -3;
        if (y >= top_ - 22 && y <= top_ - 16) return -2;
        if (y >= boxY2_ - 50 && y <= boxY2_ - 39) return -4;
        if (y >= boxY2_ - 22 && y <= boxY2_ - 11) return -6;
    }
    // Each row owns a band of 11 pixels and the bands touch without overlapping: with top_ 259,
    // row 0 takes y 246 to 256 and row 1 takes 257 to 267. Rows past the last entry are not hit.
    for (int r = 0; r < visibleRows_ && first_ + r < data_->count; ++r)
        if (x >= left_ + 1 && x <= right_ - 1 && y >= top_ + kRowHeight * r - 13 &&
            y <= top_ + kRowHeight * r - 3)
            return r;
    return -1;
}

// Returns 1 once the player has cast or cancelled and the list is finished, 0 while it stays open.
int SpellList::Click(int x, int y) {
    const int hit = HitTest(x, y);
    switch (hit) {
    case -2:
        if (!upEnabled_) return 0;
        --first_;
        // The highlight moves down with its entry as the rows shift, so the same spell stays
        // chosen. On the last visible row it stays put and so passes to the entry above. Scrolling
        // down mirrors this.
        if (selected_ < visibleRows_ - 1) ++selected_;
        upEnabled_ = first_ >= 1;
        downEnabled_ = first_ + visibleRows_ < data_->count;
        DrawRows();
        DrawScrollUp();
        DrawScrollDown();
        return 0;
    case -3:
        if (!downEnabled_) return 0;
        ++first_;
        if (selected_ > 0) --selected_;
        upEnabled_ = first_ > 0;
        downEnabled_ = first_ + visibleRows_ < data_->count;
        DrawRows();
        DrawScrollUp();
        DrawScrollDown();
        return 0;
    case -4:
        // With no spells Cast does nothing and the list stays open, so OnPick(0) never runs with
        // an id of -1 from an empty list.
        if (data_->count == 0) return 0;
        OnPick(0);
        return 1;
    case -6: OnPick(1); return 1;
    case -1: return 0;
    default:
        if (first_ + hit >= data_->count) return 0;
        selected_ = hit;
        DrawRows();
        return 0;
    }
}

// The size check skips the restore when nothing was saved or it was released already. The buffer
// is freed either way, so a second call paints nothing.
void SpellList::RestoreBackground(bool show) {
    const int width = boxX2_ - boxX1_ + 1, height = boxY2_ - boxY1_ + 1;
    if (show && background_.size() == static_cast<size_t>(width) * height) {
        fg_move(boxX1_, boxY2_);
        fg_putimage(background_.data(), width, height);
        ShowArea(boxX1_, boxX2_, boxY1_, boxY2_);
    }
    background_.clear();
    background_.shrink_to_fit();
}

void SpellList::OnPick(int cancelled) {
    // The battlefield is put back before the spell is cast, so whatever the cast draws is not
    // overwritten by the saved background.
    RestoreBackground(true);
    if (cancelled) return;
    CastChosenSpell(SelectedId());
}
