// Arena entry and combat: the entry's state, reach and line of sight, the target highlight, the
// clicks of the screen, the right-button cast, the spell list, the host's combat results, and the
// way to the equipment screen and back.
#include "arena_fixture.h"
#include "toolkit/ui/chat_entry.h"
#include "town/chars/equipment.h"

namespace {

using namespace arenatest;

class CombatTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        Weapon(1); // a Long Sword
    }
    static void JoinPlain(int x = 8, int y = 8, int facing = 2) {
        Join(x, y, facing, 3, PlainBlock(0, 0, 55));
        for (int k = 1; k < 4; ++k) Send(MapBlockPayload(PlainBlock(k % 2, k / 2, 55)));
        ResetArenaMovement();
        headless::AdvanceClock(600); // both timers ready
    }
    static void SetCode(int x, int y, int code) {
        g_arenaMap[static_cast<size_t>(x * 240 + y)] = static_cast<int8_t>(code);
    }
    // The screen point in the middle of a map tile.
    static std::pair<int, int> TilePoint(int x, int y) {
        return {x * 32 - g_arenaScroll.x + 5 + 16, y * 32 - g_arenaScroll.y + 5 + 16};
    }
    static void PointAt(int x, int y) {
        const auto [sx, sy] = TilePoint(x, y);
        headless::MouseMove(sx, sy);
        headless::DispatchPending();
        ArenaMouseMove(sx, sy);
    }
    static void ClickTile(int x, int y) {
        PointAt(x, y);
        const auto [sx, sy] = TilePoint(x, y);
        ArenaScreenClick(sx, sy);
    }
};

TEST_F(CombatTest, ReachByRangeFacingAndLineOfSight) {
    JoinPlain();
    struct Case {
        int dx, dy, facing, range, self;
        bool reach;
    };
    const Case cases[] = {
        {2, 1, 2, 3, 0, true},   {1, 2, 2, 3, 0, false},  {0, 0, 2, 3, 0, false},
        {0, 0, 2, 0, 1, true},   {1, 0, 2, 0, 0, false},  {3, 0, 2, 3, 0, true},
        {4, 0, 2, 3, 0, false},  {-2, 0, 2, 99, 0, true}, {-2, 0, 2, 3, 0, false},
        {-2, 1, 4, 3, 0, true},  {0, 3, 3, 3, 0, true},   {0, -3, 1, 3, 0, true},
        {1, -3, 1, 3, 0, false}, {6, 6, 3, -1, 0, true},  {6, 7, 2, -1, 0, false},
        {1, 1, 7, 5, 0, false},  {1, -1, 7, 5, 0, true}, // another facing counts as north
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArenaInReach(8, 8, 8 + c.dx, 8 + c.dy, c.facing, c.range, c.self), c.reach)
            << c.dx << "," << c.dy << " facing " << c.facing << " range " << c.range;
    // A wall on the way, or the map's edge, hides the square; range 99 needs the sight too.
    SetCode(9, 8, 17);
    EXPECT_FALSE(ArenaInReach(8, 8, 10, 8, 2, 3, 0));
    EXPECT_FALSE(ArenaInReach(8, 8, 10, 8, 2, 99, 0));
    EXPECT_TRUE(ArenaInReach(8, 8, 9, 9, 3, 3, 0));
    EXPECT_FALSE(ArenaInReach(0, 5, -1, 5, 4, 3, 0));
    // A line through the corner between two walls is tested on the tiles its pixels enter.
    SetCode(9, 8, 0);
    SetCode(9, 9, 17);
    SetCode(10, 10, 17);
    EXPECT_TRUE(ArenaLineOfSight(8 * 32 + 21, 8 * 32 + 21, 11 * 32 + 21, 11 * 32 + 21) == false);
    SetCode(9, 9, 0);
    SetCode(10, 10, 0);
    SetCode(10, 9, 17);
    SetCode(9, 10, 17);
    EXPECT_TRUE(ArenaLineOfSight(8 * 32 + 21, 8 * 32 + 21, 11 * 32 + 21, 11 * 32 + 21));
    EXPECT_TRUE(ArenaLineOfSight(100, 100, 100, 100));
}

TEST_F(CombatTest, TheHighlightFollowsTheMouseForRangedWeaponsAndSpells) {
    JoinPlain(8, 8, 2);
    PointAt(10, 8);
    EXPECT_EQ(g_arenaTargetValid, 0) << "a sword reaches no square";
    Weapon(6);      // a Short Bow, range 2
    PointAt(11, 8); // the same square again would not be looked at again
    PointAt(10, 8);
    EXPECT_EQ(g_arenaTargetValid, 1);
    EXPECT_EQ(g_arenaTarget.x, 10);
    EXPECT_EQ(g_arenaBlinkOn, 1);
    const int marker = g_arenaScene.FindMarker();
    ASSERT_GE(marker, 0);
    EXPECT_EQ(g_arenaScene.Object(marker).x, 10 * 32);
    PointAt(11, 8);
    EXPECT_EQ(g_arenaTargetValid, 0);
    EXPECT_EQ(g_arenaTarget.x, 11);
    // Outside the view nothing is aimed at.
    ArenaMouseMove(500, 100);
    EXPECT_EQ(g_arenaTarget.x, -1);
    EXPECT_EQ(g_arenaTargetValid, 0);
    // In cast mode the spell's range and self flag count.
    Know({20});
    g_castMode = 1;
    g_castSpell = 20; // Minor Heal Self: range 0, the own square
    PointAt(8, 8);
    EXPECT_EQ(g_arenaTargetValid, 1);
    PointAt(9, 8);
    EXPECT_EQ(g_arenaTargetValid, 0);
    // The marker blinks every 250 ms while it is drawn.
    g_castMode = 0;
    PointAt(10, 8);
    const int blink = g_arenaBlinkOn;
    headless::AdvanceClock(260);
    ToggleArenaBlink();
    EXPECT_NE(g_arenaBlinkOn, blink);
}

TEST_F(CombatTest, ClicksOfTheButtonsAndThePad) {
    JoinPlain(8, 8, 2);
    SendWatch watch;
    // The weapon button strikes with a sword and explains itself with a bow.
    ArenaScreenClick(590, 350);
    watch.Look();
    ASSERT_EQ(watch.Sent().size(), 1u);
    EXPECT_EQ(watch.Sent()[0][1], 1);
    EXPECT_TRUE(g_arenaButtons->Pressed(6));
    Weapon(6);
    ArenaScreenClick(590, 350);
    EXPECT_EQ(LastMessage(), "You currently have a range weapon equipped. Click on the target "
                             "square to fire a range weapon.");
    Weapon(1);
    // The pad: Home, Up, PageUp, Left, Down, Right.
    const std::pair<int, int> pad[] = {{420, 360}, {470, 360}, {520, 360},
                                       {420, 420}, {470, 420}, {520, 420}};
    const uint8_t kinds[] = {5, 0, 4, 1, 3, 2};
    for (int b = 0; b < 6; ++b) {
        headless::AdvanceClock(300);
        ArenaScreenClick(pad[b].first, pad[b].second);
        watch.Look();
        EXPECT_EQ(watch.Sent().back(), (Bytes{0x7A, kinds[b]})) << b;
        EXPECT_TRUE(g_arenaButtons->Pressed(b));
        Send({0x7A, 0});
    }
    const size_t n = watch.Sent().size();
    ArenaScreenClick(560, 420); // between the pad and the weapon buttons
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), n);
    // The message target and attack type lines.
    g_messageTarget = 0;
    ArenaScreenClick(450, 320);
    EXPECT_EQ(g_messageTarget, 1);
    const int type = g_attackType;
    ArenaScreenClick(450, 465);
    EXPECT_NE(g_attackType, type);
    // Button 9 only shows itself pressed, leaving cast mode.
    Know({1});
    g_castMode = 1;
    g_castSpell = 1;
    ArenaScreenClick(310, 420);
    EXPECT_TRUE(g_arenaButtons->Pressed(9));
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(LastMessage(), "Aborting spell.");
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), n);
    // The presses are let go 160 ms later.
    Frames(170);
    for (int b = 0; b < 10; ++b) EXPECT_FALSE(g_arenaButtons->Pressed(b)) << b;
}

TEST_F(CombatTest, ShotsThrowsAndCastsAtTheTargetSquare) {
    JoinPlain(8, 8, 2);
    SendWatch watch;
    // A bow shoots at the square in reach, once per attack period.
    Weapon(6);
    ResetAttackType();
    ClickTile(10, 8);
    watch.Look();
    ASSERT_EQ(watch.Sent().size(), 1u);
    EXPECT_EQ(watch.Sent()[0], (Bytes{0x7B, 4, 10, 8, static_cast<uint8_t>(g_attackType)}));
    ClickTile(10, 8);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 1u);
    ClickTile(11, 8); // out of reach
    headless::AdvanceClock(600);
    ClickTile(11, 8);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 1u);
    // An oil flask with one use left: the throw empties the hand and the attack type is Punch.
    Weapon(61);
    ItemSlotPtr(&g_ownChar, 3)->uses = 1;
    ResetAttackType();
    ClickTile(10, 8);
    watch.Look();
    ASSERT_EQ(watch.Sent().size(), 2u);
    EXPECT_EQ(watch.Sent()[1][1], 4);
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 3)->itemId, -1);
    EXPECT_EQ(g_attackType, kAttackPunch);
    EXPECT_EQ(g_lastWeaponKind, -1);
    // A sword's click on the map does nothing.
    headless::AdvanceClock(600);
    Weapon(1);
    ClickTile(9, 8);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 2u);
    // In cast mode a click on the own tile sends no square; another square its own.
    Know({1, 22});
    g_castMode = 1;
    g_castSpell = 22; // Minor Heal: range 99, the own square too
    ClickTile(8, 8);
    watch.Look();
    ASSERT_EQ(watch.Sent().size(), 3u);
    EXPECT_EQ(watch.Sent()[2], (Bytes{0x7B, 5, 22, 0, 255, 255}));
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(g_lastSpell, 22);
    g_castMode = 1;
    g_castSpell = 1; // Burn, range 2
    ClickTile(9, 8);
    watch.Look();
    EXPECT_EQ(watch.Sent().back(), (Bytes{0x7B, 5, 1, 0, 9, 8}));
    g_castMode = 1;
    ClickTile(8, 12); // behind the facing: no cast, cast mode stays
    EXPECT_EQ(g_castMode, 1);
}

TEST_F(CombatTest, TheRightButtonCastsTheSpellOfTheSpellButton) {
    JoinPlain(8, 8, 2);
    SendWatch watch;
    Know({20, 1});
    // Nothing without a last spell; a self spell goes at once with no square.
    ArenaCastClick(590, 420);
    watch.Look();
    EXPECT_TRUE(watch.Sent().empty());
    g_lastSpell = 20;
    ArenaCastClick(590, 420);
    watch.Look();
    ASSERT_EQ(watch.Sent().size(), 1u);
    EXPECT_EQ(watch.Sent()[0], (Bytes{0x7B, 5, 20, 0, 255, 255}));
    EXPECT_EQ(g_castMode, 0);
    // A spell with a range enters cast mode; the next right press aborts it.
    headless::AdvanceClock(600);
    g_lastSpell = 1;
    ArenaCastClick(590, 420);
    EXPECT_EQ(g_castMode, 1);
    EXPECT_EQ(g_castSpell, 1);
    EXPECT_EQ(LastMessage(), "Cast Burn where?");
    ArenaCastClick(100, 100);
    EXPECT_EQ(g_castMode, 0);
    EXPECT_EQ(LastMessage(), "Aborting spell.");
    // Too little essence: the message and nothing sent.
    headless::AdvanceClock(600);
    g_ownChar.essence = 5;
    ArenaCastClick(590, 420);
    EXPECT_EQ(LastMessage(), "You don't have enough Magical Essence to cast Burn.");
    EXPECT_EQ(g_castMode, 0);
    // Elsewhere than on the spell button, nothing; a spell forgotten is forgotten here too.
    g_ownChar.essence = 30;
    headless::AdvanceClock(600);
    ArenaCastClick(100, 100);
    EXPECT_EQ(g_castMode, 0);
    g_ownChar.knownSpells[1] = -1;
    ArenaCastClick(590, 420);
    EXPECT_EQ(g_lastSpell, -1);
    watch.Look();
    EXPECT_EQ(watch.Sent().size(), 1u);
}

TEST_F(CombatTest, TheSpellListCastsCancelsAndIsClosedByTheResult) {
    JoinPlain(8, 8, 2);
    Know({20, 1});
    ArenaScreenClick(590, 420);
    ASSERT_NE(g_arenaSpellList, nullptr);
    EXPECT_TRUE(ArenaSpellListOpen());
    EXPECT_EQ(g_arenaSpellList->BoxX1(), 400);
    EXPECT_EQ(g_arenaSpellList->BoxY2(), 468);
    // Esc does not leave the arena while the list is open; Cancel closes it.
    ArenaKeyDown(VK_ESCAPE);
    EXPECT_EQ(g_currentScreen, SCR_ARENA_BATTLE);
    ArenaScreenClick(480, 452); // Cancel
    EXPECT_EQ(g_arenaSpellList, nullptr);
    // The most expensive first: Minor Heal Self (15) above Burn (8). Cast it: no square.
    ArenaScreenClick(590, 420);
    ASSERT_NE(g_arenaSpellList, nullptr);
    ArenaScreenClick(480, 424); // Cast
    EXPECT_EQ(g_arenaSpellList, nullptr);
    EXPECT_EQ(LastSent(), (Bytes{0x7B, 5, 20, 0, 255, 255}));
    EXPECT_EQ(g_lastSpell, 20);
    // Burn from the list: cast mode.
    ArenaScreenClick(590, 420);
    ArenaScreenClick(450, 363); // the second row
    ArenaScreenClick(480, 424);
    EXPECT_EQ(g_castMode, 1);
    EXPECT_EQ(g_castSpell, 1);
    EXPECT_EQ(LastMessage(), "Cast Burn where?");
    // An open list goes with the match's end, its pick run as cancelled.
    g_castMode = 0;
    ArenaScreenClick(590, 420);
    ASSERT_NE(g_arenaSpellList, nullptr);
    Bytes result(226, 0);
    result[0] = 0x85;
    Send(result);
    EXPECT_EQ(g_arenaSpellList, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_ARENA_RESULTS);
}

TEST_F(CombatTest, TheEntryItsStateAndItsSlots) {
    // The keypad's navigation keys: Num Lock goes off.
    std::array<BYTE, 256> keys{};
    keys[VK_NUMLOCK] = 1;
    SetKeyboardState(keys.data());
    g_ownChar.charClass = 4; // a War Mage
    g_messageTarget = 3;
    g_gatesHeld = 1;
    Join(8, 8, 2, 5);
    GetKeyboardState(keys.data());
    EXPECT_EQ(keys[VK_NUMLOCK] & 1, 0);
    EXPECT_EQ(g_currentScreen, SCR_ARENA_BATTLE);
    EXPECT_EQ(g_frameWorkOn, 1);
    EXPECT_EQ(ScratchBufferSize(), kScratchBattleSize);
    EXPECT_EQ(g_gatesHeld, 0);
    EXPECT_EQ(g_messageTarget, 3) << "kept between matches";
    EXPECT_EQ(g_arenaMovePeriod, 275);
    ASSERT_NE(g_arenaButtons, nullptr);
    ASSERT_NE(g_textWindow, nullptr);
    for (int slot : {10, 11, 12, 13, 14, 15, 146, 147, 150, 153, 154, 155, 156})
        EXPECT_TRUE(g_combatantPresent[static_cast<size_t>(slot)]) << slot;
    // The own class is not loaded again into the slot of the own id.
    EXPECT_FALSE(g_combatantPresent[5]);
    const ArenaPlayer& own = g_arenaPlayers[5];
    EXPECT_STREQ(own.name, "Borin");
    EXPECT_EQ(own.team, 1);
    EXPECT_EQ(own.figureSlot, 12);
    EXPECT_STREQ(own.levelText, "L:4");
    const int figure = g_arenaScene.FindBySeat(5);
    ASSERT_GE(figure, 0);
    EXPECT_EQ(g_arenaScene.Object(figure).slot, 12);
    const int marker = g_arenaScene.FindMarker();
    ASSERT_GE(marker, 0);
    EXPECT_EQ(g_arenaScene.Object(marker).x, 9 * 32);
    // An id up to 499 is a row of its own; the slots stay the shared ones.
    Join(8, 8, 2, 499);
    EXPECT_STREQ(g_arenaPlayers[499].name, "Borin");
    EXPECT_GE(g_arenaScene.FindBySeat(499), 0);
}

TEST_F(CombatTest, TheEquipmentScreenOverTheArenaAndBack) {
    JoinPlain(8, 8, 2);
    const auto palette = g_workPalette;
    ArenaScreenClick(360, 420);
    EXPECT_EQ(g_currentScreen, SCR_EQUIPMENT);
    EXPECT_EQ(g_previousScreen, SCR_ARENA_BATTLE);
    EXPECT_EQ(g_arenaSavedPalette, palette);
    // Messages for the arena still land while the equipment is up.
    Send({0x82, 0, 17, 0, 0, 0});
    EXPECT_EQ(g_ownChar.health, 17);
    g_arenaScene.Frame(0);
    g_workPalette.fill(9);
    const EquipRect& exit = g_equipSlots[EQUIP_SLOT_EXIT]; // the equipment screen's exit
    EquipMouseDown((exit.x1 + exit.x2) / 2, (exit.y1 + exit.y2) / 2);
    EXPECT_EQ(g_currentScreen, SCR_ARENA_BATTLE);
    EXPECT_EQ(g_workPalette[3 * 200], palette[3 * 200]);
    ASSERT_NE(g_textWindow, nullptr);
    Frames(40);
    // The view is whole again and the panels show the new health.
    EXPECT_EQ(Shown(200, 200), Buffer(200, 200));
    int red = 0;
    for (int x = 9; x < 70; ++x) red += Shown(x, 415) == 244;
    EXPECT_EQ(red, ArenaBarLength(17, 40) + 1);
}

TEST_F(CombatTest, HostResultsPlayInTheScene) {
    JoinPlain(8, 8, 2);
    Send(TeamJoinPayload(9, 0, 0, 3, 2, 10, 8, 4, "grimwald"));
    EXPECT_EQ(LastMessage(), "grimwald joins the Fire team.");
    // Another player's blow: its square and facing are stored, the blow plays.
    Send({0x7B, 1, 9, 0, 9, 8, 4, 1});
    EXPECT_EQ(g_arenaPlayers[9].x, 9);
    const ArenaObject* o = &g_arenaScene.Object(g_arenaScene.FindBySeat(9));
    EXPECT_EQ(o->state, ARENA_ACTION);
    EXPECT_EQ(o->action, AttackTypeToAction(1));
    Send({0x7B, 2, 9, 0, 9, 8, 4});
    EXPECT_EQ(o->action, 8);
    // The own blow: a special one plays action 8.
    Send({0x87, 1, 1});
    o = &g_arenaScene.Object(g_arenaScene.FindBySeat(3));
    EXPECT_EQ(o->state, ARENA_ACTION);
    EXPECT_EQ(o->action, 8);
    // A shot: the bow's arrow or, for a throw, the bottle that bursts.
    Send({0x88, 9, 0, 8, 8, 4, 11});
    o = &g_arenaScene.Object(g_arenaScene.FindBySeat(9));
    EXPECT_EQ(o->state, ARENA_CASTING);
    EXPECT_EQ(o->missileSlot, 156);
    EXPECT_EQ(o->stepsLeft, 0);
    Send({0x88, 9, 0, 8, 8, 4, 5});
    EXPECT_EQ(o->missileSlot, 153);
    EXPECT_EQ(o->stepsLeft, 1);
    // "You attack %s." and "You are attacked by %s."
    Send({0x8A, 1, 9, 0});
    EXPECT_EQ(LastMessage(), "You attack grimwald.");
    Send({0x8A, 0, 9, 0});
    EXPECT_EQ(LastMessage(), "You are attacked by grimwald.");
}

TEST_F(CombatTest, SpellResultsTellWhoCastAtWhomAndCostTheOwnEssence) {
    JoinPlain(8, 8, 2);
    Send(TeamJoinPayload(9, 4, 0, 3, 2, 10, 8, 4, "grimwald"));
    const auto spell = [](int caster, int id, int x, int y, int target, int success) {
        Bytes p(10, 0);
        p[0] = 0x89;
        Put16(p, 1, caster);
        Put16(p, 3, id);
        p[5] = static_cast<uint8_t>(x);
        p[6] = static_cast<uint8_t>(y);
        Put16(p, 7, target);
        p[9] = static_cast<uint8_t>(success);
        return p;
    };
    struct Case {
        int caster, target, success;
        const char* text;
    };
    const Case cases[] = {
        {3, 9, 1, "You cast Burn at grimwald."},
        {3, -3, 1, "You cast Burn at the Air Gate."},
        {3, -2, 0, "You cast Burn at the Ice Gate but it fizzles."},
        {3, -4, 1, "You cast Burn at the Fire Gate."},
        {3, -1, 1, "You cast Burn at nothing."},
        {9, 3, 1, "Grimwald casts Burn at you."},
        {-2, 3, 1, "The Ice Gate casts Burn at you."},
        {-3, 3, 0, "The Air Gate casts Burn at you but it fizzles."},
        {-1, 3, 1, "Nothing casts Burn at you."},
    };
    g_ownChar.essence = 100;
    for (const Case& c : cases) {
        const int essence = g_ownChar.essence;
        Send(spell(c.caster, 1, 10, 8, c.target, c.success));
        EXPECT_EQ(LastMessage(), c.text);
        EXPECT_EQ(g_ownChar.essence, c.caster == 3 ? essence - 8 : essence) << c.text;
    }
    // The essence never drops below 0; an inactive client pays but says nothing.
    g_ownChar.essence = 3;
    g_appActive = 0;
    const std::string before = LastMessage();
    Send(spell(3, 1, 10, 8, 9, 1));
    EXPECT_EQ(g_ownChar.essence, 0);
    EXPECT_EQ(LastMessage(), before);
    g_appActive = 1;
    // An effect kind without a picture: it costs, and nothing shows.
    g_ownChar.essence = 30;
    Send(spell(3, 29, 10, 8, 9, 1)); // Deter Attack, effect kind 32: MRING5
    EXPECT_EQ(LastMessage(), "You cast Deter Attack at grimwald.");
    Send(spell(3, 30, 10, 8, 9, 1)); // Bind To Battle, effect kind 42: MRING6
    Send(spell(3, 0, 10, 8, 9, 1));
    Send(spell(3, 71, 10, 8, 9, 1));
    // The animation: the caster's seat casts at the square, or at the target's when there is
    // none; gates cast without a figure, and a square of no player is no target.
    Send(spell(9, 1, 255, 255, 3, 1));
    const ArenaObject& cast = g_arenaScene.Object(g_arenaScene.FindBySeat(9));
    EXPECT_EQ(cast.state, ARENA_CASTING);
    EXPECT_EQ(cast.targetX, 8 * 32);
    EXPECT_EQ(cast.missileSlot, 154);
    const int used = g_arenaScene.UsedCount();
    Send(spell(-2, 1, 8, 8, 3, 1));
    Send(spell(-4, 1, 8, 8, 3, 1));
    Send(spell(3, 1, 255, 255, -3, 1));
    Send(spell(3, 1, 8, 255, -1, 1));
    Send(spell(500, 1, 8, 8, 3, 1));
    EXPECT_EQ(g_arenaScene.UsedCount(), used);
    EXPECT_EQ(g_exitMessage, nullptr);
}

} // namespace
