// The dungeon the player's way: from the town map in, the wanderer, steps, the timer, teleports,
// a level change, the dwarf, the pit, Esc, and the Elders from the town.
#include "dungeon_scenario.h"

#include "toolkit/ui/text_window.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/script/npc_talk.h"
#include "world/script/script.h"

namespace {

using namespace dungeontest;
namespace s = assetgen::sample;

// The conversation panel's lines as one text.
std::string PanelText() {
    std::string text;
    for (const std::string& line : NpcPanelLines())
        text += (text.empty() || text.back() == ' ' ? "" : " ") + line;
    return text;
}

Bytes Position(uint8_t type, int x, int y, int level, int facing) {
    return {type, uint8_t(x), uint8_t(y), uint8_t(level), uint8_t(facing)};
}

TEST_F(DungeonScenario, InFromTheTownStepsTimerAndTheWanderer) {
    EnterDungeon();
    ASSERT_EQ(Sent(0x0F).size(), 1u);
    EXPECT_EQ(Sent(0x0F)[0], Position(0x0F, s::kStartX, s::kStartY, 0, 1));
    EXPECT_TRUE(Said("Death awaits..."));

    // The timer trigger of the start square speaks after ten seconds of standing on it.
    ASSERT_TRUE(Run([] { return Said("A cold draught stirs the dust."); }));
    EXPECT_GE(g_dungeonTimer.lastTick - g_dungeonTimer.startTick, 10000u);

    // The wanderer came in with the client and is drawn where it stands.
    ASSERT_TRUE(Run([] { return g_userTable[7].index == 7; }));
    EXPECT_STREQ(g_userTable[7].name, "Tamsin");
    EXPECT_EQ(g_drawnUsers[7].playerIndex, 7);
    EXPECT_EQ(g_drawnUsers[7].x, 5);

    // North is a wall: nothing is sent. East are steps, each reported; the wanderer moves along.
    size_t before = SentCount();
    Forward();
    EXPECT_EQ(g_dungeonY, s::kStartY - 1);
    before = SentCount();
    Forward();
    EXPECT_EQ(g_dungeonY, 1);
    EXPECT_TRUE(SentSince(before).empty());
    TurnRight();
    EXPECT_EQ(g_facing, 2);
    EXPECT_EQ(Sent(0x00).back(), Position(0x00, 2, 1, 0, 2));
    Forward();
    EXPECT_EQ(Sent(0x00).back(), Position(0x00, 3, 1, 0, 2));
    const auto wanderer = world.WandererSquare(0);
    ASSERT_TRUE(Run([&] { return g_drawnUsers[7].x == wanderer.first; }));
    EXPECT_EQ(g_drawnUsers[7].y, wanderer.second);

    // A click on the wanderer's square of the automap tells who stands there.
    Click(9 * wanderer.first + 8, 9 * wanderer.second + 8);
    EXPECT_TRUE(Said("That is Tamsin (Female Elf Scout Level: 4)."));
    EXPECT_TRUE(Said("(You are looking at Tamsin)."));
    EXPECT_EQ(g_viewPaletteSet, 0); // the portrait shows in the view
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(DungeonScenario, OneWayWallWatchersTeleportAndLevelChange) {
    EnterDungeon();
    TurnRight();
    // East along y 2: through the one-way wall, which speaks, past the watchers to x 20.
    Forward(s::kTeleportX - s::kStartX);
    EXPECT_EQ(g_dungeonX, s::kTeleportX);
    EXPECT_TRUE(Said("The wall seals behind you."));
    EXPECT_TRUE(Said("Unseen eyes follow you."));
    // Back west the one-way wall holds.
    EXPECT_EQ(g_exitMessage, nullptr);
    TurnRight();
    Forward(); // onto the teleport square: the player lands elsewhere on the level
    EXPECT_TRUE(Said("A Teleport!"));
    EXPECT_EQ(g_dungeonX, s::kTeleportToX);
    EXPECT_EQ(g_dungeonY, s::kTeleportToY);
    EXPECT_EQ(Sent(0x00).back(), Position(0x00, s::kTeleportToX, s::kTeleportToY, 0, 3));

    // The crypt's gate takes the player to another level.
    g_dungeonX = s::kCryptGateX - 1;
    g_dungeonY = s::kCryptGateY;
    g_facing = 2;
    Forward();
    EXPECT_EQ(g_dungeonLevel, s::kCrypt);
    EXPECT_EQ(g_dungeonX, s::kCryptArrivalX);
    EXPECT_EQ(g_dungeonY, s::kCryptArrivalY);
    EXPECT_EQ(Sent(0x00).back(),
              Position(0x00, s::kCryptArrivalX, s::kCryptArrivalY, s::kCrypt, 2));
    // The wanderer stays behind: the users of the old level are gone.
    EXPECT_EQ(g_userTable[7].index, -1);
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(DungeonScenario, TheDwarfTalksAndTheClientReportsTheFlag) {
    g_dungeonX = s::kDwarfX;
    g_dungeonY = s::kDwarfY - 1;
    g_facing = 3;
    EnterDungeon();
    Forward();
    ASSERT_EQ(g_currentScreen, SCR_NPC_TALK);
    EXPECT_EQ(g_npcPortrait, 1);
    EXPECT_STREQ(g_npcName.data(), "Durgan");
    EXPECT_EQ(g_npcMode, 2);
    EXPECT_EQ(g_pendingContinuation, kContinueSouthEntry);
    Click(480, 270); // CONTINUE
    ASSERT_EQ(g_npcMode, 1);
    EXPECT_EQ(g_npcAnswerCount, 3);
    Click(330, 190); // "What lies below?"
    EXPECT_EQ(NpcPanelLines().at(0), "Will you carry word of me to the Elders?");
    ASSERT_EQ(g_npcAnswerCount, 2);
    const size_t before = SentCount();
    Click(330, 220); // "I will."
    const auto sent = SentSince(before);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Bytes{0x66, 0x01, s::kDwarfFlag, 0, 0, 0}));
    EXPECT_EQ(sent[1], (Bytes{0x5F, 0x00, s::kDwarfCounter, 0}));
    EXPECT_EQ(g_ownChar.counters[s::kDwarfCounter], 1);
    EXPECT_EQ(g_npcMode, 2);
    Click(480, 270);
    EXPECT_EQ(NpcPanelLines().at(0), "Go in peace.");
    Click(480, 270);
    // Back in the dungeon, where the player stood: the dwarf's square was never entered.
    ASSERT_EQ(g_currentScreen, SCR_DUNGEON);
    EXPECT_EQ(g_pendingContinuation, kContinueNone);
    EXPECT_EQ(g_dungeonY, s::kDwarfY - 1);
    EXPECT_NE(g_textWindow, nullptr);
    // Keys work again.
    TurnLeft();
    EXPECT_EQ(g_facing, 2);
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(DungeonScenario, ThePitKillsEscLeavesAndTheMapIsBackOnReentry) {
    g_dungeonX = s::kPitX;
    g_dungeonY = s::kPitY - 2;
    g_facing = 3;
    EnterDungeon();
    Forward(); // onto the marked square before the pit
    EXPECT_EQ(g_exploredMap[s::kPitX * 104 + s::kPitY * 4 + 2], 5); // the pit was seen
    const size_t before = SentCount();
    // The message log goes with the screen: look at it while the client waits after the death.
    bool toldDead = false;
    headless::At(headless::NowMs() + 100, [&] { toldDead = Said("You have died!"); });
    Forward();
    ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    EXPECT_TRUE(toldDead);
    const auto sent = SentSince(before);
    const std::vector<Bytes> expected = {Position(0x30, s::kStartX, s::kStartY, 0, 1),
                                         {0x32, 0x01},
                                         {0x33, 0x01},
                                         {0x10, 0, 0, 0, 0}};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(g_ownChar.health, g_ownChar.maxHealth);
    EXPECT_EQ(g_ownChar.essence, g_ownChar.maxEssence);

    // Back in at the restore point, the map seen before is known again.
    EnterDungeon();
    EXPECT_EQ(g_dungeonX, s::kStartX);
    EXPECT_EQ(g_exploredMap[s::kPitX * 104 + s::kPitY * 4 + 2], 5);
    const size_t beforeEsc = SentCount();
    Key(VK_ESCAPE);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_EQ(SentSince(beforeEsc), (std::vector<Bytes>{{0x10, 0, 0, 0, 0}}));
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(DungeonScenario, TheEldersFromTheTownAndAFlagTheHostSets) {
    SwitchScreen(SCR_HOUSE_OF_ELDERS);
    Click(300, 150); // "Talk to Elders"
    ASSERT_EQ(g_currentScreen, SCR_NPC_TALK);
    EXPECT_STREQ(g_npcName.data(), "The Elders");
    EXPECT_EQ(PanelText(),
              "The Elders look up from their scrolls. Return when you have news from the dungeon.");
    EXPECT_FALSE(Said("The Elders are too busy to see you at this time."));
    Click(480, 270);
    EXPECT_EQ(g_currentScreen, SCR_HOUSE_OF_ELDERS);

    // The host sets the dwarf's flag; the client acknowledges it, and the Elders know.
    const size_t before = SentCount();
    world.SendFlagChange(*server, s::kDwarfFlag, true);
    ASSERT_TRUE(Run([&] { return SentCount() > before; }));
    EXPECT_EQ(SentSince(before)[0], (Bytes{0x3C, 0x01, s::kDwarfFlag, 0}));
    Click(300, 150);
    ASSERT_EQ(g_currentScreen, SCR_NPC_TALK);
    EXPECT_EQ(PanelText(), "The Elders look up from their scrolls. So Durgan still stands watch. "
                           "You have our thanks.");
    Click(480, 270);
    EXPECT_EQ(g_currentScreen, SCR_HOUSE_OF_ELDERS);
    EXPECT_EQ(g_exitMessage, nullptr);
}

// In a party the watchers' flag is the host's to confirm; the move waits for the answer, and an
// answer to another question ends the program.
TEST_F(DungeonScenario, AScriptAsksTheHostAndTheMoveWaits) {
    g_dungeonX = s::kWatchX - 1;
    g_dungeonY = s::kWatchY;
    g_facing = 2;
    SetCharFlag(g_ownChar, s::kDwarfFlag, true);
    world.SetFlagAnswer(s::kDwarfFlag, true);
    EnterDungeon();
    g_inParty = 1; // as a party's leader with one member
    g_party[0].playerIndex = 1;
    g_party[1].playerIndex = 9;
    const size_t before = SentCount();
    Forward();
    const auto sent = SentSince(before);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (Bytes{0x61, s::kDwarfFlag, 0, 0, 0}));
    ASSERT_TRUE(Run([] { return g_pendingContinuation == kContinueNone; }));
    EXPECT_TRUE(Said("A friend of Durgan. The watchers let you pass."));
    EXPECT_EQ(g_dungeonX, s::kWatchX);

    // The way back asks again; this time the host answers with another id.
    world.AnswerWithWrongId(true);
    TurnRight();
    TurnRight();
    Forward();
    TurnRight();
    TurnRight();
    Forward();
    ASSERT_TRUE(Run([] { return g_exitMessage != nullptr; }));
    EXPECT_STREQ(g_exitMessage, "Remote VQOM Server Query encountered broken sync.");
}

} // namespace
