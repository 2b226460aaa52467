// The own attack type, which follows the weapon worn, apart from the rest of the battle: the
// town's equipment screen sets it too.

#include "battle/battle_shared.h"
#include "common/char_record.h"
#include "common/items.h"

int32_t g_attackType = kAttackPunch;
int32_t g_lastWeaponKind = -1;

namespace {

constexpr int kWeaponSlot = 3;

} // namespace

int OwnWeaponKind() {
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    if (weapon == nullptr || weapon->itemId == -1) return -1;
    return weapon->itemKind;
}

void ResetAttackType() {
    const int kind = OwnWeaponKind();
    int defaultType = -1;
    switch (kind) {
    case ITEM_KIND_SWORD: defaultType = 0; break;
    case ITEM_KIND_AXE: defaultType = 7; break;
    case ITEM_KIND_BOW: defaultType = 11; break;
    case ITEM_KIND_OIL_FLASK: defaultType = 5; break;
    case 21: defaultType = 16; break; // crossbow
    case ITEM_KIND_MACE: defaultType = 9; break;
    }
    if (defaultType < 0) {
        g_lastWeaponKind = -1;
        g_attackType = kAttackPunch;
        return;
    }
    if (kind != g_lastWeaponKind) g_attackType = defaultType;
    g_lastWeaponKind = kind;
}
