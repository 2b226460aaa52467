// The script interpreter on any byte code, with any context, character and host answers: the
// code runs as a trigger of its own (so that turns and teleports fire it again), and a script
// that waits is resumed with the answers the input gives.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/explored_map.h"
#include "world/files/game_module.h"
#include "world/script/npc_talk.h"
#include "world/script/script.h"

namespace {

// Input: [0] the screen and the party, [1..32] the context, [33..44] the character, [45] the
// answers (one bit each), the rest the code.
constexpr size_t kHead = 46;

void SetCharacter(const uint8_t* b) {
    CharRecord& c = g_ownChar;
    c.health = static_cast<int8_t>(b[0]);
    c.maxHealth = b[1];
    c.essence = static_cast<int8_t>(b[2]);
    c.maxEssence = b[3];
    c.strength = static_cast<int16_t>(b[4] << 8 | b[5]);
    c.gold = static_cast<int32_t>(b[6]) << 24 | b[7];
    std::memset(c.flagBits, b[8], sizeof c.flagBits);
    std::memset(c.counters, b[9], sizeof c.counters);
    for (int slot = 0; slot < kItemSlotCount; ++slot)
        ItemSlotPtr(&c, slot)->itemId = static_cast<int16_t>(slot % 7 == 0 ? b[10] : -1);
    c.knownSpells[0] = b[11];
}

// The screen switch as far as the scripts rely on it: the conversation screen remembers where it
// was opened from, is drawn and becomes current.
void SwitchScreenForScripts(int screen) {
    if (screen == SCR_NPC_TALK) {
        g_previousScreen = g_currentScreen;
        DrawNpcScreen();
    }
    g_currentScreen = screen;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Install();
    SetProgramCalls({.switchScreen = SwitchScreenForScripts});
    kit::ResetKit();
    fg_vbinit();
    fg_vbopen(fg_vballoc(640, 480));
    fg_setclip(0, 639, 0, 479);
    CreateInterfaceFonts();
    g_gameModule.levelCount = 2;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHead) return 0;
    static constexpr int kScreens[4] = {SCR_DUNGEON, SCR_NPC_TALK, SCR_TOWN_MAP, SCR_EQUIPMENT};
    g_currentScreen = kScreens[data[0] & 3];
    g_previousScreen = SCR_DUNGEON;
    g_inParty = (data[0] & 4) != 0;
    g_ownPartySlot = (data[0] >> 3) & 1;
    for (size_t i = 0; i < g_party.size(); ++i)
        g_party[i].playerIndex = i < 3 ? static_cast<int32_t>(i) : -1;
    g_dungeonX = data[0] >> 4;
    g_dungeonY = 12;
    g_dungeonLevel = 0;
    g_facing = 1 + ((data[0] >> 4) & 3);
    ScriptContext context;
    std::memcpy(&context, data + 1, sizeof context);
    SetCharacter(data + 33);
    const uint8_t answers = data[45];

    const std::vector<uint8_t> code(data + kHead, data + size);
    auto& m = g_gameModule;
    m.scriptCode = code;
    m.scriptCode.push_back(0);
    m.codeSize = static_cast<uint32_t>(code.size());
    const auto length = static_cast<int32_t>(code.size());
    const auto x = static_cast<int8_t>(g_dungeonX), y = static_cast<int8_t>(g_dungeonY);
    m.triggers = {ScriptTrigger{x, y, 0, 0, length, 3}, ScriptTrigger{x, y, 0, 0, length, 7},
                  ScriptTrigger{x, int8_t(y - 1), 0, 0, length, 1}};
    m.triggerCount = static_cast<uint32_t>(m.triggers.size());

    ExecuteScript(m.scriptCode.data(), length, context, nullptr, 1);
    for (int i = 0; i < 8 && ScriptSuspended(); ++i) ResumeScript((answers >> i) & 1);
    RunScriptTrigger(x, y, 0, 3, 7);
    MoveForward();

    g_suspendedScript = SuspendedScript{};
    g_pendingContinuation = kContinueNone;
    g_dungeonFlags = {};
    g_exitMessage = nullptr;
    return 0;
}
