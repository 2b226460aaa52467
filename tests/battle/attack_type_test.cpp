// The attack type that follows the weapon worn.
#include <gtest/gtest.h>

#include "battle/battle_shared.h"
#include "common/char_record.h"

namespace {

void Wield(int itemId, int kind) {
    ItemSlot* weapon = ItemSlotPtr(&g_ownChar, 3);
    ClearItemSlot(weapon);
    weapon->itemId = static_cast<int16_t>(itemId);
    weapon->itemKind = static_cast<uint8_t>(kind);
}

TEST(AttackType, DefaultsByWeaponKindAndKeptForTheSameKind) {
    struct Case {
        int itemId, kind;
        int lastKind, type; // before
        int expectedType, expectedLastKind;
    };
    const Case cases[] = {
        {0, 0, -1, 13, 0, 0},      // a sword: Hack
        {11, 2, -1, 13, 7, 2},     // an axe: Chop
        {6, 4, -1, 13, 11, 4},     // a bow: Loft
        {61, 20, -1, 13, 5, 20},   // an oil flask: Lob
        {100, 21, -1, 13, 16, 21}, // a crossbow: Blast
        {62, 22, -1, 13, 9, 22},   // a mace: Pummel
        {0, 0, 0, 3, 3, 0},        // the same kind keeps the chosen type (Lethal)
        {11, 2, 0, 3, 7, 2},       // another kind takes its default
        {-1, 0, 0, 3, 13, -1},     // bare-handed: Punch
        {17, 3, 0, 3, 13, -1},     // a halberd fights as bare hands do
        {38, 7, 2, 8, 13, -1},
    };
    for (const Case& c : cases) {
        Wield(c.itemId, c.kind);
        g_lastWeaponKind = c.lastKind;
        g_attackType = c.type;
        ResetAttackType();
        EXPECT_EQ(g_attackType, c.expectedType) << c.itemId << " kind " << c.kind;
        EXPECT_EQ(g_lastWeaponKind, c.expectedLastKind) << c.itemId << " kind " << c.kind;
    }
}

} // namespace
