// The byte-code interpreter: the opcodes, the condition tokens, suspension and resumption.
#include <algorithm>
#include <cstring>

#include "common/char_record.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/senders.h"
#include "toolkit/audio/sound.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/util/util.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/sight.h"
#include "world/dungeon/users.h"
#include "world/files/game_module.h"
#include "world/script/npc_talk.h"
#include "world/script/script.h"

// Holds at most one waiting script. Its code is non-empty exactly while a script waits, which is
// what ScriptSuspended tests.
SuspendedScript g_suspendedScript;

namespace {

// How many scripts are running, one inside the other: a script's own effects can fire further
// triggers. The outermost sets the budget the others share.
int g_scriptDepth = 0;
int g_scriptStepsLeft = kMaxScriptSteps;

void Fatal(const char* text) {
    g_exitMessage = text;
    QuitGame();
}

// ExecuteScript's result as RunScriptTrigger and ResumeScript give it.
int MapResult(int r) {
    // A bad condition or opcode ends the whole program through Fatal. A script cut off in the
    // middle of its operands does not come here as an error, since ExecuteScript reports it as an
    // ordinary end.
    switch (r) {
    case kExecSuspended: return kTriggerSuspended;
    case kExecBadCondition: Fatal(kBadConditionText); return kTriggerLeave;
    case kExecBadOpcode: Fatal(kBadOpcodeText); return kTriggerLeave;
    case kExecEnd0: return kTriggerEnded;
    case kExecEnd: return kTriggerEndedOther;
    case kExecTeleported: return kTriggerTeleported;
    case kExecLeave: return kTriggerLeave;
    case kExecDied: return kTriggerDied;
    }
    return kTriggerLeave;
}

// A script that ends while its conversation is up takes the conversation with it; nested runs
// leave that to the outermost one.
int FinishRun(int result) {
    // ExecuteScript's DepthGuard is already gone at this point, so depth 0 means that the
    // outermost run has finished. A suspended script keeps its conversation open because it is to
    // go on later.
    if (g_scriptDepth == 0 && result != kTriggerSuspended && g_currentScreen == SCR_NPC_TALK)
        CloseNpcConversation();
    return result;
}

// Counts a run for as long as ExecuteScript is on the stack, so that each of its many returns
// lowers the depth again. Copying is barred because a copy would lower it twice.
struct DepthGuard {
    DepthGuard() { ++g_scriptDepth; }
    ~DepthGuard() { --g_scriptDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// The run works on its own copy of the code. The extra zero byte lets END look at the byte after
// it even when END comes last; codeLength does not count that byte.
std::vector<uint8_t> CopyTriggerCode(const ScriptTrigger& t) {
    std::vector<uint8_t> code(static_cast<size_t>(t.codeLength) + 1, 0);
    std::memcpy(code.data(), g_gameModule.scriptCode.data() + t.codeOffset,
                static_cast<size_t>(t.codeLength));
    return code;
}

// ---- Values and conditions ---------------------------------------------------------------

// Whether `n` operand bytes after pc lie inside the code.
bool Fits(int32_t pc, int32_t length, int n) { return int64_t{pc} + n < length; }

// Truncated ends the script quietly, while NotValue makes the condition malformed and so ends the
// program.
enum class Value { Ok, NotValue, Truncated };

// Stores the value of the token at pc in out and leaves pc on the token's last byte, from where
// EvaluateCondition counts on. Apart from the literal, token 224, a value is one byte long.
Value ReadValue(const uint8_t* code, int32_t length, int32_t& pc, const ScriptContext& context,
                bool left, int64_t& out) {
    const CharRecord& c = g_ownChar;
    switch (code[pc]) {
    case 17: out = g_inParty ? CountPartyMembers() : 1; break;
    case 30: out = g_facing; break;
    case 31: {
        // Arguments 1 to 4 and 6 pass through; others, such as 5, read as 100, so a test for one
        // of the accepted numbers fails.
        const int32_t a = context.argument;
        out = (a >= 1 && a <= 4) || a == 6 ? a : 100;
        break;
    }
    case 32: out = context.argument == 7 || context.argument == 8 ? context.argument : 100; break;
    // The slot counts from 0 and scripts count from 1; a player without a party is number 1.
    case 33: out = g_inParty ? g_ownPartySlot + 1 : 1; break;
    case 38: out = c.gold; break;
    case 41: out = c.health; break;
    case 42: out = c.maxHealth; break;
    case 43: out = c.maxEssence; break;
    case 65: out = c.essence; break;
    case 79: out = c.level; break;
    case 81:
        // Accepted only on the left of a relation; on the right, token 95 gives the same class
        // level.
        if (!left) return Value::NotValue;
        out = c.classLevels[0];
        break;
    case 95: out = c.classLevels[0]; break;
    case 89: out = c.classLevels[4]; break;
    case 92: out = c.classLevels[5]; break;
    case 93: out = c.classLevels[3]; break;
    case 94: out = c.classLevels[1]; break;
    case 106: out = c.strength + c.strengthBonus; break;
    case 107: out = c.constitution + c.constitutionBonus; break;
    case 108: out = c.dexterity + c.dexterityBonus; break;
    case 109: out = c.resistance + c.resistanceBonus; break;
    case 110: out = c.wisdom + c.wisdomBonus; break;
    // A live run reads the running dungeon clock. A run with live 0 uses the seconds stored in its
    // context, which opcode 153 fills in before sending.
    case 138: out = context.live == 1 ? GetDungeonSeconds() : context.timerSeconds; break;
    case 165: out = c.race; break;
    case 197: out = c.charClass; break;
    case 224:
        if (!Fits(pc, length, 4)) return Value::Truncated;
        ++pc;
        out = ReadScriptLong(code, pc);
        break;
    case 237: out = g_dialogueChoice; break;
    default: return Value::NotValue;
    }
    // Compared as signed 32-bit values.
    out = static_cast<int32_t>(out);
    return Value::Ok;
}

// The predicate at pc, or -1 when the token is none: 1 true, 0 false, or a condition result.
int EvaluatePredicate(const uint8_t* code, int32_t length, int32_t& pc, bool& isPredicate) {
    isPredicate = true;
    // Steps onto the operand's first byte; ReadScriptWord then leaves pc on the second, so the
    // next call can step on in the same way.
    auto word = [&]() {
        ++pc;
        return ReadScriptWord(code, pc);
    };
    const uint8_t token = code[pc];
    int words = 0;
    // Finds how many operand words follow, so that one bounds check covers all reads in the second
    // switch.
    switch (token) {
    case 63:
    case 72:
    case 73:
    case 130:
    case 160:
    case 213: words = 1; break;
    case 77:
    case 167:
    case 181:
    case 225: words = 2; break;
    case 111:
    case 117: words = 0; break;
    case 161:
        // The four operand bytes are skipped and the predicate is always false.
        if (!Fits(pc, length, 4)) return kCondTruncated;
        pc += 4;
        return 0;
    default: isPredicate = false; return kCondMalformed;
    }
    if (!Fits(pc, length, 2 * words)) return kCondTruncated;
    switch (token) {
    case 63: return HasItem(word());
    case 72: return ScriptKnowsSpell(word());
    case 73: return HasEquippedItem(word());
    case 77: {
        // a is the first word in the code and b the second, so they are read in separate
        // statements. The larger a is, the rarer a true result.
        const int a = word();
        const int b = word();
        return RandomRange(0, b) >= a ? 1 : 0;
    }
    case 111: return g_inParty ? 1 : 0;
    case 117: return IsInventoryFull();
    case 130: {
        const int flag = word();
        // An own flag that is not set decides at once, and so does being alone. Otherwise the
        // query goes out and kCondQuery makes ExecuteScript suspend; the answer passed to
        // ResumeScript later stands for the truth of this predicate.
        if (!TestFlag(flag)) return 0;
        if (!g_inParty) return 1;
        MVDUFlagQuery(static_cast<uint32_t>(flag));
        return kCondQuery;
    }
    // Unlike token 130, this looks at the own flag only and never suspends.
    case 160: return TestFlag(word());
    case 167: {
        const int counter = word();
        return GetCounter(counter) > word() ? 1 : 0;
    }
    case 181: {
        const int counter = word();
        return GetCounter(counter) < word() ? 1 : 0;
    }
    case 213: {
        const int item = word();
        // The same scheme as token 130, for an item. Token 63 is the form that never asks.
        if (!HasItem(item)) return 0;
        if (!g_inParty) return 1;
        MVDUItemQuery(static_cast<uint32_t>(item));
        return kCondQuery;
    }
    case 225: {
        const int counter = word();
        return GetCounter(counter) == word() ? 1 : 0;
    }
    }
    return kCondMalformed;
}

// ---- Teleports -------------------------------------------------------------------------------

// The map feature that fired the trigger becomes known as it really is, and the party is told.
bool RevealTriggerFeature(const ScriptContext& context) {
    // Has to run before the level changes: ExploredByte and the square getters take no level, so
    // they work on the one that is loaded.
    const int x = context.x;
    const int y = context.y;
    if (x < 0 || x > 25 || y < 0 || y > 25) return false;
    const auto xb = static_cast<uint8_t>(x);
    const auto yb = static_cast<uint8_t>(y);
    const auto level = static_cast<uint8_t>(context.level);
    // Kinds 0 to 2 are what TriggerKindOf gives for the north wall, west wall and enter events.
    // For the other kinds nothing is revealed or sent.
    switch (context.triggerKind) {
    case 0:
        ExploredByte(x, y, 0) = static_cast<uint8_t>(GetSquareNorthWall(x, y));
        MVDUShareNorthWall(xb, yb, level);
        return true;
    case 1:
        ExploredByte(x, y, 1) = static_cast<uint8_t>(GetSquareWestWall(x, y));
        MVDUShareWestWall(xb, yb, level);
        return true;
    case 2:
        ExploredByte(x, y, 2) = static_cast<uint8_t>(GetSquareKind(x, y));
        MVDUShareSquareKind(xb, yb, level);
        return true;
    }
    return false;
}

bool LevelExists(int level) {
    return g_gameModule.levels && level >= 0 && level < g_gameModule.levelCount;
}

// Opcodes 18 and 28. Returns true when the script must leave the dungeon.
bool TeleportWithinLevel(int x, int y, bool announce, const ScriptContext& context, int& status) {
    // A 100 in either coordinate means the surface. Otherwise a target must lie in 0 to 24; one
    // such as 25, 3 is dropped without a sound or a message, and the script goes on.
    const bool surface = x == 100 || y == 100;
    if (!surface && (x > 24 || y > 24)) return false;
    PlaySoundEffect("TELEPORT.WAV");
    if (RevealTriggerFeature(context)) RedrawAutomapCell(context.x, context.y, 1);
    if (surface) {
        ShowChatLine("Back to the surface...", 255);
        return true;
    }
    // MVDUPlrMove takes no arguments, so the new position must be in place before the call.
    g_dungeonX = x;
    g_dungeonY = y;
    MVDUPlrMove();
    if (g_currentScreen == SCR_DUNGEON) RefreshDungeonView(1);
    if (announce) ShowChatLine("A Teleport!", 255);
    // The script runs on after the move. The status reaches the caller only if the script later
    // stops without a result of its own, for example by running off its end.
    status = kExecTeleported;
    return false;
}

// Opcode 16.
void TeleportToLevel(int x, int y, int level, const ScriptContext& context, int& status) {
    // There is no surface case here: 100 is refused like every other coordinate above 24.
    if (x > 24 || y > 24 || !LevelExists(level)) return;
    PlaySoundEffect("TELEPORT.WAV");
    RevealTriggerFeature(context);
    if (level != g_dungeonLevel) ResetUsersNotInParty();
    // Saving comes after RevealTriggerFeature, so that the revealed feature is kept, and before
    // the level number and the loaded maps change to the new level.
    SaveLevelExploredMap(g_dungeonLevel);
    g_dungeonX = x;
    g_dungeonY = y;
    g_dungeonLevel = level;
    LoadLevelMap(level);
    LoadLevelExploredMap(level);
    SelectWallSetForLevel(level);
    if (g_currentScreen == SCR_DUNGEON) {
        UpdateExploredVisibility(1);
        DrawAutomap(1);
        DrawLevelNameBox(1);
    }
    MVDUPlrMove();
    status = kExecTeleported;
}

void SetNpcChoiceTexts(const uint8_t* code, int32_t& pc, int answers) {
    // The question comes first, as slot -1, then the answers. Two answers take 3 words or 6 bytes
    // and three take 4 words or 8 bytes, matching the operand counts of opcodes 44 and 14.
    BeginNpcChoice(answers);
    for (int slot = -1; slot < answers; ++slot) {
        ++pc;
        SetNpcChoiceFromString(static_cast<uint16_t>(ReadScriptWord(code, pc)), slot);
    }
}

} // namespace

int32_t TriggerKindOf(int32_t event) {
    switch (event) {
    case kEventNorthWall: return 0;
    case kEventWestWall: return 1;
    case kEventEnter: return 2;
    case kEventTurn: return 3;
    case kEventBattleWon: return 4;
    case kEventTimer: return 5;
    case kEventElders: return 6;
    }
    return -1;
}

bool ScriptSuspended() { return !g_suspendedScript.code.empty(); }

// Between runs the full budget is given, because the stored rest belongs to the last run and is
// refilled only when the next outermost run starts.
int ScriptStepsLeft() { return g_scriptDepth == 0 ? kMaxScriptSteps : g_scriptStepsLeft; }

// Little-endian and signed: 0x2C 0x01 gives 300 and 0xFF 0xFF gives -1. pc moves by one only, onto
// the word's last byte, because the caller makes the next step itself. The bounds must have been
// checked before.
int16_t ReadScriptWord(const uint8_t* code, int32_t& pc) {
    const auto v = static_cast<int16_t>(code[pc] | (code[pc + 1] << 8));
    pc += 1;
    return v;
}

// Leaves pc on the fourth byte, by the same rule as ReadScriptWord. The bytes are joined unsigned,
// so that shifting into the top bit is well defined.
int32_t ReadScriptLong(const uint8_t* code, int32_t& pc) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(code[pc + i]) << (8 * i);
    pc += 3;
    return static_cast<int32_t>(v);
}

// Replaces a script that already waits. The positions are exact, not one less as in a jump,
// because ExecuteScript starts at them without stepping first. code must not point into
// g_suspendedScript.code, which is overwritten here; ResumeScript sees to that by moving the
// record out.
void SaveSuspendedScript(const uint8_t* code, int32_t length, const ScriptContext& context,
                         int32_t resumePos, int32_t jumpTarget) {
    SuspendedScript& s = g_suspendedScript;
    s.code.assign(code, code + length);
    s.code.push_back(0);
    s.length = length;
    s.context = context;
    s.resumePos = resumePos;
    s.jumpTarget = jumpTarget;
}

// Decides one predicate, or a value, a relation and a value. The bytes 41, 'z', 224, 10, 0, 0, 0
// test health < 10: the left value is at 0, the relation at 1, the literal's token at 2, and pc
// ends at 6. After a decided condition or a query, pc is on its last byte, so the caller goes on
// at pc + 1.
int EvaluateCondition(const uint8_t* code, int32_t length, int32_t& pc,
                      const ScriptContext& context) {
    if (pc < 0 || pc >= length) return kCondTruncated;
    bool isPredicate = false;
    const int predicate = EvaluatePredicate(code, length, pc, isPredicate);
    if (isPredicate) return predicate;

    int64_t left = 0;
    int64_t right = 0;
    const Value l = ReadValue(code, length, pc, context, true, left);
    if (l == Value::Truncated) return kCondTruncated;
    if (l == Value::NotValue) return kCondMalformed;
    // Makes sure of both the relation byte and the first byte of the right-hand value.
    if (!Fits(pc, length, 2)) return kCondTruncated;
    const uint8_t relation = code[++pc];
    ++pc;
    const Value r = ReadValue(code, length, pc, context, false, right);
    if (r == Value::Truncated) return kCondTruncated;
    if (r == Value::NotValue) return kCondMalformed;
    switch (relation) {
    case 'p': return left == right;
    case 'q': return left != right;
    case 'r': return left > right;
    case 'z': return left < right;
    case '{': return left >= right;
    case '|': return left <= right;
    }
    return kCondMalformed;
}

// Runs the code until an opcode returns, the code ends or the steps are used up. Each pass begins
// with pc on an opcode and ends with pc on its last operand byte, so the loop's own step reaches
// the next opcode.
int ExecuteScript(const uint8_t* code, int32_t length, ScriptContext& context,
                  const SuspendedScript* resume, int answer) {
    // The result when the script runs off its end, is cut off in its operands or uses up its
    // steps. A teleport changes it.
    int status = kExecEnd;
    int32_t pc = 0;
    // A nonzero answer goes on behind the condition as if it were true; zero takes the jump as if
    // it were false.
    if (resume) pc = answer ? resume->resumePos : resume->jumpTarget;
    auto fits = [&](int n) { return Fits(pc, length, n); };
    auto byte = [&]() { return code[++pc]; };
    auto word = [&]() {
        ++pc;
        return ReadScriptWord(code, pc);
    };
    // String numbers are unsigned: without the cast to uint16_t, 40000 would arrive as -25536
    // before it is widened.
    auto string = [&]() { return static_cast<uint32_t>(static_cast<uint16_t>(word())); };
    auto suspend = [&](int32_t resumePos, int32_t jumpTarget) {
        SaveSuspendedScript(code, length, context, resumePos, jumpTarget);
        return kExecSuspended;
    };

    // Must come before the guard raises the depth, otherwise no run would see depth 0 and the
    // budget would not be refilled.
    if (g_scriptDepth == 0) g_scriptStepsLeft = kMaxScriptSteps;
    const DepthGuard depth;
    // The opcodes of nested runs lower the same counter, so a jump to itself, or triggers that
    // keep firing each other, come to a stop.
    for (; pc >= 0 && pc < length && g_scriptStepsLeft > 0; ++pc, --g_scriptStepsLeft) {
        const uint8_t op = code[pc];
        // Operand bytes each opcode reads; an opcode whose operands run past the code ends the
        // script as running off its end does. END may read the zero byte after the code.
        int operands = 0;
        // A new opcode needs an entry both here and in the switch below. Listed only below, it
        // would end as a bad opcode; with too small a count, its reads could pass the end of the
        // code.
        switch (op) {
        case 0:
        case 19:
        case 20:
        case 69:
        case 85:
        case 86:
        case 119:
        case 153:
        case 154:
        case 163:
        case 170:
        case 223: break;
        case 46:
        case 47: operands = 1; break;
        case 9:
        case 18:
        case 21:
        case 22:
        case 24:
        case 25:
        case 26:
        case 28:
        case 34:
        case 35:
        case 39:
        case 40:
        case 48:
        case 50:
        case 51:
        case 52:
        case 57:
        case 82:
        case 120:
        case 129:
        case 135:
        case 145:
        case 168:
        case 228:
        case 241:
        case 255:
        case 1: operands = 2; break;
        case 16:
        case 76:
        case 78: operands = 3; break;
        case 53:
        case 155:
        case 234: operands = 4; break;
        case 238: operands = 5; break;
        case 44: operands = 6; break;
        case 14: operands = 8; break;
        default: return kExecBadOpcode;
        }
        if (op != 0 && !fits(operands)) return status;

        switch (op) {
        // The byte after END picks the result: 0, 0 gives kExecEnd0 and 0, 5 gives kExecEnd. As
        // the last byte of the code, END reads the appended zero and gives kExecEnd0.
        case 0: return code[pc + 1] == 0 ? kExecEnd0 : kExecEnd;
        case 1: {
            // The word says where to go when the condition is false; the condition's own bytes
            // follow it.
            const int32_t target = word();
            if (!fits(1)) return status;
            ++pc;
            const int c = EvaluateCondition(code, length, pc, context);
            if (c == kCondTruncated) return status;
            if (c == kCondMalformed) return kExecBadCondition;
            // The reply is not known yet, so both ways on are stored: behind the condition, or to
            // the target.
            if (c == kCondQuery) return suspend(pc + 1, target);
            // One less than the target because the loop adds one: target 12 sets pc to 11. A
            // negative target fails the loop's test and ends the script.
            if (c == 0) pc = target - 1;
            break;
        }
        case 9: ClearFlagAndReport(word()); break;
        case 14:
        case 44: {
            SetNpcChoiceTexts(code, pc, op == 14 ? 3 : 2);
            // Away from the talk screen the texts are stored but nothing is awaited, and the
            // script goes on. On it, both positions are the same, as the choice is read later
            // through token 237.
            if (g_currentScreen == SCR_NPC_TALK) {
                ShowNpcChoice();
                return suspend(pc + 1, pc + 1);
            }
            break;
        }
        case 16: {
            // Operands are read into locals one by one, since each byte() moves pc and C++ does
            // not fix the order in which call arguments are evaluated.
            const int x = byte();
            const int y = byte();
            const int level = byte();
            TeleportToLevel(x, y, level, context, status);
            break;
        }
        case 18:
        case 28: {
            const int x = byte();
            const int y = byte();
            if (TeleportWithinLevel(x, y, op == 28, context, status)) return kExecLeave;
            break;
        }
        case 19: return kExecLeave;
        case 20: return kExecDied;
        case 21: {
            const int n = word();
            // The unit is 10 milliseconds, so 100 blocks the thread for one second. A negative
            // number is skipped because it would become a huge DWORD.
            if (n > 0) Sleep(static_cast<DWORD>(n) * 10);
            break;
        }
        case 22: {
            const uint32_t s = string();
            if (g_inParty) MVDUPtyText(s);
            ShowModuleString(s);
            break;
        }
        case 24: SetFlagAndAck(word()); break;
        case 25: ClearFlagAndAck(word()); break;
        case 26:
            g_battlePending = 1;
            // Opcode 26 sets the group to -1, where opcode 155 reads one from the code. Both end
            // the script, so nothing after them runs.
            g_battleMonsterGroup = -1;
            g_battleEncounter = word();
            return kExecEnd;
        case 34: {
            const int tavern = word();
            if (g_currentScreen == SCR_DUNGEON) SaveLevelExploredMap(g_dungeonLevel);
            // The dungeon waits for the tavern; a refused entry ends the wait.
            g_pendingContinuation = kContinueTavern;
            EnterWaywardTavern(tavern);
            break;
        }
        case 35: SetFlagAndReport(word()); break;
        case 39: MVDUItemGive(static_cast<uint16_t>(word())); break;
        case 40: {
            const int item = word();
            const int slot = FindItemSlot(item);
            // The item table is indexed and the message sent only once a slot with the item has
            // been found; otherwise the opcode does nothing.
            if (slot >= 0) {
                MVDUItemRevoke(static_cast<uint8_t>(slot), static_cast<uint16_t>(item),
                               g_itemTable[static_cast<size_t>(item)].kind);
                ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
            }
            break;
        }
        case 46: TurnTimes(byte()); break;
        case 47: {
            // The change is a signed byte, -128 to 127. The total is held within 16 bits, so 32760
            // plus 20 stays at 32767, while the message carries the change itself.
            const auto d = static_cast<int8_t>(byte());
            g_ownChar.modulePoints = static_cast<int16_t>(
                std::clamp<int32_t>(g_ownChar.modulePoints + d, INT16_MIN, INT16_MAX));
            MVDUPointsChange(d);
            break;
        }
        case 48: {
            const int p = word();
            if (g_currentScreen == SCR_DUNGEON) ShowModulePictureLocal(p);
            break;
        }
        case 50: {
            const uint8_t a = byte();
            const uint8_t b = byte();
            MVDUScriptCall3(a, b);
            break;
        }
        case 51: PlayModuleSound(word()); break;
        case 52: PlayModuleMusic(word()); break;
        case 53: {
            const uint8_t a = byte();
            const uint8_t b = byte();
            const uint8_t c = byte();
            const uint8_t d = byte();
            MVDUScriptCall1(a, b, c, d);
            break;
        }
        case 57:
        // The operand has no effect but must be read, or its bytes would run as opcodes.
        case 228: word(); break;
        case 69: MVDUScriptSignal(); break;
        case 76: {
            // Differs from opcode 238 only in the size of delta, 16 bits here and 32 there. A
            // nonzero result from ChangeCharacterStat ends the script as a death.
            const auto stat = static_cast<int8_t>(byte());
            const int32_t delta = word();
            if (ChangeCharacterStat(stat, delta)) return kExecDied;
            break;
        }
        case 78:
            byte();
            word();
            break;
        case 82: PlayModuleSoundLocal(word()); break;
        case 85:
            MVDUPtyHeal();
            g_ownChar.health = g_ownChar.maxHealth;
            RedrawOwnPartySlot();
            break;
        case 86:
            MVDUPtyRestoreEssence();
            g_ownChar.essence = g_ownChar.maxEssence;
            RedrawOwnPartySlot();
            break;
        case 119:
        case 154: break;
        case 120: ShowModuleString(string()); break;
        case 129: IncrementCounter(word()); break;
        case 135: PlayModuleMusicLocal(word()); break;
        case 145: DecrementCounter(word()); break;
        case 153:
            if (context.live == 1) {
                // The seconds are stored before the context is copied, because a run with live 0
                // takes token 138 from there and not from its own clock.
                context.timerSeconds = GetDungeonSeconds();
                std::array<uint8_t, 32> bytes{};
                std::memcpy(bytes.data(), &context, bytes.size());
                MVDUPtyTrigger(bytes.data());
            }
            break;
        case 155:
            g_battlePending = 1;
            g_battleMonsterGroup = word();
            g_battleEncounter = word();
            return kExecEnd;
        case 163:
            if (g_currentScreen == SCR_NPC_TALK) ClearNpcTextPanel();
            break;
        case 168: {
            const int p = word();
            if (g_currentScreen == SCR_DUNGEON) ShowModulePicture(p);
            break;
        }
        case 170: StartDungeonTimer(); break;
        case 223:
            // Away from the talk screen no button could end the wait, so the script simply goes
            // on.
            if (g_currentScreen == SCR_NPC_TALK) {
                ShowNpcContinue();
                return suspend(pc + 1, pc + 1);
            }
            break;
        case 234: {
            const int portrait = word();
            const uint32_t name = string();
            OpenNpcConversation(portrait, name);
            break;
        }
        case 238: {
            const auto stat = static_cast<int8_t>(byte());
            // ReadScriptLong begins at pc itself, so the step onto the first byte is made here;
            // byte() and word() include theirs.
            ++pc;
            const int32_t delta = ReadScriptLong(code, pc);
            if (ChangeCharacterStat(stat, delta)) return kExecDied;
            break;
        }
        case 241: {
            // Both operands are single bytes, 0 to 255, whereas the other counter opcodes and
            // tokens take a word.
            const int counter = byte();
            const int value = byte();
            SetCounter(counter, value);
            break;
        }
        // Jumps like a false condition in opcode 1. A target further back makes a loop, which the
        // step budget limits.
        case 255: pc = word() - 1; break;
        default: return kExecBadOpcode;
        }
    }
    return status;
}

int RunScriptTrigger(int x, int y, int level, int event, int argument) {
    const int index = FindScriptTrigger(x, y, level, event);
    if (index < 0) return kTriggerNone;
    const ScriptTrigger trigger = g_gameModule.triggers[static_cast<size_t>(index)];
    // live is 1 for a trigger run from here. timerSeconds can start at 0 because such a run reads
    // the clock instead.
    ScriptContext context{x, y, level, event, 1, TriggerKindOf(event), argument, 0};
    const std::vector<uint8_t> code = CopyTriggerCode(trigger);
    return FinishRun(
        MapResult(ExecuteScript(code.data(), trigger.codeLength, context, nullptr, 1)));
}

int ResumeScript(int answer) {
    // With nothing waiting this still counts as an ended run, so a conversation left on the screen
    // is closed.
    if (!ScriptSuspended()) return FinishRun(kTriggerEnded);
    // Taken out first: a trigger fired while it runs may suspend in its place.
    SuspendedScript record = std::move(g_suspendedScript);
    // Clears the whole record, so that ScriptSuspended is false during the run unless something
    // suspends anew.
    g_suspendedScript = SuspendedScript{};
    return FinishRun(MapResult(
        ExecuteScript(record.code.data(), record.length, record.context, &record, answer)));
}

int RunPartyScriptTrigger(ScriptContext context) {
    // On other screens or without a party the result is 0, the same as when no trigger is found.
    if (g_currentScreen != SCR_DUNGEON && g_currentScreen != SCR_EQUIPMENT) return 0;
    if (!g_inParty) return 0;
    const int index = FindScriptTrigger(context.x, context.y, context.level, context.event);
    if (index < 0) return 0;
    const ScriptTrigger trigger = g_gameModule.triggers[static_cast<size_t>(index)];
    // With live 0, token 138 uses the seconds in the context, and opcode 153 does not send the
    // trigger on again.
    context.live = 0;
    const std::vector<uint8_t> code = CopyTriggerCode(trigger);
    const int r = ExecuteScript(code.data(), trigger.codeLength, context, nullptr, 1);
    // This kind of run may not wait for an answer or a click, so a script that tries to ends the
    // program.
    if (r == kExecSuspended) {
        Fatal(kPartySuspendText);
        return -3;
    }
    return MapResult(r);
}
