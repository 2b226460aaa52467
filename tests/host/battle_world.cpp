/*
 * Runs one battle at a time as a small state machine driven by the client's messages. A request, a
 * chat command or a test leads to BeginLocked, which resets the state, sends the start and the
 * spawns and opens the player's turn. OnCommand then resolves each action, removes the dead and
 * passes to ActionDoneLocked, which ends the battle, waits for more actions or lets the monsters
 * act and opens the next turn. The mutex guards all this state: the public methods and handlers
 * take it, while the methods named Locked expect it held and send their messages under it.
 */
#include "host/battle_world.h"

#include <algorithm>
#include <cstdlib>

#include "host/basic_world.h"

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first. A value of -1 becomes FF FF, which the results below use for "no target".
void Put16(Bytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put32(Bytes& b, size_t at, int64_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
int Get16(const Bytes& b, size_t at) { return at + 1 < b.size() ? b[at] | (b[at + 1] << 8) : 0; }

// Monster slots count up from 10 within a battle, so the member's slot stays distinct for up to
// ten spawned monsters.
constexpr int kMemberSlot = 20;
constexpr int kFirstFoeSlot = 10;

// Facing codes: 1 north, 2 east, 3 south, 4 west.
int Left(int f) { return f == 1 ? 4 : f - 1; }
int Right(int f) { return f == 4 ? 1 : f + 1; }
int Back(int f) { return Right(Right(f)); }
// x grows to the east and y to the south: facing 1 from (5, 9) leads to (5, 8).
void Ahead(int f, int& x, int& y) {
    x += (f == 2) - (f == 4);
    y += (f == 3) - (f == 1);
}

// One result of a blow (sub-kind 1) or a shot (sub-kind 4).
Bytes Result(int subKind, int attacker, int target, int amount, int type, bool hit, bool killed,
             int ax, int ay, int af, int tx, int ty, int tf) {
    // A blow has one byte more than a shot, the target's facing at the end; for a shot `tf` is
    // ignored.
    Bytes p(subKind == 1 ? 19 : 18, 0);
    p[0] = 0x50;
    p[1] = static_cast<uint8_t>(subKind);
    Put16(p, 2, attacker);
    Put16(p, 4, target);
    Put32(p, 6, amount);
    p[10] = static_cast<uint8_t>(type);
    p[11] = hit;
    p[12] = killed;
    p[13] = static_cast<uint8_t>(ax);
    p[14] = static_cast<uint8_t>(ay);
    p[15] = static_cast<uint8_t>(af);
    p[16] = static_cast<uint8_t>(tx);
    p[17] = static_cast<uint8_t>(ty);
    if (subKind == 1) p[18] = static_cast<uint8_t>(tf);
    return p;
}

// Spells that restore health: their amount is healed, not dealt.
bool Heals(int spell) {
    return spell == 20 || spell == 21 || spell == 22 || spell == 23 || spell == 24 || spell == 42 ||
           spell == 51;
}

} // namespace

std::vector<uint8_t> BattleWorld::PlainBlock() {
    Bytes block(36, 0);
    for (size_t room = 0; room < 9; ++room) block[room * 4 + 2] = 1;
    return block;
}

void BattleWorld::Install(ScriptedHost& host) {
    host.On(0x4B, [this](ScriptedHost& h, const Message& m) { OnRequest(h, m); });
    host.On(0x4F, [this](ScriptedHost& h, const Message& m) { OnCommand(h, m); });
    std::string command;
    {
        // The command is copied once, here: a later SetOptions does not change what the installed
        // handler listens for.
        std::lock_guard lock(m_mutex);
        command = m_options.chatCommand;
    }
    if (command.empty()) return;
    host.On(0x02, [this, command](ScriptedHost& h, const Message& m) {
        std::string text;
        for (size_t i = 2; i < m.payload.size() && m.payload[i] != 0; ++i)
            text.push_back(static_cast<char>(m.payload[i]));
        if (text == command) {
            // StartBattle takes the mutex itself, so this handler must not hold it here.
            StartBattle(h, PlainBlock());
            return;
        }
        h.Send(TextMsgPayload(0, text));
    });
}

void BattleWorld::SetOptions(BattleWorldOptions options) {
    // A battle under way reads damage, hit chance and actions per turn from the new options at
    // once; squares, healths and foes were copied at its start and stay.
    std::lock_guard lock(m_mutex);
    m_options = std::move(options);
}

void BattleWorld::SetMemberBeside(std::function<int()> member) {
    std::lock_guard lock(m_mutex);
    m_memberBeside = std::move(member);
}

std::vector<std::string> BattleWorld::Log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<std::vector<uint8_t>> BattleWorld::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool BattleWorld::InBattle() const {
    std::lock_guard lock(m_mutex);
    return m_inBattle;
}

int BattleWorld::FoesLeft() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_foes.size());
}

int BattleWorld::RollLocked(int low, int high) {
    // The generator steps even when the range holds a single value, so the sequence does not
    // depend on the range's width. The upper 16 bits are used: seed 7 first gives 52332, which for
    // 1 to 100 is 52332 % 100 + 1 = 33.
    m_random = m_random * 1103515245u + 12345u;
    if (high <= low) return low;
    return low + static_cast<int>((m_random >> 16) % static_cast<uint32_t>(high - low + 1));
}

// The pointer leads into m_foes and holds only until that vector grows or shrinks.
BattleFoe* BattleWorld::FoeAtLocked(int x, int y) {
    for (BattleFoe& f : m_foes)
        if (f.x == x && f.y == y) return &f;
    return nullptr;
}

void BattleWorld::StartBattle(ScriptedHost& host, const std::vector<uint8_t>& block) {
    std::lock_guard lock(m_mutex);
    BeginLocked(host, block);
}

void BattleWorld::OnRequest(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(m.payload);
    NoteLocked("request");
    Bytes block = PlainBlock();
    // The client's block is the 36 bytes from offset 8, so it needs 44 bytes in all; a shorter
    // request is played on plain floor.
    if (m.payload.size() >= 44) block.assign(m.payload.begin() + 8, m.payload.begin() + 44);
    BeginLocked(host, block);
}

void BattleWorld::BeginLocked(ScriptedHost& host, const std::vector<uint8_t>& block) {
    const BattleWorldOptions& o = m_options;
    NoteLocked("start");
    m_inBattle = true;
    // Reseeding at each start makes the same actions under the same options give the same rolls in
    // every battle.
    m_random = o.seed;
    m_ownX = o.ownX, m_ownY = o.ownY, m_ownFacing = o.ownFacing;
    m_ownHealth = o.ownHealth;
    // A copy, so that wounds and deaths do not carry over into the options and the next battle
    // starts with fresh foes.
    m_foes = o.foes;
    m_memberHealth = o.memberHealth;
    m_nextFoeSlot = kFirstFoeSlot;
    m_reinforced = false;
    m_member = o.partyMember;
    // The function is called with the mutex held, so it must not call back into this world. A
    // negative answer keeps the member from the options.
    if (m_memberBeside)
        if (const int member = m_memberBeside(); member >= 0) m_member = member;
    Bytes start = {0x4C, o.music, o.ownX, o.ownY, o.ownFacing, 0, 0};
    Put16(start, 5, o.ownSlot);
    start.insert(start.end(), block.begin(), block.end());
    // Seven leading bytes and 36 of block make 43; a block of another length is padded with zeros
    // or cut.
    start.resize(43, 0);
    host.Send(start);
    // The last one brings the summary of all.
    for (size_t i = 0; i < m_foes.size(); ++i) SpawnLocked(host, m_foes[i], i + 1 == m_foes.size());
    if (m_member >= 0) {
        Bytes add = {0x4E, o.memberX, o.memberY, 1, 0, 0, 0, 0};
        Put16(add, 4, m_member);
        Put16(add, 6, kMemberSlot);
        host.Send(add);
        SendMemberVitalsLocked(host);
    }
    m_actionsLeft = o.actionsPerTurn;
    host.Send({0x4F, o.actionsPerTurn, o.mayFlee});
}

// The slot is written into the caller's foe before the message is built, and later results and
// kills refer to it. `announce` is 1 for the last foe of the opening, 0 for those before it and 2
// for a reinforcement.
void BattleWorld::SpawnLocked(ScriptedHost& host, BattleFoe& f, uint8_t announce) {
    f.slot = static_cast<uint16_t>(m_nextFoeSlot++);
    Bytes spawn(16, 0);
    spawn[0] = 0x4D;
    spawn[1] = f.x;
    spawn[2] = f.y;
    spawn[3] = f.facing;
    Put16(spawn, 4, f.slot);
    Put16(spawn, 6, f.type);
    spawn[10] = 1;
    Put32(spawn, 11, f.health);
    spawn[15] = announce;
    host.Send(spawn);
}

void BattleWorld::SendMemberVitalsLocked(ScriptedHost& host) {
    Bytes vitals(11, 0);
    vitals[0] = 0x52;
    Put32(vitals, 1, m_memberHealth);
    Put32(vitals, 5, m_options.memberEssence);
    Put16(vitals, 9, m_member);
    host.Send(vitals);
}

void BattleWorld::OnCommand(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    const Bytes& p = m.payload;
    // Three bytes cover the command code and the first argument; commands that read further check
    // their own length.
    if (!m_inBattle || p.size() < 3) return;
    const BattleWorldOptions& o = m_options;
    switch (p[1]) {
    case 0: {
        if (p.size() < 6) return;
        const int kind = p[2], x = p[3], y = p[4], facing = p[5];
        NoteLocked("move " + std::to_string(kind) + " " + std::to_string(x) + " " +
                   std::to_string(y) + " " + std::to_string(facing));
        // Kinds 0 to 3 are steps ahead, left, right and back relative to the facing: kind 3 while
        // facing north (1) gives south (3). Other kinds skip the flight check.
        if (kind <= 3) {
            const int dir = kind == 0   ? facing
                            : kind == 1 ? Left(facing)
                            : kind == 2 ? Right(facing)
                                        : Back(facing);
            // A step south off the last row is the player's flight.
            if (x == m_ownX && y == m_ownY && y == 11 && dir == 3) {
                // Flight is recognised by the square the player already stands on, so the test
                // comes before the position is updated. Returning here skips the monsters' turn.
                NoteLocked("flee");
                EndLocked(host, false);
                return;
            }
        }
        // The client's square and facing become the host's; the next blow and the monsters' steps
        // are measured from them.
        m_ownX = x, m_ownY = y, m_ownFacing = facing;
        break;
    }
    case 1: {
        NoteLocked("melee " + std::to_string(p[2]));
        // The message names no target: the blow falls on the square ahead of the last known
        // facing.
        int tx = m_ownX, ty = m_ownY;
        Ahead(m_ownFacing, tx, ty);
        BattleFoe* foe = FoeAtLocked(tx, ty);
        // Nothing is rolled against an empty square, and damage is rolled only after a hit, so
        // misses change which numbers later rolls get.
        const bool hit = foe != nullptr && RollLocked(1, 100) <= o.hitPercent;
        const int amount = hit ? RollLocked(o.ownDamageMin, o.ownDamageMax) : 0;
        const bool killed = hit && foe->health <= static_cast<uint32_t>(amount);
        host.Send(Result(1, o.ownSlot, foe ? foe->slot : -1, amount, p[2], hit, killed, m_ownX,
                         m_ownY, m_ownFacing, tx, ty, foe ? foe->facing : 3));
        // Health is unsigned, so a killing blow takes exactly what is left: 6 health against a
        // roll of 8 loses 6 and ends at 0 instead of wrapping round.
        if (foe && hit) foe->health -= killed ? foe->health : static_cast<uint32_t>(amount);
        break;
    }
    case 4: {
        if (p.size() < 5) return;
        NoteLocked("missile " + std::to_string(p[2]) + " " + std::to_string(p[3]) + " " +
                   std::to_string(p[4]));
        // Unlike a blow, a shot carries its target square, so the player's facing plays no part in
        // finding the foe.
        BattleFoe* foe = FoeAtLocked(p[3], p[4]);
        const bool hit = foe != nullptr && RollLocked(1, 100) <= o.hitPercent;
        const int amount = hit ? RollLocked(o.ownDamageMin, o.ownDamageMax) : 0;
        const bool killed = hit && foe->health <= static_cast<uint32_t>(amount);
        host.Send(Result(4, o.ownSlot, foe ? foe->slot : -1, amount, p[2], hit, killed, m_ownX,
                         m_ownY, m_ownFacing, p[3], p[4], 3));
        if (foe && hit) foe->health -= killed ? foe->health : static_cast<uint32_t>(amount);
        break;
    }
    case 5: {
        if (p.size() < 6) return;
        const int spell = Get16(p, 2), tx = p[4], ty = p[5];
        NoteLocked("spell " + std::to_string(spell) + " " + std::to_string(tx) + " " +
                   std::to_string(ty));
        BattleFoe* foe = FoeAtLocked(tx, ty);
        const bool self = tx == m_ownX && ty == m_ownY;
        // The player's own square comes first, then a foe's; an empty square is sent as -1.
        const int target = self ? o.ownSlot : foe ? foe->slot : -1;
        // A spell has no hit roll: its amount is drawn even on an empty square.
        const int amount = RollLocked(o.ownDamageMin, o.ownDamageMax);
        const bool killed = !Heals(spell) && foe && foe->health <= static_cast<uint32_t>(amount);
        Bytes r(20, 0);
        r[0] = 0x50;
        r[1] = 5;
        Put16(r, 2, o.ownSlot);
        Put16(r, 4, target);
        Put32(r, 6, amount);
        r[11] = 1;
        r[12] = killed;
        r[13] = static_cast<uint8_t>(m_ownX);
        r[14] = static_cast<uint8_t>(m_ownY);
        r[15] = static_cast<uint8_t>(m_ownFacing);
        r[16] = static_cast<uint8_t>(tx);
        r[17] = static_cast<uint8_t>(ty);
        Put16(r, 18, spell);
        host.Send(r);
        if (foe && !Heals(spell))
            foe->health -= killed ? foe->health : static_cast<uint32_t>(amount);
        break;
    }
    // An unknown command costs no action and gets no answer.
    default: return;
    }
    // Erasing moves the next foe to index i, so i advances only past a survivor.
    for (size_t i = 0; i < m_foes.size();) {
        if (m_foes[i].health == 0) {
            NoteLocked("kill " + std::to_string(m_foes[i].slot));
            m_foes.erase(m_foes.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    ActionDoneLocked(host);
}

void BattleWorld::ActionDoneLocked(ScriptedHost& host) {
    // Checked before the actions are counted, so the last kill wins at once. Reinforcements that
    // have not yet come by then never do.
    if (m_foes.empty()) {
        EndLocked(host, true);
        return;
    }
    // With two actions a turn, the first leaves 1 and waits; the second reaches 0 and lets the
    // monsters act.
    if (--m_actionsLeft > 0) return;
    MonsterTurnsLocked(host);
    // The player may have died in the monsters' turn; no new turn is opened then.
    if (!m_inBattle) return;
    m_actionsLeft = m_options.actionsPerTurn;
    host.Send({0x4F, m_options.actionsPerTurn, m_options.mayFlee});
}

void BattleWorld::MonsterTurnsLocked(ScriptedHost& host) {
    const BattleWorldOptions& o = m_options;
    if (!m_reinforced) {
        m_reinforced = true;
        // Each is a copy, so the slot is set on it and not in the options. They join before the
        // loop below, so they act in this same turn.
        for (BattleFoe f : o.reinforcements) {
            SpawnLocked(host, f, 2);
            NoteLocked("spawn " + std::to_string(f.slot));
            m_foes.push_back(f);
        }
    }
    for (BattleFoe& f : m_foes) {
        const int dx = m_ownX - f.x, dy = m_ownY - f.y;
        const bool adjacent = std::abs(dx) + std::abs(dy) == 1;
        // A monster that has to walk does not strike in the same turn. It closes the larger
        // distance first, with ties going to y: from (5, 6) towards (5, 9) it steps south to (5,
        // 7).
        if (!f.archer && !adjacent) {
            // A step towards the player, when the square is free.
            const int dir = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 2 : 4) : (dy > 0 ? 3 : 1);
            int nx = f.x, ny = f.y;
            Ahead(dir, nx, ny);
            Bytes move(10, 0);
            move[0] = 0x50;
            move[5] = static_cast<uint8_t>(dir);
            move[6] = f.x;
            move[7] = f.y;
            Put16(move, 8, f.slot);
            // Foes earlier in the list have already moved, so their new squares are the ones that
            // block.
            const bool free = !FoeAtLocked(nx, ny) && !(nx == m_ownX && ny == m_ownY);
            move[2] = free ? 0 : 4; // blocked: only a turn towards the player
            host.Send(move);
            // The message above carries the square the step starts from, so the foe is changed
            // only after sending.
            f.facing = static_cast<uint8_t>(dir);
            if (free) f.x = static_cast<uint8_t>(nx), f.y = static_cast<uint8_t>(ny);
            continue;
        }
        int amount = RollLocked(o.foeDamageMin, o.foeDamageMax);
        bool killed = false;
        if (o.lethal || amount >= m_ownHealth) {
            // The fatal blow takes what is left, at least 1: with 2 health a roll of 3 is sent as
            // 2.
            amount = std::max(m_ownHealth, 1);
            killed = true;
        }
        m_ownHealth -= amount;
        if (f.archer) {
            host.Send(Result(4, f.slot, o.ownSlot, amount, 11, true, killed, f.x, f.y, f.facing,
                             m_ownX, m_ownY, 0));
        } else {
            // An adjacent foe differs from the player in one axis only, so exactly one of these
            // directions fits.
            const int face = dx > 0 ? 2 : dx < 0 ? 4 : dy > 0 ? 3 : 1;
            f.facing = static_cast<uint8_t>(face);
            host.Send(Result(1, f.slot, o.ownSlot, amount, 0, true, killed, f.x, f.y, face, m_ownX,
                             m_ownY, m_ownFacing));
        }
        if (killed) {
            NoteLocked("died");
            // Returning at once keeps the remaining monsters from acting in a battle that is over.
            EndLocked(host, false);
            return;
        }
    }
    if (m_member >= 0) {
        --m_memberHealth;
        SendMemberVitalsLocked(host);
    }
}

// The reward is sent before the closing 0x51; flight and death pass false and get only the latter.
// Clearing m_inBattle makes OnCommand ignore further actions until the next start, while surviving
// foes stay in the list and FoesLeft still counts them.
void BattleWorld::EndLocked(ScriptedHost& host, bool reward) {
    if (reward) {
        Bytes r(9, 0);
        r[0] = 0x34;
        Put32(r, 1, m_options.rewardGold);
        Put32(r, 5, m_options.rewardExperience);
        host.Send(r);
        NoteLocked("reward");
    }
    host.Send({0x51});
    NoteLocked("over");
    m_inBattle = false;
}

} // namespace host
