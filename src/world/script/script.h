#pragma once
// The game module's scripts: triggers tied to a square, a level and an event run their byte
// code ("VQOM Binary Code"), which tests and changes the own character, teleports the player,
// talks through the conversation screen, plays the module's media, starts battles and tells the
// host and the party. A script may stop to wait for the player's answer or the host's, and is
// resumed later from where it stopped; at most one waits at a time.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The context a trigger runs with; sent to the party as 32 little-endian bytes.
struct ScriptContext {
    int32_t x;
    int32_t y;
    int32_t level;
    int32_t event;
    int32_t live; // 1 for the own trigger, 0 for a party member's
    int32_t triggerKind;
    int32_t argument;
    int32_t timerSeconds;
};
static_assert(sizeof(ScriptContext) == 32);

// Events and the callers' arguments.
enum : int32_t {
    kEventEnter = 1,
    kEventTurn = 3,
    kEventNorthWall = 4,
    kEventWestWall = 5,
    kEventBattleWon = 6,
    kEventTimer = 7,
    kEventElders = 112,
};
enum : int32_t { kArgumentRerun = 6, kArgumentRight = 7, kArgumentLeft = 8 };

// The trigger kind of an event: 0 north wall, 1 west wall, 2 square, 3 turn, 4 battle won,
// 5 timer, 6 elders' hall, -1 any other.
int32_t TriggerKindOf(int32_t event);

// The one suspended script: its own copy of the code (one zero byte after it), its context, and
// where it goes on: at resumePos after a yes, at jumpTarget after a no.
struct SuspendedScript {
    std::vector<uint8_t> code;
    int32_t length = 0;
    ScriptContext context{};
    int32_t resumePos = 0;
    int32_t jumpTarget = 0;
};
extern SuspendedScript g_suspendedScript;
bool ScriptSuspended();

// Results of RunScriptTrigger and ResumeScript.
enum : int32_t {
    kTriggerNone = 0,
    kTriggerEnded = 1,      // END 0
    kTriggerEndedOther = 2, // END with a non-zero byte, a battle, or the end of the code
    kTriggerTeleported = 3, // the end of the code after a teleport
    kTriggerLeave = -1,     // leave the dungeon (or a script error ended the program)
    kTriggerDied = -2,
    kTriggerSuspended = -4,
};
// Results of ExecuteScript.
enum : int32_t {
    kExecEnd0 = 0,
    kExecEnd = 1,
    kExecTeleported = 2,
    kExecLeave = 3,
    kExecDied = 4,
    kExecBadOpcode = -2,
    kExecBadCondition = -3,
    kExecSuspended = -4,
};
// Results of EvaluateCondition beyond 1 true and 0 false.
enum : int { kCondMalformed = -1, kCondQuery = -2, kCondTruncated = -3 };

inline constexpr const char* kBadOpcodeText = "Invalid Opcode in VQOM Binary Code";
inline constexpr const char* kBadConditionText = "Improper Variable Context in VQOM Binary Code";
inline constexpr const char* kPartySuspendText =
    "Found Server VQOM dependancy in Party Global VQOM code.";

// Opcodes one run of a script may carry out, with every trigger its turns and teleports fire
// on the way; a script still running then ends as running off its end does. No module's
// script needs near as many; a jump back to itself, or turns that turn again, would never end.
inline constexpr int kMaxScriptSteps = 10000;
// What is left of the budget of the run under way.
int ScriptStepsLeft();

int RunScriptTrigger(int x, int y, int level, int event, int argument);
int ResumeScript(int answer);
int RunPartyScriptTrigger(ScriptContext context);
// code holds length bytes and one more (a zero) that an END at the very end reads.
int ExecuteScript(const uint8_t* code, int32_t length, ScriptContext& context,
                  const SuspendedScript* resume, int answer);
int EvaluateCondition(const uint8_t* code, int32_t length, int32_t& pc,
                      const ScriptContext& context);
void SaveSuspendedScript(const uint8_t* code, int32_t length, const ScriptContext& context,
                         int32_t resumePos, int32_t jumpTarget);
int16_t ReadScriptWord(const uint8_t* code, int32_t& pc);
int32_t ReadScriptLong(const uint8_t* code, int32_t& pc);

// ---- The character as scripts see it ---------------------------------------------------------
// Flags 0..7,199 and counters 0..99; other numbers read 0 and change nothing.
void SetFlagAndAck(int32_t flag);
void ClearFlagAndAck(int32_t flag);
void SetFlagAndReport(int32_t flag);
void ClearFlagAndReport(int32_t flag);
int TestFlag(int32_t flag);
void IncrementCounter(int32_t counter);
void DecrementCounter(int32_t counter);
void SetCounter(int32_t counter, int value);
int GetCounter(int32_t counter);
int IsInventoryFull();
int HasItem(int item);
int HasEquippedItem(int item);
int FindItemSlot(int item);
int ScriptKnowsSpell(int spell);
int CountPartyMembers();
// 1 when the change killed the character. 16-bit fields saturate.
int ChangeCharacterStat(int stat, int32_t delta);
void TurnTimes(int n);

// ---- Media and texts -------------------------------------------------------------------------
void ShowModulePicture(int number);
void ShowModulePictureLocal(int number);
void PlayModuleSound(int number);
void PlayModuleSoundLocal(int number);
void PlayModuleMusic(int number);
void PlayModuleMusicLocal(int number);
void ShowModuleString(uint32_t id);
void SetNpcNameFromString(uint32_t id);
void SetNpcChoiceFromString(uint32_t id, int slot);

// ---- Host messages ---------------------------------------------------------------------------
void HandlePtyTrigger(const uint8_t* payload, int length);
void HandleResFlagQuery(const uint8_t* payload, int length);
void HandleResItemQuery(const uint8_t* payload, int length);
// The host sets or clears one of the own character's script flags (answered with FlagAck).
void HandleFlagChange(const uint8_t* payload, int length);
void RegisterScriptHostMessages();

// ---- The conversation screen (screen 24), as the screen manager and the clicks reach it -------
void DrawNpcScreen();
void NpcScreenClick(int x, int y);
