// The attack types: names, actions and verbs, the weapon's default and its cycle.

#include "battle/battle_shared.h"

#include <iterator>

#include "common/char_record.h"
#include "common/items.h"

int32_t g_attackType = kAttackPunch;
// The weapon kind ResetAttackType last saw, or -1 after bare hands, so that the next weapon gets
// its default type.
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

struct AttackTypeRow {
    const char* name;
    int action;
    const char* verbYou;
    const char* verbOther;
};

// The attack type is the index, so the order of the rows must not change. Names are not unique:
// "Swing" is both 2 and 14, "Lethal" both 3 and 15, so a name cannot be turned back into a type.
constexpr AttackTypeRow kAttackTypes[] = {
    {"Hack", 4, "hack at", "hacks at"},
    {"Thrust", 4, "thrust at", "thrusts at"},
    {"Swing", 4, "swing at", "swings at"},
    {"Lethal", 4, "attempt a lethal blow on", "attempts a lethal blow on"},
    {"Parry", 3, "parry to ward off blows from", "parries to ward off blows from"},
    {"Lob", 3, "Lob a flask at", "Lobs a flask at"},
    {"Hurl", 3, "hurl a flask at", "hurls a flask at"},
    {"Chop", 5, "chop at", "chops at"},
    {"Dispatch", 5, "attempt to dispatch", "attempts to dispatch"},
    {"Pummel", 6, "pummel", "pummels"},
    {"Strike", 6, "strike at", "strikes at"},
    {"Loft", 7, "loft an arrow at", "lofts an arrow at"},
    {"Direct", 7, "fire an arrow directly at", "fires an arrow directly at"},
    {"Punch", 4, "punch", "punches"},
    {"Swing", 4, "swing a fist at", "swings a fist at"},
    {"Lethal", 4, "attempt to land lethal blow on", "attempts to land lethal blow on"},
    {"Blast", 4, "blast a crossbow bolt at", "blasts a crossbow bolt at"},
    {"Disable", 4, "attempt to use a crossbow to disable", "attempts to use a crossbow to disable"},
};
constexpr AttackTypeRow kUnknownAttack = {"Punch", 4, "perform an unknown attack type on",
                                          "performs an unknown attack type on"};

// A type outside the table gets the fallback row, so the name and verb functions never return
// null.
const AttackTypeRow& AttackRow(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kAttackTypes)) ? kAttackTypes[type]
                                                                         : kUnknownAttack;
}

} // namespace

const char* AttackTypeName(int type) { return AttackRow(type).name; }

// Agrees with the action column of kAttackTypes for each type; a change to one has to be made in
// the other as well. Types outside the table give 4, like the fallback row.
int AttackTypeToAction(int type) {
    switch (type) {
    case 4:
    case 5:
    case 6: return 3;
    case 7:
    case 8: return 5;
    case 9:
    case 10: return 6;
    case 11:
    case 12: return 7;
    default: return 4;
    }
}

const char* AttackVerbForYou(int type) { return AttackRow(type).verbYou; }
const char* AttackVerbForOther(int type) { return AttackRow(type).verbOther; }

// Gives -1 both for a missing slot and for an empty one, so callers treat the two alike as bare
// hands.
int OwnWeaponKind() {
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    if (weapon == nullptr || weapon->itemId == -1) return -1;
    return weapon->itemKind;
}

// Keeps the player's choice while the weapon kind stays the same: an axe cycled to 8 stays at 8,
// but a change to a mace gives 9. With bare hands, or a kind without a default, each call goes
// back to kAttackPunch.
void ResetAttackType() {
    const int kind = OwnWeaponKind();
    const int type = DefaultAttackType(kind);
    if (type < 0) {
        g_lastWeaponKind = -1;
        g_attackType = kAttackPunch;
        return;
    }
    if (kind != g_lastWeaponKind) g_attackType = type;
    g_lastWeaponKind = kind;
}

void CycleAttackType() {
    // A pair steps to its second type from its first and back to the first from anything else.
    const auto pair = [](int first, int second) {
        g_attackType = g_attackType == first ? second : first;
    };
    switch (OwnWeaponKind()) {
    case ITEM_KIND_SWORD:
        // Runs 0, 1, 2, 3 and back to 0. A type left from another weapon also lands on 0, and
        // Parry (4) is never reached by cycling.
        g_attackType = g_attackType >= 0 && g_attackType < 3 ? g_attackType + 1 : 0;
        break;
    case ITEM_KIND_AXE: pair(7, 8); break;
    case ITEM_KIND_BOW: pair(11, 12); break;
    case ITEM_KIND_OIL_FLASK: pair(5, 6); break;
    case 21: pair(16, 17); break;
    case ITEM_KIND_MACE: pair(9, 10); break;
    // Bare hands run 13, 14, 15 and back to 13; anything else starts at 13.
    default: g_attackType = g_attackType == 13 ? 14 : g_attackType == 14 ? 15 : 13; break;
    }
}
