/*
 * Routes each message from the host to the handler that claimed its type byte. A constant table
 * describes the types, kIndex turns a code into a row number, and g_handlers runs parallel to the
 * table with one handler per row. Owners fill that column through ClaimHostMessages before
 * messages arrive; DispatchHostMessage then checks direction and length and calls the handler
 * directly. The one handler kept here, HandleResLogin, turns the login answer into the login and
 * connect results.
 */
#include "link/dispatch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/login_state.h"
#include "toolkit/util/util.h"

// MVDUPing sets these three together when it sends a ping. The sequence stays within 0 to 99, and
// the send time is a raw performance counter reading, so it needs the counter frequency to become
// a duration.
int32_t g_pingPending = 0;
int32_t g_pingSequence = 0;
int64_t g_pingSentAt = 0;

namespace {

using D = HostDirection;

// Every message type of the link, with the smallest inbound length (the type byte counted).
constexpr HostMessageType kTypes[] = {
    {0x00, "PlrMove", "PlrMove", D::Both, 7, false},
    {0x01, "Login", "ResLogin", D::Both, 2, false},
    {0x02, "TextMsg", "TextMsg", D::Both, 3, false},
    {0x0F, "PlrEnter", "PlrEnter", D::Both, 33, false},
    {0x10, "PlrLeave", "PlrLeave", D::Both, 3, false},
    {0x17, "TavSong", "TavSong", D::Both, 3, false}, // the name at least its NUL
    {0x1A, "TavEntry", nullptr, D::ToHost, 0, false},
    {0x1B, nullptr, "ResTavEntry", D::FromHost, 3, false}, // admitted: 778
    {0x1C, nullptr, "TavCfgBlk", D::FromHost, 776, false},
    {0x1D, "TavSeat", nullptr, D::ToHost, 0, false},
    {0x1E, nullptr, "ResTavSeat", D::FromHost, 2, false},
    {0x1F, nullptr, "TavSit", D::FromHost, 30, false},
    {0x20, nullptr, "TavMove", D::FromHost, 4, false},
    {0x21, "TavExit", "TavExit", D::Both, 3, false},
    {0x26, "Ping", nullptr, D::ToHost, 0, false},
    {0x27, nullptr, "ResPing", D::FromHost, 2, false},
    {0x28, "CharList", "ResCharList", D::Both, 2, false}, // 21 bytes per name
    // Its handler checks the exact length itself: a wrong one ends the program.
    {0x29, "CharSelect", "ResCharSelect", D::Both, 1, false},
    {0x2A, "CharDelete", nullptr, D::ToHost, 0, false},
    {0x2B, "CharCreate", "ResCharCreate", D::Both, 2, false},
    {0x2D, "CharPortrait", nullptr, D::ToHost, 0, false},
    {0x2F, "LevelUp", "ResLevelUp", D::Both, 6, false}, // granted: 68
    {0x30, "PlrPlace", nullptr, D::ToHost, 0, false},
    {0x32, "HealthChange", nullptr, D::ToHost, 0, false},
    {0x33, "EssenceChange", nullptr, D::ToHost, 0, false},
    {0x34, nullptr, "BatReward", D::FromHost, 9, false},
    {0x36, "ItemMove", "ResItemMove", D::Both, 2, false}, // refused: 7
    {0x37, "ItemBuy", "ResItemBuy", D::Both, 5, false},   // bought: 17
    {0x38, "ItemSell", "ResItemSell", D::Both, 6, false}, // sold: 13
    {0x39, nullptr, "RecipientGone", D::FromHost, 2, false},
    {0x3B, "ItemUse", "ResItemUse", D::Both, 2, false}, // used: 72
    {0x3C, "FlagAck", nullptr, D::ToHost, 0, false},
    {0x3E, nullptr, "CharRefresh", D::FromHost, 1445, false},
    {0x3F, "ItemGive", "ResItemGive", D::Both, 5, false},     // given: 9
    {0x40, "ItemRevoke", "ResItemRevoke", D::Both, 5, false}, // refused: 6
    {0x41, "PtyOpen", "PtyOpen", D::Both, 3, false},
    {0x42, "PtyClose", "PtyClose", D::Both, 3, false},
    {0x43, nullptr, "PtyMemberAdd", D::FromHost, 22, false},
    {0x44, nullptr, "PtyLink", D::FromHost, 5, false},
    {0x45, nullptr, "PtyWaitEnd", D::FromHost, 1, false},
    {0x46, "PtyJoin", "ResPtyJoin", D::Both, 3, false}, // accepted: 6 + 18 per slot
    {0x47, nullptr, "PtyMove", D::FromHost, 7, false},
    {0x48, nullptr, "PtyGroupShow", D::FromHost, 64, false}, // 6 + 29 per member
    {0x49, "PtyDrop", "PtyDrop", D::Both, 9, false},
    {0x4B, "BatRequest", nullptr, D::ToHost, 0, false},
    {0x4C, nullptr, "BatStart", D::FromHost, 43, false},
    {0x4D, nullptr, "BatSpawn", D::FromHost, 16, false},
    {0x4E, nullptr, "BatAddPlayer", D::FromHost, 8, false},
    {0x4F, "BatCmd", "BatTurn", D::Both, 3, false},
    {0x50, nullptr, "BatAction", D::FromHost, 2, false}, // move 10, melee 19, ...
    {0x51, nullptr, "BatOver", D::FromHost, 1, false},
    {0x52, nullptr, "PtyVitals", D::FromHost, 11, false},
    {0x53, "PtyEffect", "PtyEffect", D::Both, 4, false},
    {0x54, "PtyText", "PtyText", D::Both, 5, false},
    {0x55, "AttrChange", nullptr, D::ToHost, 0, false},
    {0x56, "SpellLearn", "ResSpellLearn", D::Both, 2, false}, // learned: 9
    {0x57, "SpellSell", "ResSpellSell", D::Both, 2, false},   // sold: 9
    {0x58, nullptr, "MailboxNo", D::FromHost, 21, false},
    {0x59, "MailSend", "ResMailSend", D::Both, 2, false},
    {0x5A, "MailList", "ResMailList", D::Both, 2, false},
    {0x5B, "MailRead", "ResMailRead", D::Both, 7, false},
    {0x5C, "MailDelete", "ResMailDelete", D::Both, 1, false},
    {0x5D, nullptr, "MailNotify", D::FromHost, 21, false},
    {0x5E, "PointsChange", nullptr, D::ToHost, 0, false},
    {0x5F, "CounterChange", nullptr, D::ToHost, 0, false},
    {0x60, "PtyTrigger", "PtyTrigger", D::Both, 33, false},
    {0x61, "FlagQuery", "ResFlagQuery", D::Both, 6, false},
    {0x62, "MapCellShare", "MapCellShare", D::Both, 5, false},
    {0x64, "ScriptCall", nullptr, D::ToHost, 0, false},
    {0x65, "ScriptSignal", nullptr, D::ToHost, 0, false},
    {0x66, "FlagChange", "FlagChange", D::Both, 6, false},
    {0x67, "ItemQuery", "ResItemQuery", D::Both, 6, false},
    {0x68, "CardLobbyEnter", "CardLobbyEnter", D::Both, 23, false},
    {0x69, "CardLobbyLeave", "CardLobbyLeave", D::Both, 3, false},
    {0x6A, "CardTableJoin", "ResCardTableJoin", D::Both, 3, false},
    {0x6B, nullptr, "CardLobbySeatTaken", D::FromHost, 27, false},
    {0x6C, nullptr, "CardLobbySeatFreed", D::FromHost, 7, false},
    {0x6D, "CardTableLeave", nullptr, D::ToHost, 0, false},
    {0x6E, nullptr, "CardTableSit", D::FromHost, 25, false},
    {0x6F, nullptr, "CardTableExit", D::FromHost, 2, false},
    {0x70, "CardAction", "CardChoices", D::Both, 11, false},
    {0x71, nullptr, "CardGold", D::FromHost, 5, false},
    {0x72, nullptr, "CardBet", D::FromHost, 7, false},
    {0x73, nullptr, "CardDeal", D::FromHost, 9, false},
    {0x74, nullptr, "CardRound", D::FromHost, 1, false},
    {0x76, nullptr, "ArenaMapBlock", D::FromHost, 188, false},
    {0x77, nullptr, "ArenaTeamJoin", D::FromHost, 4, false}, // join: 14 + name
    {0x78, "ArenaJoin", "ResArenaJoin", D::Both, 2, false},  // joined: 195
    {0x79, nullptr, "ArenaPlrMove", D::FromHost, 7, false},
    {0x7A, "ArenaMove", "ResArenaMove", D::Both, 2, false},    // confirmed: 6
    {0x7B, "ArenaCmd", "ArenaAction", D::Both, 7, false},      // melee: 8
    {0x7C, "ArenaGameJoin", "ArenaRoster", D::Both, 4, false}, // add: 12 + name
    {0x7D, "ArenaLobby", "ArenaLobby", D::Both, 4, false},     // add: 11 + name
    {0x7E, nullptr, "ArenaTimer", D::FromHost, 5, false},
    {0x7F, "TeamChat", nullptr, D::ToHost, 0, false},
    {0x80, nullptr, "ArenaRelocate", D::FromHost, 6, false},
    {0x81, nullptr, "ArenaGateStrength", D::FromHost, 6, false},
    {0x82, nullptr, "ArenaVitals", D::FromHost, 6, false},
    {0x83, "ArenaGameCreate", "ArenaGameList", D::Both, 6, false}, // add 70, update 18
    {0x84, nullptr, "ArenaGatesHeld", D::FromHost, 2, false},      // held: 7
    {0x85, nullptr, "ArenaResult", D::FromHost, 226, false},
    {0x86, nullptr, "ArenaCell", D::FromHost, 4, false},
    {0x87, nullptr, "ArenaOwnMelee", D::FromHost, 3, false},
    {0x88, nullptr, "ArenaMissile", D::FromHost, 7, false},
    {0x89, nullptr, "ArenaSpell", D::FromHost, 10, false},
    {0x8A, nullptr, "ArenaAttackText", D::FromHost, 4, false},
    {0x8B, nullptr, "ArenaMovePeriod", D::FromHost, 3, false},
};

// Adding or removing a row means changing this number too, so a row lost in an edit stops the
// build.
static_assert(std::size(kTypes) == 107);

// Strictly rising codes also rule out duplicates. With two rows for one code, MakeIndex would keep
// the later row and the earlier one could no longer be reached.
constexpr bool SortedByCode() {
    for (size_t i = 1; i < std::size(kTypes); ++i)
        if (kTypes[i - 1].code >= kTypes[i].code) return false;
    return true;
}
static_assert(SortedByCode());

// Row index by code, -1 for codes without a type.
constexpr std::array<int16_t, 256> MakeIndex() {
    // One entry for each value a byte can take, so lookups need no range check. Code 0x0F is the
    // fourth row and gets index 3, while 0x03 has no row and keeps -1.
    std::array<int16_t, 256> index{};
    index.fill(-1);
    for (size_t i = 0; i < std::size(kTypes); ++i) index[kTypes[i].code] = static_cast<int16_t>(i);
    return index;
}
constexpr std::array<int16_t, 256> kIndex = MakeIndex();

// The handler column, filled by the owners' claims at start.
std::array<HostMessageHandler, std::size(kTypes)> g_handlers{};

// Ends the program with abort, so the checks in ClaimHostMessages need no else: code after a
// failed check is not reached.
[[noreturn]] void BadClaim(uint8_t code, const char* why) {
    std::fprintf(stderr, "host message 0x%02X %s\n", code, why);
    std::abort();
}

} // namespace

std::span<const HostMessageType> HostMessageTypes() { return kTypes; }

void ClaimHostMessages(std::span<const HostMessageClaim> claims) {
    for (const HostMessageClaim& claim : claims) {
        const int i = kIndex[claim.code];
        // This check has to come first, because the next one uses i to index kTypes and an unknown
        // code gives -1.
        if (i < 0) BadClaim(claim.code, "is not a message type");
        if (kTypes[i].direction == HostDirection::ToHost)
            BadClaim(claim.code, "is never sent by the host");
        if (claim.handler == nullptr) BadClaim(claim.code, "claimed without a handler");
        // A second claim is refused even when it brings the same handler, so each registration may
        // run only once per program run.
        if (g_handlers[static_cast<size_t>(i)] != nullptr) BadClaim(claim.code, "claimed twice");
        g_handlers[static_cast<size_t>(i)] = claim.handler;
    }
}

// Null covers both an unknown code and a known type that nobody has claimed; FindHostMessageType
// tells the two apart.
HostMessageHandler ClaimedHostMessageHandler(uint8_t code) {
    const int i = kIndex[code];
    return i < 0 ? nullptr : g_handlers[static_cast<size_t>(i)];
}

void RegisterLinkHostMessages() {
    // The table is static, but only its code and handler values are needed: ClaimHostMessages
    // copies the handler pointer into g_handlers and keeps no reference to the claims.
    static constexpr std::array<HostMessageClaim, 1> kClaims{{{0x01, HandleResLogin}}};
    ClaimHostMessages(kClaims);
}

const HostMessageType* FindHostMessageType(uint8_t code) {
    const int i = kIndex[code];
    return i < 0 ? nullptr : &kTypes[i];
}

int32_t g_loginAnswerOnly = 0;

// Runs the checks from cheapest to most specific and drops a message at the first that fails. The
// handler gets the whole payload, type byte included, so its field offsets start at 1.
void DispatchHostMessage(const uint8_t* payload, int length) {
    if (payload == nullptr || length < 1) return;
    // Tested before the table lookup, so during the login wait other messages vanish without a
    // trace line, even malformed ones.
    if (g_loginAnswerOnly && payload[0] != 0x01) return;
    const HostMessageType* type = FindHostMessageType(payload[0]);
    if (type == nullptr || type->direction == HostDirection::ToHost) return;
    // The length counts the type byte. A BatSpawn (0x4D) of 15 bytes is dropped because its row
    // asks for 16; one of 20 bytes passes, since its row does not set exact.
    if (length < type->minLength || (type->exact && length != type->minLength)) {
        DebugTrace("DispatchHostMessage: short message dropped");
        return;
    }
    // The row pointer came from kTypes, so subtracting the table start gives back its row number,
    // which is also the handler's place in g_handlers. An unclaimed type holds null there and ends
    // here quietly.
    if (const HostMessageHandler handler = g_handlers[static_cast<size_t>(type - kTypes)])
        handler(payload, length);
}

// Takes the result code from byte 1, which the table's minimum length of 2 guarantees. Only a
// result of 0 means an accepted login, and only then is an own player index expected in bytes 4
// and 5. Other results pass through unchanged and leave g_ownPlayerIndex as it was.
void HandleResLogin(const uint8_t* payload, int length) {
    int32_t result = payload[1];
    // An acceptance must carry a usable index to count. A two-byte answer with result 0 passes the
    // dispatcher, but the length test gives index -1 here and the login ends as
    // kLoginResultBadAnswer.
    if (result == 0) {
        // The own index selects a row of the 210-row user table later.
        const int index = length >= 6 ? ReadU16LE(payload + 4) : -1;
        if (index >= 0 && index < kPlayerCount)
            g_ownPlayerIndex = index;
        else
            result = kLoginResultBadAnswer;
    }
    // Both results are stored before the pending flag drops, so code that sees the wait ended
    // finds the final result in place.
    g_loginResult = result;
    g_connectResult = result;
    g_connectPending = 0;
}
