// The interpreter as one table of byte strings: every opcode and condition token, bad operands,
// jumps outside the code, to the result, the state and the bytes sent; then the trigger runs,
// resumption, the turn cap and the fatal texts.
#include <functional>
#include <string>
#include <vector>

#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/script/npc_talk.h"
#include "world/script/script.h"
#include "world_unit.h"

namespace {

using namespace worldtest;
using assetgen::ScriptAsm;
namespace sc = assetgen::sc;
namespace sv = assetgen::sv;

Bytes Code(const ScriptAsm& a) { return a.Build(); }
// Builds byte strings by hand for code that stops in the middle of an operand, such as {0xFF,
// 0x01}: a GOTO with one of its two position bytes.
Bytes Raw(std::initializer_list<uint8_t> bytes) { return bytes; }

// A comparison that is true: 224 long, relation, 224 long.
ScriptAsm IfThen(const assetgen::ScriptCond& cond) {
    // Turns a condition's outcome into the script's result, so a row needs no state to look at.
    // True falls through to END 1 and gives kExecEnd; false jumps to the label and gives
    // kExecEnd0. A malformed condition or one that has to wait shows up as its own result instead.
    return ScriptAsm().If(cond, "false").End(1).Label("false").End(0);
}

// One row of a table, filled by position. A row that needs a later field must fill the ones before
// it, with {} for no messages and nullptr for no function. RunCases reads it: setup runs before
// the code, check after the result and the messages have been compared.
struct Case {
    const char* what;
    // Holds the code alone. RunCases adds the zero byte that follows it, so a row must not count
    // that byte or write it itself.
    Bytes code;
    int result;
    // Compared in full and in order, so a row that leaves this empty asserts that the script sent
    // nothing.
    Messages sent = {};
    std::function<void()> setup = nullptr;
    std::function<void()> check = nullptr;
    int screen = SCR_DUNGEON;
    // The defaults stand for the player's own move trigger at (12, 12) on level 0. The fourth
    // value is the trigger kind (1 in the move rows, 3 in the turn rows), the fifth is 0 when
    // another member fired it, the seventh is the trigger's argument and the eighth a member's
    // timer. Opcode 153 sends all eight as four-byte numbers, low byte first.
    ScriptContext context = {12, 12, 0, 1, 1, 2, 1, 0};
};

// Loads one small module per test, then lets RunCases put the global state back before each row.
// Scripts work on globals such as g_ownChar, g_party and g_suspendedScript, so without that a row
// would start from what the row before it left behind.
class Interpreter : public WorldUnit {
protected:
    void SetUp() override {
        WorldUnit::SetUp();
        // The teleport rows depend on this module having level 1 but no level 2: one row changes
        // to level 1, another expects level 2 to be refused.
        assetgen::ModuleDesc d = OpenModule({1, 3});
        // Only these text numbers exist. The rows for texts and choices use 5 to 9, and the row
        // for an unknown text needs 55 to stay undefined.
        d.strings = {{5, "Five."}, {6, "Who?"}, {7, "Yes"}, {8, "No"}, {9, "Maybe"}};
        LoadModule(d);
    }
    // Puts back the state that scripts read or change. A module must be loaded first, because the
    // level map is fetched again from it. Many expected numbers in the tables come from the values
    // set here, so changing one means changing its rows: gold 500 plus 100000 gives the expected
    // 100500, and health 30 less 5 gives 25.
    void Reset() {
        g_ownChar.health = g_ownChar.maxHealth = 30;
        g_ownChar.essence = g_ownChar.maxEssence = 10;
        g_ownChar.gold = 500;
        g_ownChar.level = 7;
        g_ownChar.strength = 12;
        // Kept apart from strength so that token 106 proves it adds the two: 12 + 2 = 14.
        g_ownChar.strengthBonus = 2;
        g_ownChar.race = 3;
        g_ownChar.charClass = 4;
        g_ownChar.modulePoints = 0;
        // Each class gets a level of its own, 10 to 15, so a token that reads the wrong entry
        // fails. War Mage expects 14, which is entry 4, and Mystic expects 15, which is entry 5.
        for (int i = 0; i < 6; ++i) g_ownChar.classLevels[i] = int16_t(10 + i);
        std::fill(std::begin(g_ownChar.flagBits), std::end(g_ownChar.flagBits), 0);
        std::fill(std::begin(g_ownChar.counters), std::end(g_ownChar.counters), 0);
        // An empty slot holds item id -1, which the row for taking an item checks afterwards. Worn
        // and pack slots are both emptied, since the item conditions look at either.
        for (int slot = 0; slot < kItemSlotCount; ++slot)
            ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
        g_inParty = 0;
        g_ownPartySlot = 0;
        // An index of -1 marks a party slot as free. JoinParty fills two of them, which is where
        // the party size of 2 comes from.
        for (PartySlot& s : g_party) s.playerIndex = -1;
        g_battlePending = 0;
        g_dialogueChoice = -1;
        g_pendingContinuation = kContinueNone;
        g_pendingScreenSwitch = 0;
        g_inputBlocked = 0;
        // Drops a script left waiting by an earlier row, so that a check with ScriptSuspended sees
        // only what its own row did.
        g_suspendedScript = SuspendedScript{};
        g_dungeonX = 12;
        g_dungeonY = 12;
        g_dungeonLevel = 0;
        g_facing = 1;
        // Needed after a row that teleported to level 1: setting g_dungeonLevel alone would leave
        // that level's map in place.
        LoadLevelMap(0);
        // Filled with 0xFF so that the teleport row can see a reveal as a byte that turned to 0.
        g_exploredMap.fill(0xFF);
        g_skipNextView = 0;
        g_exitMessage = nullptr;
        ClearChatHistory();
    }
    // Makes a party of two with the player in slot 0. The picture row treats that slot as the
    // leader, who tells the others. Called from a row's setup, it runs after Reset has emptied the
    // party.
    static void JoinParty() {
        g_inParty = 1;
        g_party[0].playerIndex = 1;
        g_party[1].playerIndex = 9;
    }
    // Matches a whole chat line, not a part of it, among the entries below count. Reset clears the
    // history, so a hit comes from the current row.
    static bool Shown(const std::string& text) {
        for (int i = 0; i < g_chatHistory.count; ++i)
            if (text == g_chatHistory.entries[size_t(i)].text.get()) return true;
        return false;
    }

    // Runs each row from a fresh state. The order matters: Reset comes before setup, which changes
    // the defaults, and DropSent comes after both, so that only messages from the script itself
    // are compared.
    void RunCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Reset();
            g_currentScreen = c.screen;
            if (c.setup) c.setup();
            DropSent();
            Bytes code = c.code;
            // Taken before the zero is added, so the interpreter is told the code's own length.
            // For the row {0x00} the length is 1 and END finds its operand in the added byte,
            // giving kExecEnd0. For the empty row the length is 0 while the pointer still refers
            // to a real byte.
            const auto length = static_cast<int32_t>(code.size());
            code.push_back(0);
            // A copy for each row, so nothing a run does to its context can reach the table.
            ScriptContext context = c.context;
            EXPECT_EQ(ExecuteScript(code.data(), length, context, nullptr, 1), c.result);
            EXPECT_EQ(Sent(), c.sent);
            if (c.check) c.check();
        }
    }
};

TEST_F(Interpreter, Opcodes) {
    // The message for a flag change: 0x66, then 1 for set or 0 for cleared, then the flag number
    // in four bytes, low byte first.
    const Bytes flagOn5 = {0x66, 1, 5, 0, 0, 0};
    // Rows are named by the opcode in decimal. Running off the end, a jump outside the code or a
    // cut operand gives kExecEnd, not an error; an unknown opcode gives kExecBadOpcode. After a
    // teleport, running off the end gives kExecTeleported, but an explicit END 0 still gives
    // kExecEnd0. In the loop that teleported, the teleport takes three bytes, so GotoPos(3) jumps
    // to itself until the step budget stops it, and the one message shows the teleport ran once.
    const std::vector<Case> cases = {
        {"END 0", Code(ScriptAsm().End(0)), kExecEnd0},
        {"END 1", Code(ScriptAsm().End(1)), kExecEnd},
        {"END reads the zero after the code", Raw({0x00}), kExecEnd0},
        {"running off the end", Code(ScriptAsm().Text(5)), kExecEnd},
        {"an empty code", Raw({}), kExecEnd},
        {"GOTO forward skips", Code(ScriptAsm().Goto("on").End(1).Label("on").End(0)), kExecEnd0},
        {"GOTO outside ends", Code(ScriptAsm().GotoPos(900).End(0)), kExecEnd},
        {"GOTO before the start ends", Code(ScriptAsm().GotoPos(-5).End(0)), kExecEnd},
        {"GOTO with its operand cut off", Raw({0xFF, 0x01}), kExecEnd},
        {"GOTO to itself ends after the step budget", Code(ScriptAsm().GotoPos(0)), kExecEnd},
        {"a loop still teleported",
         Code(ScriptAsm().TeleportQuiet(3, 3).GotoPos(3)),
         kExecTeleported,
         {{0x00, 3, 3, 0, 1}}},
        {"IF true goes on", Code(IfThen(sc::Compare(sv::Long(3), 'p', sv::Long(3)))), kExecEnd},
        {"IF false jumps", Code(IfThen(sc::Compare(sv::Long(3), 'q', sv::Long(3)))), kExecEnd0},
        {"IF false to the end", Code(ScriptAsm().IfTo(sc::Never(), 10).End(0)), kExecEnd},
        {"IF malformed", Code(ScriptAsm().If({{2}}, "x").Label("x").End(0)), kExecBadCondition},
        {"IF with its condition cut off", Raw({0x01, 0x05, 0x00, 0xE0, 1}), kExecEnd},
        {"IF with no condition", Raw({0x01, 0x05, 0x00}), kExecEnd},
        {"9 clears and reports",
         Code(ScriptAsm().ReportClearFlag(5)),
         kExecEnd,
         {{0x66, 0, 5, 0, 0, 0}},
         [] { SetCharFlag(g_ownChar, 5, true); },
         [] { EXPECT_FALSE(GetCharFlag(g_ownChar, 5)); }},
        {"9 beyond the flags does nothing", Code(ScriptAsm().ReportClearFlag(7200)), kExecEnd},
        {"9 below the flags does nothing", Code(ScriptAsm().ReportClearFlag(-1)), kExecEnd},
        {"9 with its operand cut off", Raw({0x09, 0x05}), kExecEnd},
        {"14 off the conversation sets the texts only",
         Code(ScriptAsm().Choice3(6, 7, 8, 9)),
         kExecEnd,
         {},
         nullptr,
         [] {
             // The question and the answers are filled in even off the conversation screen. The
             // mode stays 0 and nothing waits, so the script goes on and runs off its end.
             EXPECT_STREQ(g_npcQuestion.data(), "Who?");
             EXPECT_STREQ(g_npcAnswers[2].data(), "Maybe");
             EXPECT_EQ(g_npcAnswerCount, 3);
             EXPECT_EQ(g_npcMode, 0);
             EXPECT_FALSE(ScriptSuspended());
         }},
        {"14 on the conversation waits",
         Code(ScriptAsm().Choice3(6, 7, 8, 9).End(0)),
         kExecSuspended,
         {},
         nullptr,
         [] {
             EXPECT_EQ(g_npcMode, 1);
             // The opcode byte and four two-byte text numbers make 9, so the script goes on right
             // after the choice. Both positions are equal because a choice has no branch of its
             // own; a script can read the answer later through token 237.
             EXPECT_EQ(g_suspendedScript.resumePos, 9);
             EXPECT_EQ(g_suspendedScript.jumpTarget, 9);
         },
         SCR_NPC_TALK},
        {"44 on the conversation waits",
         Code(ScriptAsm().Choice2(6, 7, 8).End(0)),
         kExecSuspended,
         {},
         nullptr,
         [] { EXPECT_EQ(g_npcAnswerCount, 2); },
         SCR_NPC_TALK},
        {"16 to another level",
         Code(ScriptAsm().TeleportLevel(4, 5, 1)),
         kExecTeleported,
         {{0x00, 4, 5, 1, 1}},
         nullptr,
         [] { EXPECT_EQ(g_dungeonLevel, 1); }},
        {"16 to a missing level does nothing",
         Code(ScriptAsm().TeleportLevel(4, 5, 2)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_EQ(g_dungeonLevel, 0); }},
        {"16 off the map does nothing", Code(ScriptAsm().TeleportLevel(25, 5, 1)), kExecEnd},
        {"16 then END 0 reports no teleport",
         Code(ScriptAsm().TeleportLevel(4, 5, 1).End(0)),
         kExecEnd0,
         {{0x00, 4, 5, 1, 1}}},
        {"18 within the level",
         Code(ScriptAsm().TeleportQuiet(3, 4)),
         kExecTeleported,
         {{0x00, 3, 4, 0, 1}},
         nullptr,
         [] { EXPECT_FALSE(Shown("A Teleport!")); }},
        {"18 to 100 is the surface", Code(ScriptAsm().TeleportQuiet(100, 4).End(0)), kExecLeave},
        {"18 off the map does nothing",
         Code(ScriptAsm().TeleportQuiet(30, 4)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_EQ(g_dungeonX, 12); }},
        {"28 announces", Code(ScriptAsm().Teleport(3, 24)), kExecTeleported, {{0x00, 3, 24, 0, 1}}},
        {"28 reveals the wall that fired it",
         Code(ScriptAsm().Teleport(3, 3)),
         kExecTeleported,
         {{0x00, 3, 3, 0, 1}},
         nullptr,
         [] { EXPECT_EQ(g_exploredMap[12 * 104 + 12 * 4 + 1], 0); },
         SCR_DUNGEON,
         {12, 12, 0, 5, 1, 1, 4, 0}},
        {"28 reveals inside the explored map only",
         Code(ScriptAsm().Teleport(3, 3)),
         kExecTeleported,
         {{0x00, 3, 3, 0, 1}},
         nullptr,
         nullptr,
         SCR_DUNGEON,
         {40, -3, 0, 1, 1, 2, 1, 0}},
        {"28 with an operand cut off", Raw({28, 3}), kExecEnd},
        {"19 leaves", Code(ScriptAsm().LeaveDungeon().End(0)), kExecLeave},
        {"20 dies", Code(ScriptAsm().Die().End(0)), kExecDied},
        {"21 pauses",
         Code(ScriptAsm().Pause(5)),
         kExecEnd,
         {},
         [] { headless::AdvanceClock(0); },
         nullptr},
        {"22 outside a party",
         Code(ScriptAsm().SayToParty(5)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_TRUE(Shown("Five.")); }},
        {"22 in a party",
         Code(ScriptAsm().SayToParty(5)),
         kExecEnd,
         {{0x54, 5, 0, 0, 0}},
         JoinParty},
        {"24 sets and acknowledges",
         Code(ScriptAsm().AckSetFlag(300)),
         kExecEnd,
         {{0x3C, 1, 0x2C, 0x01}},
         nullptr,
         [] { EXPECT_TRUE(GetCharFlag(g_ownChar, 300)); }},
        {"25 clears and acknowledges",
         Code(ScriptAsm().AckClearFlag(7199)),
         kExecEnd,
         {{0x3C, 0, 0x1F, 0x1C}}},
        {"26 battle ends the script",
         Code(ScriptAsm().Battle(77).AckSetFlag(1)),
         kExecEnd,
         {},
         nullptr,
         [] {
             // The battle is only marked as pending, and the script stops there. Had it gone on,
             // AckSetFlag(1) would have sent a 0x3C message, and this row expects none.
             EXPECT_EQ(g_battlePending, 1);
             // Without a group the value is -1; the row for opcode 155 passes group 4 and expects
             // to find it here.
             EXPECT_EQ(g_battleMonsterGroup, -1);
             EXPECT_EQ(g_battleEncounter, 77);
         }},
        {"34 the tavern: leaves the level, asks for the entry and waits",
         Code(ScriptAsm().Tavern(3)),
         kExecEnd,
         {{0x10, 0, 0, 0, 0}, {0x1A, 0, 0, 0, 0, 3}},
         nullptr,
         [] {
             // The wait is kept in the pending continuation, not in the suspended script, which is
             // why this row expects kExecEnd and not kExecSuspended.
             EXPECT_EQ(g_pendingContinuation, kContinueTavern);
             EXPECT_EQ(g_pendingScreen, SCR_TAVERN);
             // For operand 3 the picture expected is number 4, while the message carries the 3
             // unchanged.
             EXPECT_STREQ(g_tavernPicture, "TAV4.PCX");
         }},
        {"35 sets and reports", Code(ScriptAsm().ReportSetFlag(5)), kExecEnd, {flagOn5}},
        {"39 asks for an item", Code(ScriptAsm().GiveItem(16)), kExecEnd, {{0x3F, 16, 0}}},
        {"40 takes an item",
         Code(ScriptAsm().TakeItem(1)),
         kExecEnd,
         {{0x40, 20, 1, 0, g_itemTable[1].kind}},
         [] { ItemSlotPtr(&g_ownChar, 20)->itemId = 1; },
         [] { EXPECT_EQ(ItemSlotPtr(&g_ownChar, 20)->itemId, -1); }},
        {"40 without the item", Code(ScriptAsm().TakeItem(1)), kExecEnd},
        {"40 past the item table", Code(ScriptAsm().TakeItem(900)), kExecEnd},
        {"47 points",
         Code(ScriptAsm().Points(-3)),
         kExecEnd,
         {{0x5E, 0xFD}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.modulePoints, -3); }},
        {"47 points stop at the field's end",
         Code(ScriptAsm().Points(100)),
         kExecEnd,
         {{0x5E, 100}},
         [] { g_ownChar.modulePoints = 32700; },
         [] { EXPECT_EQ(g_ownChar.modulePoints, 32767); }},
        {"48 a picture on the dungeon screen",
         Code(ScriptAsm().PictureLocal(1)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_EQ(g_skipNextView, 1); }},
        {"48 an unknown picture",
         Code(ScriptAsm().PictureLocal(2)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_EQ(g_skipNextView, 0); }},
        {"50 script call 3",
         Code(ScriptAsm().Call3(9, 4)),
         kExecEnd,
         {{0x64, 9, 0, 4, 0xFF, 0xFF, 3}}},
        {"51 sound for all", Code(ScriptAsm().Sound(2)), kExecEnd, {{0x53, 1, 2, 0}}},
        {"52 music for all", Code(ScriptAsm().Music(1)), kExecEnd, {{0x53, 2, 1, 0}}},
        {"53 script call 1",
         Code(ScriptAsm().Call1(9, 4, 5, 6)),
         kExecEnd,
         {{0x64, 9, 0, 1, 4, 5, 6}}},
        {"57, 78, 119, 154 and 228 do nothing", Raw({57, 1, 2, 78, 1, 2, 3, 119, 154, 228, 1, 2}),
         kExecEnd},
        {"69 signal", Code(ScriptAsm().Signal()), kExecEnd, {{0x65}}},
        {"76 health",
         Code(ScriptAsm().Stat(0, -5)),
         kExecEnd,
         {{0x55, 0, 0xFB, 0xFF}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.health, 25); }},
        {"76 health below 0 kills, unsent", Code(ScriptAsm().Stat(0, -31).End(0)), kExecDied},
        {"76 health capped",
         Code(ScriptAsm().Stat(0, 50)),
         kExecEnd,
         {{0x55, 0, 50, 0}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.health, 30); }},
        {"76 maximum health caps health",
         Code(ScriptAsm().Stat(1, -10)),
         kExecEnd,
         {{0x55, 1, 0xF6, 0xFF}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.health, 20); }},
        {"76 essence within 0 and the maximum",
         Code(ScriptAsm().Stat(2, -50)),
         kExecEnd,
         {{0x55, 2, 0xCE, 0xFF}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.essence, 0); }},
        {"76 maximum essence caps essence",
         Code(ScriptAsm().Stat(3, -4)),
         kExecEnd,
         {{0x55, 3, 0xFC, 0xFF}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.essence, 6); }},
        {"76 strength saturates",
         Code(ScriptAsm().Stat(4, 30000)),
         kExecEnd,
         {{0x55, 4, 0x30, 0x75}},
         [] { g_ownChar.strength = 10000; },
         [] { EXPECT_EQ(g_ownChar.strength, 32767); }},
        {"76 the Scout's class level",
         Code(ScriptAsm().Stat(12, 2)),
         kExecEnd,
         {{0x55, 12, 2, 0}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.classLevels[2], 14); }},
        {"76 a stat outside 0..16", Code(ScriptAsm().Stat(17, 2)), kExecEnd},
        {"82 a sound for this client", Code(ScriptAsm().SoundLocal(1)), kExecEnd},
        {"85 full health",
         Code(ScriptAsm().Heal()),
         kExecEnd,
         {{0x53, 3, 0, 0}},
         [] { g_ownChar.health = 1; },
         [] { EXPECT_EQ(g_ownChar.health, 30); }},
        {"86 full essence",
         Code(ScriptAsm().RestoreEssence()),
         kExecEnd,
         {{0x53, 4, 0, 0}},
         [] { g_ownChar.essence = 1; },
         [] { EXPECT_EQ(g_ownChar.essence, 10); }},
        {"120 a text",
         Code(ScriptAsm().Text(5)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_TRUE(Shown("Five.")); }},
        {"120 an unknown text",
         Code(ScriptAsm().Text(55)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_TRUE(Shown("Error retrieving String #55")); }},
        {"129 counts up",
         Code(ScriptAsm().IncCounter(99)),
         kExecEnd,
         {{0x5F, 0, 99, 0}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.counters[99], 1); }},
        {"129 beyond the counters", Code(ScriptAsm().IncCounter(100)), kExecEnd},
        {"145 counts down, wrapping",
         Code(ScriptAsm().DecCounter(3)),
         kExecEnd,
         {{0x5F, 1, 3, 0}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.counters[3], 255); }},
        {"135 a song for this client", Code(ScriptAsm().MusicLocal(1)), kExecEnd},
        {"153 the trigger goes to the party",
         Code(ScriptAsm().PartyTrigger()),
         kExecEnd,
         {{0x60, 12, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
           1,    0,  0, 0, 2, 0,  0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}},
        {"153 from a member's trigger does nothing",
         Code(ScriptAsm().PartyTrigger()),
         kExecEnd,
         {},
         nullptr,
         nullptr,
         SCR_DUNGEON,
         {12, 12, 0, 1, 0, 2, 1, 0}},
        {"155 battle with a group",
         Code(ScriptAsm().BattleGroup(4, 9).End(0)),
         kExecEnd,
         {},
         nullptr,
         [] { EXPECT_EQ(g_battleMonsterGroup, 4); }},
        {"163 off the conversation", Code(ScriptAsm().ClearPanel()), kExecEnd},
        {"168 a picture, told to the party by its leader",
         Code(ScriptAsm().Picture(1)),
         kExecEnd,
         {{0x53, 0, 1, 0}},
         JoinParty},
        {"168 off the dungeon screen",
         Code(ScriptAsm().Picture(1)),
         kExecEnd,
         {},
         JoinParty,
         nullptr,
         SCR_TOWN_MAP},
        {"170 starts the timer",
         Code(ScriptAsm().StartTimer()),
         kExecEnd,
         {},
         [] { g_dungeonTimer = {}; },
         [] { EXPECT_NE(g_dungeonTimer.startTick, 0u); }},
        {"223 off the conversation", Code(ScriptAsm().Continue().End(0)), kExecEnd0},
        {"223 on the conversation waits",
         Code(ScriptAsm().Continue().End(0)),
         kExecSuspended,
         {},
         nullptr,
         [] { EXPECT_EQ(g_npcMode, 2); },
         SCR_NPC_TALK},
        {"238 gold",
         Code(ScriptAsm().StatLong(15, 100000)),
         kExecEnd,
         {{0x55, 15, 0xA0, 0x86}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.gold, 100500); }},
        {"238 gold saturates",
         Code(ScriptAsm().StatLong(15, 2147483647)),
         kExecEnd,
         {{0x55, 15, 0xFF, 0xFF}},
         nullptr,
         [] { EXPECT_EQ(g_ownChar.gold, 2147483647); }},
        {"241 sets a counter",
         Code(ScriptAsm().SetCounter(7, 200)),
         kExecEnd,
         {{0x5F, 2, 7, 0, 200}}},
        {"241 beyond the counters", Code(ScriptAsm().SetCounter(150, 2)), kExecEnd},
        {"opcode 2", Raw({2}), kExecBadOpcode},
        {"opcode 8", Raw({8}), kExecBadOpcode},
        {"opcode 10", Raw({10}), kExecBadOpcode},
        {"opcode 13", Raw({13}), kExecBadOpcode},
        {"opcode 15", Raw({15}), kExecBadOpcode},
        {"opcode 200 after a text", Code(ScriptAsm().Text(5).Byte(200)), kExecBadOpcode},
    };
    // Some rows send something other than what they store. Gold rises by the full 100000
    // (0x186A0), but the message holds only its low 16 bits, 0xA0 0x86. Health is capped at 30
    // while the message still says 50. Points and gold stop at the ends of their fields (32767 and
    // 2147483647), but a counter wraps: 0 less 1 becomes 255. In the reveal rows a square takes
    // four bytes and a map row 104, so (40, -3) would land at -152 and must be refused.
    RunCases(cases);
}

TEST_F(Interpreter, ConditionTokens) {
    // Puts the token on the left and a plain number on the right. As the rows show, p holds for
    // equal values and q does not; r is greater (30 against 29, not 30), z is less (10 against
    // 11), { is at least (10 against 10, not 30 against 31) and | is at most (7 against 7, not 30
    // against 29).
    auto cmp = [](uint8_t token, char rel, int32_t v) {
        return Code(IfThen(sc::Compare(sv::Token(token), rel, sv::Long(v))));
    };
    // The two ends of IfThen. A condition that is cut off also ends in kExecEnd, so the rows named
    // "cut off" spell out that result instead of T: the script stopped there and nothing was found
    // true.
    const int T = kExecEnd, F = kExecEnd0;
    // Tokens 31 and 32 share the context's argument: for a move 31 gives it and 32 gives 100, for
    // a turn it is the other way round. The rows with their own context change the trigger kind,
    // the argument, or the mark and timer of another member.
    std::vector<Case> cases = {
        {"17 party size alone", cmp(17, 'p', 1), T},
        {"17 party size", cmp(17, 'p', 2), T, {}, JoinParty},
        {"30 facing", cmp(30, 'p', 1), T},
        {"31 a move's direction", cmp(31, 'p', 1), T},
        {"31 re-run", cmp(31, 'p', 6), T, {}, nullptr, nullptr, SCR_DUNGEON,
         {12, 12, 0, 1, 1, 2, 6, 0}},
        {"31 a turn's argument is 100", cmp(31, 'p', 100), T, {}, nullptr, nullptr, SCR_DUNGEON,
         {12, 12, 0, 3, 1, 3, 7, 0}},
        {"32 a turn's argument", cmp(32, 'p', 7), T, {}, nullptr, nullptr, SCR_DUNGEON,
         {12, 12, 0, 3, 1, 3, 7, 0}},
        {"32 a move's is 100", cmp(32, 'p', 100), T},
        {"33 own party position", cmp(33, 'p', 1), T},
        {"38 gold", cmp(38, 'p', 500), T},
        {"41 health", cmp(41, 'p', 30), T},
        {"42 maximum health", cmp(42, 'r', 29), T},
        {"43 maximum essence", cmp(43, 'z', 11), T},
        {"65 essence", cmp(65, '{', 10), T},
        {"79 character level", cmp(79, '|', 7), T},
        {"81 Warrior on the left", cmp(81, 'p', 10), T},
        {"95 Warrior", cmp(95, 'p', 10), T},
        {"89 War Mage", cmp(89, 'p', 14), T},
        {"92 Mystic", cmp(92, 'p', 15), T},
        {"93 Brigand", cmp(93, 'p', 13), T},
        {"94 Questor", cmp(94, 'p', 11), T},
        {"106 strength and bonus", cmp(106, 'p', 14), T},
        {"107 constitution", cmp(107, 'p', 0), T},
        {"108 dexterity", cmp(108, 'p', 0), T},
        {"109 resistance", cmp(109, 'p', 0), T},
        {"110 wisdom", cmp(110, 'p', 0), T},
        {"138 a member's timer", cmp(138, 'p', 33), T, {}, nullptr, nullptr, SCR_DUNGEON,
         {12, 12, 0, 1, 0, 2, 1, 33}},
        {"165 race", cmp(165, 'p', 3), T},
        {"197 class", cmp(197, 'p', 4), T},
        {"237 the last choice", cmp(237, 'p', -1), T},
        {"relation q", cmp(41, 'q', 30), F},
        {"relation r", cmp(41, 'r', 30), F},
        {"relation z", cmp(41, 'z', 30), F},
        {"relation {", cmp(41, '{', 31), F},
        {"relation |", cmp(41, '|', 29), F},
        {"compared as signed", Code(IfThen(sc::Compare(sv::Long(-1), 'z', sv::Long(0)))), T},
        {"another relation byte", cmp(41, 'a', 30), kExecBadCondition},
        {"81 on the right",
         Code(IfThen(sc::Compare(sv::Long(10), 'p', sv::Token(81)))), kExecBadCondition},
        {"a predicate on the right",
         Code(IfThen(sc::Compare(sv::Long(1), 'p', sv::Token(111)))), kExecBadCondition},
        {"an unknown token", Code(IfThen({{250}})), kExecBadCondition},
        {"63 has the item", Code(IfThen(sc::HasItem(3))), T, {},
         [] { ItemSlotPtr(&g_ownChar, 30)->itemId = 3; }},
        {"63 item -1 is no item", Code(IfThen(sc::HasItem(-1))), F},
        {"72 knows the spell", Code(IfThen(sc::KnowsSpell(5))), T, {},
         [] { g_ownChar.knownSpells[3] = 5; }},
        {"73 wears the item", Code(IfThen(sc::HasEquipped(3))), T, {},
         [] { ItemSlotPtr(&g_ownChar, 4)->itemId = 3; }},
        {"73 only in the pack", Code(IfThen(sc::HasEquipped(3))), F, {},
         [] { ItemSlotPtr(&g_ownChar, 30)->itemId = 3; }},
        {"77 a draw of 0..0 is at least 0", Code(IfThen(sc::Random(0, 0))), T},
        {"77 never above b", Code(IfThen(sc::Random(6, 5))), F},
        {"111 in a party", Code(IfThen(sc::InParty())), T, {}, JoinParty},
        {"117 a full pack", Code(IfThen(sc::InventoryFull())), T, {},
         [] {
             // Every pack slot must be taken for the condition to hold. The worn slots before
             // kFirstPackSlot stay empty, which shows that they do not count as room.
             for (int s = kFirstPackSlot; s < kItemSlotCount; ++s)
                 ItemSlotPtr(&g_ownChar, s)->itemId = 1;
         }},
        {"117 room in the pack", Code(IfThen(sc::InventoryFull())), F},
        {"130 outside a party is final", Code(IfThen(sc::FlagAsked(5))), T, {},
         [] { SetCharFlag(g_ownChar, 5, true); }},
        {"130 clear in a party asks nobody", Code(IfThen(sc::FlagAsked(5))), F, {}, JoinParty},
        {"130 set in a party asks the host", Code(IfThen(sc::FlagAsked(5))), kExecSuspended,
         {{0x61, 5, 0, 0, 0}},
         [] {
             // Both steps are needed for the question. The rows around this one show that a set
             // flag outside a party is true at once, and a clear flag in a party is false at once,
             // with nothing sent.
             JoinParty();
             SetCharFlag(g_ownChar, 5, true);
         },
         [] {
             EXPECT_EQ(g_pendingQueryKey, 5u);
             // IF takes three bytes and this condition three more, so a yes goes on at 6. The END
             // 1 there takes two bytes, which puts the label for a no at 8.
             EXPECT_EQ(g_suspendedScript.resumePos, 6);
             EXPECT_EQ(g_suspendedScript.jumpTarget, 8);
         }},
        {"160 never asks", Code(IfThen(sc::Flag(5))), T, {},
         [] {
             // The same state that makes token 130 wait; token 160 must answer from the player's
             // own flags and send nothing.
             JoinParty();
             SetCharFlag(g_ownChar, 5, true);
         }},
        {"160 beyond the flags reads clear", Code(IfThen(sc::Flag(7200))), F},
        {"161 never", Code(IfThen(sc::Never())), F},
        {"161 cut off", Raw({0x01, 0x09, 0x00, 161, 0, 0}), kExecEnd},
        {"167 counter above", Code(IfThen(sc::CounterAbove(4, 1))), T, {},
         [] { g_ownChar.counters[4] = 200; }},
        {"181 counter below", Code(IfThen(sc::CounterBelow(4, 300))), T, {},
         [] { g_ownChar.counters[4] = 200; }},
        {"225 counter equal", Code(IfThen(sc::CounterIs(4, 200))), T, {},
         [] { g_ownChar.counters[4] = 200; }},
        {"225 beyond the counters reads 0", Code(IfThen(sc::CounterIs(100, 0))), T},
        {"213 in a party asks the host", Code(IfThen(sc::ItemAsked(3))), kExecSuspended,
         {{0x67, 3, 0, 0, 0}},
         [] {
             JoinParty();
             // Token 213 asks only when the player has the item; the next row leaves it out and
             // gets a plain false.
             ItemSlotPtr(&g_ownChar, 30)->itemId = 3;
         }},
        {"213 without it asks nobody", Code(IfThen(sc::ItemAsked(3))), F, {}, JoinParty},
        {"224 cut off", Raw({0x01, 0x09, 0x00, 224, 1, 2}), kExecEnd},
        {"a comparison's relation cut off", Raw({0x01, 0x09, 0x00, 41}), kExecEnd},
    };
    // The rows for 77 use bounds where the draw cannot matter: 0..0 is at least 0, and 0..5 never
    // reaches 6. The row for item -1 guards the mark of an empty slot, which would otherwise match
    // any free slot. Counter 100 and flag 7200 are the first numbers past the end and read as 0
    // and clear.
    RunCases(cases);
}

// Resumption: a yes goes on after the IF, a no jumps; the record is taken out first, so that a
// trigger that waits while it runs keeps its own.
TEST_F(Interpreter, ResumeAndTheRecord) {
    Reset();
    JoinParty();
    SetCharFlag(g_ownChar, 5, true);
    assetgen::ModuleDesc d = OpenModule({1});
    // Entering (12, 11) asks about flag 5, then turns right once; the turn trigger asks too.
    d.triggers.push_back(Trigger(12, 11, 0, 1,
                                 ScriptAsm()
                                     .If(sc::FlagAsked(5), "no")
                                     .TurnRight(1)
                                     .AckSetFlag(40)
                                     .End(1)
                                     .Label("no")
                                     .AckSetFlag(41)
                                     .End(0)));
    // Fires on a turn at (12, 12), where Reset put the player; running the trigger at (12, 11) by
    // hand does not move him. Its label stands right after the IF, so a yes and a no both reach
    // END 1.
    d.triggers.push_back(
        Trigger(12, 12, 0, 3, ScriptAsm().If(sc::FlagAsked(5), "x").Label("x").End(1)));
    LoadModule(d);
    JoinParty();
    // The condition asks the host only when the flag is set and the player is in a party, so both
    // are put in place after the module has been loaded.
    SetCharFlag(g_ownChar, 5, true);
    EXPECT_EQ(RunScriptTrigger(12, 11, 0, 1, 1), kTriggerSuspended);
    // Copied out because the resume below replaces the record with that of the turn trigger.
    const std::vector<uint8_t> first = g_suspendedScript.code;
    // The yes turns the player, which starts the turn trigger, and that one stops to wait. The
    // outer script still goes on to set flag 40 and reach END 1, so the result is its own and not
    // that of the nested trigger.
    EXPECT_EQ(ResumeScript(1), kTriggerEndedOther);
    EXPECT_TRUE(GetCharFlag(g_ownChar, 40));
    // The turn trigger waits now, in the record, with its own code.
    ASSERT_TRUE(ScriptSuspended());
    // Different code proves that the record belongs to the nested trigger. If the outer script's
    // record were cleared after it ran instead of before, this wait would be lost.
    EXPECT_NE(g_suspendedScript.code, first);
    EXPECT_EQ(g_pendingContinuation, kContinueResume);
    EXPECT_EQ(ResumeScript(0), kTriggerEndedOther);
    EXPECT_FALSE(ScriptSuspended());
    // No waiting script: a resume ends at once.
    EXPECT_EQ(ResumeScript(1), kTriggerEnded);

    // A second run from the start for the no branch. Flag 41 is still clear here, because the
    // first run took the other branch, so finding it set below proves the jump.
    EXPECT_EQ(RunScriptTrigger(12, 11, 0, 1, 1), kTriggerSuspended);
    EXPECT_EQ(ResumeScript(0), kTriggerEnded);
    EXPECT_TRUE(GetCharFlag(g_ownChar, 41));
}

TEST_F(Interpreter, TriggerResultsAndFatalTexts) {
    assetgen::ModuleDesc d = OpenModule({1});
    // One trigger per x on row 1, so that x alone picks the script. The entry at 9 holds the bytes
    // of END 1 with a length of 0: if it ran, the result would be kTriggerEndedOther and not
    // kTriggerNone.
    d.triggers = {
        Trigger(1, 1, 0, 1, ScriptAsm().End(0)),
        Trigger(2, 1, 0, 1, ScriptAsm().End(1)),
        Trigger(3, 1, 0, 1, ScriptAsm().TeleportQuiet(4, 4)),
        Trigger(4, 1, 0, 1, ScriptAsm().LeaveDungeon()),
        Trigger(5, 1, 0, 1, ScriptAsm().Die()),
        Trigger(6, 1, 0, 1, ScriptAsm().Byte(3)),
        Trigger(7, 1, 0, 1, ScriptAsm().If({{250}}, "x").Label("x")),
        Trigger(8, 1, 0, 1, ScriptAsm().Continue().End(0)),
        {9, 1, 0, 1, {0x00, 0x01}, 0}, // a code of length 0 never runs
    };
    LoadModule(d);
    Reset();
    // Hides the outer Case within this test; these rows need only a position, a result and a fatal
    // text.
    struct Case {
        int x, result;
        const char* fatal;
    };
    // END 0 and END 1 become kTriggerEnded and kTriggerEndedOther. A bad opcode or condition gives
    // the same kTriggerLeave as a script that leaves, so only the fatal text tells them apart.
    // Position 8 is left for the party part below, and 10 has no trigger at all.
    const Case cases[] = {{1, kTriggerEnded, nullptr},
                          {2, kTriggerEndedOther, nullptr},
                          {3, kTriggerTeleported, nullptr},
                          {4, kTriggerLeave, nullptr},
                          {5, kTriggerDied, nullptr},
                          {6, kTriggerLeave, kBadOpcodeText},
                          {7, kTriggerLeave, kBadConditionText},
                          {9, kTriggerNone, nullptr},
                          {10, kTriggerNone, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE("trigger at x " + std::to_string(c.x));
        // Cleared for each row, or the text from the row at 7 would still be there for the rows
        // after it.
        g_exitMessage = nullptr;
        EXPECT_EQ(RunScriptTrigger(c.x, 1, 0, 1, 1), c.result);
        if (c.fatal)
            EXPECT_STREQ(g_exitMessage, c.fatal);
        else
            EXPECT_EQ(g_exitMessage, nullptr);
    }
    // Another member's trigger runs only on the dungeon or equipment screen, in a party, and
    // may not wait.
    ScriptContext context{2, 1, 0, 1, 1, 2, 1, 0};
    g_currentScreen = SCR_DUNGEON;
    // Refused because Reset left the player outside a party; the same call succeeds once JoinParty
    // has run.
    EXPECT_EQ(RunPartyScriptTrigger(context), 0);
    JoinParty();
    EXPECT_EQ(RunPartyScriptTrigger(context), kTriggerEndedOther);
    g_currentScreen = SCR_TOWN_MAP;
    EXPECT_EQ(RunPartyScriptTrigger(context), 0);
    g_currentScreen = SCR_EQUIPMENT;
    context.x = 8;
    g_exitMessage = nullptr;
    // Off the conversation CONTINUE does not wait; on it, it would.
    EXPECT_EQ(RunPartyScriptTrigger(context), kTriggerEnded);
    g_currentScreen = SCR_DUNGEON;
    d.triggers.push_back(Trigger(11, 1, 0, 1, ScriptAsm().If(sc::FlagAsked(5), "x").Label("x")));
    LoadModule(d);
    // With the party joined above, the set flag makes the condition wait for the host. A member's
    // trigger may not do that, so the run ends with -3 and the fatal text.
    SetCharFlag(g_ownChar, 5, true);
    context.x = 11;
    EXPECT_EQ(RunPartyScriptTrigger(context), -3);
    EXPECT_STREQ(g_exitMessage, kPartySuspendText);
}

// A turn made by a script runs the turn trigger, which turns again: eight deep, no more.
TEST_F(Interpreter, TurnsNestEightDeep) {
    assetgen::ModuleDesc d = OpenModule({1});
    d.triggers.push_back(Trigger(12, 12, 0, 3, ScriptAsm().TurnRight(1).End(1)));
    LoadModule(d);
    Reset();
    DropSent();
    // The first turn fires the trigger, whose script turns again and fires it once more, until the
    // depth limit stops the chain. Without that limit the test would recurse without end.
    TurnTimes(1);
    const Messages sent = Sent();
    // One message per turn, so this counts the turns. The facing alone could not, since any
    // multiple of four turns ends at 1 again.
    EXPECT_EQ(sent.size(), 8u);
    EXPECT_EQ(g_facing, 1); // eight right turns
    // 255 right turns make one left one.
    d.triggers.clear();
    // Loaded again without the trigger, so that the turn below is not followed by nested ones.
    LoadModule(d);
    Reset();
    // 255 is 63 full circles and 3 quarter turns. Facings run from 1 to 4, so three steps right
    // from 1 end at 4, the same as one step left.
    Bytes code = Code(ScriptAsm().TurnRight(255));
    code.push_back(0);
    ScriptContext context{};
    // The length covers the opcode and its one count byte; the zero added above is not part of the
    // code.
    EXPECT_EQ(ExecuteScript(code.data(), 2, context, nullptr, 1), kExecEnd);
    EXPECT_EQ(g_facing, 4);
}

TEST_F(Interpreter, APauseWaitsAndANegativeOneDoesNot) {
    Reset();
    Bytes code = Code(ScriptAsm().Pause(25));
    code.push_back(0);
    ScriptContext context{};
    const uint64_t before = headless::NowMs();
    ExecuteScript(code.data(), 3, context, nullptr, 1);
    // A pause counts in steps of 10 ms: 25 steps make 250. The exact comparison relies on the
    // headless clock moving by the pause alone.
    EXPECT_EQ(headless::NowMs() - before, 250u);
    // The operand must be read as signed. Taken as an unsigned 16-bit number, -3 would be 65533
    // steps, or more than ten minutes.
    code = Code(ScriptAsm().Pause(-3));
    code.push_back(0);
    const uint64_t later = headless::NowMs();
    ExecuteScript(code.data(), 3, context, nullptr, 1);
    EXPECT_EQ(headless::NowMs(), later);
}

} // namespace
