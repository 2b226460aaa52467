/*
 * Plays other users walking on dungeon levels and answers the client's flag and item questions
 * from two tables. Client messages reach the handlers set up in Install, which record the reported
 * square, then show or move the wanderers through the payload builders above the class. One mutex
 * guards the walkers, tables and client records; the helpers that send while it is held do not
 * take it again, since std::mutex is not recursive. Call Install while the object will outlive the
 * host's handlers, because they capture this.
 */
#include "host/dungeon_world.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Little-endian, low byte first: 0x0107 is written as 07 01. The vector's at() throws when the
// payload is too small for the field.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v & 0xFF);
    b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
// Bytes past the end of a short message count as zero, so a truncated question still yields an id
// instead of reading out of bounds.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < b.size(); ++i) v |= uint32_t{b[at + i]} << (8 * i);
    return v;
}

// The facing of a step from one square to the next (1 north .. 4 west).
uint8_t FacingOf(std::pair<uint8_t, uint8_t> from, std::pair<uint8_t, uint8_t> to, uint8_t keep) {
    // y grows southwards, so a smaller y is a step north. The y tests bracket the eastward one,
    // and a step that changes both x and y takes the first test that fits: from (5,3) to (6,2)
    // gives 1. When the squares are equal the old facing stays.
    if (to.second < from.second) return 1;
    if (to.first > from.first) return 2;
    if (to.second > from.second) return 3;
    if (to.first < from.first) return 4;
    return keep;
}

} // namespace

// The path has ten squares, (5,2) to (9,2) and then (9,3) to (5,3). Its last square touches its
// first, so the wrap from (5,3) to (5,2) is an ordinary step north.
Wanderer DefaultWanderer() {
    Wanderer w;
    // A round east of the start: along y 2 to x 9, down to y 3, back along it.
    for (uint8_t x = 5; x <= 9; ++x) w.path.emplace_back(x, 2);
    for (uint8_t x = 9; x >= 5; --x) w.path.emplace_back(x, 3);
    return w;
}

// Fixed at 33 bytes: the name field starts at 17 and fills the last 16. The zero fill pads a
// shorter name and covers bytes 11 to 13, which are not set here; a name of 16 bytes or more is
// cut and has no NUL.
std::vector<uint8_t> PlrEnterPayload(const Wanderer& w, uint8_t x, uint8_t y, uint8_t facing) {
    std::vector<uint8_t> b(33, 0);
    b[0] = 0x0F;
    Put16(b, 1, w.index);
    b[3] = x;
    b[4] = y;
    b[5] = w.dungeonLevel;
    b[6] = facing;
    b[7] = w.charClass;
    b[8] = w.race;
    b[9] = w.gender;
    b[10] = w.portrait;
    b[14] = w.memberKind;
    Put16(b, 15, static_cast<uint16_t>(w.level));
    std::memcpy(b.data() + 17, w.name.data(), std::min<size_t>(w.name.size(), 16));
    return b;
}

std::vector<uint8_t> PlrMovePayload(uint16_t index, uint8_t x, uint8_t y, uint8_t level,
                                    uint8_t facing) {
    std::vector<uint8_t> b(7, 0);
    b[0] = 0x00;
    Put16(b, 1, index);
    b[3] = x;
    b[4] = y;
    b[5] = level;
    b[6] = facing;
    return b;
}

std::vector<uint8_t> PlrLeavePayload(uint16_t index) {
    std::vector<uint8_t> b(3, 0);
    b[0] = 0x10;
    Put16(b, 1, index);
    return b;
}

std::vector<uint8_t> FlagChangePayload(uint32_t flag, bool set) {
    std::vector<uint8_t> b(6, 0);
    b[0] = 0x66;
    b[1] = set ? 1 : 0;
    Put32(b, 2, flag);
    return b;
}

// Shared by both kinds of question: the type byte tells them apart, the rest of the layout is the
// same.
std::vector<uint8_t> QueryAnswerPayload(uint8_t type, bool yes, uint32_t id) {
    std::vector<uint8_t> b(6, 0);
    b[0] = type;
    b[1] = yes ? 1 : 0;
    Put32(b, 2, id);
    return b;
}

// A new walker starts on the first square of its path, facing north. Nothing is sent here; it is
// shown at the next level entry or step that concerns its level.
void DungeonWorld::AddWanderer(Wanderer w) {
    const std::lock_guard lock(m_mutex);
    m_walkers.push_back({std::move(w), 0, 1});
}

void DungeonWorld::SetFlagAnswer(uint32_t flag, bool yes) {
    const std::lock_guard lock(m_mutex);
    m_flags[flag] = yes;
}

void DungeonWorld::SetItemAnswer(uint32_t item, bool yes) {
    const std::lock_guard lock(m_mutex);
    m_items[item] = yes;
}

// The setting holds for each answer until it is called again with false.
void DungeonWorld::AnswerWithWrongId(bool wrong) {
    const std::lock_guard lock(m_mutex);
    m_wrongId = wrong;
}

void DungeonWorld::StepOnClientMoves(bool step) {
    const std::lock_guard lock(m_mutex);
    m_stepOnMoves = step;
}

DungeonWorld::Client DungeonWorld::ClientState() const {
    const std::lock_guard lock(m_mutex);
    return m_client;
}

// Throws std::out_of_range for an unknown wanderer; one without a path reports (0,0).
std::pair<uint8_t, uint8_t> DungeonWorld::WandererSquare(size_t which) const {
    const std::lock_guard lock(m_mutex);
    const Walker& walker = m_walkers.at(which);
    return walker.w.path.empty() ? std::pair<uint8_t, uint8_t>{0, 0} : walker.w.path[walker.at];
}

// The wanderers of the client's new level show themselves where they stand.
void DungeonWorld::EnterLevelLocked(ScriptedHost& host) {
    // Needs m_mutex held and m_client already updated, since the level compared is that of the
    // client that reported last.
    for (const Walker& walker : m_walkers) {
        if (walker.w.path.empty() || walker.w.dungeonLevel != m_client.level) continue;
        const auto [x, y] = walker.w.path[walker.at];
        host.Send(PlrEnterPayload(walker.w, x, y, walker.facing));
    }
}

// Needs m_mutex held. Walkers advance even when no client is on their level, so a client that
// arrives later finds them further along their path.
void DungeonWorld::StepLocked(ScriptedHost& host) {
    for (Walker& walker : m_walkers) {
        const auto& path = walker.w.path;
        // A path of one square has nowhere to go, and an empty one would make the modulo below
        // divide by zero.
        if (path.size() < 2) continue;
        const auto from = path[walker.at];
        // Wraps to the start: on the default path of ten squares, at 9 becomes (9 + 1) % 10 = 0.
        walker.at = (walker.at + 1) % path.size();
        walker.facing = FacingOf(from, path[walker.at], walker.facing);
        // Each client in the dungeon is compared by its own level, so two clients on different
        // levels are told of different walkers.
        for (const auto& [slot, client] : m_clients)
            if (client.inDungeon && walker.w.dungeonLevel == client.level)
                host.SendTo(slot, PlrMovePayload(walker.w.index, path[walker.at].first,
                                                 path[walker.at].second, walker.w.dungeonLevel,
                                                 walker.facing));
    }
}

void DungeonWorld::Tick(ScriptedHost& host) {
    const std::lock_guard lock(m_mutex);
    StepLocked(host);
}

// Takes no lock, as it reads no state of this object.
void DungeonWorld::SendFlagChange(ScriptedHost& host, uint32_t flag, bool set) {
    host.Send(FlagChangePayload(flag, set));
}

// Called with m_mutex held, which guards both the table passed in and m_wrongId. The reply repeats
// the question's type byte and id, which lets one function serve flags and items.
void DungeonWorld::Answer(ScriptedHost& host, const Message& m,
                          const std::map<uint32_t, bool>& table) {
    const uint32_t id = Get32(m.payload, 1);
    const auto it = table.find(id);
    const bool yes = it != table.end() && it->second;
    host.Send(QueryAnswerPayload(m.type(), yes, m_wrongId ? id + 1 : id));
}

void DungeonWorld::Install(ScriptedHost& host) {
    // The client's own reports: [1] x, [2] y, [3] level, [4] facing.
    auto position = [this](const Message& m) {
        if (m.payload.size() < 5) return false;
        // A first report from a slot creates its record with inDungeon false, so it counts as a
        // new level below. This must be worked out before the fields are overwritten. Callers hold
        // m_mutex.
        Client& c = m_clients[m.client];
        const bool newLevel = !c.inDungeon || c.level != m.payload[3];
        c.x = m.payload[1];
        c.y = m.payload[2];
        c.level = m.payload[3];
        c.facing = m.payload[4];
        c.inDungeon = true;
        m_client = c;
        return newLevel;
    };
    // An explicit entry shows the wanderers even if the level is the one already on record.
    host.On(0x0F, [this, position](ScriptedHost& h, const Message& m) {
        const std::lock_guard lock(m_mutex);
        position(m);
        EnterLevelLocked(h);
    });
    host.On(0x00, [this, position](ScriptedHost& h, const Message& m) {
        const std::lock_guard lock(m_mutex);
        // Entries go out before any step, so the client learns of a wanderer on its new level
        // before it is told that the wanderer moved.
        if (position(m)) EnterLevelLocked(h);
        if (m_stepOnMoves) StepLocked(h);
    });
    // Only records the position: no wanderer is shown or stepped in reply.
    host.On(0x30, [this, position](ScriptedHost&, const Message& m) {
        const std::lock_guard lock(m_mutex);
        position(m);
    });
    host.On(0x10, [this](ScriptedHost&, const Message& m) {
        const std::lock_guard lock(m_mutex);
        // Clearing the slot's flag stops the move messages to this client and makes its next
        // position report count as a new level, even on the level it left.
        m_client.inDungeon = false;
        m_clients[m.client].inDungeon = false;
    });
    host.On(0x61, [this](ScriptedHost& h, const Message& m) {
        const std::lock_guard lock(m_mutex);
        Answer(h, m, m_flags);
    });
    host.On(0x67, [this](ScriptedHost& h, const Message& m) {
        const std::lock_guard lock(m_mutex);
        Answer(h, m, m_items);
    });
}

} // namespace host
