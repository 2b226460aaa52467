#pragma once
// Parties on the scripted host: the world between several clients (and the players the host
// plays itself, its companions). Who enters, moves and leaves a level is told to the others
// there (a party to a newcomer as one group); parties are opened, closed, joined (or refused,
// for any of the four reasons or an undefined one) and dropped; the leader's moves take its
// followers along; what a member's scripts show, share and trigger goes to the other members.
// Messages are built byte by byte here, not with the client's records.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/char_world.h"
#include "host/scripted_host.h"

namespace host {

struct PartyPlayer {
    int client = -1;    // the connection's slot; -1 for a player the host plays
    uint16_t index = 0; // the host's player index, 0..209
    std::string name;
    uint8_t charClass = 0, race = 0, gender = 0, portrait = 0, memberKind = 0;
    int16_t level = 1;
    int32_t health = 20, maxHealth = 20, essence = 10, maxEssence = 10;
    bool inDungeon = false;
    uint8_t x = 0, y = 0, dungeonLevel = 0, facing = 1;
    bool open = false; // waits for others to join
};

// A player the host plays: it stands on its home square with its party open; when a client
// opens a party on that square it joins it at the next tick, and while it leads it walks its
// round, one square a tick. Left on its own it goes home and opens again.
struct Companion {
    PartyPlayer player;
    uint8_t homeX = 0, homeY = 0, homeLevel = 0;
    std::vector<std::pair<uint8_t, uint8_t>> round;
};

// The run world's companion: Brannoc on the start square of the sample module's entry hall,
// walking a small round beside it.
Companion DefaultCompanion();

// Host messages of the party world.
std::vector<uint8_t> PtyOpenPayload(uint8_t type, uint16_t index); // 0x41 and 0x42
std::vector<uint8_t> PtyMemberAddPayload(uint8_t slot, uint16_t leader, const PartyPlayer& m);
std::vector<uint8_t> PtyLinkPayload(uint16_t leader, uint16_t member);
std::vector<uint8_t> PtyMovePayload(uint16_t leader, uint8_t x, uint8_t y, uint8_t level,
                                    uint8_t facing);
std::vector<uint8_t> PtyDropPayload(uint16_t a, uint16_t b, uint8_t kind, uint8_t slot,
                                    uint8_t level, uint8_t count);
std::vector<uint8_t> PtyGroupShowPayload(const std::vector<PartyPlayer>& members);
std::vector<uint8_t> PlrEnterPayload(const PartyPlayer& p);

class PartyWorld {
public:
    // The player a client's slot plays (the login answer must give it the same index).
    void SetClientPlayer(int client, PartyPlayer player);
    // Or: learned from the character each client selects, with the index of its slot. Looks and
    // vitals come from the 1,443-byte record the host holds for that client's character, which
    // `recordOf` gives (by default the characters' own, as `chars` would send them), and the
    // vitals again each time it enters the dungeon: what the town did to them shows.
    using RecordOf = std::function<std::vector<uint8_t>(int client, const std::string& name)>;
    void LearnPlayersFromSelection(const CharWorld* chars, std::vector<uint16_t> indexBySlot,
                                   RecordOf recordOf = {});
    void AddCompanion(Companion companion);
    // The next join is refused with this reason (0 full, 1 another square, 2 muted, 3 not
    // open; any other is one the client does not know).
    void RefuseNextJoin(uint8_t reason);
    void Mute(uint16_t leader, uint16_t joiner);

    // Installs the handlers of the dungeon's and the party's messages on top of those already
    // installed (which still see every message).
    void Install(ScriptedHost& host);
    // The companions act.
    void Tick(ScriptedHost& host);

    // What the world holds now.
    std::optional<PartyPlayer> Player(uint16_t index) const;
    // The party a player is in, leader first; empty when solo.
    std::vector<uint16_t> PartyOf(uint16_t index) const;

private:
    PartyPlayer* Find(uint16_t index);
    PartyPlayer* ForClient(int client);
    Companion* CompanionOf(uint16_t index);
    // The party's members, leader first, as the vector of its leader.
    std::vector<uint16_t>* PartyLocked(uint16_t index);
    std::vector<PartyPlayer> MembersLocked(const std::vector<uint16_t>& party);

    void ToPlayer(ScriptedHost& h, const PartyPlayer& p, const std::vector<uint8_t>& payload);
    // To every player on the level but those of `except`'s party (and `except` itself).
    void ToLevel(ScriptedHost& h, uint8_t level, uint16_t except,
                 const std::vector<uint8_t>& payload);
    void ToMembers(ScriptedHost& h, uint16_t from, const std::vector<uint8_t>& payload);
    void ShowLevelTo(ScriptedHost& h, const PartyPlayer& newcomer);
    void ShowArrival(ScriptedHost& h, uint16_t index);

    void Enter(ScriptedHost& h, PartyPlayer& p, const Message& m);
    void Move(ScriptedHost& h, PartyPlayer& p, uint8_t x, uint8_t y, uint8_t level, uint8_t facing);
    void Leave(ScriptedHost& h, PartyPlayer& p);
    void Open(ScriptedHost& h, PartyPlayer& p, bool open);
    void Join(ScriptedHost& h, PartyPlayer& joiner, uint16_t leader);
    void Accept(ScriptedHost& h, PartyPlayer& leader, PartyPlayer& joiner);
    void Drop(ScriptedHost& h, PartyPlayer& p);
    void Learn(int client, const std::string& name);
    // The record of a client's character as the host holds it now; empty when unknown.
    std::vector<uint8_t> RecordLocked(int client, const std::string& name) const;

    mutable std::mutex m_mutex;
    std::map<uint16_t, PartyPlayer> m_players;
    std::map<uint16_t, std::vector<uint16_t>> m_parties; // by leader
    std::vector<Companion> m_companions;
    std::map<uint16_t, uint16_t> m_pendingJoins; // companion -> the leader it joins next tick
    std::map<uint16_t, size_t> m_roundAt;
    std::vector<std::pair<uint16_t, uint16_t>> m_muted;
    std::optional<uint8_t> m_refusal;
    const CharWorld* m_chars = nullptr;
    RecordOf m_recordOf;
    std::vector<uint16_t> m_indexBySlot;
};

} // namespace host
