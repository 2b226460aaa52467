#pragma once
// The spell table compiled into the client and the spell queries of the own character.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kSpellCount = 71;
constexpr int kKnownSpellPlaces = 30;

// Class minima of a spell row are in this order, which puts the Mystic before the War Mage
// (the class codes have them the other way round).
enum : int {
    SPELL_MIN_WARRIOR = 0,
    SPELL_MIN_QUESTOR = 1,
    SPELL_MIN_SCOUT = 2,
    SPELL_MIN_BRIGAND = 3,
    SPELL_MIN_MYSTIC = 4,
    SPELL_MIN_WAR_MAGE = 5,
};

constexpr int8_t kSpellNeverLearnable = 99;
constexpr int8_t kSpellRangeWholeGrid = 99;

struct SpellType {
    const char* name;
    std::array<int8_t, 6> classMin; // 99 = never learnable
    int16_t minLevel;
    int16_t minWisdom;
    int32_t essenceCost;
    int32_t price; // selling pays half
    int8_t range;  // below 1: cast on the caster at once; 99: every square
    int32_t effectKind;
    int8_t targetFlag; // 1 = the caster's own square is a valid target
    uint8_t element;   // 1 fire, 2 ice, 0 other
};

extern const std::array<SpellType, kSpellCount> g_spellTable;

// The row of an id, or null outside 0 to 70.
const SpellType* FindSpell(int spellId);
// The name of an id, or "" outside the table.
const char* SpellName(int spellId);

int KnowsSpell(int spellId);
// Index 0 to 29 of the first known-spell place holding the id; 255 when none does.
int FindKnownSpellIndex(int spellId);
int CanLearnSpell(int spellId);

// The spell shop's two id lists.
extern std::array<int32_t, kSpellCount> g_learnList;
extern int g_learnCount;
extern std::array<int32_t, kSpellCount> g_sellList;
extern int g_sellCount;

void BuildLearnList();
void BuildSellList();
void SortLearnList();
void SortSellList();
// Negative when a is cheaper than b, 0 when equal, positive otherwise.
int CompareSpellPrice(int32_t a, int32_t b);
