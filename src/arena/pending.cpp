// Calls of subsystems the arena needs that are not on this branch yet; each goes when its owner
// lands.
#include "common/world_state.h"
#include "world/dungeon/dungeon.h"

// The dungeon's party ends when the arena starts: nobody is in it any more.
void ClearParty() {
    g_inParty = 0;
    g_ownPartySlot = 0;
    for (PartySlot& slot : g_party) slot = PartySlot{0, 0, 0, 0, -1};
}
