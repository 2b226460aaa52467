#include "common/spells.h"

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
    const int64_t pa = sa ? sa->price : 0;
    const int64_t pb = sb ? sb->price : 0;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}
