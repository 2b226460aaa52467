// Bytes from the host through the link's receive state machine into the dispatcher; with the
// battle screen current its event queue is pumped empty after each message.
//
// The first byte picks the form of the rest. Raw: the bytes are the wire, fed in reads whose
// sizes come from the first byte, so framing, escapes and every fatal path are reached. Framed:
// the bytes are messages (a one-byte length, 0 meaning a two-byte little-endian one, then the
// payload), each framed by a second link and fed to the first, so that random payloads pass the
// CRC and sequence tests and reach every handler at every length. The last byte also sets the
// dungeon's state the messages meet: the screen (the battle's among them), a script waiting for
// the host; the one before it the party: none, led or followed from a slot, with the join list,
// the waiting box or the party menu open over users who opened parties on the player's square.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "battle/battle.h"
#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "scratch_dir.h"
#include "shell/host_message_owners.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/party.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/users.h"
#include "world/files/game_module.h"
#include "world/script/script.h"

namespace {

void ResetClientState() {
    g_exitMessage = nullptr;
    g_ownChar = CharRecord{};
    g_connectPending = 1;
    g_pingPending = 0;
    g_pingSequence = 0;
    g_battleEvents.Reset();
    ClearCombatants();
    g_battleParams = BattleParams{};
    g_inBattle = 0;
    g_yourTurn = 0;
}

// A battle on, as the battle start leaves it, before the host says anything.
void EnterBattleState() {
    g_inBattle = 1;
    g_currentScreen = SCR_BATTLE;
    g_previousScreen = SCR_DUNGEON;
}

// The battle screen's per-frame work until its queue is empty, on the virtual clock.
void PumpBattle() {
    for (int i = 0; i < 20000 && (g_animBusy || HasPending()); ++i) {
        if (g_currentScreen != SCR_BATTLE) {
            g_battleEvents.Reset();
            break;
        }
        PumpBattleEvents();
        headless::AdvanceClock(1);
    }
}

// A trigger a party member's PtyTrigger finds, and one that asks the host, for the wait.
void InstallTriggers() {
    // IF flag 1 asked of the host, else END 0; TELEPORT 18 to (3, 4); a text; END 1.
    const std::vector<uint8_t> code = {0x01, 0x0E, 0x00, 130,  0x01, 0x00, 18,   3,
                                       4,    120,  0x01, 0x00, 0x00, 0x01, 0x00, 0x00};
    g_gameModule.scriptCode = code;
    g_gameModule.scriptCode.push_back(0);
    g_gameModule.codeSize = static_cast<uint32_t>(code.size());
    g_gameModule.triggers = {ScriptTrigger{0, 0, 0, 0, static_cast<int32_t>(code.size()), 1},
                             ScriptTrigger{5, 4, 0, 0, static_cast<int32_t>(code.size()), 1}};
    g_gameModule.triggerCount = 2;
    g_gameModule.levelCount = 1;
}

// Users 3 to 8 stand on the player's square with their parties open; the own character is 3.
// Bits 0-1 of `party`: alone, leading, following from slot 1, following from slot 5; bits 2-3
// the members beyond two; bits 4-6 the pop-up: 1 the join list (alone), 2 the waiting box,
// 3 the menu, others none.
void SetPartyState(uint8_t party) {
    ForgetPartyPopups();
    ClearParty();
    for (int i = 0; i < 210; ++i) ClearUserEntry(i);
    for (int i = 3; i < 9; ++i) {
        PlayerRow& row = g_userTable[static_cast<size_t>(i)];
        row.index = static_cast<int16_t>(i);
        row.x = 5;
        row.y = 5;
        row.dungeonLevel = static_cast<int8_t>(g_dungeonLevel);
        row.facing = 1;
        row.openForJoin = 1;
        row.name[0] = static_cast<char>('A' + i);
    }
    g_ownPlayerIndex = 3;
    const int shape = party & 3;
    if (shape != 0) {
        g_inParty = 1;
        g_ownPartySlot = shape == 1 ? 0 : shape == 2 ? 1 : 5;
        const int count = std::max(2 + (party >> 2 & 3), g_ownPartySlot + 1);
        for (int slot = 0, index = 4; slot < count; ++slot) {
            if (slot == g_ownPartySlot) continue;
            g_party[static_cast<size_t>(slot)] = PartySlot{9, 20, 3, 8, index++};
        }
        const int leader = g_ownPartySlot == 0 ? 3 : g_party[0].playerIndex;
        for (int slot = 0; slot < count; ++slot)
            if (slot != g_ownPartySlot) {
                const int index = g_party[static_cast<size_t>(slot)].playerIndex;
                g_userTable[static_cast<size_t>(index)].groupLink =
                    static_cast<int16_t>(slot == 0 ? -2 : leader);
            }
    }
    switch (party >> 4 & 7) {
    case 1:
        if (!g_inParty) ShowJoinWho();
        break;
    case 2: ShowWaitForParty(); break;
    case 3: ShowPartyMenu(); break;
    }
}

// Bits 0..1 the screen, 2 a party led with one member (when `party` makes none), 3 a script
// waiting for the host (4 its continuation), 5..6 the level, 7 the battle screen instead.
void SetDungeonState(uint8_t world, uint8_t party) {
    static constexpr int kScreens[4] = {SCR_TOWN_MAP, SCR_DUNGEON, SCR_NPC_TALK, SCR_EQUIPMENT};
    g_currentScreen = kScreens[world & 3];
    g_previousScreen = SCR_DUNGEON;
    g_dungeonLevel = (world >> 5) & 3;
    SetPartyState((world & 4) != 0 && (party & 3) == 0 ? party | 1 : party);
    g_dungeonX = 5;
    g_dungeonY = 5;
    g_facing = 1;
    g_suspendedScript = SuspendedScript{};
    g_pendingContinuation = kContinueNone;
    g_dungeonFlags = {};
    if (world & 8) {
        // Stepping north onto (5, 4) asked the host about flag 1, as a leader.
        SetCharFlag(g_ownChar, 1, true);
        SetPartyState(1);
        RunScriptTrigger(5, 4, 0, 1, 1);
        g_pendingContinuation = (world & 16) ? kContinueNorthEntry : kContinueResume;
    }
    if (world & 0x80) EnterBattleState();
}

void FeedRaw(VQLink& link, std::span<const uint8_t> wire, size_t readSize) {
    while (!wire.empty()) {
        const size_t n = std::min(wire.size(), readSize);
        link.Feed(wire.first(n));
        wire = wire.subspan(n);
    }
}

// Fresh links for every input, in storage kept between inputs (they are large).
VQLink& FreshLink(int which) {
    alignas(VQLink) static unsigned char storage[2][sizeof(VQLink)];
    static bool built[2] = {};
    auto* link = reinterpret_cast<VQLink*>(storage[which]);
    if (built[which]) std::destroy_at(link);
    std::construct_at(link);
    built[which] = true;
    return *link;
}

void FeedFramed(VQLink& link, std::span<const uint8_t> rest) {
    VQLink& sender = FreshLink(1); // no socket: it only builds frames
    while (!rest.empty()) {
        size_t length = rest[0];
        rest = rest.subspan(1);
        if (length == 0) {
            if (rest.size() < 2) return;
            length = rest[0] | (rest[1] << 8);
            rest = rest.subspan(2);
        }
        length = std::min(length, rest.size());
        // A private copy of exactly the payload's size, so a read past it is seen.
        auto payload = std::make_unique<uint8_t[]>(length == 0 ? 1 : length);
        std::memcpy(payload.get(), rest.data(), length);
        rest = rest.subspan(length);
        sender.Send(payload.get(), static_cast<int>(length));
        if (length == 0) continue;
        link.Feed(sender.LastFrame());
        PumpBattle();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Install();
    kit::ResetKit();
    // Every owner's handlers, as the program claims them at start.
    RegisterHostMessageOwners();
    // The battle start reads its pictures and animation files from the start directory.
    fuzz::ScratchDir scratch("link_dispatch");
    assetgen::GenerateAll(".");
    OpenResourceArchives();
    CreateInterfaceFonts();
    g_appActive = 1;
    InstallTriggers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ResetClientState();
    SetDungeonState(data[size - 1], size >= 2 ? data[size - 2] : 0);
    VQLink& link = FreshLink(0);
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        // Reads of 1 to 128 bytes, or whole.
        const size_t readSize = data[0] == 0 ? rest.size() + 1 : (data[0] >> 1) + 1;
        FeedRaw(link, rest, readSize);
        PumpBattle();
    } else {
        FeedFramed(link, rest);
    }
    return 0;
}
