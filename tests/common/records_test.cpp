// Queries over the own character: equipment bonuses, the class rule of items, known spells and
// the spell shop's lists.
#include "common/char_record.h"
#include "common/items.h"
#include "common/spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class OwnCharacter : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&g_ownChar, 0, sizeof g_ownChar);
        for (int slot = 0; slot < kItemSlotCount; ++slot)
            ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
        for (size_t i = 0; i < sizeof g_ownChar.knownSpells / sizeof(int16_t); ++i)
            g_ownChar.knownSpells[i] = -1;
    }
    static void Put(int slot, int itemId) {
        ItemSlot* s = ItemSlotPtr(&g_ownChar, slot);
        s->itemId = static_cast<int16_t>(itemId);
        s->itemKind = g_itemTable[itemId].kind;
    }
    static std::array<int, 5> Bonuses() {
        return {g_ownChar.strengthBonus, g_ownChar.constitutionBonus, g_ownChar.dexterityBonus,
                g_ownChar.resistanceBonus, g_ownChar.wisdomBonus};
    }
};

TEST_F(OwnCharacter, BonusesCountWornSlotsOnly) {
    g_ownChar.strengthBonus = 40; // whatever the host sent stands only until the recalculation
    Put(16, 29);                  // Ring of Insanity in the last ring slot: 6, -8, 9, -8, -9
    Put(17, 111);                 // Shimmering Blade in the pack: never counts
    Put(3, 0);                    // Short Sword in the weapon hand: dexterity 2
    RecalcEquipBonuses();
    EXPECT_EQ(Bonuses(), (std::array<int, 5>{6, -8, 11, -8, -9}));

    ClearItemSlot(ItemSlotPtr(&g_ownChar, 16));
    RecalcEquipBonuses();
    EXPECT_EQ(Bonuses(), (std::array<int, 5>{0, 0, 2, 0, 0}));

    AddItemBonuses(254); // outside the table: nothing
    AddItemBonuses(-1);
    EXPECT_EQ(Bonuses(), (std::array<int, 5>{0, 0, 2, 0, 0}));
}

TEST_F(OwnCharacter, BonusesWrapAtSixteenBits) {
    g_ownChar.wisdomBonus = -32768;
    AddItemBonuses(29); // wisdom -9
    EXPECT_EQ(+g_ownChar.wisdomBonus, 32759);
}

TEST_F(OwnCharacter, ClassRuleReadsOnlyTheOwnClass) {
    struct Case {
        int charClass;
        std::array<int16_t, 6> levels;
        int itemId;
        int mayUse;
    };
    const Case cases[] = {
        {2, {0, 0, 2, 0, 0, 0}, 88, 1},    // Hunting Bow: Scout 2
        {2, {0, 0, 1, 0, 0, 0}, 88, 0},    // one level short
        {0, {0, 0, 9, 0, 0, 0}, 88, 0},    // -1 for the Warrior, Scout levels do not help
        {0, {25, 0, 0, 0, 0, 0}, 176, 1},  // Extreme Plate
        {1, {25, 25, 0, 0, 0, 0}, 176, 0}, // Questor never
        {0, {0, 0, 0, 0, 0, 0}, 0, 1},     // every class, no requirement
        {6, {9, 9, 9, 9, 9, 9}, 0, 0},     // unknown class never
        {5, {0, 0, 0, 0, 0, 31}, 111, 0},  // Mystic column: 32
        {5, {0, 0, 0, 0, 0, 32}, 111, 1},  {4, {0, 0, 0, 0, 20, 0}, 111, 1}, // War Mage column: 20
        {4, {0, 0, 0, 0, 19, 32}, 111, 0}, {0, {99, 0, 0, 0, 0, 0}, 254, 0}, // outside the table
    };
    for (const Case& c : cases) {
        g_ownChar.charClass = static_cast<uint8_t>(c.charClass);
        std::copy(c.levels.begin(), c.levels.end(), g_ownChar.classLevels);
        EXPECT_EQ(ClassMayUseItem(c.itemId), c.mayUse)
            << "class " << c.charClass << " item " << c.itemId;
    }
}

// Item rows order their minima by class code; spell rows put the Mystic before the War Mage.
TEST_F(OwnCharacter, MysticAndWarMageColumnsOfItemsAndSpells) {
    g_ownChar.level = 40;
    g_ownChar.wisdom = 50;
    // A Mystic with 5 Mystic levels learns Minor Heal (Mystic minimum 5) but not Vindictive
    // Fire (War Mage minimum 8) ...
    g_ownChar.charClass = 5;
    for (int c = 0; c < 6; ++c) g_ownChar.classLevels[c] = 0;
    g_ownChar.classLevels[5] = 5;
    EXPECT_EQ(CanLearnSpell(22), 1);
    EXPECT_EQ(CanLearnSpell(3), 0);
    // ... and a War Mage with 8 War Mage levels the other way round.
    g_ownChar.charClass = 4;
    g_ownChar.classLevels[5] = 0;
    g_ownChar.classLevels[4] = 8;
    EXPECT_EQ(CanLearnSpell(22), 0);
    EXPECT_EQ(CanLearnSpell(3), 1);
    // The item rule reads classMin[5] for the Mystic: Shimmering Blade needs 32 there.
    g_ownChar.charClass = 5;
    g_ownChar.classLevels[5] = 20; // the War Mage minimum would pass
    EXPECT_EQ(ClassMayUseItem(111), 0);
    g_ownChar.classLevels[5] = 32;
    EXPECT_EQ(ClassMayUseItem(111), 1);
}

TEST_F(OwnCharacter, SpellRuleNeedsEveryMinimumWhateverTheClass) {
    g_ownChar.level = 30;
    g_ownChar.wisdom = 0;
    g_ownChar.charClass = 0; // a Warrior ...
    g_ownChar.classLevels[0] = 30;
    EXPECT_EQ(CanLearnSpell(38), 1); // Assault: Warrior 5
    EXPECT_EQ(CanLearnSpell(20), 0); // Minor Heal Self: Mystic 3
    g_ownChar.classLevels[5] = 3;    // ... with Mystic levels learns it
    EXPECT_EQ(CanLearnSpell(20), 1);
    g_ownChar.level = 2; // level gate
    EXPECT_EQ(CanLearnSpell(20), 0);
    g_ownChar.level = 30;
    g_ownChar.knownSpells[7] = 20; // already known
    EXPECT_EQ(CanLearnSpell(20), 0);
    for (int id : {0, 30, 56, 58, 59, 62, 68, 69, 70, 71, -1})
        EXPECT_EQ(CanLearnSpell(id), 0) << id;
}

TEST_F(OwnCharacter, NeverLearnableRowsStaySoAtAnyLevel) {
    g_ownChar.level = 120;
    g_ownChar.wisdom = 120;
    for (int c = 0; c < 6; ++c) g_ownChar.classLevels[c] = 120;
    for (int id : {0, 30, 56, 58, 59, 62, 68, 69, 70}) EXPECT_EQ(CanLearnSpell(id), 0) << id;
    EXPECT_EQ(CanLearnSpell(64), 1);
}

TEST_F(OwnCharacter, LevelTwoBeginnerLearnsBurnAlone) {
    g_ownChar.level = 2;
    BuildLearnList();
    ASSERT_EQ(g_learnCount, 1);
    EXPECT_EQ(g_learnList[0], 1);
    EXPECT_STREQ(SpellName(g_learnList[0]), "Burn");
}

TEST_F(OwnCharacter, KnownSpellsAndTheSellList) {
    g_ownChar.knownSpells[0] = 0; // free, holding 0
    g_ownChar.knownSpells[3] = 22;
    g_ownChar.knownSpells[4] = 1;
    g_ownChar.knownSpells[9] = 22; // known twice
    g_ownChar.knownSpells[29] = 64;
    EXPECT_EQ(KnowsSpell(0), 0);
    EXPECT_EQ(KnowsSpell(-1), 0); // freed places hold -1
    EXPECT_EQ(KnowsSpell(22), 1);
    EXPECT_EQ(KnowsSpell(2), 0);
    EXPECT_EQ(FindKnownSpellIndex(22), 3);
    EXPECT_EQ(FindKnownSpellIndex(64), 29);
    EXPECT_EQ(FindKnownSpellIndex(2), 255);

    BuildSellList();
    EXPECT_EQ(std::vector<int>(g_sellList.begin(), g_sellList.begin() + g_sellCount),
              (std::vector<int>{1, 22, 64}));
    g_ownChar.knownSpells[5] = 10; // Sleet 450 between Burn 400 and Minor Heal 650
    g_ownChar.knownSpells[6] = 8;  // Flaming Death 17850
    BuildSellList();
    SortSellList();
    EXPECT_EQ(std::vector<int>(g_sellList.begin(), g_sellList.begin() + g_sellCount),
              (std::vector<int>{1, 10, 22, 8, 64}));
}

TEST_F(OwnCharacter, LearnListIsSortedByPrice) {
    g_ownChar.level = 50;
    g_ownChar.wisdom = 50;
    for (int c = 0; c < 6; ++c) g_ownChar.classLevels[c] = 50;
    BuildLearnList();
    EXPECT_EQ(g_learnCount, 71 - 9); // everything but the nine never learnable rows
    SortLearnList();
    for (int i = 1; i < g_learnCount; ++i)
        EXPECT_LE(CompareSpellPrice(g_learnList[i - 1], g_learnList[i]), 0) << i;
}

} // namespace
