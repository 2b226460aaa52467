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
    static constexpr std::array<HostMessageClaim, 18> kClaims{{
        {0x00, HandlePlrMove},
        {0x0F, HandlePlrEnter},
        {0x10, HandlePlrLeave},
        {0x41, HandlePtyOpen},
        {0x42, HandlePtyClose},
        {0x43, HandlePtyMemberAdd},
        {0x44, HandlePtyLink},
        {0x45, HandlePtyWaitEnd},
        {0x46, HandleResPtyJoin},
        {0x47, HandlePtyMove},
        {0x48, HandlePtyGroupShow},
        {0x49, HandlePtyDrop},
        {0x53, HandlePtyEffect},
        {0x54, HandlePtyText},
        {0x60, HandlePtyTrigger},
        {0x61, HandleResFlagQuery},
        {0x62, HandleMapCellShare},
        {0x67, HandleResItemQuery},
    }};
    ClaimHostMessages(kClaims);
}
