/*
 * Looks up item rows by id and applies their rules to the own character: which slot takes an item,
 * what bonuses worn items add, and whether the class may use it. Lookups go through FindItem,
 * whose null for a bad id also covers the -1 of an empty slot.
 */
#include "common/items.h"

#include "common/char_record.h"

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
    // Slots 9 to 16 take only rings, while 17 to 19 take any kind.
    default: return slot <= 19 && (slot >= 17 || kind == ITEM_KIND_RING);
    }
}

} // namespace

int SlotAcceptsItem(int itemId, unsigned slot) {
    const ItemType* row = FindItem(itemId);
    // A negative slot passed by a caller becomes a huge unsigned value and is refused here too.
    if (!row || slot > 19) return 0;
    return KindFitsSlot(row->kind, slot) ? 1 : 0;
}

void ClearEquipBonuses() {
    g_ownChar.strengthBonus = 0;
    g_ownChar.constitutionBonus = 0;
    g_ownChar.dexterityBonus = 0;
    g_ownChar.resistanceBonus = 0;
    g_ownChar.wisdomBonus = 0;
}

namespace {

// The record keeps 16-bit fields; a sum past their range wraps as the host's does.
int16_t Wrap16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

} // namespace

void AddItemBonuses(int itemId) {
    const ItemType* row = FindItem(itemId);
    if (!row) return;
    g_ownChar.strengthBonus = Wrap16(g_ownChar.strengthBonus + row->strengthBonus());
    g_ownChar.constitutionBonus = Wrap16(g_ownChar.constitutionBonus + row->constitutionBonus());
    g_ownChar.dexterityBonus = Wrap16(g_ownChar.dexterityBonus + row->dexterityBonus());
    g_ownChar.resistanceBonus = Wrap16(g_ownChar.resistanceBonus + row->resistanceBonus());
    g_ownChar.wisdomBonus = Wrap16(g_ownChar.wisdomBonus + row->wisdomBonus());
}

// Clearing comes first because AddItemBonuses adds to the totals; without it each call would count
// worn items again. Pack items give no bonus.
void RecalcEquipBonuses() {
    ClearEquipBonuses();
    for (int slot = 0; slot < kFirstPackSlot; ++slot) {
        const ItemSlot* s = ItemSlotPtr(&g_ownChar, slot);
        if (s) AddItemBonuses(s->itemId);
    }
}

int ClassMayUseItem(int itemId) {
    const ItemType* row = FindItem(itemId);
    const int cls = g_ownChar.charClass;
    if (!row || cls > 5) return 0;
    const int need = row->classMin[static_cast<std::size_t>(cls)];
    // Needs its own test: -1 is below any normal level, so the comparison below would allow the
    // item. With a minimum of 5, level 4 gives 0 and level 5 gives 1.
    if (need == -1) return 0;
    return need > g_ownChar.classLevels[cls] ? 0 : 1;
}
