// Consistency of the item and spell tables: the rules the shops, the equipment screen and the
// battle rely on, checked over every row.
#include "common/items.h"
#include "common/spells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

TEST(ItemTable, KindCountsMatchTheWorld) {
    // The counts add up to 254, one for each item id. Comparing whole maps also fails for a kind
    // that is not listed here.
    const std::map<int, int> expected = {{0, 33},  {2, 21},  {3, 2},   {4, 21},  {7, 28}, {8, 23},
                                         {9, 16},  {10, 8},  {11, 2},  {12, 15}, {13, 1}, {14, 1},
                                         {15, 14}, {17, 12}, {18, 45}, {20, 3},  {22, 9}};
    std::map<int, int> counts;
    for (const ItemType& row : g_itemTable) ++counts[row.kind];
    EXPECT_EQ(counts, expected);
}

TEST(ItemTable, NamesAreUniqueExceptTheTwoKnownPairs) {
    std::map<std::string, std::set<int>> byName;
    for (int id = 0; id < kItemCount; ++id) {
        ASSERT_NE(g_itemTable[id].name, nullptr);
        ASSERT_NE(g_itemTable[id].picture, nullptr);
        EXPECT_GT(std::strlen(g_itemTable[id].name), 0u) << id;
        byName[g_itemTable[id].name].insert(id);
    }
    for (const auto& [name, ids] : byName) {
        if (name == "Reservoir Boat")
            EXPECT_EQ(ids, (std::set<int>{74, 235}));
        else if (name == "Battle Boots")
            EXPECT_EQ(ids, (std::set<int>{146, 180}));
        else
            EXPECT_EQ(ids.size(), 1u) << name;
    }
    EXPECT_STREQ(ItemName(0), "Short Sword");
    EXPECT_STREQ(ItemName(121), "Adder's Tounge");
    EXPECT_STREQ(ItemName(236), "100' Coil of Rope");
    EXPECT_STREQ(ItemName(253), "Questing Bow");
    // Ids on both sides of the table, 0 to 253, give an empty string, not a null pointer.
    EXPECT_STREQ(ItemName(254), "");
    EXPECT_STREQ(ItemName(-1), "");
}

// The members follow the order in which the test compares them; a bonus written as {} means five
// zeros.
struct TellingRow {
    int id, kind, shop, range, price;
    // Strength, constitution, dexterity, resistance, wisdom: the Ring of Insanity gives 6, -8, 9,
    // -8, -9.
    std::array<int, 5> bonus;
    int heal, essence, dmin, dmax;
    // Lowest class level by class code; 0 asks for nothing and -1 bars the class. The Hunting
    // Bow's 2 at index 2 lets in a Scout of level 2 and no other class.
    std::array<int, 6> classMin;
    int uses;
    const char* picture;
    const char* name;
};

TEST(ItemTable, TellingRowsAreExact) {
    // Between them the rows have a non-zero value in each numeric column, and both -1 and real
    // minima, so values that slipped into a neighbouring column show up.
    const TellingRow rows[] = {
        {0,
         0,
         1,
         1,
         30,
         {0, 0, 2, 0, 0},
         0,
         0,
         2,
         8,
         {0, 0, 0, 0, 0, 0},
         0,
         "SWORD1.PCX",
         "Short Sword"},
        {10,
         4,
         0,
         6,
         4200,
         {2, 0, 5, 0, 0},
         0,
         0,
         20,
         90,
         {0, 0, 0, 0, 0, 0},
         0,
         "BOW00.PCX",
         "Hellish Bow"},
        {19,
         17,
         1,
         0,
         20,
         {},
         15,
         0,
         0,
         0,
         {0, 0, 0, 0, 0, 0},
         6,
         "FLASK02.PCX",
         "Healing Herb Liquid"},
        {25,
         17,
         1,
         0,
         1100,
         {},
         0,
         160,
         0,
         0,
         {0, 0, 0, 0, 0, 0},
         30,
         "FLASK05.PCX",
         "Magical Essence"},
        {29,
         10,
         1,
         0,
         2500,
         {6, -8, 9, -8, -9},
         0,
         0,
         0,
         0,
         {0, 0, 0, 0, 0, 0},
         0,
         "RING03.PCX",
         "Ring of Insanity"},
        {61,
         20,
         1,
         5,
         1700,
         {},
         0,
         0,
         30,
         55,
         {4, 4, 4, 4, 4, 4},
         12,
         "BMBBELT.PCX",
         "Pyrophoric Oil"},
        {88,
         4,
         1,
         4,
         200,
         {2, 0, 1, 0, 0},
         0,
         0,
         10,
         40,
         {-1, -1, 2, -1, -1, -1},
         0,
         "BOW00.PCX",
         "Hunting Bow"},
        {111,
         0,
         1,
         1,
         30000,
         {6, 2, 4, -6, 0},
         0,
         0,
         40,
         300,
         {12, 16, 20, 26, 20, 32},
         0,
         "SWORD0.PCX",
         "Shimmering Blade"},
        {176,
         7,
         1,
         0,
         40000,
         {-3, 10, -4, 2, 0},
         0,
         0,
         0,
         0,
         {25, -1, -1, -1, -1, -1},
         0,
         "ARMOR02.PCX",
         "Extreme Plate"},
        {225,
         14,
         0,
         1,
         25000,
         {1, 1, -1, 0, 0},
         0,
         0,
         0,
         0,
         {15, 15, 15, 15, 15, 15},
         0,
         "MAILPNTS.PCX",
         "Mail Leggings"},
        {230,
         17,
         1,
         1,
         1800,
         {},
         250,
         0,
         0,
         0,
         {0, 0, 0, 0, 0, 0},
         25,
         "VIAL5.PCX",
         "Restorative Potion"},
        {54, 18, 0, 1, 100, {}, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}, 0, "CRODKEY.PCX", "Old Key"},
        {253,
         4,
         1,
         6,
         30000,
         {10, -2, 4, 0, 0},
         0,
         0,
         80,
         170,
         {-1, 18, -1, -1, -1, -1},
         0,
         "BOW00.PCX",
         "Questing Bow"},
    };
    for (const TellingRow& t : rows) {
        SCOPED_TRACE(t.name);
        // Rows are found by position, so a row added or dropped in the middle of the table shifts
        // the later ids and fails here.
        const ItemType& r = g_itemTable[t.id];
        EXPECT_EQ(r.kind, t.kind);
        EXPECT_EQ(r.soldInShops, t.shop);
        EXPECT_EQ(r.range, t.range);
        EXPECT_EQ(r.price, t.price);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(r.bonus[i], t.bonus[i]) << i;
        EXPECT_EQ(r.healAmount, t.heal);
        EXPECT_EQ(r.essenceAmount, t.essence);
        EXPECT_EQ(r.damageMin, t.dmin);
        EXPECT_EQ(r.damageMax, t.dmax);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r.classMin[i], t.classMin[i]) << i;
        EXPECT_EQ(r.uses, t.uses);
        EXPECT_STREQ(r.picture, t.picture);
        EXPECT_STREQ(r.name, t.name);
    }
}

// The rules that the purchase list and the equipment screen depend on, over every row.
TEST(ItemTable, EveryRowKeepsTheRules) {
    for (int id = 0; id < kItemCount; ++id) {
        SCOPED_TRACE(id);
        const ItemType& r = g_itemTable[id];
        for (int8_t m : r.classMin) EXPECT_GE(m, -1);
        if (id <= 60) {
            for (int8_t m : r.classMin) EXPECT_EQ(m, 0);
        }
        if (r.kind == ITEM_KIND_QUEST) {
            EXPECT_TRUE(r.price == 2 || r.price == 100);
            EXPECT_EQ(r.soldInShops, 0);
        }
        EXPECT_GT(r.price, 0);
        const bool healing = r.healAmount != 0, essence = r.essenceAmount != 0;
        // This works one way: what heals or restores essence must be a potion, but a potion with
        // neither amount passes.
        if (healing || essence) {
            EXPECT_EQ(r.kind, ITEM_KIND_POTION);
        }
        // Potions and oil flasks carry a number of uses: the Magical Essence has 30, the top of
        // the range, and Pyrophoric Oil 12. Elsewhere the field must be 0.
        if (r.kind == ITEM_KIND_POTION || r.kind == ITEM_KIND_OIL_FLASK) {
            EXPECT_GE(r.uses, 1);
            EXPECT_LE(r.uses, 30);
        } else {
            EXPECT_EQ(r.uses, 0);
        }
        // Reach depends on the kind: the Hunting Bow has 4 and Pyrophoric Oil 5, while the default
        // lets potions, rings and armour have 0 or 1.
        switch (r.kind) {
        case ITEM_KIND_SWORD:
        case ITEM_KIND_AXE:
        case ITEM_KIND_MACE: EXPECT_EQ(r.range, 1); break;
        case ITEM_KIND_HALBERD: EXPECT_EQ(r.range, 2); break;
        case ITEM_KIND_BOW: EXPECT_TRUE(r.range >= 2 && r.range <= 7); break;
        case ITEM_KIND_OIL_FLASK: EXPECT_TRUE(r.range >= 5 && r.range <= 7); break;
        default: EXPECT_LE(r.range, 1);
        }
        // A maximum of 0 marks an item without damage, whose minimum is not compared.
        if (r.damageMax != 0) {
            EXPECT_LE(r.damageMin, r.damageMax);
        }
    }
    // Multisets count repeats, so a second potion with 40 would fail even though that amount is
    // expected once.
    std::multiset<int> heals, essences;
    for (const ItemType& r : g_itemTable) {
        if (r.healAmount) heals.insert(r.healAmount);
        if (r.essenceAmount) essences.insert(r.essenceAmount);
    }
    EXPECT_EQ(heals, (std::multiset<int>{15, 40, 120, 250, 500}));
    EXPECT_EQ(essences, (std::multiset<int>{25, 65, 160, 300, 600}));
}

TEST(ItemTable, NoClassSeesMoreThan17SoldRowsOfOneCategory) {
    // Categories as the racks use them; 100 and 101 group several kinds.
    const std::map<int, std::set<int>> categories = {
        {0, {0}},   {2, {2}},   {3, {3}},      {4, {4}},          {10, {10}},
        {11, {11}}, {13, {13}}, {14, {14}},    {17, {17}},        {18, {18}},
        {20, {20}}, {22, {22}}, {100, {7, 8}}, {101, {9, 12, 15}}};
    // Each class is counted apart, because a class barred by -1 does not see the row: Extreme
    // Plate counts for class 0 alone. Minima above 0 still count, whatever level they need.
    // Category 100 spans 28 + 23 = 51 rows, so it needs this split and the unsold rows to stay
    // within 17.
    for (const auto& [category, kinds] : categories)
        for (int cls = 0; cls < kClassCount; ++cls) {
            int n = 0;
            for (const ItemType& r : g_itemTable)
                if (kinds.count(r.kind) && r.soldInShops && r.classMin[cls] != -1) ++n;
            EXPECT_LE(n, 17) << "category " << category << " class " << cls;
        }
}

TEST(ItemTable, SlotRuleByKind) {
    struct Case {
        int itemId;
        // Unsigned, so the -1 in the table arrives as 4294967295 and has to be refused as too
        // large.
        unsigned slot;
        int accepted;
    };
    // Slot 3 takes several kinds, from the Short Sword to Pyrophoric Oil, while item 26 fits slots
    // 9 and 16 but not 3. Pack slots are not open to everything either: the Old Key passes at 19
    // and is refused at 20, and the Short Sword is refused at 36. The bad ids are tried on slot
    // 17, which does take a valid item.
    const Case cases[] = {
        {44, 0, 1},  {44, 1, 0},   {38, 1, 1},  {238, 2, 1},
        {0, 3, 1},   {17, 3, 1},   {6, 3, 1},   {61, 3, 1},
        {62, 3, 1},  {32, 4, 1},   {225, 5, 1}, {35, 6, 1},
        {30, 7, 1},  {69, 8, 1},   {26, 9, 1},  {26, 16, 1},
        {26, 3, 0},  {0, 9, 0},    {19, 3, 0},  {19, 17, 1},
        {54, 19, 1}, {54, 20, 0},  {0, 36, 0},  {0, static_cast<unsigned>(-1), 0},
        {-1, 17, 0}, {254, 17, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotAcceptsItem(c.itemId, c.slot), c.accepted)
            << "item " << c.itemId << " slot " << c.slot;
}

TEST(SpellTable, RowsAndNeverLearnableOnes) {
    // Ids run from 0 to 70, with a placeholder name in row 0; 71 is the first id outside and
    // yields an empty name.
    EXPECT_EQ(g_spellTable.size(), 71u);
    EXPECT_STREQ(g_spellTable[0].name, "-----");
    EXPECT_STREQ(g_spellTable[1].name, "Burn");
    EXPECT_STREQ(g_spellTable[70].name, "Anger");
    EXPECT_STREQ(SpellName(71), "");
    std::set<int> never;
    for (int id = 0; id < kSpellCount; ++id) {
        const SpellType& s = g_spellTable[id];
        // A spell counts as not learnable when all of its class minima are 99; one lower minimum
        // is enough to keep it out of the set.
        bool all99 = true;
        for (int8_t m : s.classMin) all99 = all99 && m == 99;
        if (all99) never.insert(id);
        if (s.effectKind == 1) {
            EXPECT_EQ(s.element, 1) << id;
        }
        if (s.effectKind == 8) {
            EXPECT_EQ(s.element, 2) << id;
        }
    }
    // These nine leave 71 - 9 = 62 spells for the learn list of a character with high enough
    // levels.
    EXPECT_EQ(never, (std::set<int>{0, 30, 56, 58, 59, 62, 68, 69, 70}));
    const SpellType& heal = g_spellTable[22];
    EXPECT_EQ(heal.range, kSpellRangeWholeGrid);
    // Spell rows have their own column names because they put the Mystic before the War Mage;
    // indexing them by class code, as with items, would swap the two.
    EXPECT_EQ(heal.classMin[SPELL_MIN_MYSTIC], 5);
    EXPECT_EQ(g_spellTable[64].classMin[SPELL_MIN_WAR_MAGE], 46);
    EXPECT_EQ(g_spellTable[64].price, 52850);
    // This spell has a price although it cannot be learned, so a price does not show that a spell
    // is on offer.
    EXPECT_EQ(g_spellTable[30].price, 999350);
    EXPECT_EQ(g_spellTable[35].targetFlag, 1);
}

// The sign is what a sort needs: negative puts the first spell earlier, and equal prices must give
// 0.
TEST(SpellTable, CompareSpellPrice) {
    EXPECT_LT(CompareSpellPrice(1, 2), 0); // 400 < 650
    EXPECT_GT(CompareSpellPrice(2, 1), 0);
    EXPECT_EQ(CompareSpellPrice(2, 22), 0);  // both 650
    EXPECT_GT(CompareSpellPrice(56, 30), 0); // 999999 > 999350
}

} // namespace
