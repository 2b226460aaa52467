/*
 * Claims the four host answers that belong to the shops, two for items and two for spells, in one
 * table.
 */
#include "town/shops/shops.h"

#include <array>

#include "link/dispatch.h"
#include "town/shops/item_shop.h"
#include "town/shops/spell_shop.h"

void RegisterShopsHostMessages() {
    static constexpr std::array<HostMessageClaim, 4> kClaims{{
        {0x37, HandleResItemBuy},
        {0x38, HandleResItemSell},
        {0x56, HandleResSpellLearn},
        {0x57, HandleResSpellSell},
    }};
    ClaimHostMessages(kClaims);
}
