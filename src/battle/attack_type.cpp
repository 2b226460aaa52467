#include "battle/battle_shared.h"

#include "common/char_record.h"
#include "common/items.h"

int32_t g_attackType = kAttackPunch;
int32_t g_lastWeaponKind = -1;

namespace {

constexpr int kWeaponSlot = 3;

// The default attack type of a weapon kind, or -1 for a kind that fights bare-handed.
int DefaultAttackType(int kind) {
    switch (kind) {
    case ITEM_KIND_SWORD: return 0;     // Hack
    case ITEM_KIND_AXE: return 7;       // Chop
    case ITEM_KIND_BOW: return 11;      // Loft
    case ITEM_KIND_OIL_FLASK: return 5; // Lob
    case 21: return 16;                 // crossbow: Blast
    case ITEM_KIND_MACE: return 9;      // Pummel
    }
    return -1;
}

} // namespace

void ResetAttackType() {
    // The kind the slot carries, as the host sent it; an empty slot is no weapon.
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    const int kind = weapon && weapon->itemId != -1 ? weapon->itemKind : -1;
    const int type = DefaultAttackType(kind);
    if (type < 0) {
        g_lastWeaponKind = -1;
        g_attackType = kAttackPunch;
        return;
    }
    if (kind != g_lastWeaponKind) g_attackType = type;
    g_lastWeaponKind = kind;
}
