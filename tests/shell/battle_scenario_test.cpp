// Battles in the running client: in from the town, through the dungeon's entry hall to the
// square by the lava pool whose script starts a battle, against the scripted host's battle world
// over loopback. Three battles there: won with a step, a blow and a spell from the list (back in
// the dungeon, the square's battle-won trigger speaks); fled with a bow after a shot (back on the
// square before); lost to a blow after a reinforcement joined (the town, full health). A battle the
// host starts itself, with a party member beside the player. And the run command's world: each of
// its characters wins the same ambush with its own weapon and spell.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "battle/battle.h"
#include "dungeon_scenario.h"
#include "host/battle_world.h"
#include "host/host_settings.h"
#include "host/town_world.h"
#include "platform/kit/fg.h"

namespace {

using dungeontest::Bytes;
namespace s = assetgen::sample;

// The rooms around the battle square as the party faces north on it: the water and the lava of
// the pool in the row ahead, floor everywhere else, no walls.
Bytes PoolBlock() {
    Bytes block(36, 0);
    for (int rx = 0; rx < 3; ++rx)
        for (int ry = 0; ry < 3; ++ry) block[static_cast<size_t>(rx * 12 + ry * 4 + 2)] = 1;
    block[0 * 12 + 0 * 4 + 2] = 4; // (14, 14)
    block[1 * 12 + 0 * 4 + 2] = 3; // (15, 14)
    return block;
}

// The request of the battle square: facing north in the battle frame, the square's encounter,
// the entry hall's level number, the block.
Bytes PoolRequest() {
    Bytes request = {0x4B, 1, static_cast<uint8_t>(s::kBattleEncounter), 0, 0, 0, 3, 0};
    const Bytes block = PoolBlock();
    request.insert(request.end(), block.begin(), block.end());
    return request;
}

class BattleScenario : public dungeontest::DungeonScenario {
protected:
    void SetUp() override {
        hero.health = hero.maxHealth = 20;
        hero.essence = hero.maxEssence = 10;
        hero.items = {{3, 1, 0, 0}, {17, 6, 4, 0}}; // a Long Sword in hand, a Short Bow packed
        hero.spells = {1};                          // Burn
        DungeonScenario::SetUp();
    }
    void InstallWorld(host::ScriptedHost& host) override {
        DungeonScenario::InstallWorld(host);
        battles.Install(host);
    }

    // The battle started and the player's turn came, its story told.
    void UntilOwnTurn() {
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_BATTLE && g_yourTurn; }));
        EXPECT_EQ(g_battleRequested, 0);
        EXPECT_EQ(g_inBattle, 1);
        ASSERT_TRUE(SettleBattle());
    }
    bool SettleBattle() {
        return Run([] { return !g_animBusy && !HasPending(); });
    }
    // A key through the window, without the dungeon's settling.
    static void PressKey(UINT vk) { headless::KeyPress(vk); }

    static uint8_t Shown(int x, int y) { return kit::ShownFrame().pixels[y * 640 + x]; }
    static void Point(int x, int y) { headless::MouseMove(SquareLeft(x) + 12, SquareLeft(y) + 12); }
    static void ClickSquare(int x, int y) {
        headless::Click(SquareLeft(x) + 12, SquareLeft(y) + 12);
    }
    // How many pixels of a battle room show the picture as drawn.
    static int RoomShows(const char* picture, int rx, int ry) {
        std::vector<uint8_t> bytes;
        kit::Picture p;
        if (LoadResource(picture, &bytes, g_battleArchive) != RES_OK) return -1;
        if (!kit::DecodePcxPicture(bytes, &p)) return -1;
        int same = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                same += Shown(rx * 128 + 5 + x, ry * 128 + 5 + y) == p.pixels[y * 128 + x];
        return same;
    }

    // In from the town to the square south of the battle square, facing it: from the start east
    // along its row, south down the column east of the pool, west, north.
    void WalkBelowTheBattleSquare() {
        ASSERT_NO_FATAL_FAILURE(EnterDungeon());
        TurnRight();
        Forward(16 - s::kStartX);
        TurnRight();
        Forward(s::kBattleY + 1 - s::kStartY);
        TurnRight();
        Forward();
        ASSERT_EQ(std::make_pair(g_dungeonX, g_dungeonY),
                  std::make_pair(s::kBattleX, s::kBattleY + 1));
        ASSERT_TRUE(battles.Requests().empty());
        TurnRight();
    }

    host::BattleWorld battles;
};

TEST_F(BattleScenario, TheSquareByThePoolWonFledAndLost) {
    ASSERT_NO_FATAL_FAILURE(WalkBelowTheBattleSquare());

    // ---- The first battle: a step, a sword's kill, a spell from the list, the reward. -------
    host::BattleWorldOptions first;
    first.foes = {{0, 5, 7, 3, 5, 0, false}, {30, 6, 6, 3, 4, 0, true}};
    first.ownDamageMin = 5, first.ownDamageMax = 8;
    battles.SetOptions(first);
    const size_t beforeStep = SentCount();
    headless::KeyPress(VK_UP);
    UntilOwnTurn();
    EXPECT_TRUE(Said("Orcs burst from behind the lava pool!"));
    // The step that asks for a battle tells the host nothing but the request.
    std::vector<Bytes> sent = SentSince(beforeStep);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], PoolRequest());
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const Bytes& m) { return m[0] == 0; }));
    EXPECT_EQ(battles.Requests(), std::vector<Bytes>{PoolRequest()});
    EXPECT_EQ(g_prevPosition.y, s::kBattleY + 1);
    EXPECT_EQ(g_lastStepDirection, 1);
    EXPECT_TRUE(Said("You face:"));
    EXPECT_TRUE(Said("1 Simple Orc and"));
    EXPECT_TRUE(Said("1 Orcish Archer."));

    // What the player sees: the pool's water and lava rooms, the own figure on its square, the
    // health bar.
    EXPECT_EQ(RoomShows("WATER.PCX", 0, 0), 128 * 128);
    EXPECT_EQ(RoomShows("LAVA.PCX", 1, 0), 128 * 128);
    int figure = 0;
    for (int y = SquareLeft(9); y < SquareLeft(9) + 32; ++y)
        for (int x = SquareLeft(5); x < SquareLeft(5) + 32; ++x) {
            const int v = Shown(x, y + 1);
            figure += v >= 1 && v <= 121;
        }
    EXPECT_GT(figure, 100) << "the own figure stands on (5, 9)";
    const int bar = kPartyPanels[0].miny - 3 + 22;
    EXPECT_EQ(Shown(kPartyPanels[0].minx + 4, bar), 244);
    EXPECT_EQ(Shown(kPartyPanels[0].minx + 4 + 52, bar), 244) << "full health, the whole bar";

    PressKey(VK_UP);
    ASSERT_TRUE(Run([] { return g_combatants[0].y == 8; }));
    ASSERT_TRUE(SettleBattle());
    PressKey(VK_INSERT);
    ASSERT_TRUE(Run([] { return !g_combatantPresent[10]; }));
    EXPECT_EQ(g_battleOccupied[5][7], 0) << "the kill's square is free";
    // The archer's arrow on the monsters' turn, then the next turn.
    ASSERT_TRUE(Run([] { return g_ownChar.health < 20 && g_yourTurn; }));
    ASSERT_TRUE(SettleBattle());
    EXPECT_NE(Shown(kPartyPanels[0].minx + 4 + 52, bar), 244) << "the bar is shorter";

    headless::Click(590, 420); // the spell button
    ASSERT_TRUE(Run([] { return BattleSpellListOpen(); }));
    headless::Click(300, 255); // Burn
    headless::Click(300, 325); // Cast
    ASSERT_TRUE(Run([] { return g_castMode == 1; }));
    EXPECT_TRUE(Said("Cast Burn where?"));
    Point(6, 6);
    ASSERT_TRUE(Run([] { return g_hoverBox.shown == 1; }));
    ClickSquare(6, 6);
    // The reward ends the battle: back in the dungeon on the battle square, whose battle-won
    // trigger speaks; the host's end of the battle follows.
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_DUNGEON && g_inBattle == 0; }));
    Settle();
    EXPECT_EQ(std::make_pair(g_dungeonX, g_dungeonY), std::make_pair(s::kBattleX, s::kBattleY));
    EXPECT_TRUE(Said("You earn 40 experience points and find 25 gold pieces."));
    EXPECT_TRUE(Said("The orcs lie still. Only the lava hisses by the pool."));
    EXPECT_EQ(g_ownChar.experience, 40);
    EXPECT_EQ(g_ownChar.gold, 275);
    EXPECT_EQ(g_ownChar.essence, 2);
    EXPECT_EQ(g_battlePending, 0);
    EXPECT_EQ(g_battleRequested, 0);
    EXPECT_EQ(battles.Log(),
              (std::vector<std::string>{"request", "start", "move 0 5 8 1", "melee 0", "kill 10",
                                        "spell 1 6 6", "kill 11", "reward", "over"}));
    EXPECT_EQ(Sent(0x4F),
              (std::vector<Bytes>{{0x4F, 0, 0, 5, 8, 1}, {0x4F, 1, 0}, {0x4F, 5, 1, 0, 6, 6}}));

    // ---- The second battle: a bow's shot, then flight back to the square before. -----------
    std::swap(*ItemSlotPtr(&g_ownChar, 3), *ItemSlotPtr(&g_ownChar, 17));
    Key(VK_DOWN); // off the square, and onto it again
    ASSERT_EQ(g_dungeonY, s::kBattleY + 1);
    host::BattleWorldOptions second;
    second.ownX = 5, second.ownY = 11;
    second.foes = {{0, 5, 9, 3, 30, 0, false}};
    second.hitPercent = 0;
    battles.SetOptions(second);
    headless::KeyPress(VK_UP);
    UntilOwnTurn();
    EXPECT_EQ(battles.Requests().back(), PoolRequest());
    EXPECT_EQ(g_attackType, 11) << "the bow's Loft";
    Point(5, 9);
    ASSERT_TRUE(Run([] { return g_hoverBox.shown == 1; }));
    ClickSquare(5, 9);
    ASSERT_TRUE(Run([] { return g_actionsUsed == 1; }));
    ASSERT_TRUE(SettleBattle());
    PressKey(VK_DOWN); // back: south off the last row
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_DUNGEON && g_inBattle == 0; }));
    Settle();
    EXPECT_TRUE(Said("You flee the battle."));
    EXPECT_EQ(std::make_pair(g_dungeonX, g_dungeonY),
              std::make_pair(g_prevPosition.x, g_prevPosition.y));
    EXPECT_EQ(std::make_pair(g_dungeonX, g_dungeonY), std::make_pair(s::kBattleX, s::kBattleY + 1));
    const auto commands = Sent(0x4F);
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[3], (Bytes{0x4F, 4, 11, 5, 9}));
    EXPECT_EQ(commands[4], (Bytes{0x4F, 0, 3, 5, 11, 1}));

    // ---- The third battle: the monster's blow kills; the town, full health. ----------------
    host::BattleWorldOptions third;
    third.ownX = 5, third.ownY = 9;
    third.foes = {{0, 5, 8, 3, 30, 0, false}};
    third.actionsPerTurn = 1;
    third.lethal = true;
    third.reinforcements = {{0, 2, 3, 3, 6, 0, false}};
    battles.SetOptions(third);
    headless::KeyPress(VK_UP);
    UntilOwnTurn();
    PressKey(VK_HOME); // a turn: the monsters' turn follows, a reinforcement first
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    Settle();
    EXPECT_TRUE(Said("A Simple Orc is spawned and joins the fray!"));
    EXPECT_TRUE(Said("You were killed by the Simple Orc!"));
    const std::vector<std::string> log = battles.Log();
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{"move 5 5 9 4", "spawn 11", "died", "over"}));
    EXPECT_EQ(Sent(0x4F).back(), (Bytes{0x4F, 0, 5, 5, 9, 4}));
    EXPECT_EQ(g_ownChar.health, g_ownChar.maxHealth);
    EXPECT_EQ(g_ownChar.essence, g_ownChar.maxEssence);
    EXPECT_EQ(Sent(0x32), (std::vector<Bytes>{{0x32, 1}}));
    EXPECT_EQ(Sent(0x33), (std::vector<Bytes>{{0x33, 1}}));
    EXPECT_EQ(Sent(0x30), (std::vector<Bytes>{{0x30, s::kStartX, s::kStartY, 0, 1}}));
    EXPECT_EQ(Sent(0x10).size(), 1u) << "the player left the dungeon";
    EXPECT_EQ(std::make_pair(g_dungeonX, g_dungeonY), std::make_pair(s::kStartX, s::kStartY));
    EXPECT_EQ(battles.Requests().size(), 3u);
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_TRUE(server->Errors().empty());
}

// The host's own way into a battle (its chat command), with the party's other member, the
// wanderer Tamsin, fighting beside the player: it joins on its square, its panel shows the
// vitals the host sends and follows them after the monsters' turn; the flight ends the battle
// back in the dungeon, on the square the last step left.
TEST_F(BattleScenario, TheChatCommandStartsABattleWithAPartyMemberAndTheFlightEndsIt) {
    constexpr int kTamsin = 7, kMemberSlot = 20;
    host::BattleWorldOptions options;
    options.chatCommand = "fight";
    options.ownY = 11;
    options.ownFacing = 3;
    options.partyMember = kTamsin;
    battles.SetOptions(options);
    battles.Install(*server);
    EnterDungeon();
    TurnRight();
    Forward();
    ASSERT_STREQ(g_userTable[kTamsin].name, "Tamsin") << "the wanderer is on the level";
    // The party as its own messages leave it: the player leads, Tamsin in the second place with
    // vitals from before.
    g_inParty = 1;
    g_ownPartySlot = 0;
    g_party[1] = PartySlot{15, 30, 0, 12, kTamsin};
    headless::TypeText("fight");
    headless::KeyPress(VK_RETURN, 13);
    UntilOwnTurn();
    EXPECT_EQ(battles.Log().front(), "start");
    EXPECT_TRUE(battles.Requests().empty());

    ASSERT_TRUE(g_combatantPresent[kMemberSlot]);
    EXPECT_EQ(g_combatants[kMemberSlot].playerIndex, kTamsin);
    EXPECT_EQ(g_combatants[kMemberSlot].x, 6);
    EXPECT_EQ(g_combatants[kMemberSlot].y, 10);
    EXPECT_EQ(g_battleOccupied[6][10], 1);
    EXPECT_EQ(g_party[1].health, 30);
    EXPECT_EQ(g_party[1].essence, 12);
    const BattleRect& panel = kPartyPanels[1];
    const int health = panel.miny - 3 + 22, essence = panel.miny - 3 + 34;
    EXPECT_EQ(Shown(panel.minx + 4 + 52, health), 244) << "full health, the whole bar";
    EXPECT_EQ(Shown(panel.minx + 4 + 52, essence), 245) << "full essence, the whole bar";

    // Two turns on the spot use the actions; after the monsters' turn the host's 29 of 30.
    PressKey(VK_HOME);
    ASSERT_TRUE(Run([] { return g_actionsUsed == 1; }));
    ASSERT_TRUE(SettleBattle());
    PressKey(VK_PRIOR);
    ASSERT_TRUE(Run([] { return g_party[1].health == 29 && g_yourTurn; }));
    ASSERT_TRUE(SettleBattle());
    EXPECT_EQ(Shown(panel.minx + 4 + 50, health), 244);
    EXPECT_NE(Shown(panel.minx + 4 + 52, health), 244) << "29 of 30: two pixels short";

    PressKey(VK_UP); // forward, facing south on the last row
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_DUNGEON && g_inBattle == 0; }));
    EXPECT_EQ(battles.Log().back(), "over");
    EXPECT_FALSE(battles.InBattle());
    EXPECT_EQ(std::make_pair(g_dungeonX, g_dungeonY), std::make_pair(s::kStartX, s::kStartY));
}

// The run command's world: each of its characters walks in from the town with the gear and the
// spells the world gives it, meets the battle of the pool's square, kills one orc with the weapon
// in hand and the other with the dearest spell it knows, and is back in the dungeon.
struct RunWorldFighter {
    const char* name;
    int row; // of the character list
    int attackType;
    bool ranged;
    int spell;
    int essenceCost;
};

void PrintTo(const RunWorldFighter& f, std::ostream* os) { *os << f.name; }

class RunWorldBattle : public BattleScenario,
                       public ::testing::WithParamInterface<RunWorldFighter> {
protected:
    void SetUp() override {
        heroRow = GetParam().row;
        BattleScenario::SetUp();
    }
    void AddCharacters() override {}
    // The world as morvandel-host builds it from the run command's settings.
    void InstallWorld(host::ScriptedHost& host) override {
        if (!town) {
            ASSERT_EQ(host::LoadHostSettings(
                          std::string(MV_SOURCE_DIR) + "/tests/host/run_world.settings", settings),
                      std::vector<std::string>{});
            town = std::make_unique<host::TownWorld>(settings.town, settings.playerIndex);
        }
        host::InstallSettingsWorld(host, chars, settings, town.get(), &world, &battles);
    }

    host::HostSettings settings;
    std::unique_ptr<host::TownWorld> town;
};

TEST_P(RunWorldBattle, WeaponAndSpellWinTheAmbush) {
    const RunWorldFighter& f = GetParam();
    ASSERT_STREQ(g_ownChar.name, f.name);
    ASSERT_NO_FATAL_FAILURE(WalkBelowTheBattleSquare());
    host::BattleWorldOptions options;
    options.foes = {{0, 5, 8, 3, 6, 0, false}, {0, 6, 7, 3, 6, 0, false}};
    options.ownDamageMin = options.ownDamageMax = 6; // a blow, a shot or a spell kills
    battles.SetOptions(options);
    const int essence = g_ownChar.essence;
    const int16_t uses = ItemSlotPtr(&g_ownChar, 3)->uses;
    headless::KeyPress(VK_UP);
    UntilOwnTurn();
    EXPECT_EQ(g_attackType, f.attackType);

    // The weapon on the orc ahead.
    if (f.ranged) {
        Point(5, 8);
        ASSERT_TRUE(Run([] { return g_hoverBox.shown == 1; }));
        ClickSquare(5, 8);
    } else {
        PressKey(VK_INSERT);
    }
    ASSERT_TRUE(Run([] { return !g_combatantPresent[10]; }));
    ASSERT_TRUE(SettleBattle());
    ASSERT_EQ(g_yourTurn, 1);

    // The dearest spell heads the list.
    headless::Click(590, 420);
    ASSERT_TRUE(Run([] { return BattleSpellListOpen(); }));
    headless::Click(300, 255);
    headless::Click(300, 325); // Cast
    ASSERT_TRUE(Run([] { return g_castMode == 1; }));
    Point(6, 7);
    ASSERT_TRUE(Run([] { return g_hoverBox.shown == 1; }));
    ClickSquare(6, 7);
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_DUNGEON && g_inBattle == 0; }));
    Settle();

    EXPECT_TRUE(Said("You earn 40 experience points and find 25 gold pieces."));
    EXPECT_TRUE(Said("The orcs lie still. Only the lava hisses by the pool."));
    EXPECT_EQ(std::make_pair(g_dungeonX, g_dungeonY), std::make_pair(s::kBattleX, s::kBattleY));
    EXPECT_EQ(g_ownChar.essence, essence - f.essenceCost);
    const std::vector<Bytes> commands = Sent(0x4F);
    ASSERT_EQ(commands.size(), 2u);
    if (f.ranged) {
        EXPECT_EQ(commands[0], (Bytes{0x4F, 4, static_cast<uint8_t>(f.attackType), 5, 8}));
    } else {
        EXPECT_EQ(commands[0], (Bytes{0x4F, 1, static_cast<uint8_t>(f.attackType)}));
    }
    EXPECT_EQ(commands[1], (Bytes{0x4F, 5, static_cast<uint8_t>(f.spell), 0, 6, 7}));
    // A flask is used up by the throw, a bow and a sword are not.
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 3)->uses, f.attackType == 5 ? uses - 1 : uses);
    EXPECT_TRUE(server->Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Characters, RunWorldBattle,
    ::testing::Values(RunWorldFighter{"Aldric", 0, 0, false, 38, 15}, // sword, Assault
                      RunWorldFighter{"Mira", 1, 5, true, 4, 29},     // oil flask, Fireball
                      RunWorldFighter{"Thorn", 2, 11, true, 34, 40}), // bow, Avoid Contact
    [](const ::testing::TestParamInfo<RunWorldFighter>& info) {
        return std::string(info.param.name);
    });

} // namespace
