// The grid's coordinates, the attack types and their cycles, item ranges.
#include "battle_fixture.h"

namespace {

using namespace battletest;

// These tests cover tables and small functions that need no running battle: pixel to square,
// attack types, item ranges and the monster table. What the character wields is read from item
// slot 3 of g_ownChar, which Wield fills or clears. The chosen attack type lives in g_attackType,
// and g_lastWeaponKind remembers the weapon it was chosen for, so a test sets these globals before
// it cycles or resets the type.
TEST(BattleData, PixelsMapToSquaresInsideTheGridOnly) {
    struct Case {
        int px, py;
        int inside, x, y;
    };
    // Squares are 32 pixels and the grid starts at pixel 5: (36 - 5) / 32 is 0, (37 - 5) / 32 is
    // 1, (388 - 5) / 32 is 11, and 389 would be square 12. Pixel 4 needs a check of its own, since
    // -1 / 32 rounds to 0 in C++ and would pass for the first square.
    for (const Case c : {Case{5, 5, 1, 0, 0}, Case{36, 36, 1, 0, 0}, Case{37, 37, 1, 1, 1},
                         Case{388, 388, 1, 11, 11}, Case{4, 10, 0, 0, 0}, Case{389, 10, 0, 0, 0},
                         Case{10, 4, 0, 0, 0}, Case{10, 389, 0, 0, 0}, Case{-40, -40, 0, 0, 0}}) {
        int x = -1, y = -1;
        EXPECT_EQ(BattlePixelToCell(c.px, c.py, &x, &y), c.inside) << c.px << "," << c.py;
        if (c.inside) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

// A negative kind leaves the slot cleared, which means bare hands.
void Wield(int kind) {
    ItemSlot* w = ItemSlotPtr(&g_ownChar, 3);
    ClearItemSlot(w);
    if (kind < 0) return;
    w->itemKind = static_cast<uint8_t>(kind);
    w->itemId = 1;
}

TEST(BattleData, EachWeaponCyclesThroughItsAttackTypes) {
    struct Case {
        int kind;  // -1 bare hands
        int start; // the current type
        std::vector<int> steps;
    };
    // Each weapon has its own run of types and wraps at the end, as the sword does from 3 to 0. A
    // current type that is not the weapon's own, such as 13 with a sword, goes to the weapon's
    // first. Armour in the weapon slot fights like bare hands, 13 to 15.
    const Case cases[] = {
        {ITEM_KIND_SWORD, 0, {1, 2, 3, 0}},
        {ITEM_KIND_SWORD, 3, {0}},
        {ITEM_KIND_SWORD, 13, {0}},
        {ITEM_KIND_AXE, 0, {7, 8, 7}},
        {ITEM_KIND_BOW, 11, {12, 11}},
        {ITEM_KIND_BOW, 4, {11}},
        {ITEM_KIND_OIL_FLASK, 5, {6, 5}},
        {21, 16, {17, 16}},
        {ITEM_KIND_MACE, 9, {10, 9}},
        {-1, 13, {14, 15, 13}},
        {-1, 7, {13}},
        {ITEM_KIND_ARMOUR, 14, {15, 13}},
    };
    for (const Case& c : cases) {
        Wield(c.kind);
        g_attackType = c.start;
        std::vector<int> got;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            CycleAttackType();
            got.push_back(g_attackType);
        }
        EXPECT_EQ(got, c.steps) << "kind " << c.kind << " from " << c.start;
    }
}

TEST(BattleData, AWeaponKeepsItsChosenTypeFromOneBattleToTheNext) {
    // No weapon is remembered, so the first reset must choose the sword's default.
    g_lastWeaponKind = -1;
    Wield(ITEM_KIND_SWORD);
    ResetAttackType();
    EXPECT_EQ(g_attackType, 0);
    CycleAttackType();
    CycleAttackType();
    ResetAttackType(); // the next battle, the same sword
    EXPECT_EQ(g_attackType, 2);
    EXPECT_STREQ(AttackTypeName(g_attackType), "Swing");
    Wield(ITEM_KIND_AXE);
    ResetAttackType();
    EXPECT_EQ(g_attackType, 7);
    // Bare hands keep no choice: 14 falls back to 13 although it is a valid type for them, and the
    // remembered kind becomes -1.
    Wield(-1);
    g_attackType = 14;
    ResetAttackType();
    EXPECT_EQ(g_attackType, 13);
    EXPECT_EQ(g_lastWeaponKind, -1);
    Wield(ITEM_KIND_AXE);
    // 8 is a valid axe type, but the remembered kind is now -1 and not the axe, so it is not kept.
    g_attackType = 8;
    ResetAttackType();
    EXPECT_EQ(g_attackType, 7) << "after bare hands the axe starts at its default again";
}

TEST(BattleData, AttackTypesNameTheirActionsAndVerbs) {
    struct Case {
        int type, action;
        const char *name, *you, *other;
    };
    // 99 is no known type and gets the fallback: action 4, the name "Punch" and a verb that says
    // so.
    for (const Case& c :
         {Case{0, 4, "Hack", "hack at", "hacks at"},
          Case{5, 3, "Lob", "Lob a flask at", "Lobs a flask at"},
          Case{8, 5, "Dispatch", "attempt to dispatch", "attempts to dispatch"},
          Case{10, 6, "Strike", "strike at", "strikes at"},
          Case{12, 7, "Direct", "fire an arrow directly at", "fires an arrow directly at"},
          Case{14, 4, "Swing", "swing a fist at", "swings a fist at"},
          Case{99, 4, "Punch", "perform an unknown attack type on",
               "performs an unknown attack type on"}}) {
        EXPECT_EQ(AttackTypeToAction(c.type), c.action) << c.type;
        EXPECT_STREQ(AttackTypeName(c.type), c.name);
        EXPECT_STREQ(AttackVerbForYou(c.type), c.you);
        EXPECT_STREQ(AttackVerbForOther(c.type), c.other);
    }
}

TEST(BattleData, RangesComeFromTheItemTableAndNothingElse) {
    EXPECT_EQ(GetItemRange(6), 2);
    EXPECT_EQ(GetItemRange(254), 0);
    EXPECT_EQ(GetItemRange(-1), 0);
    Wield(-1);
    EXPECT_EQ(GetEquippedWeaponRange(), 0);
    ItemSlot* w = ItemSlotPtr(&g_ownChar, 3);
    // Only the id changes while the kind stays cleared, so the range is looked up by id.
    w->itemId = 10;
    EXPECT_EQ(GetEquippedWeaponRange(), 6);
}

TEST(BattleData, TheMonsterTableHoldsItsLargeMonstersAndMissiles) {
    for (int type = 0; type < kMonsterTypes; ++type) {
        const MonsterType& m = g_monsterTable[type];
        // These five types cover two by two squares; width and height are equal for every type.
        const bool large = type == 28 || type == 49 || type == 50 || type == 52 || type == 54;
        EXPECT_EQ(m.width, large ? 2 : 1) << type;
        EXPECT_EQ(m.height, m.width) << type;
        const bool arrows =
            type == 30 || type == 31 || type == 33 || type == 34 || type == 37 || type == 45;
        // The slot holds the picture of what the monster shoots: 156 for the archers, 153 for
        // types 32 and 35, and 0 for the rest.
        EXPECT_EQ(m.missileSlot, arrows ? 156 : type == 32 || type == 35 ? 153 : 0) << type;
    }
    EXPECT_STREQ(g_monsterTable[kOcularDemon].name, "Ocular Demon");
    EXPECT_STREQ(g_monsterTable[59].canFile, "EQCAST.CAN");
    EXPECT_FALSE(IsValidMonsterType(60));
    EXPECT_FALSE(IsValidMonsterType(-1));
}

} // namespace
