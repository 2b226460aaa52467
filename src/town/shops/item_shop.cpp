/*
 * Runs the purchase list from opening to closing and applies the host's answers to purchases and
 * sales. ShowPurchaseList saves the pixels beneath, collects the matching item ids and draws them;
 * mouse moves recolour rows, and a click sends a request and closes the list, which puts the
 * pixels back. Gold and inventory stay untouched until HandleResItemBuy or HandleResItemSell
 * receives an answer. Drawing goes to the work page and is then pasted to the display.
 */
#include "town/shops/item_shop.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/char_record.h"
#include "common/program.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"

// Maps a row to its item id. It has room for every item, so the filter in ShowPurchaseList cannot
// overrun it; entries from g_purchaseRowCount on are stale.
std::array<int16_t, kItemCount> g_purchaseRowIds{};
// Keeps its value after the list closes, so the mouse functions test g_purchaseListOpen before
// they look for a row.
int32_t g_purchaseRowCount = 0;
int32_t g_purchaseHighlight = -1;

namespace {

// The screen under the list: 250 x 370 pixels with the lower-left corner at (100, 420).
constexpr int kSaveLeft = 100, kSaveBottom = 420, kSaveWidth = 250, kSaveHeight = 370;
// One byte per pixel, 92,500 in all; allocated when the list opens and released when it closes.
std::unique_ptr<uint8_t[]> g_purchaseSaveBuffer;

// A palette index, not a shade: ShowPurchaseList sets this entry to cyan before any row uses it.
constexpr int kHighlight = 246;

void PasteList() { PasteToDisplay(100, 350, 50, 420); }

// Row 0 stands at 90 and row 27 at 414, the last baseline above the frame's bottom edge at 420.
int RowBaseline(int row) { return 90 + 12 * row; }

// Row r spans 80 + 12r < y < 89 + 12r.
int RowAtY(int y) {
    // Both bounds are exclusive: row 0 answers to y 81 to 88 and row 1 to 93 to 100, so y 90 falls
    // in the gap and gives -1.
    for (int r = 0; r < g_purchaseRowCount; ++r)
        if (y > 80 + 12 * r && y < 89 + 12 * r) return r;
    return -1;
}

} // namespace

bool ItemFitsCategory(int category, int kind) {
    switch (category) {
    case kCategoryArmourHelms: return kind == ITEM_KIND_ARMOUR || kind == ITEM_KIND_HELM;
    case kCategoryShieldsBootsGauntlets:
        return kind == ITEM_KIND_SHIELD || kind == ITEM_KIND_BOOTS || kind == ITEM_KIND_GAUNTLETS;
    // Any other category is itself an item kind. kCategoryNothing equals none of them, which
    // leaves the list empty.
    default: return kind == category;
    }
}

void DrawPurchaseRow(int row, bool highlighted) {
    // Accepts -1 quietly, so PurchaseListMouseMove can pass the old and new row without checking.
    // The caller must paste the result.
    if (row < 0 || row >= g_purchaseRowCount) return;
    const int id = g_purchaseRowIds[static_cast<size_t>(row)];
    const int colour = highlighted ? kHighlight : 255;
    PrintShadowText(ItemName(id), colour, 115, RowBaseline(row));
    char price[16];
    std::snprintf(price, sizeof price, "%i", static_cast<int>(FindItem(id)->price));
    // Prices end at x 335. The justification is shared state, so it is set back to left afterwards
    // or the next name would be misplaced.
    fg_justify(1, -1);
    PrintShadowText(price, colour, 335, RowBaseline(row));
    fg_justify(-1, -1);
}

// Call it with the list closed: the buffer takes whatever is on the page, so a second call would
// save the list itself as the background.
void ShowPurchaseList(int category) {
    g_purchaseHighlight = -1;
    g_purchaseListOpen = 1;
    // The colour goes into the palette copy as well as the live palette, so that both agree on
    // entry 246.
    g_workPalette[kHighlight * 3] = 0;
    g_workPalette[kHighlight * 3 + 1] = 255;
    g_workPalette[kHighlight * 3 + 2] = 255;
    fg_setrgb(kHighlight, 0, 255, 255);
    if (!g_purchaseSaveBuffer)
        g_purchaseSaveBuffer = std::make_unique<uint8_t[]>(kSaveWidth * kSaveHeight);
    // Must come before the frame is drawn, or closing would put the frame back. Images are placed
    // by their lower-left corner.
    fg_move(kSaveLeft, kSaveBottom);
    fg_getimage(g_purchaseSaveBuffer.get(), kSaveWidth, kSaveHeight);
    DrawBevelFrame(100, 420, 249, 369);

    char title[64];
    std::snprintf(title, sizeof title, "Select A Purchase:(you have %igp)",
                  static_cast<int>(g_ownChar.gold));
    fg_justify(0, -1);
    PrintShadowText(title, 251, 225, 75);
    fg_justify(-1, -1);

    g_purchaseRowCount = 0;
    for (int id = 0; id < kItemCount; ++id) {
        const ItemType& row = g_itemTable[static_cast<size_t>(id)];
        // An item must pass all three tests; the rows come out in ascending id order.
        if (!ItemFitsCategory(category, row.kind) || !row.soldInShops || !ClassMayUseItem(id))
            continue;
        g_purchaseRowIds[static_cast<size_t>(g_purchaseRowCount++)] = static_cast<int16_t>(id);
    }
    // Drawn only after the count is final, because DrawPurchaseRow rejects rows at or beyond it.
    for (int r = 0; r < g_purchaseRowCount; ++r) DrawPurchaseRow(r, false);
    if (g_purchaseRowCount == 0) {
        fg_justify(0, -1);
        PrintShadowText("There are no items of this type available", 255, 225, 90);
        PrintShadowText("to this character. Check back after you have", 255, 225, 105);
        PrintShadowText("gained some more experience!", 255, 225, 120);
        fg_justify(-1, -1);
    }
    PasteList();
}

int PurchaseRowAt(int x, int y) {
    // Hovering reaches wider than clicking: at x 110 a row lights up, but PurchaseListClick
    // accepts rows only from 130 to 320.
    if (x < 105 || x > 345) return -1;
    return RowAtY(y);
}

void PurchaseListMouseMove(int x, int y) {
    if (!g_purchaseListOpen) return;
    const int row = PurchaseRowAt(x, y);
    // Nothing is redrawn while the pointer stays on one row, or stays off all of them.
    if (row == g_purchaseHighlight) return;
    DrawPurchaseRow(g_purchaseHighlight, false);
    DrawPurchaseRow(row, true);
    g_purchaseHighlight = row;
    PasteList();
}

void PurchaseListClick(int x, int y) {
    if (!g_purchaseListOpen) return;
    // A click outside the frame closes the list, and so does any click when it has no rows.
    if (x < 100 || x > 350 || y < 50 || y > 420 || g_purchaseRowCount == 0) {
        ClosePurchaseList();
        return;
    }
    if (x < 130 || x > 320) return;
    const int row = RowAtY(y);
    if (row < 0) return;
    // Only a request; the price is not compared with the player's gold here, since the host
    // decides.
    MVDUItemBuy(static_cast<uint16_t>(g_purchaseRowIds[static_cast<size_t>(row)]));
    ClosePurchaseList();
}

void ClosePurchaseList() {
    // Makes a repeated close harmless: the background is put back once and no further queued
    // message is brought up.
    if (!g_purchaseListOpen) return;
    g_purchaseListOpen = 0;
    if (g_purchaseSaveBuffer) {
        fg_move(kSaveLeft, kSaveBottom);
        fg_putimage(g_purchaseSaveBuffer.get(), kSaveWidth, kSaveHeight);
    }
    g_purchaseSaveBuffer.reset();
    PasteList();
    // What the host said while the list was up waited for it to close.
    ShowNextQueuedMessage();
}

// ---- Host answers -----------------------------------------------------------------------------

namespace {

// The slot number at offset 16 is the last byte read, hence 17; a sale ends with four bytes of
// gold at offset 9, hence 13.
constexpr int kBoughtLength = 17;
constexpr int kSoldLength = 13;

const char* NameOrThat(int id) { return FindItem(id) ? ItemName(id) : "that item"; }

} // namespace

void HandleResItemBuy(const uint8_t* payload, int length) {
    // All checks precede the first write, so a rejected answer leaves gold and inventory as they
    // were.
    if (payload[1] == 1) {
        if (length < kBoughtLength) return;
        const int slotNumber = payload[16];
        if (slotNumber > 36) {
            QuitGameIfFirst("Error purchasing item #12, please report this occurance to Quorvex.");
            return;
        }
        ItemSlot* slot = ItemSlotPtr(&g_ownChar, slotNumber);
        if (slot == nullptr) {
            QuitGameWith("Error purchasing item #9, please report this occurance to Quorvex.");
            return;
        }
        // An item id of -1 marks an empty slot; anything else would be overwritten by the
        // purchase.
        if (slot->itemId != -1) {
            QuitGameWith("Error purchasing item #4, please report this occurance to Quorvex.");
            return;
        }
        const int32_t gold = ReadI32LE(payload + 8);
        const int32_t price = ReadI32LE(payload + 12);
        // The new gold plus the price must equal the gold held now: 380 + 120 matches 500. The sum
        // is 64-bit so that large values cannot overflow.
        if (static_cast<int64_t>(gold) + price != g_ownChar.gold) {
            QuitGameWith("Error purchasing item #5, please report this occurance to Quorvex.");
            return;
        }
        g_ownChar.gold = gold;
        std::memcpy(slot, payload + 2, sizeof(ItemSlot));
        return;
    }
    // A refusal has its own layout, with the item id at offset 2 and the reason at 4, and changes
    // nothing but the message shown.
    const char* name = NameOrThat(ReadI16LE(payload + 2));
    const char* format;
    switch (payload[4]) {
    case 0: format = "You can't buy %s because you don't have enough gold."; break;
    case 1: format = "You can't buy %s because you don't have any room to carry it."; break;
    case 2: format = "You can't buy %s because you aren't allowed to have that item."; break;
    default:
        format = "You can't buy %s because.... well... we're not exactly sure, please report "
                 "this occurance.";
        break;
    }
    char text[256];
    std::snprintf(text, sizeof text, format, name);
    ShowGameMessage(text, 255);
}

void HandleResItemSell(const uint8_t* payload, int length) {
    if (payload[1] != 0) {
        if (length < kSoldLength) return;
        // The host's total replaces the local one outright; the amount at offset 5 is used only in
        // the message.
        g_ownChar.gold = ReadI32LE(payload + 9);
        const int id = ReadI16LE(payload + 3);
        if (!FindItem(id)) {
            QuitGameWith("Invalid Sale response from server - Item token invalid.");
            return;
        }
        char text[128];
        std::snprintf(text, sizeof text, "You sell: %s for %i gold pieces.", ItemName(id),
                      static_cast<int>(ReadI32LE(payload + 5)));
        ShowGameMessage(text, 255);
        return;
    }
    // Unlike a refused purchase, every refused sale ends the game; the reason byte only selects
    // the text.
    switch (payload[5]) {
    case 0:
        QuitGameWith("Item Sale refused by server(Inv IN). Please report this error to Quorvex.");
        break;
    case 1:
        QuitGameWith("Item Sale refused by server(SL Vac). Please report this error to Quorvex.");
        break;
    case 2:
        QuitGameWith("Item Sale refused by server(INC ICls). Please report this error to Quorvex.");
        break;
    case 3:
        QuitGameWith("Item Sale refused by server(IV SLT). Please report this error to Quorvex.");
        break;
    case 4:
        QuitGameWith(
            "Item Sale refused by server(Incon Imod). Please report this error to Quorvex.");
        break;
    default:
        QuitGameWith("Item Sale refused by server. Please report this error to Quorvex.");
        break;
    }
}
