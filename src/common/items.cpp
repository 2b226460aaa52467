#include "common/items.h"

const ItemType* FindItem(int itemId) {
    if (itemId < 0 || itemId >= kItemCount) return nullptr;
    return &g_itemTable[static_cast<std::size_t>(itemId)];
}

const char* ItemName(int itemId) {
    const ItemType* row = FindItem(itemId);
    return row ? row->name : "";
}

namespace {

bool KindFitsSlot(unsigned kind, unsigned slot) {
    switch (slot) {
    case 0: return kind == ITEM_KIND_HELM;
    case 1: return kind == ITEM_KIND_ARMOUR;
    case 2: return kind == ITEM_KIND_BRACER;
    case 3: return kind <= 6 || kind == 16 || (kind >= 20 && kind <= 24);
    case 4: return kind == ITEM_KIND_BOOTS;
    case 5: return kind == ITEM_KIND_LEGGINGS;
    case 6: return kind == ITEM_KIND_SHIELD;
    case 7: return kind == ITEM_KIND_GAUNTLETS;
    case 8: return kind == ITEM_KIND_AMULET;
    default: return slot <= 19 && (slot >= 17 || kind == ITEM_KIND_RING);
    }
}

} // namespace

int SlotAcceptsItem(int itemId, unsigned slot) {
    const ItemType* row = FindItem(itemId);
    if (!row || slot > 19) return 0;
    return KindFitsSlot(row->kind, slot) ? 1 : 0;
}
