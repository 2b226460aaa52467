#include "shell/host_message_owners.h"

#include "arena/arena.h"
#include "battle/battle.h"
#include "link/dispatch.h"
#include "shell/host_text.h"
#include "toolkit/ui/recent_names.h"
#include "town/cards/cards.h"
#include "town/chars/char_select.h"
#include "town/mail/mail.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"
#include "world/script/script.h"

// In start-up order; a new subsystem adds its line here, once, and claims its types in its own
// Register...HostMessages.
void RegisterHostMessageOwners() {
    RegisterLinkHostMessages();
    RegisterShellHostMessages();
    RegisterChatHostMessages();
    RegisterCharsHostMessages();
    RegisterTavernHostMessages();
    RegisterShopsHostMessages();
    RegisterMailHostMessages();
    RegisterCardsHostMessages();
    RegisterDungeonHostMessages();
    RegisterScriptHostMessages();
    RegisterBattleHostMessages();
    RegisterArenaHostMessages();
}
