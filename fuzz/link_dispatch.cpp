// Bytes from the host through the link's receive state machine into the dispatcher, with the
// battle screen, the arena lobby, the team choice or the arena screen current (by the last byte
// of the input): after each message the battle's event queue is pumped empty, or the arena
// scene runs a frame.
//
// The first byte picks the form of the rest. Raw: the bytes are the wire, fed in reads whose
// sizes come from the first byte, so framing, escapes and every fatal path are reached. Framed:
// the bytes are messages (a one-byte length, 0 meaning a two-byte little-endian one, then the
// payload), each framed by a second link and fed to the first, so that random payloads pass the
// CRC and sequence tests and reach every handler at every length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "arena/arena.h"
#include "arena/arena_combat.h"
#include "arena/arena_map.h"
#include "arena/arena_scene.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "common/screens.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "scratch_dir.h"
#include "shell/host_message_owners.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text.h"

namespace {

constexpr int kScreens[] = {SCR_BATTLE, SCR_ARENA_LOBBY, SCR_TEAM_CHOICE, SCR_ARENA_BATTLE};

void ResetClientState(int screen) {
    g_exitMessage = nullptr;
    g_ownChar = CharRecord{};
    g_connectPending = 1;
    g_pingPending = 0;
    g_pingSequence = 0;
    // A battle on, as the battle start leaves it, before the host says anything.
    g_battleEvents.Reset();
    ClearCombatants();
    g_battleParams = BattleParams{};
    g_inBattle = 1;
    g_yourTurn = 0;
    g_currentScreen = SCR_BATTLE;
    g_previousScreen = SCR_DUNGEON;
    ResetArenaLobby();
    ClearTeamChoicePlayers();
    if (screen == SCR_ARENA_BATTLE) {
        // An arena as the join answer opens it: block 0 of floor, the own player on (5, 5).
        g_battleParams = BattleParams{0, 5, 5, 3, 7};
        ResetArenaBlocks();
        g_chosenTeam = 1;
        EnterArena();
    } else {
        g_currentScreen = screen;
    }
}

// The arena screen's frame, 20 ms on, while it (or the equipment screen over it) is current.
void ArenaFrameAfterMessage() {
    const bool arena = g_currentScreen == SCR_ARENA_BATTLE ||
                       (g_currentScreen == SCR_EQUIPMENT && g_previousScreen == SCR_ARENA_BATTLE);
    if (!arena) return;
    headless::AdvanceClock(20);
    g_arenaScene.Frame(g_currentScreen == SCR_ARENA_BATTLE ? 1 : 0);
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
        ArenaFrameAfterMessage();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Install();
    kit::ResetKit();
    // The battle start reads its pictures and animation files from the start directory.
    fuzz::ScratchDir scratch("link_dispatch");
    assetgen::GenerateAll(".");
    OpenResourceArchives();
    CreateInterfaceFonts();
    g_appActive = 1;
    // Every owner's handlers, as the program claims them at start.
    RegisterHostMessageOwners();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ResetClientState(kScreens[data[size - 1] % 4]);
    VQLink& link = FreshLink(0);
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        // Reads of 1 to 128 bytes, or whole.
        const size_t readSize = data[0] == 0 ? rest.size() + 1 : (data[0] >> 1) + 1;
        FeedRaw(link, rest, readSize);
        PumpBattle();
        ArenaFrameAfterMessage();
    } else {
        FeedFramed(link, rest);
    }
    return 0;
}
