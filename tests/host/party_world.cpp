/*
 * Tracks dungeon players and the parties they form, and sends the clients concerned word of
 * arrivals, moves, joins and departures. A message handler lets the previously installed one run,
 * takes m_mutex and finds the client's player; the private methods then change m_players and
 * m_parties with the lock held. A stored party lists its leader first and has the leader's index
 * as its key. A player has to be known, from SetClientPlayer or a character selection, before its
 * messages have an effect here. Tick drives the companions, whose joins wait in m_pendingJoins.
 */
#include "host/party_world.h"

#include <algorithm>
#include <cstring>

#include "host/dungeon_world.h"
#include "lib/module_gen.h"

namespace host {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    b.at(at) = static_cast<uint8_t>(v & 0xFF);
    b.at(at + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(uint32_t(v) >> (8 * i));
}
int32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < b.size(); ++i) v |= uint32_t{b[at + i]} << (8 * i);
    return static_cast<int32_t>(v);
}
// Missing bytes read as 0xFFFF, since 0 is a usable player index.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return at + 1 < b.size() ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : 0xFFFF;
}

constexpr size_t kPartySize = 6;
// Reasons for a refused join, sent as the third byte of the 0x46 answer.
constexpr uint8_t kJoinOtherSquare = 1, kJoinFull = 0, kJoinMuted = 2, kJoinClosed = 3;

bool SameSquare(const PartyPlayer& a, const PartyPlayer& b) {
    return a.x == b.x && a.y == b.y && a.dungeonLevel == b.dungeonLevel;
}

// The vitals of a character's 1,443-byte record.
void TakeVitals(PartyPlayer& p, const std::vector<uint8_t>& record) {
    p.health = Get32(record, 101);
    p.maxHealth = Get32(record, 105);
    p.essence = Get32(record, 111);
    p.maxEssence = Get32(record, 115);
}

} // namespace

// The round ends on (2, 2), one step west of its first square, so that it closes: AddCompanion
// starts at the last entry, and the first step goes to (3, 2).
Companion DefaultCompanion() {
    namespace s = assetgen::sample;
    Companion c;
    c.player.index = 30;
    c.player.name = "Brannoc";
    c.player.charClass = 0;
    c.player.race = 3;
    c.player.portrait = 3;
    c.player.level = 6;
    c.player.health = c.player.maxHealth = 42;
    c.player.essence = c.player.maxEssence = 6;
    c.homeX = s::kStartX;
    c.homeY = s::kStartY;
    c.homeLevel = s::kEntryHall;
    // East of the start two squares, a row south, and back.
    c.round = {{3, 2}, {4, 2}, {4, 3}, {3, 3}, {2, 3}, {2, 2}};
    return c;
}

std::vector<uint8_t> PtyOpenPayload(uint8_t type, uint16_t index) {
    std::vector<uint8_t> b(3, 0);
    b[0] = type;
    Put16(b, 1, index);
    return b;
}

std::vector<uint8_t> PtyMemberAddPayload(uint8_t slot, uint16_t leader, const PartyPlayer& m) {
    std::vector<uint8_t> b(22, 0);
    b[0] = 0x43;
    b[1] = slot;
    Put16(b, 2, leader);
    Put16(b, 4, m.index);
    Put32(b, 6, m.health);
    Put32(b, 10, m.maxHealth);
    Put32(b, 14, m.essence);
    Put32(b, 18, m.maxEssence);
    return b;
}

std::vector<uint8_t> PtyLinkPayload(uint16_t leader, uint16_t member) {
    std::vector<uint8_t> b(5, 0);
    b[0] = 0x44;
    Put16(b, 1, leader);
    Put16(b, 3, member);
    return b;
}

std::vector<uint8_t> PtyMovePayload(uint16_t leader, uint8_t x, uint8_t y, uint8_t level,
                                    uint8_t facing) {
    std::vector<uint8_t> b = {0x47, 0, 0, x, y, level, facing};
    Put16(b, 1, leader);
    return b;
}

// `kind` tells how the party changed, as Drop uses it: 0 it broke up, 1 the leader left, 2 a
// follower left. `count` is the size before the change.
std::vector<uint8_t> PtyDropPayload(uint16_t a, uint16_t b, uint8_t kind, uint8_t slot,
                                    uint8_t level, uint8_t count) {
    std::vector<uint8_t> p(9, 0);
    p[0] = 0x49;
    Put16(p, 1, a);
    Put16(p, 3, b);
    p[5] = kind;
    p[6] = slot;
    p[7] = level;
    p[8] = count;
    return p;
}

// One position in the head, then 29 bytes a member. The position is the first member's, so the
// leader must come first; the others share its square. The second entry starts at 6 + 29 = 35,
// with its name at 47. A name is cut to 16 bytes, which leaves the entry's last byte zero.
std::vector<uint8_t> PtyGroupShowPayload(const std::vector<PartyPlayer>& members) {
    std::vector<uint8_t> b(6 + 29 * members.size(), 0);
    b[0] = 0x48;
    b[1] = static_cast<uint8_t>(members.size());
    if (!members.empty()) {
        b[2] = members[0].x;
        b[3] = members[0].y;
        b[4] = members[0].dungeonLevel;
        b[5] = members[0].facing;
    }
    for (size_t i = 0; i < members.size(); ++i) {
        const PartyPlayer& m = members[i];
        const size_t at = 6 + 29 * i;
        Put16(b, at, m.index);
        b[at + 2] = m.charClass;
        b[at + 3] = m.race;
        b[at + 4] = m.gender;
        b[at + 5] = m.portrait;
        b[at + 9] = m.memberKind;
        Put16(b, at + 10, m.level);
        std::memcpy(b.data() + at + 12, m.name.data(), std::min<size_t>(m.name.size(), 16));
    }
    return b;
}

std::vector<uint8_t> PlrEnterPayload(const PartyPlayer& p) {
    Wanderer w;
    w.index = p.index;
    w.name = p.name;
    w.charClass = p.charClass;
    w.race = p.race;
    w.gender = p.gender;
    w.portrait = p.portrait;
    w.memberKind = p.memberKind;
    w.level = p.level;
    w.dungeonLevel = p.dungeonLevel;
    return PlrEnterPayload(w, p.x, p.y, p.facing);
}

void PartyWorld::SetClientPlayer(int client, PartyPlayer player) {
    const std::lock_guard lock(m_mutex);
    player.client = client;
    m_players[player.index] = std::move(player);
}

// `indexBySlot` holds the player index for each client slot. `recordOf`, when set, takes
// precedence over `chars`; it runs with m_mutex held and has to keep out of this world's locking
// methods. `chars` is kept as a pointer and must outlive its use here.
void PartyWorld::LearnPlayersFromSelection(const CharWorld* chars,
                                           std::vector<uint16_t> indexBySlot, RecordOf recordOf) {
    const std::lock_guard lock(m_mutex);
    m_chars = chars;
    m_indexBySlot = std::move(indexBySlot);
    m_recordOf = std::move(recordOf);
}

void PartyWorld::AddCompanion(Companion companion) {
    const std::lock_guard lock(m_mutex);
    PartyPlayer& p = companion.player;
    // Client -1 marks a player without a connection, which ToPlayer skips. The copy in m_players
    // is the live one; Tick takes just the index, the home and the round from m_companions.
    p.client = -1;
    p.inDungeon = true;
    p.x = companion.homeX;
    p.y = companion.homeY;
    p.dungeonLevel = companion.homeLevel;
    p.open = true;
    m_players[p.index] = p;
    // The first step of its round is the round's first square.
    m_roundAt[p.index] = companion.round.empty() ? 0 : companion.round.size() - 1;
    m_companions.push_back(std::move(companion));
}

// Holds for one join request, whoever sends it; Join clears it.
void PartyWorld::RefuseNextJoin(uint8_t reason) {
    const std::lock_guard lock(m_mutex);
    m_refusal = reason;
}

void PartyWorld::Mute(uint16_t leader, uint16_t joiner) {
    const std::lock_guard lock(m_mutex);
    m_muted.emplace_back(leader, joiner);
}

std::optional<PartyPlayer> PartyWorld::Player(uint16_t index) const {
    const std::lock_guard lock(m_mutex);
    const auto it = m_players.find(index);
    if (it == m_players.end()) return std::nullopt;
    return it->second;
}

// Returns a copy with the leader first, or an empty list for a player on its own.
std::vector<uint16_t> PartyWorld::PartyOf(uint16_t index) const {
    const std::lock_guard lock(m_mutex);
    for (const auto& [leader, party] : m_parties)
        if (std::find(party.begin(), party.end(), index) != party.end()) return party;
    return {};
}

PartyPlayer* PartyWorld::Find(uint16_t index) {
    const auto it = m_players.find(index);
    return it == m_players.end() ? nullptr : &it->second;
}

PartyPlayer* PartyWorld::ForClient(int client) {
    for (auto& [index, p] : m_players)
        if (p.client == client) return &p;
    return nullptr;
}

Companion* PartyWorld::CompanionOf(uint16_t index) {
    for (Companion& c : m_companions)
        if (c.player.index == index) return &c;
    return nullptr;
}

// The pointer leads into m_parties and is dead once that party is erased, so Drop works on a copy.
std::vector<uint16_t>* PartyWorld::PartyLocked(uint16_t index) {
    for (auto& [leader, party] : m_parties)
        if (std::find(party.begin(), party.end(), index) != party.end()) return &party;
    return nullptr;
}

std::vector<PartyPlayer> PartyWorld::MembersLocked(const std::vector<uint16_t>& party) {
    std::vector<PartyPlayer> out;
    for (uint16_t i : party)
        if (const PartyPlayer* p = Find(i)) out.push_back(*p);
    return out;
}

void PartyWorld::ToPlayer(ScriptedHost& h, const PartyPlayer& p,
                          const std::vector<uint8_t>& payload) {
    if (p.client >= 0) h.SendTo(p.client, payload);
}

// Leaves out `except` and its whole party. Members hear of a change by messages of their own, such
// as 0x47 for a move, so this one would report it twice. Whether a caller changes the party before
// or after this call therefore decides who is left out.
void PartyWorld::ToLevel(ScriptedHost& h, uint8_t level, uint16_t except,
                         const std::vector<uint8_t>& payload) {
    const std::vector<uint16_t>* party = PartyLocked(except);
    for (const auto& [index, p] : m_players) {
        if (!p.inDungeon || p.dungeonLevel != level || index == except) continue;
        if (party && std::find(party->begin(), party->end(), index) != party->end()) continue;
        ToPlayer(h, p, payload);
    }
}

void PartyWorld::ToMembers(ScriptedHost& h, uint16_t from, const std::vector<uint8_t>& payload) {
    const std::vector<uint16_t>* party = PartyLocked(from);
    if (!party) return;
    for (uint16_t i : *party)
        if (i != from)
            if (const PartyPlayer* p = Find(i)) ToPlayer(h, *p, payload);
}

// Everyone else on the newcomer's level: parties as one group each, the others one by one,
// and who of them waits for others to join.
void PartyWorld::ShowLevelTo(ScriptedHost& h, const PartyPlayer& newcomer) {
    if (newcomer.client < 0) return;
    const std::vector<uint16_t>* own = PartyLocked(newcomer.index);
    for (const auto& [index, p] : m_players) {
        if (!p.inDungeon || p.dungeonLevel != newcomer.dungeonLevel || index == newcomer.index)
            continue;
        if (own && std::find(own->begin(), own->end(), index) != own->end()) continue;
        const std::vector<uint16_t>* party = PartyLocked(index);
        if (party && party->front() != index) continue; // shown with its leader
        if (party)
            h.SendTo(newcomer.client, PtyGroupShowPayload(MembersLocked(*party)));
        else
            h.SendTo(newcomer.client, PlrEnterPayload(p));
        if (p.open) h.SendTo(newcomer.client, PtyOpenPayload(0x41, index));
    }
}

// A player (with its party, when it leads one) has come to its level: the others there see it.
void PartyWorld::ShowArrival(ScriptedHost& h, uint16_t index) {
    const PartyPlayer* p = Find(index);
    if (!p) return;
    const std::vector<uint16_t>* party = PartyLocked(index);
    if (party)
        ToLevel(h, p->dungeonLevel, index, PtyGroupShowPayload(MembersLocked(*party)));
    else
        ToLevel(h, p->dungeonLevel, index, PlrEnterPayload(*p));
    if (p->open) ToLevel(h, p->dungeonLevel, index, PtyOpenPayload(0x41, index));
}

void PartyWorld::Enter(ScriptedHost& h, PartyPlayer& p, const Message& m) {
    // Entering the dungeon leaves any party, as the client does.
    if (PartyLocked(p.index)) Drop(h, p);
    p.inDungeon = true;
    p.open = false;
    p.x = m.payload[1];
    p.y = m.payload[2];
    p.dungeonLevel = m.payload[3];
    p.facing = m.payload[4];
    ShowArrival(h, p.index);
    ShowLevelTo(h, p);
}

// Moves a player on its own or a leader's whole party; a follower's own move is dropped. On the
// same level the others get one move message. On a change of level the old level sees the leader
// go, the new one sees an arrival, and the party's clients are shown who is there.
void PartyWorld::Move(ScriptedHost& h, PartyPlayer& p, uint8_t x, uint8_t y, uint8_t level,
                      uint8_t facing) {
    std::vector<uint16_t>* party = PartyLocked(p.index);
    // Only a leader moves a party; the host moves the followers with it.
    if (party && party->front() != p.index) return;
    const uint8_t oldLevel = p.dungeonLevel;
    const auto moved = [&](PartyPlayer& q) {
        q.x = x;
        q.y = y;
        q.dungeonLevel = level;
        q.facing = facing;
    };
    if (level != oldLevel) ToLevel(h, oldLevel, p.index, PlrLeavePayload(p.index));
    moved(p);
    if (party)
        for (uint16_t i : *party)
            if (PartyPlayer* q = Find(i); q && i != p.index) {
                moved(*q);
                ToPlayer(h, *q, PtyMovePayload(p.index, x, y, level, facing));
            }
    if (level == oldLevel) {
        ToLevel(h, level, p.index, PlrMovePayload(p.index, x, y, level, facing));
        return;
    }
    ShowArrival(h, p.index);
    ShowLevelTo(h, p);
    if (party)
        for (uint16_t i : *party)
            if (const PartyPlayer* q = Find(i); q && i != p.index) ShowLevelTo(h, *q);
}

void PartyWorld::Leave(ScriptedHost& h, PartyPlayer& p) {
    // Drop goes first: ToLevel skips the player's party, so the former members get the leave
    // message only once they are no longer in it.
    if (PartyLocked(p.index)) Drop(h, p);
    if (!p.inDungeon) return;
    p.inDungeon = false;
    p.open = false;
    ToLevel(h, p.dungeonLevel, p.index, PlrLeavePayload(p.index));
}

void PartyWorld::Open(ScriptedHost& h, PartyPlayer& p, bool open) {
    p.open = open;
    if (p.inDungeon)
        ToLevel(h, p.dungeonLevel, p.index, PtyOpenPayload(open ? 0x41 : 0x42, p.index));
    if (!open) {
        // Closing also cancels the companions that were about to join this player.
        for (auto it = m_pendingJoins.begin(); it != m_pendingJoins.end();)
            it = it->second == p.index ? m_pendingJoins.erase(it) : std::next(it);
        return;
    }
    // A companion on the square who is on its own joins at the next tick.
    for (Companion& c : m_companions) {
        // The player itself is ruled out because companions open too, through Tick. A later
        // opening on the same square replaces an earlier one, so a companion has one pending
        // leader at a time.
        const PartyPlayer* cp = Find(c.player.index);
        if (cp && cp->index != p.index && !PartyLocked(cp->index) && SameSquare(*cp, p))
            m_pendingJoins[cp->index] = p.index;
    }
}

// The tests run in order and the first that fails gives the answer: a full party on another square
// answers kJoinFull, not kJoinOtherSquare. The closed test comes first because it also rules out a
// null `leader`, which the later tests and Accept rely on.
void PartyWorld::Join(ScriptedHost& h, PartyPlayer& joiner, uint16_t leaderIndex) {
    PartyPlayer* leader = Find(leaderIndex);
    const std::vector<uint16_t>* party = PartyLocked(leaderIndex);
    std::optional<uint8_t> refusal = m_refusal;
    m_refusal.reset();
    if (!refusal) {
        if (!leader || !leader->inDungeon || !leader->open || PartyLocked(joiner.index) ||
            (party && party->front() != leaderIndex))
            refusal = kJoinClosed;
        else if (party && party->size() >= kPartySize)
            refusal = kJoinFull;
        else if (!SameSquare(*leader, joiner))
            refusal = kJoinOtherSquare;
        else if (std::find(m_muted.begin(), m_muted.end(), std::pair{leaderIndex, joiner.index}) !=
                 m_muted.end())
            refusal = kJoinMuted;
    }
    if (refusal) {
        ToPlayer(h, joiner, {0x46, 0, *refusal});
        return;
    }
    Accept(h, *leader, joiner);
}

void PartyWorld::Accept(ScriptedHost& h, PartyPlayer& leader, PartyPlayer& joiner) {
    // Who joins waits no more for others to join it.
    if (joiner.open) Open(h, joiner, false);
    m_pendingJoins.erase(joiner.index);
    std::vector<uint16_t>& party = m_parties[leader.index];
    if (party.empty()) party.push_back(leader.index);
    // Taken before the joiner is added: the first to join gets slot 1, as the leader has 0.
    const auto slot = static_cast<uint8_t>(party.size());
    const std::vector<PartyPlayer> before = MembersLocked(party);
    party.push_back(joiner.index);
    joiner.x = leader.x;
    joiner.y = leader.y;
    joiner.dungeonLevel = leader.dungeonLevel;
    joiner.facing = leader.facing;

    // Six bytes of head, then 18 for each member who was there already, leader first. With two of
    // them the answer has 42 bytes, and the second entry has its index at 24 and its health at 26.
    std::vector<uint8_t> answer(6 + 18 * before.size(), 0);
    answer[0] = 0x46;
    answer[1] = 1;
    Put16(answer, 2, leader.index);
    answer[4] = slot;
    for (size_t i = 0; i < before.size(); ++i) {
        Put16(answer, 6 + 18 * i, before[i].index);
        Put32(answer, 8 + 18 * i, before[i].health);
        Put32(answer, 12 + 18 * i, before[i].maxHealth);
        Put32(answer, 16 + 18 * i, before[i].essence);
        Put32(answer, 20 + 18 * i, before[i].maxEssence);
    }
    ToPlayer(h, joiner, answer);
    for (const PartyPlayer& m : before)
        ToPlayer(h, m, PtyMemberAddPayload(slot, leader.index, joiner));
    // By now the joiner is in the party, so this reaches just the players outside it; the members
    // were told by 0x43.
    ToLevel(h, leader.dungeonLevel, leader.index, PtyLinkPayload(leader.index, joiner.index));
    // The party has formed: the leader waits no more.
    Open(h, leader, false);
    ToPlayer(h, leader, {0x45});
}

// Takes a player out of its party and tells those who stay and the others on the level; the leaver
// is sent nothing. From {5, 8, 9}, 5 leaving gives kind 1 with 5 and 8 and stores {8, 9} under 8;
// 8 leaving gives kind 2 with slot 1 and stores {5, 9}. From {5, 8}, either one leaving gives kind
// 0 and no party remains.
void PartyWorld::Drop(ScriptedHost& h, PartyPlayer& p) {
    std::vector<uint16_t>* found = PartyLocked(p.index);
    if (!found) return;
    const std::vector<uint16_t> party = *found;
    const uint16_t leader = party.front();
    const auto count = static_cast<uint8_t>(party.size());
    const auto slot =
        static_cast<uint8_t>(std::find(party.begin(), party.end(), p.index) - party.begin());
    const PartyPlayer* lp = Find(leader);
    const uint8_t level = lp ? lp->dungeonLevel : p.dungeonLevel;
    std::vector<uint8_t> message;
    std::vector<uint16_t> rest = party;
    rest.erase(rest.begin() + slot);
    if (count <= 2) {
        // Two become one: the party breaks up.
        message = PtyDropPayload(leader, p.index == leader ? rest.front() : p.index, 0, slot, level,
                                 count);
        m_parties.erase(leader);
    } else if (p.index == leader) {
        // The leader left: slot 1's player leads who stays; slot 0 empties.
        message = PtyDropPayload(leader, rest.front(), 1, 0, level, count);
        // The key has to follow the new leader, since other code erases a party by its first
        // member.
        m_parties.erase(leader);
        m_parties[rest.front()] = rest;
    } else {
        message = PtyDropPayload(leader, p.index, 2, slot, level, count);
        m_parties[leader] = rest;
    }
    for (uint16_t i : rest)
        if (const PartyPlayer* q = Find(i)) ToPlayer(h, *q, message);
    // The others on the level see the links change.
    for (const auto& [index, q] : m_players)
        if (q.inDungeon && q.dungeonLevel == level &&
            std::find(party.begin(), party.end(), index) == party.end())
            ToPlayer(h, q, message);
}

// Returns a record of exactly kRecordBytes or an empty one, so callers can read fixed offsets once
// they have tested for empty.
std::vector<uint8_t> PartyWorld::RecordLocked(int client, const std::string& name) const {
    std::vector<uint8_t> record;
    if (m_recordOf) {
        record = m_recordOf(client, name);
    } else if (m_chars) {
        // ResCharSelect: [1] found, then the record.
        const std::vector<uint8_t> answer = m_chars->SelectPayload(name);
        if (answer.size() == 2 + kRecordBytes && answer[1] == 1)
            record.assign(answer.begin() + 2, answer.end());
    }
    if (record.size() != kRecordBytes) record.clear();
    return record;
}

// Turns the selected character into the player of the client's slot. A slot without an index, or a
// character without a record, leaves the players as they were.
void PartyWorld::Learn(int client, const std::string& name) {
    if (client < 0 || static_cast<size_t>(client) >= m_indexBySlot.size()) return;
    const std::vector<uint8_t> r = RecordLocked(client, name);
    if (r.empty()) return;
    PartyPlayer p;
    p.client = client;
    p.index = m_indexBySlot[static_cast<size_t>(client)];
    for (size_t i = 0; i < 16 && r[16 + i] != 0; ++i)
        p.name.push_back(static_cast<char>(r[16 + i]));
    p.race = r[64];
    p.charClass = r[65];
    p.gender = r[66];
    p.portrait = r[67];
    p.memberKind = r[72];
    p.level = static_cast<int16_t>(Get32(r, 77));
    TakeVitals(p, r);
    // The slot's earlier player, if any, is gone.
    for (auto it = m_players.begin(); it != m_players.end();)
        it = it->second.client == client ? m_players.erase(it) : std::next(it);
    m_players[p.index] = std::move(p);
}

void PartyWorld::Install(ScriptedHost& host) {
    // Each handler passes the message on to what was installed before, then plays its part.
    const auto on = [this, &host](uint8_t type, auto&& act) {
        // The earlier handler has to be fetched before On sets the new one. It runs outside
        // m_mutex, so it may lead to methods that lock, such as PartyOf. The new handler holds
        // `this` as a bare pointer: the world must outlive the host's handlers.
        ScriptedHost::Handler before = host.HandlerOf(type);
        host.On(type, [this, before, act](ScriptedHost& h, const Message& m) {
            if (before) before(h, m);
            const std::lock_guard lock(m_mutex);
            PartyPlayer* p = ForClient(m.client);
            if (p) act(h, *p, m);
        });
    };
    on(0x0F, [this](ScriptedHost& h, PartyPlayer& p, const Message& m) {
        if (m.payload.size() < 5) return;
        // The record may have changed since the selection, so the vitals are read again on entry;
        // without a record the old ones stay.
        if (m_chars || m_recordOf)
            if (const std::vector<uint8_t> r = RecordLocked(p.client, p.name); !r.empty())
                TakeVitals(p, r);
        Enter(h, p, m);
    });
    on(0x00, [this](ScriptedHost& h, PartyPlayer& p, const Message& m) {
        if (m.payload.size() >= 5 && p.inDungeon)
            Move(h, p, m.payload[1], m.payload[2], m.payload[3], m.payload[4]);
    });
    // Sets a new position and full vitals without a message to others and without touching the
    // party.
    on(0x30, [](ScriptedHost&, PartyPlayer& p, const Message& m) {
        if (m.payload.size() < 5) return;
        p.x = m.payload[1];
        p.y = m.payload[2];
        p.dungeonLevel = m.payload[3];
        p.facing = m.payload[4];
        p.health = p.maxHealth;
        p.essence = p.maxEssence;
    });
    on(0x10, [this](ScriptedHost& h, PartyPlayer& p, const Message&) { Leave(h, p); });
    on(0x41, [this](ScriptedHost& h, PartyPlayer& p, const Message&) {
        if (p.inDungeon) Open(h, p, true);
    });
    on(0x42, [this](ScriptedHost& h, PartyPlayer& p, const Message&) { Open(h, p, false); });
    on(0x46, [this](ScriptedHost& h, PartyPlayer& p, const Message& m) {
        if (m.payload.size() >= 3) Join(h, p, Get16(m.payload, 1));
    });
    on(0x49, [this](ScriptedHost& h, PartyPlayer& p, const Message&) { Drop(h, p); });
    on(0x53, [this](ScriptedHost& h, PartyPlayer& p, const Message& m) {
        // Passed on first, because ToMembers finds the receivers through the party that may be
        // erased below.
        ToMembers(h, p.index, m.payload);
        // The party died with its member: each goes to the town on its own.
        if (m.payload.size() >= 2 && m.payload[1] == 5)
            if (const std::vector<uint16_t>* party = PartyLocked(p.index))
                m_parties.erase(party->front());
    });
    // These go unchanged to the other members; from a player without a party they go nowhere.
    for (uint8_t type : {uint8_t{0x54}, uint8_t{0x60}, uint8_t{0x62}})
        on(type, [this](ScriptedHost& h, PartyPlayer& p, const Message& m) {
            ToMembers(h, p.index, m.payload);
        });
    // The character a client selects is its player.
    ScriptedHost::Handler select = host.HandlerOf(0x29);
    // Does not use `on`, which skips a client that has no player yet, while the selection is what
    // makes one. The earlier handler runs first, so Learn asks for the record after the selection
    // has been dealt with.
    host.On(0x29, [this, select](ScriptedHost& h, const Message& m) {
        if (select) select(h, m);
        const std::lock_guard lock(m_mutex);
        if (!m_chars && !m_recordOf) return;
        std::string name;
        for (size_t i = 1; i < m.payload.size() && i <= 20 && m.payload[i] != 0; ++i)
            name.push_back(static_cast<char>(m.payload[i]));
        Learn(m.client, name);
    });
}

// Takes one step for each companion, by the first case that fits: a pending join, its round while
// it leads a party, standing by while it follows, or going home and opening again when it is
// alone.
void PartyWorld::Tick(ScriptedHost& host) {
    const std::lock_guard lock(m_mutex);
    for (Companion& c : m_companions) {
        PartyPlayer* p = Find(c.player.index);
        if (!p) continue;
        const auto pending = m_pendingJoins.find(p->index);
        if (pending != m_pendingJoins.end()) {
            // Copied out and erased before Accept, which changes m_pendingJoins itself.
            const uint16_t leaderIndex = pending->second;
            m_pendingJoins.erase(pending);
            PartyPlayer* leader = Find(leaderIndex);
            // The leader may have moved, closed or left since the join was noted, so the
            // conditions are tested again.
            if (leader && leader->open && leader->inDungeon && SameSquare(*leader, *p) &&
                !PartyLocked(p->index))
                Accept(host, *leader, *p);
            continue;
        }
        const std::vector<uint16_t>* party = PartyLocked(p->index);
        if (party && party->front() == p->index && !c.round.empty()) {
            size_t& at = m_roundAt[p->index];
            at = (at + 1) % c.round.size();
            const auto [x, y] = c.round[at];
            // The horizontal difference decides first: from (2, 2) to (3, 2) gives 2, from (4, 2)
            // to (4, 3) gives 3. A step to the same square keeps the facing.
            const uint8_t facing = x > p->x   ? 2
                                   : x < p->x ? 4
                                   : y > p->y ? 3
                                   : y < p->y ? 1
                                              : p->facing;
            Move(host, *p, x, y, p->dungeonLevel, facing);
            continue;
        }
        if (party) continue; // it follows someone
        const bool home = p->x == c.homeX && p->y == c.homeY && p->dungeonLevel == c.homeLevel;
        if (!home) {
            m_roundAt[p->index] = c.round.empty() ? 0 : c.round.size() - 1;
            // On another level the companion is taken off there and shown as an arrival at home;
            // on the same level a plain move is enough.
            if (p->dungeonLevel != c.homeLevel) {
                ToLevel(host, p->dungeonLevel, p->index, PlrLeavePayload(p->index));
                p->x = c.homeX;
                p->y = c.homeY;
                p->dungeonLevel = c.homeLevel;
                p->facing = 1;
                ShowArrival(host, p->index);
            } else {
                Move(host, *p, c.homeX, c.homeY, c.homeLevel, 1);
            }
        }
        // Forming a party closed the companion, so once alone it opens again and can be joined at
        // its home.
        if (!p->open) Open(host, *p, true);
    }
}

} // namespace host
