/*
 * Answers what the own character knows or may learn, and fills the two spell shop lists from those
 * answers. BuildLearnList and BuildSellList test every table id and write the matches from the
 * front, so only the first g_learnCount or g_sellCount entries are current. Each build puts its
 * list back in id order, so a price sort has to follow it.
 */
#include "common/spells.h"

#include "common/char_record.h"

#include <algorithm>

std::array<int32_t, kSpellCount> g_learnList{};
int g_learnCount = 0;
std::array<int32_t, kSpellCount> g_sellList{};
int g_sellCount = 0;

const SpellType* FindSpell(int spellId) {
    if (spellId < 0 || spellId >= kSpellCount) return nullptr;
    return &g_spellTable[static_cast<std::size_t>(spellId)];
}

const char* SpellName(int spellId) {
    const SpellType* row = FindSpell(spellId);
    return row ? row->name : "";
}

int CompareSpellPrice(int32_t a, int32_t b) {
    const SpellType* sa = FindSpell(a);
    const SpellType* sb = FindSpell(b);
    // An id without a row counts as price 0 instead of failing the comparison.
    const int64_t pa = sa ? sa->price : 0;
    const int64_t pb = sb ? sb->price : 0;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

int KnowsSpell(int spellId) {
    // A place holding 0 or less is free, whatever value it holds.
    if (spellId <= 0) return 0;
    return FindKnownSpellIndex(spellId) != 255 ? 1 : 0;
}

int FindKnownSpellIndex(int spellId) {
    for (int i = 0; i < kKnownSpellPlaces; ++i)
        if (g_ownChar.knownSpells[i] == spellId) return i;
    return 255;
}

int CanLearnSpell(int spellId) {
    const SpellType* s = FindSpell(spellId);
    if (!s) return 0;
    for (int i = 0; i < kKnownSpellPlaces; ++i)
        if (g_ownChar.knownSpells[i] == spellId) return 0;
    // Every class minimum applies to every character, whatever its own class.
    constexpr std::array<int, 6> kClassOfMinimum = {0, 1, 2, 3, 5, 4};
    // Minimum 4 is the Mystic's and is held against classLevels[5]; minimum 5, the War Mage's, is
    // held against classLevels[4].
    for (std::size_t m = 0; m < kClassOfMinimum.size(); ++m) {
        // 99 marks the rows that only the battle names, whatever levels a record claims.
        if (s->classMin[m] >= kSpellNeverLearnable) return 0;
        if (g_ownChar.classLevels[kClassOfMinimum[m]] < s->classMin[m]) return 0;
    }
    if (g_ownChar.level < s->minLevel) return 0;
    if (g_ownChar.wisdom < s->minWisdom) return 0;
    return 1;
}

void BuildLearnList() {
    g_learnCount = 0;
    for (int id = 0; id < kSpellCount; ++id)
        if (CanLearnSpell(id)) g_learnList[static_cast<std::size_t>(g_learnCount++)] = id;
}

void BuildSellList() {
    g_sellCount = 0;
    for (int id = 0; id < kSpellCount; ++id)
        if (KnowsSpell(id)) g_sellList[static_cast<std::size_t>(g_sellCount++)] = id;
}

namespace {

void SortByPrice(std::array<int32_t, kSpellCount>& list, int count) {
    // Entries past count can be leftovers of a longer earlier build, so they stay out of the sort.
    // Spells of equal price may end up in either order.
    std::sort(list.begin(), list.begin() + count,
              [](int32_t a, int32_t b) { return CompareSpellPrice(a, b) < 0; });
}

} // namespace

void SortLearnList() { SortByPrice(g_learnList, g_learnCount); }
void SortSellList() { SortByPrice(g_sellList, g_sellCount); }
