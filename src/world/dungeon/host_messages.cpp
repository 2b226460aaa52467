// The host messages the dungeon claims: the other users on the level, the walls a party member
// shares, the parties, and what the host answers or relays to the scripts the dungeon runs.
#include <array>

#include "link/dispatch.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/party.h"
#include "world/dungeon/sight.h"
#include "world/dungeon/users.h"
#include "world/script/script.h"

void RegisterDungeonHostMessages() {
    static constexpr std::array<HostMessageClaim, 7> kClaims{{
        {0x00, HandlePlrMove},
        {0x0F, HandlePlrEnter},
        {0x10, HandlePlrLeave},
        {0x60, HandlePtyTrigger},
        {0x61, HandleResFlagQuery},
        {0x62, HandleMapCellShare},
        {0x67, HandleResItemQuery},
    }};
    ClaimHostMessages(kClaims);
    RegisterPartyHostMessages();
}
