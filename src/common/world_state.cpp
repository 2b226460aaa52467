/*
 * Gives the shared dungeon, party and battle globals their start values, with helpers that make
 * the user table and the party begin empty.
 */
#include "common/world_state.h"

namespace {

std::array<PlayerRow, 210> EmptyUserTable() {
    std::array<PlayerRow, 210> rows{};
    for (PlayerRow& row : rows) {
        row.index = -1;
        row.groupLink = -1;
    }
    return rows;
}

std::array<PartySlot, 6> EmptyParty() {
    std::array<PartySlot, 6> slots{};
    // Value initialization leaves playerIndex at 0, which would name user row 0, so an empty slot
    // needs -1.
    for (PartySlot& slot : slots) slot.playerIndex = -1;
    return slots;
}

} // namespace

int32_t g_dungeonX = 0;
int32_t g_dungeonY = 0;
int32_t g_dungeonLevel = 0;
int32_t g_facing = 1;
uint32_t g_pendingQueryKey = 0;
std::array<PlayerRow, 210> g_userTable = EmptyUserTable();
std::array<PartySlot, 6> g_party = EmptyParty();
int32_t g_inParty = 0;
int32_t g_ownPartySlot = 0;
std::array<uint8_t, 36> g_battleBlock{};
int32_t g_spellShopBusy = 0;
int32_t g_arenaPendingMoves = 0;
