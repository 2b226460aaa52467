#include "battle/battle_data.h"

#include "common/char_record.h"
#include "common/items.h"

std::array<Combatant, kCombatantSlots> g_combatants{};
std::array<int32_t, kCombatantSlots> g_combatantPresent{};
BattleParams g_battleParams{};
BattleMap g_battleOccupied{};
BattleMap g_battleWalkable{};
BattleMap g_battleReach{};
std::array<int32_t, kMonsterTypes> g_foeCounts{};

int32_t g_attackType = 0;
int32_t g_lastWeaponKind = -1;
int32_t g_yourTurn = 0;
int32_t g_actionsUsed = 0;
int32_t g_mayFlee = 0;
int32_t g_castMode = 0;
int16_t g_castSpell = 0;
int32_t g_lastSpell = -1;
int32_t g_animBusy = 0;
int32_t g_wonScriptBattle = 0;
int32_t g_scriptBattleDirection = 0;

// clang-format off
const std::array<MonsterType, kMonsterTypes> g_monsterTable = {{
    {"Simple Orc", "ORC1.CAN", 1, 1, 0},
    {"Seasoned Orc", "ORC1.CAN", 1, 1, 0},
    {"Orcish Master Fighter", "ORC2.CAN", 1, 1, 0},
    {"Orcish Champion", "ORC3.CAN", 1, 1, 0},
    {"Berserk Orc", "ORC3.CAN", 1, 1, 0},
    {"Hyper Spider", "SPIDER.CAN", 1, 1, 0},
    {"Angry Spider", "GRNSPDR.CAN", 1, 1, 0},
    {"Dark Spider", "REDSPDR.CAN", 1, 1, 0},
    {"Green Slime", "GRNSLIME.CAN", 1, 1, 0},
    {"Acid Slime", "ACDSLIME.CAN", 1, 1, 0},
    {"Ethereal Slime", "GRNSLIME.CAN", 1, 1, 0},
    {"Lethal Jelly", "ACDSLIME.CAN", 1, 1, 0},
    {"Sentient Goo", "REDSLIME.CAN", 1, 1, 0},
    {"Renegade Quester", "EQSWRD.CAN", 1, 1, 0},
    {"Black Knight", "EQAXE.CAN", 1, 1, 0},
    {"Dark Champion", "SBLRSWRD.CAN", 1, 1, 0},
    {"Shadow Blur", "SBLRAXE.CAN", 1, 1, 0},
    {"Tespid Hatchling", "ANTMAN.CAN", 1, 1, 0},
    {"Gangrenous Beetle", "GRBTL.CAN", 1, 1, 0},
    {"Blood Seeker", "RDBTL.CAN", 1, 1, 0},
    {"Dark Borer", "BLBTL.CAN", 1, 1, 0},
    {"Mercenary Orc", "ORC3.CAN", 1, 1, 0},
    {"Infantry Orc", "ORC2.CAN", 1, 1, 0},
    {"Venomous Spider", "SPIDER.CAN", 1, 1, 0},
    {"Dark Assassin", "SBLRSWRD.CAN", 1, 1, 0},
    {"Skeletal Guard", "SKEL1.CAN", 1, 1, 0},
    {"Undead Warrior", "SKEL2.CAN", 1, 1, 0},
    {"Ancient Skeleton", "SKEL3.CAN", 1, 1, 0},
    {"Ocular Demon", "LGOCCDM.CAN", 2, 2, 0},
    {"Ocular Demon Spawn", "SMOCCDM.CAN", 1, 1, 0},
    {"Orcish Archer", "ORBOW.CAN", 1, 1, 156},
    {"Berserk Bowman", "ORBOW.CAN", 1, 1, 156},
    {"Avenging Knight", "EQTOSS.CAN", 1, 1, 153},
    {"Shadow Archer", "SBLRBOW.CAN", 1, 1, 156},
    {"Skeletal Bowman", "SKBOW.CAN", 1, 1, 156},
    {"Skeletal Bomber", "SKTOSS.CAN", 1, 1, 153},
    {"Death Knight", "MKSWRD.CAN", 1, 1, 0},
    {"Death Archer", "MKBOW.CAN", 1, 1, 156},
    {"Death Mage", "MKCAST.CAN", 1, 1, 0},
    {"Troll Warrior", "TROLL.CAN", 1, 1, 0},
    {"Troll Captain", "TROLL.CAN", 1, 1, 0},
    {"V'kerian Terror", "RPTOR.CAN", 1, 1, 0},
    {"Black Death", "VOIDSLIM.CAN", 1, 1, 0},
    {"Shadow Minion", "SBLRCAST.CAN", 1, 1, 0},
    {"Ocular Apprentice", "SMOCCDM.CAN", 1, 1, 0},
    {"Ballista", "BALLISTA.CAN", 1, 1, 156},
    {"Fire Sphere", "FIRESPHR.CAN", 1, 1, 0},
    {"Ice Sphere", "BLUESPHR.CAN", 1, 1, 0},
    {"Plasma Sphere", "PLASSPHR.CAN", 1, 1, 0},
    {"Battle Shrine", "BATSHRN1.CAN", 2, 2, 0},
    {"Tespid Mother", "MATESPID.CAN", 2, 2, 0},
    {"Tespid Drone", "ANTMAN.CAN", 1, 1, 0},
    {"Dread Pincer", "WARBEET.CAN", 2, 2, 0},
    {"Vile Borer", "BLBTL.CAN", 1, 1, 0},
    {"Ocular Archdemon", "LGOCCDM.CAN", 2, 2, 0},
    {"Dark Orc", "BORC1.CAN", 1, 1, 0},
    {"Kobold", "KOBOLD.CAN", 1, 1, 0},
    {"Arcane Orc", "ORCAST.CAN", 1, 1, 0},
    {"Grave Walker", "SKCAST.CAN", 1, 1, 0},
    {"Bane Mage", "EQCAST.CAN", 1, 1, 0},
}};
// clang-format on

namespace {

struct AttackTypeRow {
    const char* name;
    int action;
    const char* verbYou;
    const char* verbOther;
};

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

const AttackTypeRow& AttackRow(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kAttackTypes)) ? kAttackTypes[type]
                                                                         : kUnknownAttack;
}

constexpr const char* kEffectFiles[] = {"ICE.CAN",    "MRING6.CAN",  "MRING5.CAN", "MRING4.CAN",
                                        "MRING3.CAN", "MRING2.CAN",  "MRING1.CAN", "BOTTLE.CAN",
                                        "FBALL.CAN",  "EXPLODE.CAN", "ARROW.CAN"};

constexpr int kWeaponSlot = 3;

} // namespace

const char* AttackTypeName(int type) { return AttackRow(type).name; }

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

void CycleAttackType() {
    // A pair steps to its second type from its first and back to the first from anything else.
    const auto pair = [](int first, int second) {
        g_attackType = g_attackType == first ? second : first;
    };
    switch (OwnWeaponKind()) {
    case ITEM_KIND_SWORD:
        g_attackType = g_attackType >= 0 && g_attackType < 3 ? g_attackType + 1 : 0;
        break;
    case ITEM_KIND_AXE: pair(7, 8); break;
    case ITEM_KIND_BOW: pair(11, 12); break;
    case ITEM_KIND_OIL_FLASK: pair(5, 6); break;
    case 21: pair(16, 17); break;
    case ITEM_KIND_MACE: pair(9, 10); break;
    default: g_attackType = g_attackType == 13 ? 14 : g_attackType == 14 ? 15 : 13; break;
    }
}

int BattlePixelToCell(int px, int py, int* x, int* y) {
    if (px < 5 || px > 388 || py < 5 || py > 388) return 0;
    *x = (px - 5) / 32;
    *y = (py - 5) / 32;
    return 1;
}

int CombatantWidth(int slot) {
    if (!IsSlotNumber(slot)) return 1;
    const Combatant& c = g_combatants[slot];
    return c.playerIndex == -1 && IsValidMonsterType(c.monsterType)
               ? g_monsterTable[c.monsterType].width
               : 1;
}

int CombatantHeight(int slot) {
    if (!IsSlotNumber(slot)) return 1;
    const Combatant& c = g_combatants[slot];
    return c.playerIndex == -1 && IsValidMonsterType(c.monsterType)
               ? g_monsterTable[c.monsterType].height
               : 1;
}

const char* EffectSlotFile(int slot) {
    return slot >= kFirstEffectSlot && slot < kCombatantSlots
               ? kEffectFiles[slot - kFirstEffectSlot]
               : nullptr;
}

const char* ClassAnimFileName(int charClass) {
    switch (charClass) {
    case 1: return "QUESTOR.CAN";
    case 2: return "SCOUT.CAN";
    case 3: return "BRIGAND.CAN";
    case 4: return "WARMAGE.CAN";
    case 5: return "MYSTIC.CAN";
    default: return "WARRIOR.CAN";
    }
}

int GetItemRange(int itemId) {
    const ItemType* item = FindItem(itemId);
    return item != nullptr ? item->range : 0;
}

int GetEquippedWeaponRange() {
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    return weapon == nullptr || weapon->itemId == -1 ? 0 : GetItemRange(weapon->itemId);
}

Combatant* OwnCombatant() {
    const int slot = g_battleParams.ownSlot;
    return IsSlotNumber(slot) ? &g_combatants[slot] : nullptr;
}
