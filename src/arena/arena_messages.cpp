/*
 * Unpacks the arena messages of the host and hands their fields to the map, combat, lobby and team
 * choice code. RegisterArenaHostMessages claims the types once; after that the dispatcher calls a
 * handler with the payload and its length, and the fields start at byte 1. Many handlers first
 * check that their screen is showing, since the lists and figures they change belong to it. Ids
 * that pick a row of the player table are checked before use, and messages with several forms test
 * the length again before reading the longer one.
 */
#include "arena/arena_messages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "arena/arena.h"
#include "arena/arena_combat.h"
#include "arena/arena_lobby.h"
#include "arena/arena_map.h"
#include "arena/arena_panels.h"
#include "arena/arena_scene.h"
#include "arena/team_choice.h"
#include "battle/battle.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "toolkit/ui/game_message.h"

namespace {

// The longer forms of the messages; the dispatcher's table holds the shortest.
constexpr int kJoinedLength = 195;
// A length here ends just past the last fixed field: the team join reads up to payload[13], so 14
// bytes are needed, and the name from byte 14 on may be empty.
constexpr int kTeamJoinLength = 14;
constexpr int kMeleeLength = 8;
constexpr int kRosterAddLength = 12;
constexpr int kLobbyAddLength = 11;
// Two leading bytes and the 68 of the game record.
constexpr int kGameAddLength = 70;
constexpr int kGameUpdateLength = 18;
constexpr int kGatesHeldLength = 7;
constexpr int kConfirmedMoveLength = 6;
constexpr int kNameChars = 16;

// A name at the end of a message: at most 16 characters, never past the payload, to its NUL if
// the host sent one.
void TrailingName(const uint8_t* payload, int length, int at, char (&out)[kNameChars + 1]) {
    // The length is capped by both the payload and the 16 characters: a message of 20 bytes with
    // its name at 14 offers 6. If the payload ends at or before the name, the result is an empty
    // string.
    const int available = length > at ? length - at : 0;
    const size_t n = strnlen(reinterpret_cast<const char*>(payload + at),
                             static_cast<size_t>(std::min(available, kNameChars)));
    std::memcpy(out, payload + at, n);
    out[n] = '\0';
}

bool OnScreen(int screen) { return g_currentScreen == screen; }

} // namespace

// The equipment screen opened from the arena counts as well, so blocks, moves and joins keep the
// arena up to date while it is covered.
bool OnArenaScreen() {
    return g_currentScreen == SCR_ARENA_BATTLE ||
           (g_currentScreen == SCR_EQUIPMENT && g_previousScreen == SCR_ARENA_BATTLE);
}

void HandleArenaMapBlock(const uint8_t* payload, int length) {
    if (!OnArenaScreen()) return;
    // The result is not looked at: a block that is too short or lies outside the map simply leaves
    // the map as it was.
    AddArenaBlock(std::span<const uint8_t>(payload + 1, static_cast<size_t>(length - 1)));
}

void HandleArenaTeamJoin(const uint8_t* payload, int length) {
    if (!OnArenaScreen()) return;
    const int id = ReadI16LE(payload + 2);
    if (!IsArenaPlayerId(id)) return;
    char text[120];
    // The leaving form carries only the id, so name and team come from the table, and the text is
    // shown before the seat is released.
    if (payload[1] == 0) {
        const ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(id)];
        std::snprintf(text, sizeof text, "%s leaves the %s team.", row.name, GetTeamName(row.team));
        ShowGameMessage(text, GetTeamColour(row.team));
        g_arenaScene.ReleaseSeat(id);
        return;
    }
    // Tested only now, because the leaving form above is shorter and valid.
    if (length < kTeamJoinLength) return;
    char name[kNameChars + 1];
    TrailingName(payload, length, kTeamJoinLength, name);
    const int team = payload[10];
    std::snprintf(text, sizeof text, "%s joins the %s team.", name, GetTeamName(team));
    ShowGameMessage(text, GetTeamColour(team));
    // The row is filled first, so that the scene finds the new player's data under this id when it
    // adds the figure.
    SetArenaPlayer(payload[11], payload[12], payload[13], id, name, payload[4], payload[5],
                   ReadI32LE(payload + 6), team);
    g_arenaScene.AddStillFigure(id);
}

void HandleResArenaJoin(const uint8_t* payload, int length) {
    // Any answer but 1 counts as a refusal, whatever its value.
    if (payload[1] != 1) {
        ShowGameMessage("This game is full, please try another one.", 251);
        return;
    }
    // 195 is the block's offset 8 plus its 187 bytes.
    if (length < kJoinedLength) return;
    BattleParams params;
    std::memcpy(&params, payload + 2, sizeof params);
    // The checks end here, before anything shared is changed, so a bad answer leaves the current
    // map and parameters alone.
    if (!IsArenaPlayerId(params.ownSlot)) return;
    // The order matters: clearing after the first block was added would wipe it, and the
    // parameters must stand before EnterArena because OwnArenaId reads the slot from them.
    ResetArenaBlocks();
    g_battleParams = params;
    // The join stands; a first block outside the map is dropped like any other.
    AddArenaBlock(std::span<const uint8_t>(payload + 8, sizeof(ArenaBlock)));
    EnterArena();
}

void HandleArenaPlrMove(const uint8_t* payload, int /*length*/) {
    if (!OnArenaScreen()) return;
    const int id = ReadI16LE(payload + 1);
    if (!IsArenaPlayerId(id)) return;
    OtherArenaMove(id, payload[3], payload[4], payload[5], payload[6]);
}

void HandleResArenaMove(const uint8_t* payload, int length) {
    if (!OnArenaScreen()) return;
    // An answer nobody asked for must not lift the limit of two.
    if (g_arenaPendingMoves > 0) --g_arenaPendingMoves;
    // The count above drops for refusals too, since a refused request is answered all the same;
    // without that, two refusals would stop all further moves. Only a confirmed move carries the
    // place and facing.
    if (payload[1] == 0 || length < kConfirmedMoveLength) return;
    OwnArenaMove(payload[2], payload[3], payload[4], payload[5]);
}

void HandleArenaAction(const uint8_t* payload, int length) {
    const int id = ReadI16LE(payload + 2);
    if (!IsArenaPlayerId(id)) return;
    if (payload[1] == 1) {
        // Only the first form reads byte 7; the special blow ends at byte 6 and is one byte
        // shorter.
        if (length < kMeleeLength) return;
        OtherArenaMelee(id, payload[4], payload[5], payload[6], payload[7]);
    } else if (payload[1] == 2) {
        OtherArenaSpecialMelee(id, payload[4], payload[5], payload[6]);
    }
}

void HandleArenaRoster(const uint8_t* payload, int length) {
    if (!OnScreen(SCR_TEAM_CHOICE)) return;
    // The two forms keep the id at different offsets: 2 for a removal, 6 for an addition, where
    // byte 2 starts the four small fields.
    if (payload[1] == 0) {
        RemoveTeamChoicePlayer(ReadU16LE(payload + 2));
        return;
    }
    if (length < kRosterAddLength) return;
    char name[kNameChars + 1];
    TrailingName(payload, length, kRosterAddLength, name);
    AddTeamChoicePlayer(ReadU16LE(payload + 6), ReadI32LE(payload + 8), name, payload[2],
                        payload[3], payload[4], payload[5]);
}

void HandleArenaLobby(const uint8_t* payload, int length) {
    if (!OnScreen(SCR_ARENA_LOBBY)) return;
    // As in the roster, a removal has its id at 2, while an addition has it at 5 and the level at
    // 7.
    if (payload[1] == 0) {
        RemoveLobbyPlayer(ReadU16LE(payload + 2));
        return;
    }
    if (length < kLobbyAddLength) return;
    char name[kNameChars + 1];
    TrailingName(payload, length, kLobbyAddLength, name);
    AddLobbyPlayer(ReadU16LE(payload + 5), ReadI32LE(payload + 7), name, payload[2], payload[3],
                   payload[4]);
}

void HandleArenaTimer(const uint8_t* payload, int /*length*/) {
    SetMatchTimer(ReadI32LE(payload + 1));
}

void HandleArenaRelocate(const uint8_t* payload, int /*length*/) {
    if (!OnArenaScreen()) return;
    const int id = ReadI16LE(payload + 1);
    if (!IsArenaPlayerId(id)) return;
    ArenaPlayerRelocate(id, payload[3], payload[4], payload[5]);
}

void HandleArenaGateStrength(const uint8_t* payload, int /*length*/) {
    ArenaGateStrength(payload[1], ReadI32LE(payload + 2));
}

void HandleArenaVitals(const uint8_t* payload, int /*length*/) {
    if (!OnArenaScreen()) return;
    ArenaVitals(payload[1], ReadI32LE(payload + 2));
}

void HandleArenaGameList(const uint8_t* payload, int length) {
    if (!OnScreen(SCR_ARENA_LOBBY)) return;
    switch (payload[1]) {
    case 0: RemoveArenaGame(static_cast<int32_t>(ReadU32LE(payload + 2))); break;
    case 1:
        // The record is passed on as it came, without a copy; the length test vouches for the full
        // 68 bytes that AddArenaGame takes.
        if (length >= kGameAddLength) AddArenaGame(payload + 2);
        break;
    case 2:
        // The three counts lie at 6, 10 and 14, so the last ends at 18.
        if (length >= kGameUpdateLength)
            UpdateArenaGame(static_cast<int32_t>(ReadU32LE(payload + 2)), ReadI32LE(payload + 6),
                            ReadI32LE(payload + 10), ReadI32LE(payload + 14));
        break;
    }
}

void HandleArenaGatesHeld(const uint8_t* payload, int length) {
    // The short form has nothing after byte 1, so zeros are passed instead of reading on.
    if (payload[1] == 0) {
        ArenaGatesHeld(0, 0, 0);
        return;
    }
    if (length < kGatesHeldLength) return;
    ArenaGatesHeld(payload[1], payload[2], ReadI32LE(payload + 3));
}

void HandleArenaResult(const uint8_t* payload, int /*length*/) {
    // A result that arrives during the team choice only closes that screen; its statistics are not
    // read.
    if (OnScreen(SCR_TEAM_CHOICE)) {
        LeaveTeamChoice();
        return;
    }
    if (!OnArenaScreen()) return;
    // Two areas follow each other: the personal statistics from byte 2, and the rest right after
    // their fixed size.
    EndArenaMatch(payload[1], payload + 2, payload + 2 + kPersonalStatsBytes);
}

void HandleArenaCell(const uint8_t* payload, int /*length*/) {
    const int x = payload[1], y = payload[2];
    // The map ends at 239.
    if (!InArenaMap(x, y)) return;
    const bool arena = OnScreen(SCR_ARENA_BATTLE);
    const bool overArena = OnScreen(SCR_EQUIPMENT) && g_previousScreen == SCR_ARENA_BATTLE;
    // On the arena screen a cell that holds floor keeps it, and only other tiles can change. With
    // the equipment screen over the arena, the cell is written whatever it held.
    if (!(arena && ArenaTileCode(x, y) != 0) && !overArena) return;
    g_arenaMap[static_cast<size_t>(x * kArenaSize + y)] = static_cast<int8_t>(payload[3]);
    // The marker gets the tile's left edge and its lower edge in map pixels, as the tile drawing
    // measures them: cell (10, 20) gives (320, 672).
    g_arenaScene.AddDirtyMarker(x * kArenaTilePixels, (y + 1) * kArenaTilePixels);
}

void HandleArenaOwnMelee(const uint8_t* payload, int /*length*/) {
    if (!OnArenaScreen()) return;
    StartOwnArenaMelee(payload[1], payload[2]);
}

void HandleArenaMissile(const uint8_t* payload, int /*length*/) {
    const int id = ReadI16LE(payload + 1);
    if (!IsArenaPlayerId(id)) return;
    ArenaMissileAttack(id, payload[3], payload[4], payload[5], payload[6]);
}

void HandleArenaSpell(const uint8_t* payload, int /*length*/) {
    // A player, a gate (-2 to -4) or nothing (-1); any other id names no row.
    const int caster = ReadI16LE(payload + 1), target = ReadI16LE(payload + 7);
    if (caster < -4 || caster >= kArenaPlayerCount || target < -4 || target >= kArenaPlayerCount)
        return;
    ArenaSpellResult(caster, ReadI16LE(payload + 3), payload[5], payload[6], target, payload[9]);
}

void HandleArenaAttackText(const uint8_t* payload, int /*length*/) {
    const int id = ReadI16LE(payload + 2);
    if (!IsArenaPlayerId(id)) return;
    ArenaAttackMessage(payload[1], id);
}

void HandleArenaMovePeriod(const uint8_t* payload, int /*length*/) {
    // The new period counts from the next time a move or blow sets the timer.
    g_arenaMovePeriod = ReadI16LE(payload + 1);
}

// The types run from 0x76 to 0x8B, 22 in all, less the one left out. The array size must follow
// the list: an entry too many does not compile, but one too few would leave a claim of type 0 with
// a null handler.
void RegisterArenaHostMessages() {
    // Every arena type but 0x7F, the team chat, which only the client sends.
    static constexpr std::array<HostMessageClaim, 21> kClaims{{
        {0x76, HandleArenaMapBlock}, {0x77, HandleArenaTeamJoin},     {0x78, HandleResArenaJoin},
        {0x79, HandleArenaPlrMove},  {0x7A, HandleResArenaMove},      {0x7B, HandleArenaAction},
        {0x7C, HandleArenaRoster},   {0x7D, HandleArenaLobby},        {0x7E, HandleArenaTimer},
        {0x80, HandleArenaRelocate}, {0x81, HandleArenaGateStrength}, {0x82, HandleArenaVitals},
        {0x83, HandleArenaGameList}, {0x84, HandleArenaGatesHeld},    {0x85, HandleArenaResult},
        {0x86, HandleArenaCell},     {0x87, HandleArenaOwnMelee},     {0x88, HandleArenaMissile},
        {0x89, HandleArenaSpell},    {0x8A, HandleArenaAttackText},   {0x8B, HandleArenaMovePeriod},
    }};
    ClaimHostMessages(kClaims);
}
