#pragma once
// The team arena on the scripted host: the lobby's players and games (added, removed, updated
// and created), the rosters of a game after a join, the join with the first block and the other
// blocks of a generated map (walls, lava, water, doors and three gates), the player's moves
// checked against the host's own walls, an opponent who walks, strikes, shoots and casts, a gate
// that casts, the gates' strength and their fall, the match clock, the gates held, and the
// result. Messages are built byte by byte, not with the client's types.
//
// Settings keys (host/host_settings.h reads them through ParseArenaSetting):
//   arena-player = NAME, CLASS, RACE, GENDER, LEVEL       a player waiting in the lobby
//   arena-game = GRID, STARTER, LOW, HIGH, SECONDS        a game in progress
//   arena-foe = NAME, CLASS, RACE, LEVEL                  the opponent in every game
//   arena-move-period = MS                                sent after the join (0: not sent)
//   arena-match-seconds = N                               the length of a match

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/char_world.h"
#include "host/scripted_host.h"

namespace host {

struct ArenaPerson {
    std::string name;
    uint8_t charClass = 0, race = 0, gender = 0;
    int32_t level = 1;
};

struct ArenaGameInfo {
    std::string grid = "Crossroads";
    std::string starter = "Grimwald";
    int32_t low = 1, high = 50;
    int32_t seconds = 1800;
};

struct ArenaSettings {
    std::vector<ArenaPerson> lobby;
    std::vector<ArenaGameInfo> games;
    std::vector<ArenaPerson> foes;
    int16_t movePeriod = 0;
    int32_t matchSeconds = 900;
};

// True when the key is one of the arena's; then `problem` is empty or says what is wrong.
bool ParseArenaSetting(std::string_view key, std::string_view value, ArenaSettings& settings,
                       std::string& problem);

struct ArenaWorldOptions {
    ArenaSettings world;
    uint32_t seed = 11;
    uint16_t ownId = 3;
    // Every join is refused ("This game is full").
    bool full = false;
    // The opponent's blows, shots and spells; the player's against the opponent and the gates.
    int foeDamage = 4;
    int ownDamage = 9;
    int gateDamage = 900;
    int gateHealth = 5000;
    // Seconds of the countdown once one team holds every gate.
    int heldSeconds = 8;
    // The opponent walks and fights on each Tick; a gate casts at a player close to it.
    bool foeActs = true;
};

class ArenaWorld {
public:
    explicit ArenaWorld(ArenaWorldOptions options = {});

    // Installs the arena's types. The character the client selects (found among `sheets` by
    // name) is the own player; the selection's answer stays with whoever installed it before.
    void Install(ScriptedHost& host, std::vector<CharSheet> sheets = {});
    void SetOptions(ArenaWorldOptions options);

    // The world's own life, `ms` milliseconds of it: in the lobby the second player comes and
    // goes; in a match the clocks run, the opponent acts, a gate casts, the match may end.
    void Tick(ScriptedHost& host, int ms);
    // Somebody of another side wears a gate down: its new strength goes to the client.
    void AttackGate(ScriptedHost& host, int gate, int damage);
    // Ends the match now with a winner code (0 draw, 1 Air, 2 Ice, 3 Fire).
    void EndMatch(ScriptedHost& host, uint8_t winner);
    // A message of the type as the host would send it now, cut to `length` bytes.
    void SendTruncated(ScriptedHost& host, uint8_t type, size_t length);
    // The message itself, whole (for tests that send it on their own).
    std::vector<uint8_t> Build(uint8_t type);

    // The generated map: codes of the 24 x 24 tiles the host sends, 0 elsewhere.
    static int MapCode(int x, int y);
    static bool Blocks(int code);
    // A team's start square and facing, and its gate's top-left tile.
    struct Square {
        int x, y, facing;
    };
    static Square Start(int team);
    static Square GateCorner(int team);

    // What the host heard and did, in order: "lobby enter", "lobby leave", "create A B C D",
    // "game join ID", "join TEAM", "refused", "leave", "move K X Y F", "refused move K",
    // "melee T", "missile T X Y", "spell S X Y", "chat TEAM TEXT", "foe walk X Y",
    // "foe strike", "foe shoot", "foe cast", "gate cast", "gate G H", "gate down G",
    // "held TEAM", "died", "foe died", "result W".
    std::vector<std::string> Log() const;
    bool InMatch() const;
    // The own and the opponent's square in the host's world.
    Square Own() const;
    Square Foe() const;
    int OwnHealth() const;
    std::vector<int> GateHealth() const;

private:
    struct Game {
        uint32_t id;
        ArenaGameInfo info;
        int counts[3];
    };
    void OnLobby(ScriptedHost& host, const Message& m);
    void OnCreate(ScriptedHost& host, const Message& m);
    void OnGameJoin(ScriptedHost& host, const Message& m);
    void OnJoin(ScriptedHost& host, const Message& m);
    void OnMove(ScriptedHost& host, const Message& m);
    void OnCommand(ScriptedHost& host, const Message& m);
    void OwnPersonLocked(ArenaPerson& person, int& health, int& essence) const;
    std::vector<uint8_t> BuildLocked(uint8_t type);
    void HitFoeLocked(ScriptedHost& host, int damage);
    bool HitGateAtLocked(ScriptedHost& host, int x, int y, int damage);
    void HurtOwnLocked(ScriptedHost& host, int damage);
    void SendGateLocked(ScriptedHost& host, int gate);
    void FoeActsLocked(ScriptedHost& host);
    void EndLocked(ScriptedHost& host, uint8_t winner);
    int GateAtLocked(int x, int y) const;
    bool FreeLocked(int x, int y) const;
    int RollLocked(int low, int high);
    void NoteLocked(std::string line) { m_log.push_back(std::move(line)); }

    mutable std::mutex m_mutex;
    ArenaWorldOptions m_options;
    std::string m_selected;
    std::vector<CharSheet> m_sheets;
    std::vector<std::string> m_log;
    std::vector<Game> m_games;
    uint32_t m_nextGame = 1;
    uint32_t m_random = 1;
    // The lobby: the player is there; the second lobby player's comings and goings.
    bool m_inLobby = false;
    int m_lobbyMs = 0;
    // The games' clocks run whether the player looks at the lobby or not.
    int m_gameClockMs = 0;
    bool m_secondAway = false;
    // The match.
    bool m_inMatch = false;
    uint32_t m_game = 0;
    int m_team = 0;
    int m_foeTeam = 2;
    Square m_own{}, m_foe{};
    int m_ownHealth = 20, m_ownMaxHealth = 20;
    int m_foeHealth = 30;
    int m_gates[3] = {5000, 5000, 5000};
    int m_matchMs = 0;
    int m_heldMs = -1;
    int m_ticks = 0;
    uint8_t m_winner = 0;
    // Statistics of the match for the result.
    int m_kills = 0, m_deaths = 0, m_damageDone = 0, m_damageTaken = 0, m_gateDamage = 0;
    // What the other side took off the player's gate.
    int m_foeGateDamage = 0;
};

} // namespace host
