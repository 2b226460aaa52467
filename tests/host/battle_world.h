#pragma once
// Party battles on the scripted host: a battle request (or a chat command, or a test) starts a
// battle on the client's own battle block; the host spawns its monsters, gives the player turns,
// answers each action with a result drawn from a seeded generator, lets the monsters step, strike
// and shoot, and ends the battle with the reward after the last kill, after a flight, or with the
// player's death in its lethal mode. Messages are built byte by byte, not with the client's types.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/scripted_host.h"

namespace host {

struct BattleFoe {
    uint16_t type = 0; // a row of the client's monster table: 0 Simple Orc, 30 Orcish Archer
    uint8_t x = 0, y = 0;
    uint8_t facing = 3;
    uint32_t health = 6;
    uint16_t slot = 0;   // filled in by the host
    bool archer = false; // shoots instead of stepping up
};

struct BattleWorldOptions {
    uint32_t seed = 7;
    uint8_t ownX = 5, ownY = 9, ownFacing = 1;
    uint16_t ownSlot = 0;
    uint8_t music = 0;
    uint8_t actionsPerTurn = 2;
    uint8_t mayFlee = 1;
    std::vector<BattleFoe> foes = {{0, 5, 6, 3, 6, 0, false}, {30, 8, 3, 3, 6, 0, true}};
    // How often the player's blows, shots and spells land, in percent; what they take.
    int hitPercent = 100;
    int ownDamageMin = 3, ownDamageMax = 8;
    // The monsters' blows: their damage; in the lethal mode the first one kills.
    int foeDamageMin = 1, foeDamageMax = 3;
    bool lethal = false;
    int ownHealth = 20;
    // A party member fighting beside the player: its player index (-1 none), square and vitals
    // (its health falls by one each monsters' turn).
    int partyMember = -1;
    uint8_t memberX = 6, memberY = 10;
    int memberHealth = 30, memberEssence = 12;
    // Monsters that join the battle as the monsters' first turn begins, each spawned on its own
    // (the client's "... is spawned and joins the fray!").
    std::vector<BattleFoe> reinforcements;
    uint32_t rewardGold = 25, rewardExperience = 40;
    // A chat line that starts a battle on plain floor without a request ("" none).
    std::string chatCommand;
};

class BattleWorld {
public:
    explicit BattleWorld(BattleWorldOptions options = {}) : m_options(std::move(options)) {}

    // Installs BatRequest and BatCmd, and the chat command over the text line's echo.
    void Install(ScriptedHost& host);
    void SetOptions(BattleWorldOptions options);
    // Who fights beside the player, asked at each battle's start (a party world's other member;
    // -1 none): in place of the options' party member when it names one.
    void SetMemberBeside(std::function<int()> member);
    // Starts a battle on this block as if it had been asked for.
    void StartBattle(ScriptedHost& host, const std::vector<uint8_t>& block);
    // A block of nine plain floor rooms.
    static std::vector<uint8_t> PlainBlock();

    // What the host heard and did, in order: "request", "start", "move K X Y F", "melee T",
    // "missile T X Y", "spell S X Y", "spawn SLOT", "kill SLOT", "reward", "flee", "died",
    // "over".
    std::vector<std::string> Log() const;
    std::vector<std::vector<uint8_t>> Requests() const;
    bool InBattle() const;
    int FoesLeft() const;

private:
    void OnRequest(ScriptedHost& host, const Message& m);
    void OnCommand(ScriptedHost& host, const Message& m);
    void BeginLocked(ScriptedHost& host, const std::vector<uint8_t>& block);
    void ActionDoneLocked(ScriptedHost& host);
    void MonsterTurnsLocked(ScriptedHost& host);
    void SpawnLocked(ScriptedHost& host, BattleFoe& foe, uint8_t announce);
    void SendMemberVitalsLocked(ScriptedHost& host);
    void EndLocked(ScriptedHost& host, bool reward);
    BattleFoe* FoeAtLocked(int x, int y);
    int RollLocked(int low, int high);
    void NoteLocked(std::string line) { m_log.push_back(std::move(line)); }

    mutable std::mutex m_mutex;
    BattleWorldOptions m_options;
    std::vector<std::string> m_log;
    std::vector<std::vector<uint8_t>> m_requests;
    std::vector<BattleFoe> m_foes;
    bool m_inBattle = false;
    int m_actionsLeft = 0;
    int m_ownX = 0, m_ownY = 0, m_ownFacing = 1;
    int m_ownHealth = 0;
    int m_memberHealth = 0;
    std::function<int()> m_memberBeside;
    int m_member = -1; // the party member of the battle on, -1 none
    int m_nextFoeSlot = 0;
    bool m_reinforced = false;
    uint32_t m_random = 1;
};

} // namespace host
