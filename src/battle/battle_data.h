#pragma once
// The data every battle part shares: the grid, its maps, the monster table, the foe counts and the
// battle-wide state.

#include <array>
#include <cstdint>

#include "battle/battle_shared.h"
#include "world/dungeon/dungeon.h"

constexpr int kGridSize = 12;
constexpr int kMonsterTypes = 60;
constexpr int kOcularDemon = 28;

// Square (x, y) covers pixels x * 32 + 5 .. x * 32 + 36; sprites stand on their lower-left pixel.
constexpr int SquareLeft(int x) { return x * 32 + 5; }
constexpr int SquareBottom(int y) { return y * 32 + 37; }

inline bool InGrid(int x, int y) { return x >= 0 && x < kGridSize && y >= 0 && y < kGridSize; }

// 1 and the square under pixel (px, py) when it lies on the grid, else 0.
int BattlePixelToCell(int px, int py, int* x, int* y);

// [x][y]: a combatant stands there; 1 floor, -1 deadly floor, 0 blocked; a valid target.
using BattleMap = std::array<std::array<int32_t, kGridSize>, kGridSize>;
extern BattleMap g_battleOccupied;
extern BattleMap g_battleWalkable;
extern BattleMap g_battleReach;

struct MonsterType {
    const char* name;
    const char* canFile;
    int8_t width, height;
    int32_t missileSlot; // 0 melee only, 153 bottles, 156 arrows
};
extern const std::array<MonsterType, kMonsterTypes> g_monsterTable;
inline bool IsValidMonsterType(int type) { return type >= 0 && type < kMonsterTypes; }

// Squares a combatant covers: a monster of a valid type its table size, anything else one.
int CombatantWidth(int slot);
int CombatantHeight(int slot);

// Effect animation slots.
enum : int {
    SLOT_ICE = 146,
    SLOT_MRING6 = 147,
    SLOT_MRING5 = 148,
    SLOT_MRING4 = 149,
    SLOT_MRING3 = 150,
    SLOT_MRING2 = 151,
    SLOT_MRING1 = 152,
    SLOT_BOTTLE = 153,
    SLOT_FBALL = 154,
    SLOT_EXPLODE = 155,
    SLOT_ARROW = 156,
};
// The file of an effect slot (146 to 156), else null.
const char* EffectSlotFile(int slot);
// "WARRIOR.CAN" and its five siblings by class code.
const char* ClassAnimFileName(int charClass);

int GetItemRange(int itemId);
int GetEquippedWeaponRange();

extern std::array<int32_t, kMonsterTypes> g_foeCounts;

extern int32_t g_yourTurn;
extern int32_t g_actionsUsed;
extern int32_t g_mayFlee;
extern int32_t g_castMode;
extern int16_t g_castSpell;
extern int32_t g_lastSpell; // -1 at start, kept between battles
extern int32_t g_animBusy;
// Set when a script battle ended in the award: the square's battle-won trigger runs.
extern int32_t g_wonScriptBattle;
// The direction a dungeon script chose for the next battle's terrain, 0 for none.
extern int32_t g_scriptBattleDirection;

// The own combatant's record (g_battleParams.ownSlot), or null for a slot outside the table.
Combatant* OwnCombatant();
