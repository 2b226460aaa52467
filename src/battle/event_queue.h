#pragma once
// The battle event queue: every change a host result asks for is applied at once when nothing
// waits, and otherwise stored and applied one per frame in the order the host sent it.

#include <array>
#include <cstdint>

enum : uint8_t {
    EV_ANIMATION = 0,
    EV_AWARD_EXPERIENCE = 1,
    EV_BEGIN_TURN = 2,
    EV_REMOVE_COMBATANT = 3,
    EV_COMBAT_SOUND = 4,
    EV_OWN_DAMAGE = 5,
    EV_MELEE_TEXT = 6,
    EV_YOU_WERE_KILLED = 7,
    EV_PARTY_MEMBER_DAMAGE = 8,
    EV_COMBATANT_FLEES = 9,
    EV_COMBATANT_SUMMONED = 10,
    EV_SET_PARTY_MEMBER_STATS = 11,
    EV_COMBATANT_STEP = 12,
    EV_MOVE_COMBATANT = 13,
    EV_SPELL_TEXT = 14,
    EV_ESSENCE_LOSS = 15,
    EV_CREATE_MONSTER = 16,
    EV_OWN_ESSENCE_LOSS = 17,
};

struct BattleEvent {
    uint8_t kind;
    uint32_t gold, second;
    int32_t amount;
    uint8_t mode, x, y, x2, y2, code;
    int16_t slot;
    uint8_t flag;
    // A target slot (-1 is air), a monster type or frames per second.
    int16_t wide;
    uint8_t count8;
    uint16_t extra;
};

constexpr int kBattleEventCapacity = 10000;

// A ring of waiting events, oldest first.
class BattleEventQueue {
public:
    // 0 when the queue is full (the event is dropped).
    int Push(const BattleEvent& event);
    int PushFront(const BattleEvent& event);
    bool HasPending() const { return count_ > 0; }
    int Count() const { return count_; }
    // The i-th waiting event, oldest first.
    const BattleEvent& At(int i) const { return events_[(head_ + i) % kBattleEventCapacity]; }
    // Takes the oldest out and applies it.
    void ApplyNext();
    void Reset();

private:
    std::array<BattleEvent, kBattleEventCapacity> events_{};
    int head_ = 0;
    int count_ = 0;
};

extern BattleEventQueue g_battleEvents;

// Applies one event with its do-now operation.
void ApplyBattleEvent(const BattleEvent& event);
// The per-frame work of the battle screen: the next cell of the running animation when its
// timer is due, else the next waiting event.
void PumpBattleEvents();
bool HasPending();
// The battle screen, or the equipment screen opened over it.
bool IsBattleScreenActive();

// The queue operations: 1 when applied or stored, 0 when dropped. Each has its do-now twin.
int QueueAwardExperience(uint32_t experience, uint32_t gold);
int QueueBeginTurn(int actions);
int QueueRemoveCombatant(int slot);
int QueueCombatSound(int sound);
int QueueOwnDamage(int32_t amount);
int QueueMeleeText(int attacker, int target, int hit, int32_t amount, int killed, int attackType);
int QueueYouWereKilled(int killerType);
int QueuePartyMemberDamage(int slot, int32_t amount);
int QueueCombatantFlees(int slot);
int QueueCombatantSummoned(int slot);
int QueueSetPartyMemberStats(int playerIndex, int32_t health, int32_t essence);
int QueueCombatantStep(int slot, int stepKind);
int QueueMoveCombatant(int x, int y, int facing, int slot);
int QueueSpellText(int caster, int target, int success, int32_t amount, int killed, int spellId);
int QueueEssenceLoss(int slot, int32_t amount);
int QueueCreateMonster(int x, int y, int facing, int slot, int type, int spare, int actions,
                       int32_t health, int announce);
int QueueAnimation(int mode, int sx, int sy, int dx, int dy, int action, int slot, int facing,
                   int fps);
int QueueActionAnim(int x, int y, int action, int slot, int facing);
int QueueEffectAnim(int x, int y, int action, int slot, int facing);
int QueueMissileAnim(int sx, int sy, int dx, int dy, int action, int slot, int facing);
int QueueRippleAnim(int sx, int sy, int dx, int dy, int action, int slot, int facing);
int PushFrontCombatSound(int sound);
int PushFrontAnimation(int mode, int sx, int sy, int dx, int dy, int action, int slot, int facing,
                       int fps);
int PushFrontActionAnim(int x, int y, int action, int slot, int facing);

void DoAwardExperience(uint32_t experience, uint32_t gold);
void DoBeginTurn(int actions);
void DoCombatSound(int sound);
void DoOwnDamage(int32_t amount);
void DoYouWereKilled(int killerType);
void DoPartyMemberDamage(int slot, int32_t amount);
void DoCombatantFlees(int slot);
void DoCombatantSummoned(int slot);
void DoSetPartyMemberStats(int playerIndex, int32_t health, int32_t essence);
void DoCombatantStep(int slot, int stepKind);
void DoEssenceLoss(int slot, int32_t amount);
void DoOwnEssenceLoss(int32_t amount);

// Walk animations of the step operations, started at once.
void StartMoveAcrossAnim(int y, int xFrom, int xTo, int slot, int faceForward);
void StartMoveDownAnim(int x, int yFrom, int yTo, int slot, int faceForward);
