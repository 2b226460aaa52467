/*
 * Plays the server's side of arena matches for a scripted client: requests arrive through handlers
 * on a ScriptedHost, and answers leave as hand-built byte messages through Send. Install hooks the
 * handlers up; a client then typically enters the lobby, picks a game with 0x7C and joins a team
 * with 0x78, which resets the match state. From there moves and commands change that state at
 * once, while Tick supplies the passage of time: lobby traffic, the opponent's actions, the hold
 * on the gates and the end of the match. One mutex guards all this state, and methods ending in
 * Locked expect the caller to hold it already. Tests read the results through the log and the
 * small getters at the end.
 */
#include "host/arena_world.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// Opponents are numbered upwards from 7 and lobby players from 20, so up to 13 opponents (7 to 19)
// fit before the two ranges meet.
constexpr uint16_t kFoeId = 7;
constexpr uint16_t kFirstLobbyId = 20;
// The map is sent as 2 by 2 blocks of 12 tiles, so a change here also touches the block loops and
// the division by 12 in OnJoin.
constexpr int kMapTiles = 24;

// Low byte first, with no bounds check: the buffer must already reach at + 1. Negative values go
// out in two's complement, so -1 becomes FF FF and -2 becomes FE FF, which the target and holder
// fields rely on.
void Put16(Bytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// Takes 64 bits so that signed and unsigned 32-bit values both pass unchanged; only the low four
// bytes are written, lowest first.
void Put32(Bytes& b, size_t at, int64_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
// Reads what Put16 writes, as an unsigned value; a field that runs past the end of the message
// reads as 0.
int Get16(const Bytes& b, size_t at) { return at + 1 < b.size() ? b[at] | (b[at + 1] << 8) : 0; }
// Grows the message, so it must come after the fixed fields are in place. A name is cut at 16
// bytes and ended with a zero.
void AppendName(Bytes& b, const std::string& name) {
    b.insert(b.end(), name.begin(),
             name.begin() + static_cast<long>(std::min<size_t>(name.size(), 16)));
    b.push_back(0);
}
// Fills a fixed field and stops one byte short of its end, so a 20-byte field holds at most 19
// characters. The closing zero is not written: the buffer must start out zeroed.
void PutName(Bytes& b, size_t at, const std::string& name, size_t field) {
    for (size_t i = 0; i < field && i < name.size() && i + 1 < field; ++i)
        b[at + i] = static_cast<uint8_t>(name[i]);
}

// Facings run clockwise from 1 to 4: 1 is towards smaller y, 2 larger x, 3 larger y, 4 smaller x.
// Turning left from 1 therefore wraps round to 4.
int Left(int f) { return f == 1 ? 4 : f - 1; }
int Right(int f) { return f == 4 ? 1 : f + 1; }
int Back(int f) { return Right(Right(f)); }
// Moves one square by adding comparison results: for facing 4 the x term is 0 - 1 and the y term 0
// - 0. A facing outside 1 to 4 leaves the square as it is.
void Step(int f, int& x, int& y) {
    x += (f == 2) - (f == 4);
    y += (f == 3) - (f == 1);
}

// Winner codes differ from the team codes.
uint8_t WinnerOf(int team) { return team == 0 ? 2 : team == 1 ? 1 : 3; }

// A player of the lobby, as the lobby's list adds it.
Bytes LobbyAdd(uint16_t id, const ArenaPerson& p) {
    // Eleven fixed bytes, the last four being the level at 7 to 10; the name follows from byte 11.
    Bytes b(11, 0);
    b[0] = 0x7D;
    b[1] = 1;
    b[2] = p.charClass;
    b[3] = p.race;
    b[4] = p.gender;
    Put16(b, 5, id);
    Put32(b, 7, p.level);
    AppendName(b, p.name);
    return b;
}

// A game, as the lobby's list of games adds it: the 68-byte record.
Bytes GameAdd(uint32_t id, const ArenaGameInfo& info, const int (&counts)[3]) {
    // Two bytes of type and kind, then the 68-byte record from offset 2, so each record field sits
    // two bytes later in the message than in the record.
    Bytes b(70, 0);
    b[0] = 0x83;
    b[1] = 1;
    Put32(b, 2, id);
    for (size_t t = 0; t < 3; ++t) Put32(b, 6 + 4 * t, counts[t]);
    PutName(b, 18, info.grid, 20);
    Put32(b, 38, info.low);
    Put32(b, 42, info.high);
    PutName(b, 46, info.starter, 20);
    Put32(b, 66, info.seconds);
    return b;
}

// A game's new counts of players by team.
Bytes GameUpdate(uint32_t id, const int (&counts)[3]) {
    Bytes b(18, 0);
    b[0] = 0x83;
    b[1] = 2;
    Put32(b, 2, id);
    for (size_t t = 0; t < 3; ++t) Put32(b, 6 + 4 * t, counts[t]);
    return b;
}

// A player put on a square at once.
Bytes Relocate(uint16_t id, int x, int y, int facing) {
    Bytes b(6, 0);
    b[0] = 0x80;
    Put16(b, 1, id);
    b[3] = static_cast<uint8_t>(x);
    b[4] = static_cast<uint8_t>(y);
    b[5] = static_cast<uint8_t>(facing);
    return b;
}

// Text of nothing but blanks must return early: there find_first_not_of gives npos, which substr
// would reject by throwing.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Empty fields are kept: "a,,b" gives three fields and an empty text gives one empty field.
// Callers can thus check the exact count and catch a stray comma. The views point into the
// caller's text and must not outlive it.
std::vector<std::string_view> Fields(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto at = s.find(',');
        out.push_back(Trim(s.substr(0, at)));
        if (at == std::string_view::npos) return out;
        s = s.substr(at + 1);
    }
}

// The whole text has to be a number within low..high, both included; "12x", "" and "+5" all fail.
// On failure out keeps its old value.
bool Number(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

// NAME followed by numbers within their bounds; "" when good.
std::string Person(std::string_view value, bool gender, ArenaPerson& p) {
    const std::vector<std::string_view> f = Fields(value);
    // A foe has no gender field, so its level moves up one place. With "Brak, 2, 3, 40" the
    // numbers are 2, 3, 40, and the level comes from n[2]; for a player it comes from n[3].
    const size_t want = gender ? 5 : 4;
    if (f.size() != want || f[0].empty() || f[0].size() > 16)
        return gender ? "an arena player is NAME, CLASS, RACE, GENDER, LEVEL"
                      : "an arena foe is NAME, CLASS, RACE, LEVEL";
    int64_t n[4] = {};
    // Upper bounds in the order of the fields after the name. The third bound belongs to gender
    // for a player and to level for a foe.
    const int64_t high[4] = {5, 6, gender ? 1 : 1000, 1000};
    for (size_t i = 1; i < f.size(); ++i)
        if (!Number(f[i], 0, high[i - 1], n[i - 1])) return "bad number: " + std::string(f[i]);
    p.name = std::string(f[0]);
    p.charClass = static_cast<uint8_t>(n[0]);
    p.race = static_cast<uint8_t>(n[1]);
    p.gender = gender ? static_cast<uint8_t>(n[2]) : 0;
    p.level = static_cast<int32_t>(gender ? n[3] : n[2]);
    return "";
}

} // namespace

// The result tells whether the key belongs to the arena, not whether the value was good: a known
// key with a bad value returns true with problem filled in. The settings change only when the
// value is accepted.
bool ParseArenaSetting(std::string_view key, std::string_view value, ArenaSettings& settings,
                       std::string& problem) {
    problem.clear();
    int64_t n = 0;
    if (key == "arena-player" || key == "arena-foe") {
        ArenaPerson p;
        problem = Person(value, key == "arena-player", p);
        if (problem.empty()) (key == "arena-player" ? settings.lobby : settings.foes).push_back(p);
        return true;
    }
    if (key == "arena-game") {
        const std::vector<std::string_view> f = Fields(value);
        int64_t low = 0, high = 0, seconds = 0;
        // The grid may have 19 characters, what its 20-byte field in GameAdd can carry with a
        // closing zero.
        if (f.size() != 5 || f[0].empty() || f[0].size() > 19 || f[1].empty() || f[1].size() > 16 ||
            !Number(f[2], 0, 1000, low) || !Number(f[3], 0, 1000, high) ||
            !Number(f[4], 0, 1000000, seconds)) {
            problem = "an arena game is GRID, STARTER, LOW, HIGH, SECONDS";
            return true;
        }
        settings.games.push_back({std::string(f[0]), std::string(f[1]), static_cast<int32_t>(low),
                                  static_cast<int32_t>(high), static_cast<int32_t>(seconds)});
        return true;
    }
    if (key == "arena-move-period") {
        if (Number(value, 0, 32767, n))
            settings.movePeriod = static_cast<int16_t>(n);
        else
            problem = "the arena's move period is 0..32767 ms";
        return true;
    }
    if (key == "arena-match-seconds") {
        if (Number(value, 1, 1000000, n))
            settings.matchSeconds = static_cast<int32_t>(n);
        else
            problem = "a match lasts 1..1000000 seconds";
        return true;
    }
    return false;
}

// ---- The map -----------------------------------------------------------------------------------

int ArenaWorld::MapCode(int x, int y) {
    if (x < 0 || y < 0 || x >= kMapTiles || y >= kMapTiles) return 0;
    const int last = kMapTiles - 1;
    if (x == 0 && y == 0) return 19;       // NWCNR
    if (x == last && y == 0) return 18;    // NECNR
    if (x == 0 && y == last) return 21;    // SWCNR
    if (x == last && y == last) return 20; // SECNR
    if (y == 0 || y == last) return 17;    // HWALL
    if (x == 0 || x == last) return 22;    // VWALL
    // An inner wall with a door in each.
    if (y == 11 && x >= 1 && x <= 9) return x == 5 ? 23 : 17;
    if (x == 16 && y >= 12 && y <= 22) return y == 17 ? 24 : 22;
    // A lava pool and a water pool of 4 x 4.
    if (x >= 13 && x <= 16 && y >= 4 && y <= 7) return 1 + 4 * (y - 4) + (x - 13);
    // Pools count their 16 tiles row by row: water square (5, 15) gives 25 + 4 * 1 + 1 = 30. The
    // lava pool does the same from 1, so its codes are 1 to 16, the range OnMove tests for
    // burning.
    if (x >= 4 && x <= 7 && y >= 14 && y <= 17) return 25 + 4 * (y - 14) + (x - 4);
    for (int team = 0; team < 3; ++team) {
        const Square g = GateCorner(team);
        // Each gate is a 2 by 2 patch with four codes of its own from 43 on. Square (21, 3) of
        // team 1 gives 43 + 4 + 2 + 1 = 50, and GateAtLocked gets the team back as (50 - 43) / 4 =
        // 1.
        if (x >= g.x && x <= g.x + 1 && y >= g.y && y <= g.y + 1)
            return 43 + 4 * team + 2 * (y - g.y) + (x - g.x);
    }
    return 55; // floor, drawn with the grid
}

// Outer and inner walls and gate tiles stop movement and the opponent's line of fire. The doors 23
// and 24 and both pools do not.
bool ArenaWorld::Blocks(int code) {
    return (code >= 17 && code <= 22) || (code >= 43 && code <= 54);
}

// Square and facing where a team enters the match and comes back after a death. Any team other
// than 0 and 1 gets team 2's square.
ArenaWorld::Square ArenaWorld::Start(int team) {
    switch (team) {
    case 0: return {3, 6, 3};
    case 1: return {18, 6, 1};
    }
    return {12, 16, 1};
}

// The corner with the smallest x and y of the team's 2 by 2 gate. The facing of 0 is only a
// filler.
ArenaWorld::Square ArenaWorld::GateCorner(int team) {
    switch (team) {
    case 0: return {2, 2, 0};
    case 1: return {20, 2, 0};
    }
    return {11, 19, 0};
}

// ---- World -------------------------------------------------------------------------------------

ArenaWorld::ArenaWorld(ArenaWorldOptions options) : m_options(std::move(options)) {
    // Passes a copy of the options back in, so that the random state and the list of games are set
    // up in one place.
    SetOptions(m_options);
}

void ArenaWorld::SetOptions(ArenaWorldOptions options) {
    std::lock_guard lock(m_mutex);
    // From here on only m_options may be read, as the parameter has been moved from.
    m_options = std::move(options);
    m_random = m_options.seed != 0 ? m_options.seed : 1;
    m_games.clear();
    // Games are numbered afresh from 1 in the order of the settings, so ids from before the call
    // no longer apply.
    m_nextGame = 1;
    for (const ArenaGameInfo& info : m_options.world.games)
        m_games.push_back({m_nextGame++, info, {0, 0, 0}});
}

// Steps a linear congruential generator and draws from its upper 16 bits, both bounds included.
// From a state of 1 the upper bits are 16838, so a roll of 1 to 6 gives 1 + 16838 % 6 = 3. high
// must not be below low: one less would divide by zero.
int ArenaWorld::RollLocked(int low, int high) {
    m_random = m_random * 1103515245u + 12345u;
    return low + static_cast<int>((m_random >> 16) % static_cast<uint32_t>(high - low + 1));
}

// Fills in the player in three stages: a stock person, then the selected name, then the sheet of
// that name. A selected name without a sheet keeps the stock class, level and vitals. If several
// sheets share the name, the last one counts.
void ArenaWorld::OwnPersonLocked(ArenaPerson& person, int& health, int& essence) const {
    person = ArenaPerson{"Player", 0, 0, 0, 1};
    health = 20;
    essence = 10;
    if (m_selected.empty()) return;
    person.name = m_selected;
    for (const CharSheet& s : m_sheets)
        if (s.name == m_selected) {
            person = {s.name, s.charClass, s.race, s.gender, s.level};
            health = s.maxHealth;
            essence = s.essence;
        }
}

void ArenaWorld::Install(ScriptedHost& host, std::vector<CharSheet> sheets) {
    {
        std::lock_guard lock(m_mutex);
        m_sheets = std::move(sheets);
    }
    // Whichever world answers the selection (the characters', the town's), the arena sees it.
    ScriptedHost::Handler select = host.HandlerOf(0x29);
    // The handlers capture this, so the world must outlive their use by the host. The name is read
    // from byte 1, up to 20 characters or the first zero.
    host.On(0x29, [this, select](ScriptedHost& h, const Message& m) {
        {
            std::lock_guard lock(m_mutex);
            m_selected.clear();
            for (size_t i = 1; i < m.payload.size() && i < 21 && m.payload[i] != 0; ++i)
                m_selected.push_back(static_cast<char>(m.payload[i]));
        }
        // Runs after the lock is released, so the earlier handler does not execute under this
        // world's mutex.
        if (select) select(h, m);
    });
    host.On(0x7D, [this](ScriptedHost& h, const Message& m) { OnLobby(h, m); });
    host.On(0x83, [this](ScriptedHost& h, const Message& m) { OnCreate(h, m); });
    host.On(0x7C, [this](ScriptedHost& h, const Message& m) { OnGameJoin(h, m); });
    host.On(0x78, [this](ScriptedHost& h, const Message& m) { OnJoin(h, m); });
    host.On(0x7A, [this](ScriptedHost& h, const Message& m) { OnMove(h, m); });
    host.On(0x7B, [this](ScriptedHost& h, const Message& m) { OnCommand(h, m); });
    host.On(0x7F, [this](ScriptedHost&, const Message& m) {
        std::lock_guard lock(m_mutex);
        // Needs type, channel number and at least one byte of text; the text ends at the first
        // zero or at the end of the message.
        if (m.payload.size() < 3) return;
        const auto end = std::find(m.payload.begin() + 2, m.payload.end(), 0);
        NoteLocked("chat " + std::to_string(m.payload[1]) + " " +
                   std::string(m.payload.begin() + 2, end));
    });
}

void ArenaWorld::OnLobby(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    if (m.payload.size() < 2) return;
    // A second byte of 0 leaves the lobby; any other value enters it and brings the full lists of
    // players and games.
    if (m.payload[1] == 0) {
        m_inLobby = false;
        NoteLocked("lobby leave");
        return;
    }
    m_inLobby = true;
    m_lobbyMs = 0;
    m_secondAway = false;
    NoteLocked("lobby enter");
    ArenaPerson own;
    int health = 0, essence = 0;
    OwnPersonLocked(own, health, essence);
    std::vector<std::pair<uint16_t, ArenaPerson>> players;
    for (size_t i = 0; i < m_options.world.lobby.size(); ++i)
        players.emplace_back(static_cast<uint16_t>(kFirstLobbyId + i), m_options.world.lobby[i]);
    // The player is listed last, after the lobby's own people, whose ids follow their place in the
    // settings: the first is 20, the second 21.
    players.emplace_back(m_options.ownId, own);
    for (const auto& [id, p] : players) host.Send(LobbyAdd(id, p));
    for (const Game& g : m_games) host.Send(GameAdd(g.id, g.info, g.counts));
}

void ArenaWorld::OnCreate(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    // Type, kind and four 32-bit numbers make 18 bytes; shorter messages and other kinds get no
    // answer.
    if (m.payload.size() < 18 || m.payload[1] != 1) return;
    // Each number is put together low byte first; number 2, for instance, comes from bytes 10 to
    // 13. All four are logged, but only v[2] shapes the game, as its highest level.
    uint32_t v[4];
    for (size_t i = 0; i < 4; ++i)
        v[i] = static_cast<uint32_t>(m.payload[2 + 4 * i]) | (m.payload[3 + 4 * i] << 8) |
               (m.payload[4 + 4 * i] << 16) | (static_cast<uint32_t>(m.payload[5 + 4 * i]) << 24);
    NoteLocked("create " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
               std::to_string(v[2]) + " " + std::to_string(v[3]));
    ArenaPerson own;
    int health = 0, essence = 0;
    OwnPersonLocked(own, health, essence);
    Game g{m_nextGame++,
           {"Proving Grounds", own.name, 1, static_cast<int32_t>(v[2]), 1800},
           {0, 0, 0}};
    m_games.push_back(g);
    host.Send(GameAdd(g.id, g.info, g.counts));
}

void ArenaWorld::OnGameJoin(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    if (m.payload.size() < 3) return;
    // Remembered for the later 0x78, where this id decides whose player counts change. An id that
    // matches no game is kept as well and then changes no count.
    m_game = static_cast<uint32_t>(Get16(m.payload, 1));
    m_inLobby = false;
    NoteLocked("game join " + std::to_string(m_game));
    // The rosters: the opponents on their team, one lobby player on each other team.
    std::vector<std::pair<ArenaPerson, int>> roster;
    for (const ArenaPerson& p : m_options.world.foes) roster.emplace_back(p, 2);
    // The first lobby player is put on team 0, after the opponents on team 2. Ids run on through
    // the roster: with two opponents they are 7 and 8, and this player is 9 here.
    if (!m_options.world.lobby.empty()) roster.emplace_back(m_options.world.lobby[0], 0);
    uint16_t id = kFoeId;
    for (const auto& [p, team] : roster) {
        Bytes b(12, 0);
        b[0] = 0x7C;
        b[1] = 1;
        b[2] = p.charClass;
        b[3] = p.race;
        b[4] = p.gender;
        b[5] = static_cast<uint8_t>(team);
        Put16(b, 6, id++);
        Put32(b, 8, p.level);
        AppendName(b, p.name);
        host.Send(b);
    }
}

void ArenaWorld::OnJoin(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    if (m.payload.size() < 2) return;
    if (m.payload[1] == 0) {
        // Once a match has ended by itself, EndLocked has already taken the player out of the
        // count; the test keeps a later leave from doing so twice.
        if (m_inMatch)
            for (Game& g : m_games)
                if (g.id == m_game) g.counts[m_team] = std::max(0, g.counts[m_team] - 1);
        m_inMatch = false;
        NoteLocked("leave");
        return;
    }
    if (m.payload.size() < 4) return;
    // Team numbers above 2 fall back to 0, which keeps every later index into the gates and counts
    // within range.
    const int team = m.payload[3] <= 2 ? m.payload[3] : 0;
    NoteLocked("join " + std::to_string(team));
    // The refusal comes before any match state is touched, so a refused join changes nothing but
    // the log.
    if (m_options.full) {
        NoteLocked("refused");
        host.Send({0x78, 0});
        return;
    }
    ArenaPerson own;
    int essence = 0;
    OwnPersonLocked(own, m_ownMaxHealth, essence);
    m_ownHealth = m_ownMaxHealth;
    m_team = team;
    // The opponent plays for team 2, or for team 0 when the player has taken 2, so the two are
    // never on the same side.
    m_foeTeam = team == 2 ? 0 : 2;
    m_own = Start(team);
    m_foe = Start(m_foeTeam);
    m_foeHealth = 30;
    for (int& g : m_gates) g = m_options.gateHealth;
    // At the longest setting, 1000000 seconds, this is 1000000000 ms and still fits a 32-bit int.
    m_matchMs = m_options.world.matchSeconds * 1000;
    // -1 means no hold is running. 0 would not do, since Tick counts anything from 0 upwards as a
    // running hold.
    m_heldMs = -1;
    m_ticks = 0;
    m_kills = m_deaths = m_damageDone = m_damageTaken = m_gateDamage = m_foeGateDamage = 0;
    m_inMatch = true;
    for (Game& g : m_games)
        if (g.id == m_game) ++g.counts[team];

    // One 12 by 12 block of the map in 187 bytes. Tiles are stored column by column: map square
    // (14, 3) lies in block (1, 0) at 2 * 12 + 3 = 27. The block's own coordinates follow at 184
    // and 185.
    const auto block = [](int bx, int by) {
        Bytes b(187, 0);
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                b[static_cast<size_t>(i * 12 + j)] =
                    static_cast<uint8_t>(MapCode(bx * 12 + i, by * 12 + j));
        b[184] = static_cast<uint8_t>(bx);
        b[185] = static_cast<uint8_t>(by);
        return b;
    };
    // The block the player stands in travels inside the join answer; the other three follow as
    // separate 0x76 messages. Team 1 starts at (18, 6), so its first block is (1, 0).
    const int startBlockX = m_own.x / 12, startBlockY = m_own.y / 12;
    Bytes answer = {0x78,
                    1,
                    0,
                    static_cast<uint8_t>(m_own.x),
                    static_cast<uint8_t>(m_own.y),
                    static_cast<uint8_t>(m_own.facing),
                    0,
                    0};
    Put16(answer, 6, m_options.ownId);
    const Bytes first = block(startBlockX, startBlockY);
    answer.insert(answer.end(), first.begin(), first.end());
    host.Send(answer);
    for (int bx = 0; bx < 2; ++bx)
        for (int by = 0; by < 2; ++by) {
            if (bx == startBlockX && by == startBlockY) continue;
            Bytes b = {0x76};
            const Bytes rest = block(bx, by);
            b.insert(b.end(), rest.begin(), rest.end());
            host.Send(b);
        }
    // A period of 0 sends no message at all.
    if (m_options.world.movePeriod != 0) {
        Bytes p(3, 0);
        p[0] = 0x8B;
        Put16(p, 1, m_options.world.movePeriod);
        host.Send(p);
    }
    Bytes timer(5, 0);
    timer[0] = 0x7E;
    Put32(timer, 1, m_options.world.matchSeconds);
    host.Send(timer);
    // A match starts whole, whatever the last one left.
    for (const auto& [kind, value] : {std::pair{0, m_ownHealth}, std::pair{1, essence}}) {
        Bytes vitals(6, 0);
        vitals[0] = 0x82;
        vitals[1] = static_cast<uint8_t>(kind);
        Put32(vitals, 2, value);
        host.Send(vitals);
    }
    // Built here rather than through SendGateLocked, which would add a line to the log for each
    // gate.
    for (int g = 0; g < 3; ++g) {
        Bytes b(6, 0);
        b[0] = 0x81;
        b[1] = static_cast<uint8_t>(g);
        Put32(b, 2, m_gates[g]);
        host.Send(b);
    }
    uint16_t id = kFoeId;
    for (const ArenaPerson& p : m_options.world.foes) {
        // Only the first opponent is tracked through m_foe; it alone walks, strikes and takes
        // damage. Later ones are shown one square to its right and stay there.
        const Square s = id == kFoeId ? m_foe : Square{m_foe.x + 1, m_foe.y, m_foe.facing};
        Bytes b(14, 0);
        b[0] = 0x77;
        b[1] = 1;
        Put16(b, 2, id++);
        b[4] = p.charClass;
        b[5] = p.race;
        Put32(b, 6, p.level);
        b[10] = static_cast<uint8_t>(m_foeTeam);
        b[11] = static_cast<uint8_t>(s.x);
        b[12] = static_cast<uint8_t>(s.y);
        b[13] = static_cast<uint8_t>(s.facing);
        AppendName(b, p.name);
        host.Send(b);
    }
}

// Walkable means on the map, not blocking, and not under the tracked opponent. The player's own
// square is not considered, so FoeActsLocked has to test for that itself.
bool ArenaWorld::FreeLocked(int x, int y) const {
    if (Blocks(MapCode(x, y)) || MapCode(x, y) == 0) return false;
    return !(m_inMatch && !m_options.world.foes.empty() && x == m_foe.x && y == m_foe.y);
}

void ArenaWorld::OnMove(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    if (!m_inMatch || m.payload.size() < 2) {
        // A move outside a match is still answered, with a refusal.
        host.Send({0x7A, 0});
        return;
    }
    const int kind = m.payload[1];
    // The new place is worked out in copies, so a refusal leaves the player where they were. Kinds
    // 0 to 3 step ahead, left, right and back without turning: facing 2, kind 1 goes to y - 1 and
    // still faces 2. Kinds 4 and 5 turn on the spot.
    int x = m_own.x, y = m_own.y, f = m_own.facing;
    switch (kind) {
    case 0: Step(f, x, y); break;
    case 1: Step(Left(f), x, y); break;
    case 2: Step(Right(f), x, y); break;
    case 3: Step(Back(f), x, y); break;
    case 4: f = Right(f); break;
    case 5: f = Left(f); break;
    default: break;
    }
    if (kind > 5 || (kind <= 3 && !FreeLocked(x, y))) {
        NoteLocked("refused move " + std::to_string(kind));
        host.Send({0x7A, 0});
        return;
    }
    m_own = {x, y, f};
    NoteLocked("move " + std::to_string(kind) + " " + std::to_string(x) + " " + std::to_string(y) +
               " " + std::to_string(f));
    host.Send({0x7A, 1, static_cast<uint8_t>(kind), static_cast<uint8_t>(x),
               static_cast<uint8_t>(y), static_cast<uint8_t>(f)});
    // Lava burns whoever steps into it.
    const int code = MapCode(x, y);
    // Comes after the move's answer, because a deadly burn relocates the player and the client
    // must see the step first. Turning on a lava square costs nothing.
    if (kind <= 3 && code >= 1 && code <= 16) HurtOwnLocked(host, 3);
}

// Gives the team whose gate covers the square, or -1 if there is none or its health is used up, so
// a fallen gate can no longer be a target.
int ArenaWorld::GateAtLocked(int x, int y) const {
    const int code = MapCode(x, y);
    if (code < 43 || code > 54) return -1;
    const int gate = (code - 43) / 4;
    return m_gates[gate] > 0 ? gate : -1;
}

void ArenaWorld::HitFoeLocked(ScriptedHost& host, int damage) {
    // The full damage is counted even when the opponent had less health left. At 0 or below it
    // dies, is credited as a kill and returns at its start square with the same 30 health that
    // OnJoin gives.
    m_damageDone += damage;
    m_foeHealth -= damage;
    Bytes text = {0x8A, 1, 0, 0};
    Put16(text, 2, kFoeId);
    host.Send(text);
    if (m_foeHealth > 0) return;
    NoteLocked("foe died");
    ++m_kills;
    m_foeHealth = 30;
    m_foe = Start(m_foeTeam);
    host.Send(Relocate(kFoeId, m_foe.x, m_foe.y, m_foe.facing));
}

// Returns true when a gate took the damage. On the blow that brings it down, the client is told of
// the new tile on each of its four squares, and then the hold on the gates is checked.
bool ArenaWorld::HitGateAtLocked(ScriptedHost& host, int x, int y, int damage) {
    const int gate = GateAtLocked(x, y);
    // A team does not wear down its own gate.
    if (gate < 0 || gate == m_team) return false;
    m_gates[gate] = std::max(0, m_gates[gate] - damage);
    m_gateDamage += damage;
    SendGateLocked(host, gate);
    if (m_gates[gate] > 0) return true;
    NoteLocked("gate down " + std::to_string(gate));
    const Square c = GateCorner(gate);
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy)
            host.Send({0x86, static_cast<uint8_t>(c.x + dx), static_cast<uint8_t>(c.y + dy), 42});
    // Both gates of the other teams must be down for the hold to begin; the player's own gate does
    // not matter. The m_heldMs test keeps a running hold from being restarted. Tick counts it down
    // and ends the match in the player's favour.
    bool all = true;
    for (int g = 0; g < 3; ++g)
        if (g != m_team && m_gates[g] > 0) all = false;
    if (all && m_heldMs < 0) {
        NoteLocked("held " + std::to_string(m_team));
        m_heldMs = m_options.heldSeconds * 1000;
        Bytes held(7, 0);
        held[0] = 0x84;
        held[1] = 1;
        held[2] = static_cast<uint8_t>(m_team);
        Put32(held, 3, m_options.heldSeconds);
        host.Send(held);
    }
    return true;
}

void ArenaWorld::SendGateLocked(ScriptedHost& host, int gate) {
    NoteLocked("gate " + std::to_string(gate) + " " + std::to_string(m_gates[gate]));
    Bytes b(6, 0);
    b[0] = 0x81;
    b[1] = static_cast<uint8_t>(gate);
    Put32(b, 2, m_gates[gate]);
    host.Send(b);
}

// Lets a test wear down any gate, the player's own included. It only lowers and reports the
// health: the damage tallies stay as they are, and no hold is started.
void ArenaWorld::AttackGate(ScriptedHost& host, int gate, int damage) {
    std::lock_guard lock(m_mutex);
    if (!m_inMatch || gate < 0 || gate > 2) return;
    m_gates[gate] = std::max(0, m_gates[gate] - damage);
    SendGateLocked(host, gate);
}

void ArenaWorld::HurtOwnLocked(ScriptedHost& host, int damage) {
    m_damageTaken += damage;
    m_ownHealth -= damage;
    Bytes vitals(6, 0);
    vitals[0] = 0x82;
    vitals[1] = 0;
    // The client is shown 0 rather than a negative health. On a death the order is: empty health,
    // the jump to the start square, then full health in the same buffer.
    Put32(vitals, 2, std::max(m_ownHealth, 0));
    host.Send(vitals);
    if (m_ownHealth > 0) return;
    NoteLocked("died");
    ++m_deaths;
    m_ownHealth = m_ownMaxHealth;
    // The player may thus be elsewhere when this method returns; callers have to read m_own again
    // instead of relying on a position taken before.
    m_own = Start(m_team);
    host.Send(Relocate(m_options.ownId, m_own.x, m_own.y, m_own.facing));
    Put32(vitals, 2, m_ownHealth);
    host.Send(vitals);
}

void ArenaWorld::OnCommand(ScriptedHost& host, const Message& m) {
    std::lock_guard lock(m_mutex);
    const Bytes& p = m.payload;
    if (!m_inMatch || p.size() < 3) return;
    const bool foe = !m_options.world.foes.empty();
    if (p[1] == 1) {
        NoteLocked("melee " + std::to_string(p[2]));
        host.Send({0x87, p[2], 0});
        // A melee blow lands on the square straight ahead. An opponent there takes it; otherwise
        // it goes to a gate, if one stands there.
        int x = m_own.x, y = m_own.y;
        Step(m_own.facing, x, y);
        if (foe && x == m_foe.x && y == m_foe.y)
            HitFoeLocked(host, m_options.ownDamage);
        else
            HitGateAtLocked(host, x, y, m_options.gateDamage);
    } else if (p[1] == 4 && p.size() >= 5) {
        NoteLocked("missile " + std::to_string(p[4]) + " " + std::to_string(p[2]) + " " +
                   std::to_string(p[3]));
        Bytes b(7, 0);
        b[0] = 0x88;
        Put16(b, 1, m_options.ownId);
        b[3] = p[2];
        b[4] = p[3];
        b[5] = static_cast<uint8_t>(m_own.facing);
        b[6] = p[4];
        host.Send(b);
        if (foe && p[2] == m_foe.x && p[3] == m_foe.y)
            HitFoeLocked(host, m_options.ownDamage);
        else
            HitGateAtLocked(host, p[2], p[3], m_options.gateDamage);
    } else if (p[1] == 5 && p.size() >= 6) {
        const int spell = Get16(p, 2);
        NoteLocked("spell " + std::to_string(spell) + " " + std::to_string(p[4]) + " " +
                   std::to_string(p[5]));
        // -1 stands for no target, the player's own id for themselves, 7 for the opponent, and -2
        // - gate for a gate: gate 1 gives -3, sent as FD FF. An x of 255 marks a spell cast on
        // oneself and matches no square of the map.
        int target = -1;
        if (p[4] == 255) target = m_options.ownId;
        if (foe && p[4] == m_foe.x && p[5] == m_foe.y) target = kFoeId;
        const int gate = GateAtLocked(p[4], p[5]);
        if (gate >= 0 && target == -1) target = -2 - gate;
        Bytes b(10, 0);
        b[0] = 0x89;
        Put16(b, 1, m_options.ownId);
        Put16(b, 3, spell);
        b[5] = p[4];
        b[6] = p[5];
        Put16(b, 7, target);
        b[9] = 1;
        host.Send(b);
        if (target == kFoeId) HitFoeLocked(host, m_options.ownDamage);
        // Spells do half of a blow's damage to gates, rounded down. On the player's own gate the
        // spell is shown, but HitGateAtLocked leaves its health alone.
        if (gate >= 0) HitGateAtLocked(host, p[4], p[5], m_options.gateDamage / 2);
    }
}

// Does at most one thing per tick, tried in order: strike when next to the player, shoot or cast
// along a clear line, otherwise walk closer.
void ArenaWorld::FoeActsLocked(ScriptedHost& host) {
    const int dx = m_own.x - m_foe.x, dy = m_own.y - m_foe.y;
    const int distance = std::abs(dx) + std::abs(dy);
    // The direction along the longer distance, with ties going to x. With the opponent at (12, 16)
    // and the player at (18, 6), dx is 6 and dy is -10, so it heads for 1, towards smaller y.
    const int toward = std::abs(dx) >= std::abs(dy) ? (dx > 0 ? 2 : 4) : (dy > 0 ? 3 : 1);
    if (distance == 1) {
        m_foe.facing = toward;
        NoteLocked("foe strike");
        Bytes b(8, 0);
        b[0] = 0x7B;
        b[1] = 1;
        Put16(b, 2, kFoeId);
        b[4] = static_cast<uint8_t>(m_foe.x);
        b[5] = static_cast<uint8_t>(m_foe.y);
        b[6] = static_cast<uint8_t>(m_foe.facing);
        b[7] = 1; // a slash
        host.Send(b);
        Bytes text = {0x8A, 0, 0, 0};
        Put16(text, 2, kFoeId);
        host.Send(text);
        HurtOwnLocked(host, m_options.foeDamage);
        return;
    }
    // A shot or a spell needs a straight line with no wall on it.
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    // On a straight line one of dx and dy is 0, so distance is the number of steps. Only the
    // squares strictly between the two are tested.
    bool clear = dx == 0 || dy == 0;
    for (int k = 1; clear && k < distance; ++k)
        if (Blocks(MapCode(m_foe.x + sx * k, m_foe.y + sy * k))) clear = false;
    // Ranged attacks happen on even ticks, shots on multiples of 4 and spells on the rest; on odd
    // ticks the opponent walks closer instead.
    if (clear && distance <= 5 && m_ticks % 2 == 0) {
        m_foe.facing = toward;
        if (m_ticks % 4 == 0) {
            NoteLocked("foe shoot");
            Bytes b(7, 0);
            b[0] = 0x88;
            Put16(b, 1, kFoeId);
            b[3] = static_cast<uint8_t>(m_own.x);
            b[4] = static_cast<uint8_t>(m_own.y);
            b[5] = static_cast<uint8_t>(m_foe.facing);
            b[6] = 11; // loft, a bow's
            host.Send(b);
        } else {
            NoteLocked("foe cast");
            Bytes b(10, 0);
            b[0] = 0x89;
            Put16(b, 1, kFoeId);
            Put16(b, 3, 1); // Burn
            b[5] = static_cast<uint8_t>(m_own.x);
            b[6] = static_cast<uint8_t>(m_own.y);
            Put16(b, 7, m_options.ownId);
            b[9] = 1;
            host.Send(b);
        }
        HurtOwnLocked(host, m_options.foeDamage);
        return;
    }
    // A step towards the player, along the longer way first.
    const int other = std::abs(dx) >= std::abs(dy) ? (dy > 0   ? 3
                                                      : dy < 0 ? 1
                                                               : 0)
                                                   : (dx > 0   ? 2
                                                      : dx < 0 ? 4
                                                               : 0);
    // Takes the first of the two directions that is open; 0 means there is no distance to cover
    // that way. If both are blocked it stays put and sends nothing.
    for (int f : {toward, other}) {
        if (f == 0) continue;
        int x = m_foe.x, y = m_foe.y;
        Step(f, x, y);
        if (!FreeLocked(x, y) || (x == m_own.x && y == m_own.y)) continue;
        m_foe = {x, y, f};
        NoteLocked("foe walk " + std::to_string(x) + " " + std::to_string(y));
        Bytes b(7, 0);
        b[0] = 0x79;
        Put16(b, 1, kFoeId);
        b[3] = 0;
        b[4] = static_cast<uint8_t>(x);
        b[5] = static_cast<uint8_t>(y);
        b[6] = static_cast<uint8_t>(f);
        host.Send(b);
        return;
    }
}

void ArenaWorld::Tick(ScriptedHost& host, int ms) {
    std::lock_guard lock(m_mutex);
    // Whole seconds are used up and the rest is carried over: two ticks of 700 ms take one second
    // off each game and leave 400 ms for later. The time left stops at 0.
    for (m_gameClockMs += ms; m_gameClockMs >= 1000; m_gameClockMs -= 1000)
        for (Game& g : m_games) g.info.seconds = std::max(0, g.info.seconds - 1);
    if (m_inLobby && !m_options.world.lobby.empty() && !m_games.empty()) {
        // The second lobby player goes into the first game after a while and comes back.
        m_lobbyMs += ms;
        // The player who travels is the last in the list: with two in the lobby that is index 1
        // with id 21, with one it is index 0 with id 20.
        const size_t second = m_options.world.lobby.size() - 1;
        const uint16_t id = static_cast<uint16_t>(kFirstLobbyId + second);
        if (!m_secondAway && m_lobbyMs >= 10000) {
            m_secondAway = true;
            Bytes gone = {0x7D, 0, 0, 0};
            Put16(gone, 2, id);
            host.Send(gone);
            Game& g = m_games.front();
            ++g.counts[1];
            host.Send(GameUpdate(g.id, g.counts));
        } else if (m_secondAway && m_lobbyMs >= 30000) {
            m_secondAway = false;
            m_lobbyMs = 0;
            Game& g = m_games.front();
            g.counts[1] = std::max(0, g.counts[1] - 1);
            host.Send(GameUpdate(g.id, g.counts));
            host.Send(LobbyAdd(id, m_options.world.lobby[second]));
        }
    }
    if (!m_inMatch) return;
    ++m_ticks;
    m_matchMs -= ms;
    // The hold is checked before the match clock, so if both run out on the same tick the holding
    // team wins.
    if (m_heldMs >= 0) {
        m_heldMs -= ms;
        if (m_heldMs <= 0) {
            EndLocked(host, WinnerOf(m_team));
            return;
        }
    }
    if (m_matchMs <= 0) {
        EndLocked(host, 0);
        return;
    }
    if (!m_options.foeActs) return;
    if (!m_options.world.foes.empty()) FoeActsLocked(host);
    // Now and then the other side wears the player's gate down, never below a third.
    if (m_ticks % 40 == 20 && m_gates[m_team] > m_options.gateHealth / 3) {
        m_gates[m_team] -= m_options.gateHealth / 20;
        m_foeGateDamage += m_options.gateHealth / 20;
        SendGateLocked(host, m_team);
    }
    // The opponents' gate casts at a player who comes close.
    const Square g = GateCorner(m_foeTeam);
    // Distance is counted in steps from the gate's corner. The player's square is read afresh,
    // since FoeActsLocked may just have sent them back to the start.
    if (m_gates[m_foeTeam] > 0 && std::abs(m_own.x - g.x) + std::abs(m_own.y - g.y) <= 4 &&
        m_ticks % 3 == 0) {
        NoteLocked("gate cast");
        Bytes b(10, 0);
        b[0] = 0x89;
        // The gate is named as the caster in the same way as a spell's target: team 2's gate is
        // -4.
        Put16(b, 1, -2 - m_foeTeam);
        Put16(b, 3, 10); // Sleet
        b[5] = static_cast<uint8_t>(m_own.x);
        b[6] = static_cast<uint8_t>(m_own.y);
        Put16(b, 7, m_options.ownId);
        b[9] = 1;
        host.Send(b);
        HurtOwnLocked(host, m_options.foeDamage);
    }
}

void ArenaWorld::EndLocked(ScriptedHost& host, uint8_t winner) {
    NoteLocked("result " + std::to_string(winner));
    // Has to be set before the result is built, because BuildLocked reads it from the member.
    m_winner = winner;
    host.Send(BuildLocked(0x85));
    m_inMatch = false;
    m_heldMs = -1;
    for (Game& g : m_games)
        if (g.id == m_game) g.counts[m_team] = std::max(0, g.counts[m_team] - 1);
}

// Ends a running match with a chosen winner code, by the same path as a natural end. Without a
// match nothing is sent.
void ArenaWorld::EndMatch(ScriptedHost& host, uint8_t winner) {
    std::lock_guard lock(m_mutex);
    if (m_inMatch) EndLocked(host, winner);
}

// Builds a message from the current state without changing or sending anything. Types it does not
// know give a single byte holding the type.
std::vector<uint8_t> ArenaWorld::BuildLocked(uint8_t type) {
    switch (type) {
    case 0x85: {
        Bytes b(226, 0);
        b[0] = 0x85;
        b[1] = m_winner;
        const int32_t personal[12] = {
            m_kills, m_deaths, m_damageDone, 0, m_damageTaken, 0, m_gateDamage, 0, 0, 0, 0, 0};
        // The player's twelve totals fill bytes 2 to 49; the records start at 90, six bytes each,
        // a 16-bit holder and a 32-bit value.
        for (size_t i = 0; i < 12; ++i) Put32(b, 2 + 4 * i, personal[i]);
        // Each record held by whichever of the player and the opponent has more of it (the
        // player on a tie); what the opponent did is what the player suffered, and the other way
        // round. Nobody holds the records neither side keeps.
        const int32_t own[12] = {
            m_damageDone, m_damageTaken, 0, 0, m_deaths, m_kills, m_gateDamage, 0, 0, 0, 0, 0};
        // With 3 kills and 1 death, entry 5 is 3 against 1 and goes to the player, while entry 4
        // is 1 against 3 and goes to the opponent.
        const int32_t foe[12] = {
            m_damageTaken, m_damageDone, 0, 0, m_kills, m_deaths, m_foeGateDamage, 0, 0, 0, 0, 0};
        // The five entries not listed are false. Such records get holder -1, sent as FF FF, and
        // value 0.
        constexpr bool kept[12] = {true, true, false, false, true, true, true};
        int holders[12];
        int32_t values[12];
        for (size_t k = 0; k < 12; ++k) {
            const bool foeHolds = !m_options.world.foes.empty() && foe[k] > own[k];
            holders[k] = !kept[k] ? -1 : foeHolds ? kFoeId : m_options.ownId;
            values[k] = !kept[k] ? 0 : foeHolds ? foe[k] : own[k];
        }
        for (size_t k = 0; k < 12; ++k) {
            Put16(b, 90 + 6 * k, holders[k]);
            Put32(b, 92 + 6 * k, values[k]);
        }
        return b;
    }
    case 0x7A:
        return {0x7A,
                1,
                0,
                static_cast<uint8_t>(m_own.x),
                static_cast<uint8_t>(m_own.y),
                static_cast<uint8_t>(m_own.facing)};
    case 0x79: {
        Bytes b(7, 0);
        b[0] = 0x79;
        Put16(b, 1, kFoeId);
        b[4] = static_cast<uint8_t>(m_foe.x);
        b[5] = static_cast<uint8_t>(m_foe.y);
        b[6] = static_cast<uint8_t>(m_foe.facing);
        return b;
    }
    case 0x82: {
        Bytes b(6, 0);
        b[0] = 0x82;
        Put32(b, 2, m_ownHealth);
        return b;
    }
    default: return {type};
    }
}

std::vector<uint8_t> ArenaWorld::Build(uint8_t type) {
    std::lock_guard lock(m_mutex);
    return BuildLocked(type);
}

// Sends only the first length bytes of a message, to show how a client copes with a short one. A
// length beyond the message's own size sends it whole.
void ArenaWorld::SendTruncated(ScriptedHost& host, uint8_t type, size_t length) {
    std::lock_guard lock(m_mutex);
    Bytes b = BuildLocked(type);
    b.resize(std::min(b.size(), length));
    host.Send(b);
}

// Returns a copy made under the lock, so the caller can go through it while the world keeps adding
// lines.
std::vector<std::string> ArenaWorld::Log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}
bool ArenaWorld::InMatch() const {
    std::lock_guard lock(m_mutex);
    return m_inMatch;
}
ArenaWorld::Square ArenaWorld::Own() const {
    std::lock_guard lock(m_mutex);
    return m_own;
}
ArenaWorld::Square ArenaWorld::Foe() const {
    std::lock_guard lock(m_mutex);
    return m_foe;
}
int ArenaWorld::OwnHealth() const {
    std::lock_guard lock(m_mutex);
    return m_ownHealth;
}
std::vector<int> ArenaWorld::GateHealth() const {
    std::lock_guard lock(m_mutex);
    return {m_gates[0], m_gates[1], m_gates[2]};
}

} // namespace host
