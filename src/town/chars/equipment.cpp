/*
 * Shows the own character's worn items and pack and lets the player move, sell and use them with
 * the mouse. PackSlotIndex turns a screen slot into an item slot of g_ownChar by adding the scroll
 * offset to pack lines. A press picks an item up, movement redraws it over saved background, and a
 * release checks the target, tells the host and changes the record without waiting for an answer.
 * The host's messages arrive in the handlers at the end, which work on the same record. Functions
 * with a copy argument draw in the buffer and paste to the display only when it is set.
 */
#include "town/chars/equipment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "arena/arena.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "world/dungeon/dungeon.h"

// clang-format off
const std::array<EquipRect, kEquipScreenSlots> g_equipSlots{{
    {452, 32, 499, 89},   // helm
    {368, 90, 415, 147},  // armour
    {332, 181, 379, 238}, // bracer
    {368, 280, 415, 337}, // weapon hand
    {342, 347, 389, 404}, // boots
    {564, 347, 611, 404}, // leggings
    {539, 279, 586, 336}, // shield
    {574, 181, 621, 238}, // gauntlets
    {538, 93, 585, 150},  // amulet
    {418, 402, 441, 430}, {418, 437, 441, 465}, {448, 402, 471, 430}, {448, 437, 471, 465},
    {478, 402, 501, 430}, {478, 437, 501, 465}, {508, 402, 531, 430}, {508, 437, 531, 465},
    {18, 22, 65, 79}, {18, 92, 65, 149}, {18, 162, 65, 219}, // the visible pack lines
    {346, 437, 399, 461}, // exit
    {567, 435, 609, 462}, // sale box
    {288, 10, 305, 33},   // pack up
    {288, 207, 305, 230}, // pack down
}};
// clang-format on

int32_t g_packOffset = 0;
// While an item is held, its record slot stays filled; only the screen shows the slot empty.
int32_t g_dragging = 0;
// A screen slot, not an item slot: it still has to go through PackSlotIndex.
int32_t g_dragSourceSlot = -1;
int32_t g_dragItemId = -1;
// Lower-left corner of the held image in the buffer.
int32_t g_dragX = 0, g_dragY = 0;

namespace {

std::vector<uint8_t> g_dragUnder; // the screen under the dragged image
std::vector<uint8_t> g_dragImage;
// The image's opaque runs, so that a drag step copies rows instead of testing pixels.
struct DragRun {
    int16_t row, start, length;
};
std::vector<DragRun> g_dragRuns;

// Indexes into g_equipSlots, where 9 to 16 are the eight small rectangles.
constexpr int kFirstRing = 9, kLastRing = 16;

bool IsPackLine(int n) { return n >= EQUIP_SLOT_FIRST_PACK_LINE && n < EQUIP_SLOT_EXIT; }
bool IsRing(int n) { return n >= kFirstRing && n <= kLastRing; }
const EquipRect& Rect(int n) { return g_equipSlots[static_cast<size_t>(n)]; }
// Gives 24, 94 and 164 for the three lines, two pixels below the tops of their picture rectangles.
int PackLineTop(int n) { return 24 + 70 * (n - EQUIP_SLOT_FIRST_PACK_LINE); }

// The pack line's text box: "n> ..." in the small font.
void DrawPackLineText(int n, const char* text) {
    const int top = PackLineTop(n);
    fg_setcolor(252);
    fg_rect(78, 277, top, top + 53);
    PrintSmallText(81, top + 17, 0, text);
    PrintSmallText(80, top + 16, 251, text);
}

// Places count from 1. The first pack line is slot 17, so it shows 1 at offset 0 and 5 at offset
// 4.
int PlaceNumber(int n) { return g_packOffset + n - 16; }

// The area a slot's drawing covers: its rectangle, the picture placed from it and, for a pack
// line, the text box.
void PasteSlot(int n) {
    const EquipRect& r = Rect(n);
    // Ring pictures start two pixels left of their rectangle, the others one pixel inside it. The
    // paste below has to cover both picture and rectangle.
    const int px = IsRing(n) ? r.x1 - 2 : r.x1 + 1;
    PasteToDisplay(std::min<int>(px, r.x1), std::max<int>(px + kDragWidth - 1, r.x2),
                   std::min<int>(r.y2 - kDragHeight, r.y1), r.y2);
    if (IsPackLine(n)) PasteToDisplay(78, 277, PackLineTop(n), PackLineTop(n) + 53);
}

// The item table decides the kind; the one stored in the slot serves only for an item the table
// does not know.
int RowKind(int itemId, const ItemSlot* slot) {
    const ItemType* row = FindItem(itemId);
    return row ? row->kind : (slot ? slot->itemKind : 0);
}

// A slot drawn as its record says: the item, or empty.
void DrawSlotFromRecord(int n) {
    const ItemSlot* slot = ItemSlotPtr(&g_ownChar, PackSlotIndex(n));
    // DrawEquipSlot does not clear what lies beneath its picture, so the slot is emptied first.
    DrawEmptyEquipSlot(n, 0);
    if (slot && FindItem(slot->itemId))
        DrawEquipSlot(slot->itemId, n, RowKind(slot->itemId, slot), slot->uses, 0);
    PasteSlot(n);
}

// The screen slot that shows an item slot now, or -1 (a pack place off the visible lines).
int ScreenSlotOf(int itemSlot) {
    if (itemSlot >= 0 && itemSlot < kFirstPackSlot) return itemSlot;
    // Undoes PackSlotIndex for the pack: places scrolled off above give a negative line, those
    // below give one past the last.
    const int line = itemSlot - kFirstPackSlot - g_packOffset;
    return line >= 0 && line < kPackLines ? EQUIP_SLOT_FIRST_PACK_LINE + line : -1;
}

// Builds the image and its list of runs. On failure the runs stay empty, so DrawDragImage draws
// nothing while the drag itself goes on.
bool LoadDragImage(int itemId) {
    const ItemType* row = FindItem(itemId);
    g_dragImage.assign(static_cast<size_t>(kDragWidth) * kDragHeight, 0);
    g_dragRuns.clear();
    if (!row) return false;
    std::vector<uint8_t> data;
    kit::Picture pic;
    if (LoadResource(row->picture, &data, g_iconArchive) != RES_OK ||
        !kit::DecodePcxPicture(data, &pic))
        return false;
    // Into the block bottom row first, as the kit draws it; what does not fit is left out.
    const int w = std::min(pic.width, kDragWidth), h = std::min(pic.height, kDragHeight);
    // The decoded rows run from the top down, so block row r takes picture row height - 1 - r. A
    // picture that is too large loses its top rows and right columns.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            g_dragImage[static_cast<size_t>(r) * kDragWidth + c] =
                pic.pixels[static_cast<size_t>(pic.height - 1 - r) * pic.width + c];
    // Pixels of value 0 are transparent. A row that begins 0 0 5 7 0 3 0 gives a run at 2 of
    // length 2 and a run at 5 of length 1.
    for (int r = 0; r < kDragHeight; ++r)
        for (int c = 0; c < kDragWidth;) {
            if (g_dragImage[static_cast<size_t>(r) * kDragWidth + c] == 0) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < kDragWidth && g_dragImage[static_cast<size_t>(r) * kDragWidth + c] != 0) ++c;
            g_dragRuns.push_back({static_cast<int16_t>(r), static_cast<int16_t>(start),
                                  static_cast<int16_t>(c - start)});
        }
    return true;
}

// The buffer row of image row r (rows bottom first from the lower-left corner). PlaceDrag keeps
// the whole area on the screen, so the rows are copied as they are.
uint8_t* DragRow(int r) {
    return kit::BufferPixels().data() + static_cast<size_t>(g_dragY - r) * 640 + g_dragX;
}

// Reads at the current drag position, so it has to run after PlaceDrag and before DrawDragImage.
void SaveUnderDrag() {
    g_dragUnder.resize(static_cast<size_t>(kDragWidth) * kDragHeight);
    for (int r = 0; r < kDragHeight; ++r)
        std::memcpy(&g_dragUnder[static_cast<size_t>(r) * kDragWidth], DragRow(r), kDragWidth);
}

// Has to run before PlaceDrag changes the position, or the pixels go back to the wrong place. With
// nothing saved it does nothing.
void RestoreUnderDrag() {
    if (g_dragUnder.empty()) return;
    for (int r = 0; r < kDragHeight; ++r)
        std::memcpy(DragRow(r), &g_dragUnder[static_cast<size_t>(r) * kDragWidth], kDragWidth);
}

void DrawDragImage() {
    for (const DragRun& run : g_dragRuns)
        std::memcpy(DragRow(run.row) + run.start,
                    &g_dragImage[static_cast<size_t>(run.row) * kDragWidth + run.start],
                    static_cast<size_t>(run.length));
}

void PasteDragArea() {
    PasteToDisplay(g_dragX, g_dragX + kDragWidth - 1, g_dragY - kDragHeight + 1, g_dragY);
}

// The image hangs below and right of the pointer, kept on the screen.
void PlaceDrag(int x, int y) {
    // A pointer at (600, 10) gives (590, 57). DragRow does not check its address, so these limits
    // must stay in step with kDragWidth, kDragHeight and the 640-pixel rows.
    g_dragX = std::clamp(x, 0, 590);
    g_dragY = std::clamp(y, 29, 450) + 28;
}

// The format must contain exactly one %s, for the name. Text beyond 159 characters is cut off.
void Say(const char* format, const char* name) {
    char text[160];
    std::snprintf(text, sizeof text, format, name);
    ShowGameMessage(text, 255);
}

} // namespace

// ---- Slots ------------------------------------------------------------------------------------

int FindEquipSlot(int x, int y) {
    // The edges count as inside, and the first matching rectangle wins.
    for (int n = 0; n < kEquipScreenSlots; ++n) {
        const EquipRect& r = Rect(n);
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return n;
    }
    return -1;
}

// The exit and the pack arrows are buttons, not places to drop, so they give -1 just as a miss
// does.
int FindDropSlot(int x, int y) {
    const int n = FindEquipSlot(x, y);
    return (n >= 0 && n < EQUIP_SLOT_EXIT) || n == EQUIP_SLOT_SALE ? n : -1;
}

int PackSlotIndex(int n) { return IsPackLine(n) ? n + g_packOffset : n; }

// Carrying an item in the pack needs no class check, putting it in any other slot does.
int MayUseInSlot(int itemId, int n) { return IsPackLine(n) ? 1 : ClassMayUseItem(itemId); }

// ---- Drawing ----------------------------------------------------------------------------------

void DrawEquipSlot(int itemId, int n, int kind, int uses, int copy) {
    if (n < 0 || n >= EQUIP_SLOT_EXIT) return;
    const ItemType* row = FindItem(itemId);
    // The empty item -1 is drawn only as the text of a pack line. For an unknown item nothing is
    // drawn, and what was there stays.
    if (!row && !(itemId == -1 && IsPackLine(n))) return;
    if (IsPackLine(n)) {
        char text[96];
        if (!row) {
            std::snprintf(text, sizeof text, "%i> <EMPTY>", PlaceNumber(n));
        } else if (kind == ITEM_KIND_POTION || kind == ITEM_KIND_OIL_FLASK) {
            std::snprintf(text, sizeof text, "%i> %s (%i uses left)", PlaceNumber(n), row->name,
                          uses);
        } else {
            std::snprintf(text, sizeof text, "%i> %s", PlaceNumber(n), row->name);
        }
        DrawPackLineText(n, text);
    }
    if (row) {
        const EquipRect& r = Rect(n);
        // The same horizontal offsets as in PasteSlot; if they differed, part of the picture might
        // not be pasted.
        fg_move(IsRing(n) ? r.x1 - 2 : r.x1 + 1, r.y2 - 1);
        FileBlit(row->picture, g_iconArchive);
    }
    if (copy) PasteSlot(n);
}

// Clears the slot and draws its edges, left and top in 254, right and bottom in 253. fg_draw
// continues from the last point, so the order of the four lines matters.
void DrawEmptyEquipSlot(int n, int copy) {
    if (n < 0 || n >= EQUIP_SLOT_EXIT) return;
    if (IsPackLine(n)) {
        char text[32];
        std::snprintf(text, sizeof text, "%i> <EMPTY>", PlaceNumber(n));
        DrawPackLineText(n, text);
    }
    const EquipRect& r = Rect(n);
    fg_setcolor(0);
    fg_rect(r.x1, r.x2, r.y1, r.y2);
    fg_setcolor(254);
    fg_move(r.x1, r.y2);
    fg_draw(r.x1, r.y1);
    fg_draw(r.x2, r.y1);
    fg_setcolor(253);
    fg_draw(r.x2, r.y2);
    fg_draw(r.x1, r.y2);
    if (copy) PasteSlot(n);
}

// The thumb is 9 pixels high and moves 9 per step: offset 3 puts it at 61 to 69. At the last
// offset it sits at 197 to 205, just inside the bar's end at 206.
void DrawPackBar(int copy) {
    fg_setcolor(5);
    fg_rect(292, 301, 34, 206);
    const int top = g_packOffset >= kLastPackOffset ? 197 : g_packOffset * 9 + 34;
    fg_setcolor(255);
    fg_move(292, top + 8);
    fg_draw(292, top);
    fg_draw(301, top);
    fg_setcolor(2);
    fg_draw(301, top + 8);
    fg_draw(292, top + 8);
    if (copy) PasteToDisplay(292, 301, 34, 206);
}

// 50 of 100 gives 43 and a full value gives 87. A value above its maximum can reach 91 but no
// more, and a maximum below 1 gives 0 instead of a division by zero. The 64-bit product does not
// overflow for 32-bit figures.
int EquipBarLength(int64_t value, int64_t maximum) {
    if (maximum < 1 || value < 1) return 0;
    return static_cast<int>(std::min<int64_t>(value * 87 / maximum, 91));
}

namespace {

void DrawBar(int left, int64_t value, int64_t maximum, int colour) {
    const int right = left + 92;
    fg_setcolor(252);
    fg_rect(left, right, 34, 42);
    fg_setcolor(253);
    fg_move(left, 42);
    fg_draw(left, 34);
    fg_draw(right, 34);
    fg_setcolor(0);
    fg_draw(right, 42);
    fg_draw(left, 42);
    const int length = EquipBarLength(value, maximum);
    if (length > 0) {
        fg_setcolor(colour);
        // At the longest length, 91, the fill ends at left + 92, on the frame's right edge.
        fg_rect(left + 2, left + 1 + length, 36, 40);
    }
}

void PrintCentredShadow(int x, int y, int colour, const char* text) {
    fg_justify(0, -1);
    PrintSmallText(x + 1, y + 1, 0, text);
    PrintSmallText(x, y, colour, text);
    fg_justify(-1, -1);
}

} // namespace

// Each title has the colour of its bar. DrawBar repaints the bar's background first, so a value
// that has fallen leaves no old fill behind.
void DrawEquipStats(int copy) {
    PrintCentredShadow(375, 28, 244, "Health");
    PrintCentredShadow(579, 28, 245, "Magical Essence");
    DrawBar(329, g_ownChar.health, g_ownChar.maxHealth, 244);
    DrawBar(532, g_ownChar.essence, g_ownChar.maxEssence, 245);
    if (copy) PasteToDisplay(320, 634, 12, 43);
}

// Draws all visible lines in the buffer and pastes once, with one rectangle that spans the
// pictures, the texts and the scroll bar.
void RedrawPackRows() {
    for (int k = 0; k < kPackLines; ++k) {
        const int n = EQUIP_SLOT_FIRST_PACK_LINE + k;
        const ItemSlot* slot = ItemSlotPtr(&g_ownChar, PackSlotIndex(n));
        DrawEmptyEquipSlot(n, 0);
        if (slot && FindItem(slot->itemId))
            DrawEquipSlot(slot->itemId, n, RowKind(slot->itemId, slot), slot->uses, 0);
    }
    DrawPackBar(0);
    PasteToDisplay(18, 305, 10, 230);
}

void ResetEquipmentScroll() { g_packOffset = 0; }

// Drops the state without touching the screen. RestoreUnderDrag has to come first if an image is
// showing, because the saved background is thrown away here.
void ClearEquipDrag() {
    g_dragging = 0;
    g_dragSourceSlot = -1;
    g_dragItemId = -1;
    g_dragUnder.clear();
    g_dragImage.clear();
    g_dragRuns.clear();
}

// The slot, bar and vitals calls all pass copy 0, so showing the finished buffer is left to the
// caller.
void DrawEquipmentScreen() {
    ClearEquipDrag();
    const char* picture = g_ownChar.gender != 0 ? "EQF_P.PCX" : "EQM_P.PCX";
    GetPcxPalette(picture, g_workPalette.data(), g_gen2Archive);
    ShowPcxResource(picture, 9, g_gen2Archive);
    // The item pictures' colours.
    std::array<uint8_t, 768> lantern{};
    GetPcxPalette("LANTERN.PCX", lantern.data(), g_iconArchive);
    // Replaces entries 100 to 199, which are bytes 300 to 599 at three per entry. Entry 198 is
    // then overwritten again, and InstallUiColors comes after both changes.
    std::memcpy(&g_workPalette[100 * 3], &lantern[100 * 3], 100 * 3);
    g_workPalette[198 * 3] = g_workPalette[198 * 3 + 1] = g_workPalette[198 * 3 + 2] = 254;
    InstallUiColors();
    // Reset before the loop, because PackSlotIndex adds it for the pack lines.
    g_packOffset = 0;
    for (int n = 0; n < EQUIP_SLOT_EXIT; ++n) {
        if (n == EQUIP_SLOT_FIRST_PACK_LINE) DrawPackBar(0);
        const ItemSlot* slot = ItemSlotPtr(&g_ownChar, PackSlotIndex(n));
        if (slot) DrawEquipSlot(slot->itemId, n, RowKind(slot->itemId, slot), slot->uses, 0);
    }
    DrawEquipStats(0);
}

// ---- Input ------------------------------------------------------------------------------------

void EquipMouseDown(int x, int y) {
    if (g_dragging) return;
    const int n = FindEquipSlot(x, y);
    if (n == EQUIP_SLOT_EXIT) {
        LeaveEquipScreen();
        return;
    }
    if (n == EQUIP_SLOT_PACK_UP) {
        if (g_packOffset >= 1) {
            --g_packOffset;
            RedrawPackRows();
        }
        return;
    }
    if (n == EQUIP_SLOT_PACK_DOWN) {
        if (g_packOffset < kLastPackOffset) {
            ++g_packOffset;
            RedrawPackRows();
        }
        return;
    }
    // The sale box stops here: items can be dropped on it but not taken from it.
    if (n < 0 || n >= EQUIP_SLOT_EXIT) return;
    const ItemSlot* slot = ItemSlotPtr(&g_ownChar, PackSlotIndex(n));
    if (!slot || !FindItem(slot->itemId)) return;
    g_dragSourceSlot = n;
    g_dragItemId = slot->itemId;
    ShowMouseCursor(0);
    g_dragging = 1;
    // The slot is emptied before SaveUnderDrag, so that the saved background does not contain the
    // item just lifted.
    DrawEmptyEquipSlot(n, 1);
    PlaceDrag(x, y);
    SaveUnderDrag();
    LoadDragImage(g_dragItemId);
    DrawDragImage();
    PasteDragArea();
    Say("You pick up the %s.", ItemName(g_dragItemId));
}

// The order is fixed: put back the background at the old place, move, save the background at the
// new place, draw. Saving before restoring would keep a copy of the held image as background.
void EquipMouseMove(int x, int y) {
    if (!g_dragging) return;
    const int oldX = g_dragX, oldY = g_dragY;
    RestoreUnderDrag();
    PlaceDrag(x, y);
    SaveUnderDrag();
    DrawDragImage();
    // Two areas that overlap go to the display as one.
    if (std::abs(g_dragX - oldX) < kDragWidth && std::abs(g_dragY - oldY) < kDragHeight) {
        // For a move from (100, 200) to (110, 205) one rectangle from x 100 to 110 + kDragWidth -
        // 1 covers the old and the new place.
        PasteToDisplay(std::min(oldX, g_dragX), std::max(oldX, g_dragX) + kDragWidth - 1,
                       std::min(oldY, g_dragY) - kDragHeight + 1, std::max(oldY, g_dragY));
        return;
    }
    PasteToDisplay(oldX, oldX + kDragWidth - 1, oldY - kDragHeight + 1, oldY);
    PasteDragArea();
}

void EquipMouseUp(int x, int y) {
    if (!g_dragging) return;
    RestoreUnderDrag();
    PasteDragArea();
    // Copied because ClearEquipDrag resets both.
    const int source = g_dragSourceSlot, id = g_dragItemId;
    ClearEquipDrag();
    ShowMouseCursor(1);

    const ItemType* row = FindItem(id);
    const bool ring = row && row->kind == ITEM_KIND_RING;
    // The tested point is shifted from the pointer, differently for rings: a ring released at
    // (410, 410) is tested at (422, 416) and lands in slot 9.
    const int target = ring ? FindDropSlot(x + 12, y + 6) : FindDropSlot(x + 10, y - 2);

    ItemSlot* from = ItemSlotPtr(&g_ownChar, PackSlotIndex(source));
    if (!from) {
        QuitGameWith(kItemMovementError37);
        return;
    }
    // The host may have changed the record while the item was held (a refresh, a potion used
    // up): only the item picked up may be moved or sold.
    bool cancel = from->itemId != id;
    if (!cancel && target == EQUIP_SLOT_SALE) {
        // The slot was already drawn empty at the pick-up, so a sale needs no redraw.
        if (DiscardItem(source)) return;
        cancel = true;
    } else if (!cancel) {
        const ItemSlot* to = target >= 0 ? ItemSlotPtr(&g_ownChar, PackSlotIndex(target)) : nullptr;
        // A miss leaves target at -1, which arrives here as a very large unsigned number.
        if (!SlotAcceptsItem(id, static_cast<unsigned>(target))) {
            ShowGameMessage("That item does not go there.", 255);
            cancel = true;
        } else if (!MayUseInSlot(id, target)) {
            ShowGameMessage("You are not yet powerful enough to use that item.", 255);
            cancel = true;
        } else if (to && to->itemId != -1) {
            // An occupied target refuses without a message. This also covers a release over the
            // item's own slot, whose record still holds it, so the item simply reappears there.
            cancel = true;
        }
    }
    if (cancel) {
        DrawSlotFromRecord(source);
        return;
    }
    if (!ItemSlotPtr(&g_ownChar, PackSlotIndex(target))) {
        QuitGameWith(kItemMovementError38);
        return;
    }
    // The record changes right after the message is sent; HandleResItemMove only reports a
    // refusal.
    SendMoveItem(source, target, id);
    SwapSlotRecords(source, target);
    // Fetched after the move, because the uses now stand in the target's record.
    const ItemSlot* moved = ItemSlotPtr(&g_ownChar, PackSlotIndex(target));
    DrawEquipSlot(id, target, RowKind(id, moved), moved->uses, 1);
}

// Acts in two cases: an oil flask in the weapon slot shows its remaining uses, and a potion in any
// item slot is used.
void EquipRightClick(int x, int y) {
    // What is held is neither used nor named until it is put down.
    if (g_dragging) return;
    const int n = FindEquipSlot(x, y);
    if (n < 0 || n >= EQUIP_SLOT_EXIT) return;
    const int itemSlot = PackSlotIndex(n);
    ItemSlot* slot = ItemSlotPtr(&g_ownChar, itemSlot);
    const ItemType* row = slot ? FindItem(slot->itemId) : nullptr;
    if (!row) return;
    if (n == EQUIP_SLOT_WEAPON && row->kind == ITEM_KIND_OIL_FLASK) {
        char text[128];
        std::snprintf(text, sizeof text, "%s (%i uses left)", row->name, slot->uses);
        ShowGameMessage(text, 255);
        return;
    }
    if (row->kind != ITEM_KIND_POTION) return;
    // The count drops at once for the display. HandleResItemUse later replaces the slot with the
    // host's version or clears it.
    MVDUItemUse(static_cast<uint8_t>(itemSlot), static_cast<uint16_t>(slot->itemId));
    --slot->uses;
    DrawEquipSlot(slot->itemId, n, row->kind, slot->uses, 1);
}

// ---- Actions ----------------------------------------------------------------------------------

int DiscardItem(int n) {
    const int itemSlot = PackSlotIndex(n);
    ItemSlot* slot = ItemSlotPtr(&g_ownChar, itemSlot);
    if (!slot) return 0;
    // The message takes its values from the record, so it has to go out before the slot is
    // cleared. Bonuses are not recalculated here; LeaveEquipScreen does that.
    MVDUItemSell(static_cast<uint8_t>(itemSlot), static_cast<uint16_t>(slot->itemId),
                 static_cast<uint8_t>(RowKind(slot->itemId, slot)),
                 static_cast<uint16_t>(slot->uses), slot->spare);
    ClearItemSlot(slot);
    return 1;
}

// Moves one way: the target is overwritten and the source cleared. The target must be empty and a
// different slot, since equal slots would end up cleared. EquipMouseUp ensures both with its test
// for an occupied target.
void SwapSlotRecords(int from, int to) {
    ItemSlot* source = ItemSlotPtr(&g_ownChar, PackSlotIndex(from));
    ItemSlot* target = ItemSlotPtr(&g_ownChar, PackSlotIndex(to));
    if (!source || !target) return;
    *target = *source;
    ClearItemSlot(source);
    // Both calls follow the change of the records, so they work from the new equipment.
    ResetAttackType();
    RecalcEquipBonuses();
}

// Takes screen slots and sends item slots, so it must run while the scroll offset is still the one
// the slots were picked with.
void SendMoveItem(int from, int to, int itemId) {
    MVDUItemMove(static_cast<uint8_t>(PackSlotIndex(from)), static_cast<uint8_t>(PackSlotIndex(to)),
                 static_cast<uint16_t>(itemId));
}

void LeaveEquipScreen() {
    // A held item has to be put down first, or the drag state would outlive the screen.
    if (g_dragging) return;
    DeleteChatBox();
    ResetAttackType();
    RecalcEquipBonuses();
    switch (g_previousScreen) {
    // These three screens have their own way back in; SwitchScreen serves the others.
    case SCR_BATTLE: EnterBattleScreen(); break;
    case SCR_DUNGEON: ReturnToDungeonScreen(); break;
    case SCR_ARENA_BATTLE: ReenterArenaScreen(); break;
    default: SwitchScreen(g_previousScreen); break;
    }
    FlushMouseButtonMessages();
}

// ---- Host answers -----------------------------------------------------------------------------

namespace {

// The smallest lengths accepted. The short ones end just past the last byte their handler reads,
// such as payload[6] for 7. The lengths 72 and 68 each leave 62 bytes for the stats block, which
// starts at byte 10 and at byte 6.
constexpr int kRefusedMoveLength = 7;
constexpr int kUsedLength = 72;
constexpr int kGivenLength = 9;
constexpr int kRefusedRevokeLength = 6;
constexpr int kGrantedLevelLength = 68;

// The own character's panel where the current screen shows one.
void RedrawOwnVitals() {
    RedrawOwnPartySlot();
    RedrawOwnBattlePanel();
}

} // namespace

void HandleResItemMove(const uint8_t* payload, int length) {
    // Any value but 0 needs no work, because EquipMouseUp has already moved the record.
    if (payload[1] != 0) return;
    if (length < kRefusedMoveLength) return;
    switch (payload[6]) {
    case 0: ShowGameMessage("**ERROR** HOST>Invalid Desitnation Slot for Item.", 255); break;
    case 1: ShowGameMessage("**ERROR** HOST>Improper Item Destination Slot.", 255); break;
    case 2: ShowGameMessage("**ERROR** HOST>Desitnation Item Slot allready occupied.", 255); break;
    case 3:
        ShowGameMessage("**ERROR** HOST>Source Item slot does not contain specified item.", 255);
        break;
    default: QuitGameWith("Unspecified Item Movement Error From Host."); break;
    }
}

// payload[3] is an item slot, not a screen slot. A non-zero payload[2] clears that slot; otherwise
// the bytes from 4 on replace it, ahead of the stats block at byte 10.
void HandleResItemUse(const uint8_t* payload, int length) {
    if (payload[1] == 0 || length < kUsedLength) return;
    const int itemSlot = payload[3];
    ItemSlot* slot = ItemSlotPtr(&g_ownChar, itemSlot);
    if (!slot) {
        QuitGameWith("Item Usage Error #4 - Please report this occurance to Quorvex.");
        return;
    }
    if (payload[2] != 0) {
        if (g_currentScreen == SCR_EQUIPMENT) {
            // A pack place scrolled out of view gives -1 and needs no drawing.
            const int n = ScreenSlotOf(itemSlot);
            if (n >= 0) DrawEmptyEquipSlot(n, 1);
        }
        ClearItemSlot(slot);
    } else {
        std::memcpy(slot, payload + 4, sizeof(ItemSlot));
    }
    ApplyCharStatsBlock(payload + 10);
    RedrawOwnVitals();
    if (g_currentScreen == SCR_EQUIPMENT) DrawEquipStats(1);
}

void HandleCharRefresh(const uint8_t* payload, int length) {
    if (!AcceptCharRefresh(payload, length)) return;
    RedrawOwnVitals();
}

// With payload[1] at 1 the message carries a slot record and, in byte 8, its destination. Any
// other value is a refusal, with the item number at byte 2 and the reason in byte 4.
void HandleResItemGive(const uint8_t* payload, int length) {
    if (payload[1] == 1) {
        if (length < kGivenLength) return;
        const int itemSlot = payload[8];
        if (itemSlot > 36) {
            QuitGameWith("Error giving item #22, please report this occurance to Quorvex.");
            return;
        }
        ItemSlot* slot = ItemSlotPtr(&g_ownChar, itemSlot);
        if (!slot) {
            QuitGameWith("Error giving item #29, please report this occurance to Quorvex.");
            return;
        }
        // The destination must be empty, so a gift does not overwrite an item.
        if (slot->itemId != -1) {
            QuitGameWith("Error giving item #24, please report this occurance to Quorvex.");
            return;
        }
        std::memcpy(slot, payload + 2, sizeof(ItemSlot));
        Say("You find: %s!", ItemName(slot->itemId));
        // The destination may be a worn slot as well as a pack place, so the bonuses can change.
        RecalcEquipBonuses();
        return;
    }
    const char* name = ItemName(ReadI16LE(payload + 2));
    switch (payload[4]) {
    case 0: Say("There is a %s here but you don't have any room to carry it.", name); break;
    case 1: QuitGameWith("Error giving item #65, please report this occurance to Quorvex."); break;
    default:
        Say("You can't have a(n) %s because.... well... we're not exactly sure, please report "
            "this occurance.",
            name);
        break;
    }
}

// A non-zero payload[1] reports an item taken away, its number at byte 3. Otherwise payload[5]
// selects an error text, and each of those goes to QuitGameWith.
void HandleResItemRevoke(const uint8_t* payload, int length) {
    if (payload[1] != 0) {
        const int id = ReadI16LE(payload + 3);
        if (!FindItem(id)) {
            QuitGameWith("Invalid Revoke response from server - Item token invalid.");
            return;
        }
        Say("Your %s disappears!", ItemName(id));
        RecalcEquipBonuses();
        return;
    }
    if (length < kRefusedRevokeLength) return;
    switch (payload[5]) {
    case 0:
        QuitGameWith("Item Revoke Error Reported by server(Inv IN). Please report this occurance "
                     "to Quorvex.");
        break;
    case 1:
        QuitGameWith("Item Revoke Error Reported by server(SL Vac). Please report this occurance "
                     "to Quorvex.");
        break;
    case 2:
        QuitGameWith("Item Revoke Error Reported by server(INC ICls). Please report this "
                     "occurance to Quorvex.");
        break;
    case 3:
        QuitGameWith("Item Revoke Error Reported by server(IV SLT). Please report this occurance "
                     "to Quorvex.");
        break;
    default:
        QuitGameWith("Item Revoke Error from server. Please report this occurance to Quorvex.");
        break;
    }
}

void HandleResLevelUp(const uint8_t* payload, int length) {
    // Holds the experience needed for the level after this one if the level was granted, or the
    // experience still missing if it was refused.
    const int figure = ReadI32LE(payload + 2);
    char text[256];
    if (payload[1] != 0) {
        // A granted level that is too short is dropped before the stats block is read, and no
        // message appears.
        if (length < kGrantedLevelLength) return;
        ApplyCharStatsBlock(payload + 6);
        std::snprintf(text, sizeof text,
                      "Congratulations! You reached the next level of proficiency!  You require "
                      "%i experience points to achieve the next level.",
                      figure);
    } else {
        std::snprintf(text, sizeof text,
                      "You are not yet ready to claim the next level of proficiency.  You "
                      "require %i more experience points to achieve the next level.",
                      figure);
    }
    ShowGameMessage(text, 255);
}
