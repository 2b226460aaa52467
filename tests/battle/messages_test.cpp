// The host's battle messages: what each does, and what is dropped because it names a slot, a
// type, a player or a square the client has no room for.
#include <cstring>
#include <filesystem>

#include "battle_fixture.h"
#include "common/program.h"
#include "world/dungeon/dungeon.h"
#include "world/files/game_module.h"

namespace {

using namespace battletest;

// Raw host messages go in through Send, PumpAll works off the events they queue, and the tests
// then read the battle's globals and the chat history. The first byte is the message type, and
// numbers wider than a byte come low byte first. Most tests begin with Start, which puts the
// player on the grid and switches to the battle screen. A message that is dropped must leave
// slots, squares and health as they were. Combatant slots run from 0 to 145 and squares from 0 to
// 11 on both axes, so many cases sit right at these limits.
class MessagesTest : public BattleTest {};

TEST_F(MessagesTest, AStartTheClientCannotDrawIsDroppedAndFreesTheDungeon) {
    for (const Bytes& bad : {BatStartPayload(5, 6, 1, 146), BatStartPayload(5, 6, 1, -1),
                             BatStartPayload(12, 6, 1, 0), BatStartPayload(5, 200, 1, 0)}) {
        g_currentScreen = SCR_DUNGEON;
        // Set as if a battle had been asked for. The dropped start must still clear it, or the
        // dungeon would go on waiting for a battle that never comes.
        g_battleRequested = 1;
        Send(bad);
        EXPECT_EQ(g_battleRequested, 0);
        EXPECT_EQ(g_inBattle, 0);
        EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    }
    g_battleRequested = 1;
    // The highest square and the highest slot are still valid.
    Start(11, 11, 4, 145);
    EXPECT_EQ(g_currentScreen, SCR_BATTLE);
    EXPECT_EQ(g_inBattle, 1);
    EXPECT_EQ(g_battleRequested, 0);
    EXPECT_TRUE(g_combatantPresent[145]);
    EXPECT_EQ(g_battleOccupied[11][11], 1);
    // A start gives no turn; that takes a message of its own, 0x4F.
    EXPECT_EQ(g_yourTurn, 0);
    EXPECT_NE(g_scratchBuffer, nullptr);
}

TEST_F(MessagesTest, SpawnsNeedASlotATypeAndRoomOnTheGrid) {
    Start(0, 0, 3, 0);
    struct Case {
        const char* what;
        Bytes payload;
        bool placed;
    };
    // A large monster covers its own square and the next one on both axes. From column or row 11
    // it would reach 12 and is refused, while from 10,10 it ends exactly in the corner.
    const Case cases[] = {
        {"an effect slot", SpawnPayload(3, 3, 3, 146, 0), false},
        {"a slot past the table", SpawnPayload(3, 3, 3, 4000, 0), false},
        {"a type past the table", SpawnPayload(3, 3, 3, 20, 60), false},
        {"off the grid", SpawnPayload(12, 3, 3, 20, 0), false},
        {"a large monster on the last column", SpawnPayload(11, 4, 3, 20, kOcularDemon), false},
        {"a large monster on the last row", SpawnPayload(4, 11, 3, 20, 52), false},
        {"the last slot", SpawnPayload(2, 2, 3, 145, 0), true},
        {"a large monster in the corner", SpawnPayload(10, 10, 3, 20, 54), true},
    };
    for (const Case& c : cases) {
        // Clears the player's slot and what earlier cases placed, so the count below is this spawn
        // alone.
        for (int& present : g_combatantPresent) present = 0;
        Send(c.payload);
        PumpAll();
        EXPECT_EQ(CountCombatants(), c.placed ? 1 : 0) << c.what;
    }
    // The last case is still standing: the monster was placed at 10,10 and is found on its far
    // corner too, so all its squares lead to it.
    EXPECT_EQ(FindCombatantAt(11, 11), 20);
}

TEST_F(MessagesTest, ASpawnIntoATakenSlotReleasesTheOldOccupant) {
    Start(0, 0, 3, 0);
    Send(SpawnPayload(2, 2, 3, 7, 5));
    PumpAll();
    // Reserved entries are left out, since their count field holds a mark and not a number of
    // users.
    uint32_t before = 0;
    for (const SharedPaletteEntry& e : g_sharedPalette)
        if (e.refCount != kPaletteReserved) before += e.refCount;
    // The same type goes into the same slot on another square. If the first load were not
    // released, its colours would be counted twice.
    Send(SpawnPayload(6, 6, 3, 7, 5));
    PumpAll();
    EXPECT_EQ(g_battleOccupied[2][2], 0) << "the old square is free";
    EXPECT_EQ(g_battleOccupied[6][6], 1);
    uint32_t after = 0;
    for (const SharedPaletteEntry& e : g_sharedPalette)
        if (e.refCount != kPaletteReserved) after += e.refCount;
    EXPECT_EQ(after, before) << "the old file's colours were given back";
    // Both spawns are counted, although the second replaced the first.
    EXPECT_EQ(g_foeCounts[5], 2);
}

TEST_F(MessagesTest, PlayersJoinOnceIntoFreeSlots) {
    Start(0, 0, 3, 0);
    // 209 is the highest player index accepted; 210 is refused below.
    std::strcpy(g_userTable[209].name, "Mira");
    g_userTable[209].charClass = 4;
    // After the type come x, y and facing, then the player index and the slot as 16-bit numbers.
    // The player is there without a call to PumpAll.
    Send({0x4E, 3, 3, 1, 209, 0, 9, 0});
    EXPECT_TRUE(g_combatantPresent[9]);
    EXPECT_EQ(g_combatants[9].playerIndex, 209);
    EXPECT_STREQ(GetCombatantName(9), "Mira");
    // The slot is taken, so the newcomer is told of and left out, and the first player keeps
    // square 3,3.
    Send({0x4E, 4, 4, 1, 208, 0, 9, 0});
    EXPECT_EQ(LastMessage(), "Got Add Player for slot allready in use.");
    EXPECT_EQ(g_combatants[9].x, 3);
    // One fault each: player index 210, slot 146, column 12.
    for (const Bytes& bad :
         {Bytes{0x4E, 4, 4, 1, 210, 0, 10, 0}, Bytes{0x4E, 4, 4, 1, 1, 0, 146, 0},
          Bytes{0x4E, 12, 4, 1, 1, 0, 10, 0}}) {
        Send(bad);
        EXPECT_FALSE(g_combatantPresent[10]);
    }
}

// A file that cannot be loaded leaves the combatant out; nothing ends the program.
TEST_F(MessagesTest, ACombatantWhoseFileFailsStaysAbsent) {
    // The archive is written again with two damaged entries, one of three bytes and one empty. The
    // archives are closed before the write and opened after it, so the loader reads the new
    // contents.
    assetgen::AssetSet set;
    assetgen::BuildAllAssets(set);
    set.Archive("ANIMS.RES").Add("ORC1.CAN", 0, {1, 2, 3});
    set.Archive("ANIMS.RES").Add("WARMAGE.CAN", 0, {});
    CloseResourceArchives();
    ASSERT_TRUE(set.WriteTo(dir));
    ASSERT_EQ(OpenResourceArchives(), nullptr);
    Start(0, 0, 3, 0);
    ClearChatHistory();
    Send(SpawnPayload(2, 2, 3, 7, 0, 2));
    PumpAll();
    EXPECT_FALSE(g_combatantPresent[7]);
    // The square must stay free, or an unseen combatant would block it.
    EXPECT_EQ(g_battleOccupied[2][2], 0);
    EXPECT_EQ(Messages()[0], kBadCanText);
    g_userTable[5].charClass = 4;
    Send({0x4E, 3, 3, 1, 5, 0, 9, 0});
    EXPECT_FALSE(g_combatantPresent[9]);
    // No message to exit with has been set, so the program goes on, still on the battle screen.
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_BATTLE);
}

TEST_F(MessagesTest, ResultsNamingUnknownSlotsOrSquaresAreDropped) {
    Start(5, 6, 1, 0);
    // An orc in slot 3 stands next to the player, so a result with valid fields would do its
    // damage.
    Send(SpawnPayload(5, 5, 3, 3, 0));
    PumpAll();
    // The spawn may have left messages, and the loop below expects none at all.
    ClearChatHistory();
    struct Case {
        const char* what;
        Bytes payload;
    };
    const Case cases[] = {
        {"attacker 146", ResultPayload(1, 146, 0, 5, 0, 1, 0, 5, 5, 3, 5, 6)},
        {"attacker -2", ResultPayload(1, -2, 0, 5, 0, 1, 0, 5, 5, 3, 5, 6)},
        {"target 300", ResultPayload(1, 3, 300, 5, 0, 1, 0, 5, 5, 3, 5, 6)},
        {"attacker off the grid", ResultPayload(1, 3, 0, 5, 0, 1, 0, 12, 5, 3, 5, 6)},
        {"target off the grid", ResultPayload(1, 3, 0, 5, 0, 1, 0, 5, 5, 3, 5, 200)},
        {"missile square off the grid", ResultPayload(4, 3, 0, 5, 0, 1, 0, 5, 5, 3, 12, 6)},
        {"spell square off the grid", SpellPayload(3, 0, 5, 1, 1, 0, 5, 5, 3, 5, 12)},
        {"a move of slot 146", MovePayload(0, 3, 5, 5, 146)},
        {"a move off the grid", MovePayload(0, 3, 5, 12, 3)},
        {"a melee result cut short", Bytes{0x50, 1, 3, 0, 0, 0, 5, 0, 0, 0, 0, 1}},
        {"a spell result cut short", Bytes{0x50, 5, 3, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 5}},
        {"a move cut short", Bytes{0x50, 0, 0, 0, 0, 3, 5}},
    };
    for (const Case& c : cases) {
        Send(c.payload);
        PumpAll();
        // The damage in the hit cases is 5, so a result that got through would show as 35.
        EXPECT_EQ(g_ownChar.health, 40) << c.what;
        EXPECT_TRUE(Messages().empty()) << c.what;
    }
    // Results of nobody and on nobody stay allowed; a target of -1 is air, whatever its bytes.
    Send(ResultPayload(1, 3, -1, 5, 0, 0, 0, 5, 5, 3, 0, 0));
    PumpAll();
    EXPECT_EQ(LastMessage(), "A Simple Orc hacks at air and misses.");
    Send(SpellPayload(3, -1, 5, 1, 1, 0, 5, 5, 3, 5, 4));
    PumpAll();
    // Damage at air is told but lands on nobody: the player's health drops only with the next
    // result.
    EXPECT_EQ(LastMessage(), "A Simple Orc casts Burn at air inflicting 5 damage points.");
    // The same blow as in the table with every field valid. 40 - 5 = 35 shows that the dropped
    // results failed by their bad field, and that neither result at air took health.
    Send(ResultPayload(1, 3, 0, 5, 0, 1, 0, 5, 5, 3, 5, 6));
    PumpAll();
    EXPECT_EQ(g_ownChar.health, 35);
}

TEST_F(MessagesTest, TurnsVitalsAndTheEnd) {
    Start(5, 6, 1, 0);
    // The two bytes after the type are the actions per turn and whether fleeing is allowed.
    Send({0x4F, 3, 1});
    EXPECT_EQ(g_yourTurn, 1);
    EXPECT_EQ(g_mayFlee, 1);
    EXPECT_EQ(g_combatants[0].actionsPerTurn, 3);
    // Vitals outside a party change nothing; in one they reach the member's slot.
    g_party[2] = {10, 20, 5, 9, 44};
    // Health 7 and essence 3 as 32-bit numbers, then 44 as a 16-bit number. The member is found by
    // that 44, the last field of the party entry, and not by a position in the party.
    const Bytes vitals = {0x52, 7, 0, 0, 0, 3, 0, 0, 0, 44, 0};
    Send(vitals);
    EXPECT_EQ(g_party[2].health, 10);
    g_inParty = 1;
    g_ownPartySlot = 0;
    Send(vitals);
    EXPECT_EQ(g_party[2].health, 7);
    EXPECT_EQ(g_party[2].essence, 3);
    // Vitals are taken on the town map as well, not just in battle.
    g_currentScreen = SCR_TOWN_MAP;
    Send({0x52, 1, 0, 0, 0, 2, 0, 0, 0, 44, 0});
    EXPECT_EQ(g_party[2].health, 1);
    // The end: told only when the battle ended somewhere else than the battle screen or the town.
    ClearChatHistory();
    // The player is on the town map here, so the end is silent but still clears the battle flag.
    Send({0x51});
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(g_inBattle, 0);
    // Both flags are set by hand to repeat the end on the dungeon screen, where it is told and
    // also clears the open request.
    g_inBattle = 1;
    g_battleRequested = 1;
    g_currentScreen = SCR_DUNGEON;
    Send({0x51});
    EXPECT_EQ(LastMessage(), "The battle is over.");
    EXPECT_EQ(g_battleRequested, 0);
    // The last message is unchanged, so this move said nothing. The same bytes on the town map
    // below give an error text instead.
    Send({0x50, 0, 0, 0, 0, 3, 5, 5, 3, 0});
    EXPECT_EQ(LastMessage(), "The battle is over.") << "a move on the dungeon screen is ignored";
    g_currentScreen = SCR_TOWN_MAP;
    Send({0x50, 0, 0, 0, 0, 3, 5, 5, 3, 0});
    EXPECT_EQ(LastMessage(), "**BatMoveAction State Invalidation Error #1");
}

// The own death by a blow frees what the battle held, as a death on lava does.
TEST_F(MessagesTest, DeathByABlowFreesTheBattleAndGoesToTown) {
    // The place to go back to after death; g_dungeonX is checked against it below.
    g_restoreX = 2, g_restoreY = 3, g_restoreLevel = 1;
    g_battlePending = 1;
    Start(5, 6, 1, 0);
    Send(SpawnPayload(5, 5, 3, 3, 0));
    PumpAll();
    ClearChatHistory();
    // 45 damage is more than the 40 health, and the result also carries the death flag.
    Send(ResultPayload(1, 3, 0, 45, 0, 1, 1, 5, 5, 3, 5, 6));
    PumpAll();
    // Searched for in the whole history, because dying may add further messages after it.
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), "You were killed by the Simple Orc!"),
              Messages().end());
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_EQ(CountCombatants(), 0);
    uint32_t counted = 0;
    for (const SharedPaletteEntry& e : g_sharedPalette)
        if (e.refCount != kPaletteReserved) counted += e.refCount;
    // Every colour taken during the battle has been given back, the player's as well as the orc's.
    EXPECT_EQ(counted, 0u);
    // The player arrives in town with full health, not with what the blow left.
    EXPECT_EQ(g_ownChar.health, 40);
    EXPECT_EQ(g_battlePending, 0);
    EXPECT_EQ(g_dungeonX, 2);
    EXPECT_EQ(LastSent(), (Bytes{0x10, 0, 0, 0, 0})) << "the player left the dungeon";
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    // The next battle starts clean.
    Start(1, 1, 1, 4);
    // The count takes in every slot that a start fills, not only the player's. A combatant left
    // over from the lost battle, such as the orc in slot 3, would raise it.
    EXPECT_EQ(CountCombatants(), 12);
}

// An entry that the archive cannot read whole is no file, however large it says it is.
TEST_F(MessagesTest, AnEntryCutShortByItsArchiveIsNoFile) {
    CloseResourceArchives();
    const std::string anims = dir + "/ANIMS.RES";
    // The cut takes 100 bytes from the end of the archive and so from its last entry, whose
    // recorded size stays as it was.
    std::filesystem::resize_file(anims, std::filesystem::file_size(anims) - 100);
    // The archive still opens, so the shortage only comes to light when the entry is read.
    ASSERT_EQ(OpenResourceArchives(), nullptr);
    ClearChatHistory();
    LoadCanFile("ARROW.CAN", 20); // the last entry written
    EXPECT_FALSE(g_combatantPresent[20]);
    EXPECT_EQ(LastMessage(), kBadCanText);
}

// What a battle that ends leaves behind: no open list, no sheet, no box.
TEST_F(MessagesTest, AListOpenWhenTheBattleEndsGoesWithIt) {
    // One known spell, so that the list has something to show.
    g_ownChar.knownSpells[0] = 1;
    Start(5, 6, 1, 0);
    Send(SpawnPayload(2, 2, 3, 3, 0));
    // It must be the player's turn before the click can open the spell list.
    Send({0x4F, 1, 0});
    PumpAll();
    BattleScreenClick(590, 420);
    ASSERT_NE(g_battleSpellList, nullptr);
    // This message takes the player off the battle screen while the list is still open.
    Send({0x34, 1, 0, 0, 0, 1, 0, 0, 0});
    PumpAll();
    EXPECT_NE(g_currentScreen, SCR_BATTLE);
    EXPECT_EQ(g_battleSpellList, nullptr);
    Start(5, 6, 1, 0);
    // If the list's button had outlived the battle, this click would turn on the cast mode in the
    // new one.
    BattleScreenClick(300, 325); // where the list's Cast was: nothing is there now
    EXPECT_EQ(g_castMode, 0);
}

TEST_F(MessagesTest, ARefreshedRecordRedrawsTheOwnPanel) {
    Start(5, 6, 1, 0);
    // The left edge and the pixel row of the health bar in the player's own panel.
    const int bx = kPartyPanels[0].minx + 2, row = kPartyPanels[0].miny - 3 + 22;
    // Full health, 40 of 40, fills the bar up to offset 52. Rows of the frame are 640 pixels long.
    EXPECT_EQ(kit::ShownFrame().pixels[row * 640 + bx + 2 + 52], 244);
    CharRecord record = g_ownChar;
    record.health = 20; // of 40
    // Two bytes come before the record, the first of them the message type; the record follows
    // byte for byte.
    Bytes refresh(2 + sizeof record, 0);
    refresh[0] = 0x3E;
    std::memcpy(refresh.data() + 2, &record, sizeof record);
    Send(refresh);
    EXPECT_EQ(g_ownChar.health, 20);
    // 52 * 20 / 40 = 26, so offset 26 is the last one filled and 27 is not. No events are pumped
    // in between: the message itself redraws the panel.
    EXPECT_EQ(kit::ShownFrame().pixels[row * 640 + bx + 2 + 26], 244);
    EXPECT_NE(kit::ShownFrame().pixels[row * 640 + bx + 2 + 27], 244);
}

} // namespace
