/*
 * Holds the state the battle parts share as plain globals, together with the monster table and
 * small lookups over them. A combatant slot is the common key: it indexes g_combatants and
 * g_combatantPresent, and the size and file lookups take it too. A monster's record leads through
 * its type to a table row with its name, file and size, while effect slots and player classes have
 * file lists of their own. The lookups check their index first and answer a bad one with a default
 * or null, so that the tables are not read out of range.
 */
#include "battle/battle_data.h"

#include "common/char_record.h"
#include "common/items.h"

std::array<Combatant, kCombatantSlots> g_combatants{};
// Runs parallel to g_combatants by slot; StartAnimation refuses a slot whose entry is 0, except
// for a ripple.
std::array<int32_t, kCombatantSlots> g_combatantPresent{};
BattleParams g_battleParams{};
BattleMap g_battleOccupied{};
BattleMap g_battleWalkable{};
BattleMap g_battleReach{};
std::array<int32_t, kMonsterTypes> g_foeCounts{};

int32_t g_yourTurn = 0;
int32_t g_actionsUsed = 0;
int32_t g_mayFlee = 0;
int32_t g_castMode = 0;
int16_t g_castSpell = 0;
int32_t g_lastSpell = -1;
// StartAnimation sets it and NextAnimCell clears it at the end; while it is 0, NextAnimCell
// refuses to run.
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

constexpr const char* kEffectFiles[] = {"ICE.CAN",    "MRING6.CAN",  "MRING5.CAN", "MRING4.CAN",
                                        "MRING3.CAN", "MRING2.CAN",  "MRING1.CAN", "BOTTLE.CAN",
                                        "FBALL.CAN",  "EXPLODE.CAN", "ARROW.CAN"};

constexpr int kWeaponSlot = 3;

} // namespace

int BattlePixelToCell(int px, int py, int* x, int* y) {
    // The grid spans 12 * 32 = 384 pixels, 5 to 388: pixel 36 is square 0, 37 is square 1 and 388
    // is square 11. The test must come before the division, which would round pixel 4 to square 0.
    // On a miss, x and y keep their old values.
    if (px < 5 || px > 388 || py < 5 || py > 388) return 0;
    *x = (px - 5) / 32;
    *y = (py - 5) / 32;
    return 1;
}

// A playerIndex of -1 marks a monster; a player covers one square whatever its monsterType holds.
// The type is checked before it indexes the table.
int CombatantWidth(int slot) {
    if (!IsSlotNumber(slot)) return 1;
    const Combatant& c = g_combatants[slot];
    return c.playerIndex == -1 && IsValidMonsterType(c.monsterType)
               ? g_monsterTable[c.monsterType].width
               : 1;
}

// Follows the same rule as CombatantWidth. The animation code uses it to find the lower edge of a
// tall sprite.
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

// Codes outside 1 to 5, 0 among them, give the warrior's file, so the result is never null.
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

// An unknown item has range 0.
int GetItemRange(int itemId) {
    const ItemType* item = FindItem(itemId);
    return item != nullptr ? item->range : 0;
}

// Gives 0 for an empty hand and for an unknown item alike, so 0 does not tell the two apart.
int GetEquippedWeaponRange() {
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    return weapon == nullptr || weapon->itemId == -1 ? 0 : GetItemRange(weapon->itemId);
}

// Points into g_combatants itself, so writes through it change the shared record. It checks the
// slot number but not g_combatantPresent.
Combatant* OwnCombatant() {
    const int slot = g_battleParams.ownSlot;
    return IsSlotNumber(slot) ? &g_combatants[slot] : nullptr;
}
