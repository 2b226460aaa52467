// The battle screen: reach, actions and their costs, flight, the flask, keys, tooltips, the sheet,
// the panels, the way to the equipment screen and back, and the spell pick list.
#include "battle_fixture.h"
#include "toolkit/ui/hover_label.h"
#include "town/chars/equipment.h"
#include "world/dungeon/dungeon.h"
#include "world/files/game_module.h"

namespace {

using namespace battletest;

// Drives the battle through clicks, mouse moves and keys, and checks the globals, the drawn pixels
// and the last message sent to the host. A test sets up weapon, spells or health, starts the
// battle and then grants a turn of so many actions, because no action is sent outside a turn.
// Queued events are pumped between actions so that the next input meets a settled state. Battle
// messages open with 0x4F, then 0 for a move, 1 for a close attack, 4 for an attack on a square or
// 5 for a spell. The pick list tests reuse these helpers on the list that the spell button opens.
class ScreenTest : public BattleTest {
protected:
    // Counts the non-zero squares instead of adding up their values, so each square counts once
    // whatever it holds.
    static int ReachCount() {
        int n = 0;
        for (const auto& column : g_battleReach)
            for (int v : column) n += v != 0;
        return n;
    }
    static void Click(int x, int y) { BattleScreenClick(x, y); }
    // Clicks a movement button by its index: 0 turns left, 1 steps forward, 2 turns right, 3 steps
    // left and 4 steps back.
    static void Pad(int b) { Click(kPadCorners[b][0], kPadCorners[b][1]); }
    // Fills the known spells from slot 0 on and leaves the later slots as they were, so the list
    // must fit the array.
    static void Know(std::initializer_list<int> spells) {
        int i = 0;
        for (int id : spells) g_ownChar.knownSpells[i++] = static_cast<int16_t>(id);
    }
};

TEST_F(ScreenTest, ABowReachesACornerOfSquaresInFrontThatAWallShades) {
    Weapon(9); // Viper Bow, range 3
    Start(5, 6, 1, 0);
    ComputeBattleReach(5, 6, 1, 4, 0);
    // Rows 5, 4, 3, 2 of 3, 5, 7 and 9 squares, no farther than 5 steps.
    const int perRow[4] = {3, 5, 5, 3};
    // Both limits apply together. Row k is 2k + 1 squares wide, and a square may lie at most 5
    // steps away, counted as sideways plus forward. At k = 3 that leaves 2 squares to each side,
    // so 5 of 7; at k = 4 it leaves 1, so 3 of 9. The sum is 3 + 5 + 5 + 3 = 16.
    for (int k = 1; k <= 4; ++k) {
        int n = 0;
        for (int x = 0; x < 12; ++x) n += g_battleReach[x][6 - k];
        EXPECT_EQ(n, perRow[k - 1]) << "row " << 6 - k;
    }
    EXPECT_EQ(ReachCount(), 16);
    EXPECT_EQ(g_battleReach[5][6], 0) << "not the own square";
    // A wall straight ahead takes its own square out of reach and shades the two behind it in the
    // column, while the diagonal squares (4, 5) and (3, 4) stay open.
    g_battleWalkable[5][4] = 0;
    ComputeBattleReach(5, 6, 1, 4, 0);
    EXPECT_EQ(g_battleReach[5][4], 0);
    EXPECT_EQ(g_battleReach[5][3], 0);
    EXPECT_EQ(g_battleReach[5][2], 0);
    EXPECT_EQ(g_battleReach[4][5], 1);
    EXPECT_EQ(g_battleReach[3][4], 1);

    Weapon(0); // a sword: no targets on the map
    ComputeBattleReach(5, 6, 1, 4, 0);
    EXPECT_EQ(ReachCount(), 0);
    // A healing spell of range 99 reaches the whole grid, the own square included.
    g_castMode = 1;
    ComputeBattleReach(5, 6, 1, 99, 1);
    EXPECT_EQ(ReachCount(), 144);
    // Range 1 gives the three squares of the row in front plus the caster's own square, hence 4.
    ComputeBattleReach(5, 6, 1, 1, 1);
    EXPECT_EQ(ReachCount(), 4);
    EXPECT_EQ(g_battleReach[5][6], 1);
    ComputeBattleReach(5, 6, 7, 3, 0);
    EXPECT_EQ(ReachCount(), 0) << "no facing, no cone";
}

TEST_F(ScreenTest, TheLastActionOfATurnEndsIt) {
    Weapon(6); // Short Bow, range 2
    Start(5, 6, 1, 0);
    OwnTurn(2);
    EXPECT_EQ(g_yourTurn, 1);
    BattleMouseMove(SquareLeft(5) + 3, SquareLeft(5) + 3); // over (5, 5)
    ASSERT_EQ(g_hoverBox.shown, 1);
    Click(SquareLeft(5) + 3, SquareLeft(5) + 3);
    // After the 4 come the attack type, here 11, and the target's x and y.
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 4, 11, 5, 5}));
    EXPECT_EQ(g_actionsUsed, 1);
    EXPECT_EQ(g_yourTurn, 1);
    PumpAll();
    Pad(0); // turn left
    // A move carries its kind, then the square and the facing that result. Kind 5 is the left
    // turn: the square stays (5, 6) and facing 1 becomes 4. It is the second of two actions, so
    // the turn is over and the hover box goes with it.
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 0, 5, 5, 6, 4}));
    EXPECT_EQ(g_yourTurn, 0);
    EXPECT_EQ(g_hoverBox.shown, 0);
    // Nothing acts outside the turn.
    PumpAll();
    // A marker sent by the test itself. If it is still the last message after the click, the click
    // sent nothing.
    g_link.Send(reinterpret_cast<const uint8_t*>("\x26\x01"), 2);
    Pad(1);
    EXPECT_EQ(LastSent(), (Bytes{0x26, 1}));
}

TEST_F(ScreenTest, StepsOffTheBottomEdgeFleeOnlyWhenTheHostAllows) {
    // The dungeon square and facing from before the last step. Fleeing puts the party back there,
    // so it differs from the current position (9, 9).
    g_prevPosition = {3, 4, 1};
    g_dungeonX = 9, g_dungeonY = 9;
    Start(4, 11, 3, 0);
    OwnTurn(1);
    g_link.Send(reinterpret_cast<const uint8_t*>("\x26\x01"), 2);
    Pad(1); // forward, facing south, on the bottom row
    EXPECT_EQ(LastSent(), (Bytes{0x26, 1})) << "nothing sent";
    EXPECT_EQ(g_actionsUsed, 0) << "no action counted";
    EXPECT_EQ(g_currentScreen, SCR_BATTLE);
    // The host's new turn: 4 actions, enough for the sidestep, two right turns and the step back
    // below, and a 1 that permits leaving the grid.
    Send({0x4F, 4, 1});
    PumpAll();
    ClearChatHistory();
    Pad(3); // a step to the left of south goes east
    PumpAll();
    EXPECT_EQ(g_combatants[0].x, 5);
    Pad(2);
    PumpAll();
    Pad(2); // now facing north
    PumpAll();
    Pad(4); // back, facing north: south off the grid
    // Kind 3 is the step back. The message still names (5, 11), the last square on the grid, since
    // row 12 does not exist.
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 0, 3, 5, 11, 1}));
    EXPECT_NE(g_currentScreen, SCR_BATTLE);
    EXPECT_EQ(g_dungeonX, 3);
    EXPECT_EQ(g_dungeonY, 4);
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), "You flee the battle."),
              Messages().end());
}

TEST_F(ScreenTest, ALavaStepKillsAtOnce) {
    // Nine rooms of 4 bytes each, room (x, y) starting at x * 12 + y * 4, with the floor kind in
    // byte 2. Room (1, 1) thus has its floor at 12 + 4 + 2.
    std::array<uint8_t, 36> block{};
    for (int r = 0; r < 9; ++r) block[static_cast<size_t>(r * 4 + 2)] = 1;
    block[12 + 4 + 2] = 3; // the centre room is lava
    g_restoreX = 2, g_restoreY = 3, g_restoreLevel = 1;
    g_dungeonLevel = 4;
    g_encounterCounter = 12;
    g_ownChar.health = 7;
    // The player stands on (5, 8) facing north. The centre room covers rows 4 to 7, so one step
    // forward lands on its lava.
    Send(BatStartPayload(5, 8, 1, 0, 0, &block));
    OwnTurn(1);
    Pad(1);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_EQ(LastSent(), (Bytes{0x10, 0, 0, 0, 0})) << "the player left the dungeon";
    // Death puts the player back at the restore point with health 40 instead of the 7 set above,
    // and the battle's buffer and combatants are released.
    EXPECT_EQ(g_ownChar.health, 40);
    EXPECT_EQ(g_dungeonX, 2);
    EXPECT_EQ(g_dungeonLevel, 1);
    EXPECT_EQ(g_facing, 1);
    EXPECT_EQ(g_encounterCounter, 0);
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_EQ(CountCombatants(), 0);
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), "You have died."), Messages().end());
}

TEST_F(ScreenTest, TheFlasksLastUseEmptiesTheHand) {
    Weapon(61); // Pyrophoric Oil
    ItemSlotPtr(&g_ownChar, 3)->uses = 2;
    Start(5, 6, 1, 0);
    EXPECT_EQ(g_attackType, 5);
    // Each throw is the only action of its turn, so a new turn is granted for every use. Two
    // throws use up the 2 set above.
    for (int use = 0; use < 2; ++use) {
        OwnTurn(1);
        BattleMouseMove(SquareLeft(5) + 3, SquareLeft(4) + 3);
        ASSERT_EQ(g_hoverBox.shown, 1) << use;
        Click(SquareLeft(5) + 3, SquareLeft(4) + 3);
        EXPECT_EQ(LastSent(), (Bytes{0x4F, 4, 5, 5, 4}));
        PumpAll();
    }
    // With the last use gone the slot is empty, and the attack type must drop back to the punch or
    // the next attack would still be a throw.
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 3)->itemId, -1);
    EXPECT_EQ(g_attackType, kAttackPunch);
    EXPECT_EQ(g_lastWeaponKind, -1);
    EXPECT_STREQ(AttackTypeName(g_attackType), "Punch");
    // The weapon button is the fist now.
    OwnTurn(1);
    Click(570, 380);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 1, 13}));
}

TEST_F(ScreenTest, KeysReachTheBattlesShortcuts) {
    Start(5, 6, 1, 0);
    // Both keys move on to the next attack type, and they do so before any turn is granted: 13
    // becomes 14, then 15. Insert later attacks with that 15.
    g_attackType = 13;
    BattleKey(VK_DELETE);
    EXPECT_EQ(g_attackType, 14);
    BattleKey(VK_DECIMAL);
    EXPECT_EQ(g_attackType, 15);
    // Four actions for the four keys that follow: turn left, turn right, step forward and attack.
    OwnTurn(4);
    BattleKey(VK_HOME); // keypad 7, as the window hands it on
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 0, 5, 5, 6, 4}));
    PumpAll();
    BattleKey(VK_PRIOR);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 0, 4, 5, 6, 1}));
    PumpAll();
    BattleKey(VK_UP);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 0, 0, 5, 5, 1}));
    PumpAll();
    BattleKey(VK_INSERT);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 1, 15}));
    PumpAll();
    // Escape aborts a spell that waits for its target; the right button on the spell button too.
    g_castMode = 1;
    AbortSpellIfCasting(); // Escape
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(LastMessage(), "Aborting spell.");
    g_castMode = 1;
    // Clears the first abort message, so that the check below can only be met by a second one.
    ClearChatHistory();
    BattleCastClick(590, 420);
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(LastMessage(), "Aborting spell.");
}

TEST_F(ScreenTest, TheRightButtonRecastsTheLastSpell) {
    Know({20, 1});
    g_lastSpell = 20; // Minor Heal Self, range 0, cost 15
    Start(5, 6, 1, 0);
    OwnTurn(2);
    BattleCastClick(100, 100);
    EXPECT_EQ(g_actionsUsed, 0) << "not on the spell button";
    BattleCastClick(590, 420);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 5, 20, 0, 5, 6}));
    // The spell cost 15, so the 15 left over means the character started with 30.
    EXPECT_EQ(g_ownChar.essence, 15);
    EXPECT_EQ(g_actionsUsed, 1);
    PumpAll();
    g_ownChar.essence = 10;
    BattleCastClick(590, 420);
    EXPECT_EQ(LastMessage(), "You don't have enough Magical Essence to cast Minor Heal Self.");
    // Takes spell 20 out of the known list. Essence is still only 10, so forgetting the spell does
    // not depend on being able to pay for it.
    g_ownChar.knownSpells[0] = -1;
    BattleCastClick(590, 420);
    EXPECT_EQ(g_lastSpell, -1) << "a spell no longer known is forgotten";
}

TEST_F(ScreenTest, TooltipsNameTheWeaponTheSpellAndTheCombatants) {
    Start(5, 6, 1, 0);
    Send(SpawnPayload(2, 2, 3, 3, 0));
    PumpAll();
    EXPECT_EQ(BattleTipHitTest(590, 350), 100);
    EXPECT_STREQ(BattleTipText(100), "Weapon: Bare Hands");
    Weapon(1);
    // Weapon, spell and combatants share the tip id 100, so the text belongs to the latest hit
    // test. It has to run again after the weapon changes.
    BattleTipHitTest(590, 350);
    EXPECT_STREQ(BattleTipText(100), "Weapon: Long Sword");
    EXPECT_EQ(BattleTipHitTest(590, 420), -1) << "no last spell";
    Know({26});
    g_lastSpell = 26;
    EXPECT_EQ(BattleTipHitTest(590, 420), 100);
    EXPECT_STREQ(BattleTipText(100), "Last Spell: Punish");
    EXPECT_EQ(BattleTipHitTest(SquareLeft(2) + 1, SquareLeft(2) + 1), 100);
    EXPECT_STREQ(BattleTipText(100), "ENEMY - Simple Orc");
    EXPECT_EQ(BattleTipHitTest(SquareLeft(5) + 1, SquareLeft(6) + 1), 100);
    EXPECT_STREQ(BattleTipText(100), "FRIENDLY - That is you!");
    EXPECT_EQ(BattleTipHitTest(SquareLeft(9) + 1, SquareLeft(9) + 1), -1);
    EXPECT_STREQ(BattleTipText(3), "Error - you should not see this");
    EXPECT_EQ(BattlePanelTipHitTest(SquareLeft(2) + 1, SquareLeft(2) + 1), -1);
}

TEST_F(ScreenTest, TheSheetOpensDuringTheTurnAndAClickPutsTheScreenBack) {
    Start(5, 6, 1, 0);
    Click(300, 420);
    EXPECT_EQ(LastMessage(), "You can only view your statistics during your turn.");
    Click(350, 420);
    EXPECT_EQ(LastMessage(), "You must wait until it is your turn to go to the inventory screen");
    OwnTurn(1);
    // Keeps a copy of the whole drawing buffer, since closing the sheet must bring back every
    // pixel it covered.
    const std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    Click(300, 420);
    EXPECT_EQ(g_sheetOpen, 1);
    EXPECT_NE(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), before);
    Click(100, 100);
    EXPECT_EQ(g_sheetOpen, 0);
    EXPECT_EQ(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), before);
}

TEST_F(ScreenTest, TheInventoryLeavesForTheEquipmentScreenAndComesBack) {
    Weapon(0);
    Start(5, 6, 1, 0);
    // The enemy takes the highest slot, so that a redraw stopping short of the last slot would be
    // noticed.
    Send(SpawnPayload(2, 2, 3, kLastCombatantSlot, 0));
    OwnTurn(1);
    Click(350, 420);
    EXPECT_EQ(g_currentScreen, SCR_EQUIPMENT);
    EXPECT_EQ(g_previousScreen, SCR_BATTLE);
    // Messages meanwhile wait for the battle screen; a turn still counts.
    Send({0x34, 1, 0, 0, 0, 2, 0, 0, 0});
    EXPECT_EQ(g_battleEvents.Count(), 1);
    EquipMouseDown(370, 450); // the equipment screen's exit
    EXPECT_EQ(g_currentScreen, SCR_BATTLE);
    ASSERT_NE(g_textWindow, nullptr);
    EXPECT_EQ(g_canSlots[kLastCombatantSlot].Loaded(), true);
    // Every combatant is drawn again, in its slot whatever the slot.
    int figure = 0;
    for (int y = SquareLeft(2); y < SquareLeft(2) + 32; ++y)
        for (int x = SquareLeft(2); x < SquareLeft(2) + 32; ++x) {
            const int v = fg_getpixel(x, y + 1);
            // Counts pixels of colours 1 to 121 in the enemy's 32 x 32 square. More than 50 of
            // them means a figure was drawn and not just the floor.
            figure += v >= 1 && v <= 121;
        }
    EXPECT_GT(figure, 50);
    PumpAll();
    EXPECT_NE(g_currentScreen, SCR_BATTLE) << "the award ended the battle";
}

TEST_F(ScreenTest, PanelBarsScaleWithoutOverflow) {
    struct Case {
        int32_t value, maximum;
        int length;
    };
    // A full bar is 52 long and the length is value * 52 / maximum, so 20 of 40 gives 26. Values
    // above the maximum stop at 52; a negative value or a maximum of 0 gives 0. 100000000 * 52 no
    // longer fits in 32 bits, which the last two cases cover.
    for (const Case c :
         {Case{20, 40, 26}, Case{40, 40, 52}, Case{90, 40, 52}, Case{0, 40, 0}, Case{5, 0, 0},
          Case{-3, 10, 0}, Case{100000000, 200000000, 26}, Case{2000000000, 2000000000, 52}}) {
        EXPECT_EQ(BarLength(c.value, c.maximum), c.length) << c.value << "/" << c.maximum;
    }
    Start(5, 6, 1, 0);
    g_ownChar.health = 100000000;
    g_ownChar.maxHealth = 200000000;
    DrawPartyPanel(0, 0);
    // The health bar's row: colour 244 from bx + 2 to bx + 2 + 26.
    const int bx = kPartyPanels[0].minx + 2, row = kPartyPanels[0].miny - 3 + 22;
    EXPECT_EQ(fg_getpixel(bx + 2 + 26, row), 244);
    EXPECT_NE(fg_getpixel(bx + 2 + 27, row), 244);
}

// Adds nothing to its base; it gives the spell list tests a suite name of their own.
class PickListTest : public ScreenTest {};

TEST_F(PickListTest, AnEmptyListSaysSoAndOnlyCancels) {
    Start(5, 6, 1, 0);
    OwnTurn(1);
    Click(590, 420);
    ASSERT_NE(g_battleSpellList, nullptr);
    EXPECT_EQ(g_pickListData.count, 0);
    // Refers to the open list and is valid only until Cancel, which resets g_battleSpellList.
    const SpellList& list = *g_battleSpellList;
    EXPECT_EQ(list.BoxX1(), 220);
    EXPECT_EQ(list.BoxX2(), 379);
    EXPECT_EQ(list.BoxY1(), 209);
    EXPECT_EQ(list.BoxY2(), 368);
    // With no row to select, Cast leaves the list open.
    Click(300, 325); // Cast
    EXPECT_NE(g_battleSpellList, nullptr);
    Click(300, 353); // Cancel
    EXPECT_EQ(g_battleSpellList, nullptr);
    EXPECT_EQ(g_actionsUsed, 0);
}

TEST_F(PickListTest, SevenSpellsShowFiveRowsMostExpensiveFirstAndScroll) {
    // Costs: Burn 8, Sleet 12, Minor Heal Self 15, Punish 50, Bind Wound 10, Hurt 50, Assault 15.
    Know({1, 10, 20, 26, 42, 40, 38, 0, -1, 71, 300});
    Start(5, 6, 1, 0);
    OwnTurn(1);
    Click(590, 420);
    ASSERT_NE(g_battleSpellList, nullptr);
    SpellList& list = *g_battleSpellList;
    ASSERT_EQ(g_pickListData.count, 7) << "ids outside 1 to 70 make no rows";
    std::vector<int> ids;
    for (int i = 0; i < 7; ++i) ids.push_back(g_pickListData.entries[i].id);
    // Sorted by falling cost: 50, 50, 15, 15, 12, 10, 8. Equal costs, 26 with 40 and 20 with 38,
    // stay in the order in which they are known.
    EXPECT_EQ(ids, (std::vector<int>{26, 40, 20, 38, 10, 42, 1}));
    EXPECT_EQ(list.VisibleRows(), 5);
    EXPECT_EQ(list.RowsTop(), 259);
    EXPECT_EQ(list.RowsBottom(), 303);
    EXPECT_EQ(list.RowsLeft(), 232);
    EXPECT_EQ(list.RowsRight(), 367);
    EXPECT_TRUE(list.DownEnabled());
    EXPECT_FALSE(list.UpEnabled());
    // Rows are 11 pixels apart, so y 255 is row 0, 277 row 2 and 300 row 4. Negative results are
    // the buttons: -3 scrolls down, -4 casts and -6 cancels.
    EXPECT_EQ(list.HitTest(300, 255), 0);
    EXPECT_EQ(list.HitTest(300, 300), 4);
    EXPECT_EQ(list.HitTest(300, 310), -3);
    EXPECT_EQ(list.HitTest(300, 325), -4);
    EXPECT_EQ(list.HitTest(300, 350), -6);
    Click(300, 277); // row 2
    EXPECT_EQ(list.Selected(), 2);
    Click(300, 310);
    Click(300, 310);
    // Seven entries with five visible allow a first row of at most 2, so a third click down
    // changes nothing. Selected() counts from the first visible row: entry 2 is row 0 when First()
    // is 2, and row 1 when it is 1.
    EXPECT_EQ(list.First(), 2);
    EXPECT_EQ(list.Selected(), 0) << "the highlight stayed on its entry";
    EXPECT_FALSE(list.DownEnabled());
    EXPECT_TRUE(list.UpEnabled());
    Click(300, 310);
    EXPECT_EQ(list.First(), 2);
    Click(300, 240); // up
    EXPECT_EQ(list.First(), 1);
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(list.SelectedId(), 20);
}

// Range 0 needs no target, so Cast sends the spell at the player's own square. A ranged spell only
// enters cast mode and uses its action when a square in reach is clicked.
TEST_F(PickListTest, ASelfSpellIsCastAtOnceARangedOneWaitsForItsTarget) {
    Know({20, 1});
    Start(5, 6, 1, 0);
    OwnTurn(2);
    Click(590, 420);
    Click(300, 255); // row 0: Minor Heal Self, the dearer
    Click(300, 325); // Cast
    EXPECT_EQ(g_battleSpellList, nullptr);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 5, 20, 0, 5, 6}));
    EXPECT_EQ(g_lastSpell, 20);
    EXPECT_EQ(g_actionsUsed, 1);
    PumpAll();
    Click(590, 420);
    Click(300, 266); // Burn
    Click(300, 325);
    EXPECT_EQ(g_castMode, 1);
    EXPECT_EQ(g_castSpell, 1);
    EXPECT_EQ(LastMessage(), "Cast Burn where?");
    // Choosing the spell is free: the count still holds just the heal, and Burn becomes the second
    // and last action when its target is clicked.
    EXPECT_EQ(g_actionsUsed, 1);
    EXPECT_GT(ReachCount(), 0);
    BattleMouseMove(SquareLeft(5) + 3, SquareLeft(5) + 3);
    Click(SquareLeft(5) + 3, SquareLeft(5) + 3);
    EXPECT_EQ(LastSent(), (Bytes{0x4F, 5, 1, 0, 5, 5}));
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(g_lastSpell, 1);
    EXPECT_EQ(g_yourTurn, 0);
}

// The list still offers a spell that is too dear, here 14 against 10 essence; the cost is checked
// when Cast is pressed.
TEST_F(PickListTest, TooLittleEssenceClosesTheListAndChangesNothing) {
    Know({2}); // Searing Heat costs 14
    g_ownChar.essence = 10;
    Start(5, 6, 1, 0);
    OwnTurn(1);
    Click(590, 420);
    Click(300, 255);
    Click(300, 325);
    EXPECT_EQ(g_battleSpellList, nullptr);
    EXPECT_EQ(LastMessage(), "You don't have enough Magical Essence to cast Searing Heat.");
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(g_actionsUsed, 0);
}

} // namespace
