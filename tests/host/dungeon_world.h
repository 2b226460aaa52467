#pragma once
// The dungeon on the scripted host: other users who walk a path on a level (they enter when the
// client arrives on their level, move, and leave), the answers to the scripts' flag and item
// questions from a table, and flag changes sent on demand. Messages are built byte by byte here,
// not with the client's records.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/scripted_host.h"

namespace host {

struct Wanderer {
    uint16_t index = 7; // the host's player index, 0..209
    std::string name = "Tamsin";
    uint8_t charClass = 2, race = 1, gender = 1, portrait = 2, memberKind = 0;
    int16_t level = 4;
    uint8_t dungeonLevel = 0;
    // The squares walked, in order and round again; one step a tick.
    std::vector<std::pair<uint8_t, uint8_t>> path;
};

// The run world's wanderer: a round in the entry hall of the sample module, east of the start.
Wanderer DefaultWanderer();

// Host messages to the client.
std::vector<uint8_t> PlrEnterPayload(const Wanderer& w, uint8_t x, uint8_t y, uint8_t facing);
std::vector<uint8_t> PlrMovePayload(uint16_t index, uint8_t x, uint8_t y, uint8_t level,
                                    uint8_t facing);
std::vector<uint8_t> PlrLeavePayload(uint16_t index);
std::vector<uint8_t> FlagChangePayload(uint32_t flag, bool set);
// ResFlagQuery (0x61) and ResItemQuery (0x67).
std::vector<uint8_t> QueryAnswerPayload(uint8_t type, bool yes, uint32_t id);

class DungeonWorld {
public:
    void AddWanderer(Wanderer w);
    // A question not in the table is answered no.
    void SetFlagAnswer(uint32_t flag, bool yes);
    void SetItemAnswer(uint32_t item, bool yes);
    // The next answer names another id than the question did (a broken host).
    void AnswerWithWrongId(bool wrong);
    // Whether the wanderers take a step each time the client reports a move (else only Tick).
    void StepOnClientMoves(bool step);

    // Installs the handlers of PlrMove, PlrEnter, PlrLeave, PlrPlace, FlagQuery and ItemQuery.
    void Install(ScriptedHost& host);
    // Every wanderer takes one step; those on the client's level are shown moving.
    void Tick(ScriptedHost& host);
    void SendFlagChange(ScriptedHost& host, uint32_t flag, bool set);

    // The client as it last reported itself.
    struct Client {
        bool inDungeon = false;
        uint8_t x = 0, y = 0, level = 0, facing = 0;
    };
    Client ClientState() const;
    // Where a wanderer stands now.
    std::pair<uint8_t, uint8_t> WandererSquare(size_t which) const;

private:
    struct Walker {
        Wanderer w;
        size_t at = 0;
        uint8_t facing = 1;
    };
    void EnterLevelLocked(ScriptedHost& host);
    void StepLocked(ScriptedHost& host);
    void Answer(ScriptedHost& host, const Message& m, const std::map<uint32_t, bool>& table);

    mutable std::mutex m_mutex;
    std::vector<Walker> m_walkers;
    std::map<uint32_t, bool> m_flags, m_items;
    bool m_wrongId = false;
    bool m_stepOnMoves = true;
    Client m_client;                 // the client that reported last
    std::map<int, Client> m_clients; // each connected client, by the host's slot
};

} // namespace host
