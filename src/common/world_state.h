#pragma once
// Dungeon, party and battle state that the senders and the dispatcher read and the dungeon,
// party and battle screens own.

#include <array>
#include <cstdint>

// The own position: x, y, level record index, facing 1 north .. 4 west.
extern int32_t g_dungeonX;
extern int32_t g_dungeonY;
extern int32_t g_dungeonLevel;
extern int32_t g_facing;
// The value sent with the last remote query of a script.
extern uint32_t g_pendingQueryKey;

// One other user the client knows of, indexed by the host's player index.
struct PlayerRow {
    char name[17];
    int8_t x;
    int8_t y;
    int8_t dungeonLevel;
    int8_t facing;
    int8_t charClass;
    int8_t race;
    int8_t gender;
    int8_t portrait;
    uint8_t unread[3];
    int8_t memberKind;
    uint8_t openForJoin;
    int16_t level;
    int16_t index;     // -1 when the row is empty
    int16_t groupLink; // -1 solo, -2 leads a party, 0..209 follows that leader
};
static_assert(sizeof(PlayerRow) == 36);

extern std::array<PlayerRow, 210> g_userTable;

struct PartySlot {
    int32_t health;
    int32_t maxHealth;
    int32_t essence;
    int32_t maxEssence;
    int32_t playerIndex; // -1 when the slot is empty
};
static_assert(sizeof(PartySlot) == 20);

extern std::array<PartySlot, 6> g_party;
extern int32_t g_inParty;
extern int32_t g_ownPartySlot; // 0 = leader

// The 36-byte room description of a battle, sent with the request and received with the start
// (the battle builds it, BuildBattleArena in battle/battle.h).
extern std::array<uint8_t, 36> g_battleBlock;

// Requests waiting for the host.
extern int32_t g_spellShopBusy;
extern int32_t g_arenaPendingMoves;
