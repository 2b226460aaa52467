/*
 * Keeps battle events in order while animations play. A Queue function packs its arguments into a
 * BattleEvent, which is applied at once if nothing runs or waits and otherwise goes into a ring
 * buffer. Each call of PumpBattleEvents either advances the running animation or takes one waiting
 * event, and ApplyBattleEvent hands it to the function for its kind. The flag g_animBusy is what
 * holds waiting events back. The fields of an event change meaning with its kind, so a packing
 * function and its case in ApplyBattleEvent must be changed together.
 */
#include "battle/event_queue.h"

#include <cstdio>

#include "battle/anim_engine.h"
#include "battle/battle_data.h"
#include "battle/battle_flow.h"
#include "battle/battle_screen.h"
#include "battle/combat.h"
#include "battle/terrain.h"
#include "common/char_record.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/win/win.h"
#include "toolkit/audio/sound.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/util/util.h"
#include "world/dungeon/dungeon.h"

BattleEventQueue g_battleEvents;

namespace {

// Host amounts are any 32-bit value: the sums wrap instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
    // 2147483647 plus 1 gives -2147483648 here, where a signed addition would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

bool OnBattleScreen() { return g_currentScreen == SCR_BATTLE; }

// The callers change their values on any screen; just the drawing is limited to the battle screen.
void RedrawPanel(int panel) {
    if (OnBattleScreen()) DrawPartyPanel(panel, 1);
}

// Stored while an animation runs or anything waits, so that nothing overtakes what came first.
int Queue(const BattleEvent& e) {
    // A result of 0 tells the caller that the ring is full and the event was dropped.
    if (g_battleEvents.Count() >= kBattleEventCapacity) return 0;
    if (g_animBusy || g_battleEvents.HasPending()) return g_battleEvents.Push(e);
    // If this sets g_animBusy, the events queued next are stored and wait for the animation to
    // end.
    ApplyBattleEvent(e);
    return 1;
}

int Front(const BattleEvent& e) {
    if (g_battleEvents.Count() >= kBattleEventCapacity) return 0;
    // Waiting events do not matter here, unlike in Queue, since this one is to run ahead of them.
    // Calls made during an animation come out in reverse: pushing A and then B runs B first.
    if (g_animBusy) return g_battleEvents.PushFront(e);
    ApplyBattleEvent(e);
    return 1;
}

// Starts from a zeroed event, so fields a kind does not set hold 0 and not leftovers.
BattleEvent Event(uint8_t kind) {
    BattleEvent e{};
    e.kind = kind;
    return e;
}

// Squares, action and facing are cut to one byte and must fit in 0 to 255. The slot and fps fields
// are signed 16-bit, so a slot of -1 survives.
BattleEvent AnimationEvent(int mode, int sx, int sy, int dx, int dy, int action, int slot,
                           int facing, int fps) {
    BattleEvent e = Event(EV_ANIMATION);
    e.mode = static_cast<uint8_t>(mode);
    e.x = static_cast<uint8_t>(sx);
    e.y = static_cast<uint8_t>(sy);
    e.x2 = static_cast<uint8_t>(dx);
    e.y2 = static_cast<uint8_t>(dy);
    e.code = static_cast<uint8_t>(action);
    e.slot = static_cast<int16_t>(slot);
    e.flag = static_cast<uint8_t>(facing);
    e.wide = static_cast<int16_t>(fps);
    return e;
}

// The name of a player's row, or of the monster when the slot holds one.
const char* CombatantRowName(int slot) {
    // Tested before the combatant is read. A playerIndex outside g_userTable, such as a monster's
    // -1, goes on to CombatantTextName.
    if (!IsSlotNumber(slot)) return "no one";
    const Combatant& c = g_combatants[slot];
    if (c.playerIndex >= 0 && c.playerIndex < static_cast<int>(g_userTable.size()))
        return g_userTable[c.playerIndex].name;
    return CombatantTextName(slot);
}

// The format must contain exactly one %s. Text beyond 199 characters is cut.
void ShowNamed(const char* format, int slot) {
    char text[200];
    std::snprintf(text, sizeof text, format, CombatantRowName(slot));
    ShowGameMessage(text, 251);
}

} // namespace

// ---- The queue ---------------------------------------------------------------------------------

int BattleEventQueue::Push(const BattleEvent& event) {
    if (count_ >= kBattleEventCapacity) return 0;
    // Writes behind the newest event and wraps at the end: with a capacity of 8, head 6 and count
    // 3, the index is 9 % 8 = 1.
    events_[(head_ + count_) % kBattleEventCapacity] = event;
    ++count_;
    return 1;
}

int BattleEventQueue::PushFront(const BattleEvent& event) {
    if (count_ >= kBattleEventCapacity) return 0;
    // Adding the capacity less 1 steps back by one without a negative operand, so from 0 the head
    // moves to the last index.
    head_ = (head_ + kBattleEventCapacity - 1) % kBattleEventCapacity;
    events_[head_] = event;
    ++count_;
    return 1;
}

void BattleEventQueue::ApplyNext() {
    if (count_ == 0) return;
    // Copied and taken off the ring before it is applied, so code run by the event can push to or
    // reset the queue without changing the event under its feet.
    const BattleEvent event = events_[head_];
    events_[head_] = BattleEvent{};
    head_ = (head_ + 1) % kBattleEventCapacity;
    --count_;
    ApplyBattleEvent(event);
}

void BattleEventQueue::Reset() {
    events_.fill(BattleEvent{});
    head_ = 0;
    count_ = 0;
    // Has to be cleared with the events, otherwise newly queued events would be stored behind an
    // animation that belongs to the old state.
    g_animBusy = 0;
}

bool HasPending() { return g_battleEvents.HasPending(); }

// The equipment screen counts when it was opened from the battle, so DoBeginTurn still accepts a
// turn while the player is in it.
bool IsBattleScreenActive() {
    return g_currentScreen == SCR_BATTLE ||
           (g_currentScreen == SCR_EQUIPMENT && g_previousScreen == SCR_BATTLE);
}

void PumpBattleEvents() {
    // While an animation runs, a call does at most one cell step, and none until the timer has
    // elapsed. Events wait even if the timer is not due.
    if (g_animBusy) {
        if (TimerElapsed(&g_animTimer)) NextAnimCell();
        return;
    }
    // Takes one event per call, because that event may start an animation the next one has to wait
    // for.
    if (g_battleEvents.HasPending()) g_battleEvents.ApplyNext();
}

void ApplyBattleEvent(const BattleEvent& e) {
    switch (e.kind) {
    case EV_ANIMATION:
        StartAnimation(e.x, e.y, e.x2, e.y2, e.code, e.slot, e.flag, e.wide, e.mode);
        break;
    case EV_AWARD_EXPERIENCE: DoAwardExperience(e.second, e.gold); break;
    case EV_BEGIN_TURN: DoBeginTurn(e.count8); break;
    case EV_REMOVE_COMBATANT: RemoveCombatant(e.slot); break;
    case EV_COMBAT_SOUND: DoCombatSound(e.flag); break;
    case EV_OWN_DAMAGE: DoOwnDamage(e.amount); break;
    // In both text kinds slot is the acting side, wide the target, flag the hit or success, and x2
    // the killed flag.
    case EV_MELEE_TEXT: MeleeResultText(e.slot, e.wide, e.flag, e.amount, e.x2, e.code); break;
    case EV_YOU_WERE_KILLED: DoYouWereKilled(e.slot); break;
    case EV_PARTY_MEMBER_DAMAGE: DoPartyMemberDamage(e.slot, e.amount); break;
    case EV_COMBATANT_FLEES: DoCombatantFlees(e.slot); break;
    case EV_COMBATANT_SUMMONED: DoCombatantSummoned(e.slot); break;
    case EV_SET_PARTY_MEMBER_STATS:
        // Essence travels in the unsigned field; the cast restores a negative value.
        DoSetPartyMemberStats(e.slot, e.amount, static_cast<int32_t>(e.second));
        break;
    case EV_COMBATANT_STEP: DoCombatantStep(e.slot, e.code); break;
    // The facing was stored as an unsigned byte. Going through int8_t turns 255 back into -1.
    case EV_MOVE_COMBATANT: MoveCombatant(e.x, e.y, static_cast<int8_t>(e.flag), e.slot); break;
    case EV_SPELL_TEXT: SpellResultText(e.slot, e.wide, e.flag, e.amount, e.x2, e.extra); break;
    case EV_ESSENCE_LOSS: DoEssenceLoss(e.slot, e.amount); break;
    case EV_CREATE_MONSTER:
        CreateMonsterCombatant(e.x, e.y, static_cast<int8_t>(e.flag), e.slot, e.wide, e.extra,
                               e.count8, e.amount, e.code);
        break;
    case EV_OWN_ESSENCE_LOSS: DoOwnEssenceLoss(e.amount); break;
    }
}

// ---- Queue operations --------------------------------------------------------------------------

int QueueAwardExperience(uint32_t experience, uint32_t gold) {
    BattleEvent e = Event(EV_AWARD_EXPERIENCE);
    e.gold = gold;
    e.second = experience;
    if (g_battleEvents.Count() >= kBattleEventCapacity) return 0;
    // Stricter than Queue: away from the battle screen the award is stored even if nothing runs or
    // waits, and the pump applies it later.
    if (!g_animBusy && !g_battleEvents.HasPending() && OnBattleScreen()) {
        ApplyBattleEvent(e);
        return 1;
    }
    return g_battleEvents.Push(e);
}

int QueueBeginTurn(int actions) {
    BattleEvent e = Event(EV_BEGIN_TURN);
    // Kept in 8 bits, so a count of 256 would arrive as 0.
    e.count8 = static_cast<uint8_t>(actions);
    return Queue(e);
}

int QueueRemoveCombatant(int slot) {
    BattleEvent e = Event(EV_REMOVE_COMBATANT);
    e.slot = static_cast<int16_t>(slot);
    return Queue(e);
}

int QueueCombatSound(int sound) {
    BattleEvent e = Event(EV_COMBAT_SOUND);
    e.flag = static_cast<uint8_t>(sound);
    return Queue(e);
}

int QueueOwnDamage(int32_t amount) {
    BattleEvent e = Event(EV_OWN_DAMAGE);
    e.amount = amount;
    return Queue(e);
}

int QueueMeleeText(int attacker, int target, int hit, int32_t amount, int killed, int attackType) {
    BattleEvent e = Event(EV_MELEE_TEXT);
    e.slot = static_cast<int16_t>(attacker);
    e.wide = static_cast<int16_t>(target);
    // Hit and killed are narrowed to a byte, so they should be plain 0 or 1 flags; a value of 256
    // would read as false.
    e.flag = static_cast<uint8_t>(hit);
    e.amount = amount;
    e.x2 = static_cast<uint8_t>(killed);
    e.code = static_cast<uint8_t>(attackType);
    return Queue(e);
}

int QueueYouWereKilled(int killerType) {
    BattleEvent e = Event(EV_YOU_WERE_KILLED);
    // The signed field keeps -1, which DoYouWereKilled tells apart from a monster type.
    e.slot = static_cast<int16_t>(killerType);
    return Queue(e);
}

int QueuePartyMemberDamage(int slot, int32_t amount) {
    BattleEvent e = Event(EV_PARTY_MEMBER_DAMAGE);
    e.slot = static_cast<int16_t>(slot);
    e.amount = amount;
    return Queue(e);
}

int QueueCombatantFlees(int slot) {
    BattleEvent e = Event(EV_COMBATANT_FLEES);
    e.slot = static_cast<int16_t>(slot);
    return Queue(e);
}

int QueueCombatantSummoned(int slot) {
    BattleEvent e = Event(EV_COMBATANT_SUMMONED);
    e.slot = static_cast<int16_t>(slot);
    return Queue(e);
}

int QueueSetPartyMemberStats(int playerIndex, int32_t health, int32_t essence) {
    BattleEvent e = Event(EV_SET_PARTY_MEMBER_STATS);
    // For this kind the slot field carries a player index, not a combatant slot.
    e.slot = static_cast<int16_t>(playerIndex);
    e.amount = health;
    e.second = static_cast<uint32_t>(essence);
    return Queue(e);
}

int QueueCombatantStep(int slot, int stepKind) {
    BattleEvent e = Event(EV_COMBATANT_STEP);
    e.slot = static_cast<int16_t>(slot);
    e.code = static_cast<uint8_t>(stepKind);
    return Queue(e);
}

int QueueMoveCombatant(int x, int y, int facing, int slot) {
    BattleEvent e = Event(EV_MOVE_COMBATANT);
    e.x = static_cast<uint8_t>(x);
    e.y = static_cast<uint8_t>(y);
    e.flag = static_cast<uint8_t>(facing);
    e.slot = static_cast<int16_t>(slot);
    return Queue(e);
}

int QueueSpellText(int caster, int target, int success, int32_t amount, int killed, int spellId) {
    BattleEvent e = Event(EV_SPELL_TEXT);
    e.slot = static_cast<int16_t>(caster);
    e.wide = static_cast<int16_t>(target);
    e.flag = static_cast<uint8_t>(success);
    e.amount = amount;
    e.x2 = static_cast<uint8_t>(killed);
    e.extra = static_cast<uint16_t>(spellId);
    return Queue(e);
}

int QueueEssenceLoss(int slot, int32_t amount) {
    BattleEvent e = Event(EV_ESSENCE_LOSS);
    e.slot = static_cast<int16_t>(slot);
    e.amount = amount;
    return Queue(e);
}

// Fills most of the event: wide holds the monster type, amount the health, count8 the actions and
// code the announce flag. ApplyBattleEvent unpacks them in a different order than they are listed
// here.
int QueueCreateMonster(int x, int y, int facing, int slot, int type, int spare, int actions,
                       int32_t health, int announce) {
    BattleEvent e = Event(EV_CREATE_MONSTER);
    e.x = static_cast<uint8_t>(x);
    e.y = static_cast<uint8_t>(y);
    e.flag = static_cast<uint8_t>(facing);
    e.slot = static_cast<int16_t>(slot);
    e.wide = static_cast<int16_t>(type);
    e.extra = static_cast<uint16_t>(spare);
    e.count8 = static_cast<uint8_t>(actions);
    e.amount = health;
    e.code = static_cast<uint8_t>(announce);
    return Queue(e);
}

int QueueAnimation(int mode, int sx, int sy, int dx, int dy, int action, int slot, int facing,
                   int fps) {
    return Queue(AnimationEvent(mode, sx, sy, dx, dy, action, slot, facing, fps));
}

// A pose stays on its square, so source and destination are the same; effects do likewise, while
// missiles and ripples travel between two squares.
int QueueActionAnim(int x, int y, int action, int slot, int facing) {
    return QueueAnimation(0, x, y, x, y, action, slot, facing, 70);
}
int QueueEffectAnim(int x, int y, int action, int slot, int facing) {
    return QueueAnimation(4, x, y, x, y, action, slot, facing, 80);
}
int QueueMissileAnim(int sx, int sy, int dx, int dy, int action, int slot, int facing) {
    return QueueAnimation(3, sx, sy, dx, dy, action, slot, facing, 175);
}
int QueueRippleAnim(int sx, int sy, int dx, int dy, int action, int slot, int facing) {
    return QueueAnimation(5, sx, sy, dx, dy, action, slot, facing, 195);
}

int PushFrontCombatSound(int sound) {
    BattleEvent e = Event(EV_COMBAT_SOUND);
    e.flag = static_cast<uint8_t>(sound);
    return Front(e);
}

int PushFrontAnimation(int mode, int sx, int sy, int dx, int dy, int action, int slot, int facing,
                       int fps) {
    return Front(AnimationEvent(mode, sx, sy, dx, dy, action, slot, facing, fps));
}

// Differs from QueueActionAnim in running ahead of waiting events and in passing 120 as fps
// instead of 70.
int PushFrontActionAnim(int x, int y, int action, int slot, int facing) {
    return PushFrontAnimation(0, x, y, x, y, action, slot, facing, 120);
}

// Calls StartAnimation directly, without a look at g_animBusy or the waiting events, so the caller
// has to choose the moment. Mode 1 goes with a move along x, and y is the same at both ends.
void StartMoveAcrossAnim(int y, int xFrom, int xTo, int slot, int faceForward) {
    StartAnimation(xFrom, y, xTo, y, 2, slot, faceForward, 90, 1);
}

// The counterpart along y: x is the same at both ends and the mode is 2.
void StartMoveDownAnim(int x, int yFrom, int yTo, int slot, int faceForward) {
    StartAnimation(x, yFrom, x, yTo, 2, slot, faceForward, 90, 2);
}

// ---- Do-now operations -------------------------------------------------------------------------

void DoAwardExperience(uint32_t experience, uint32_t gold) {
    g_ownChar.experience = WrapAdd(g_ownChar.experience, static_cast<int32_t>(experience));
    g_ownChar.gold = WrapAdd(g_ownChar.gold, static_cast<int32_t>(gold));
    // The reward above and the message below do not depend on this, so an award applied on another
    // screen still counts.
    if (OnBattleScreen()) EndBattle();
    char text[120];
    std::snprintf(text, sizeof text, "You earn %i experience points and find %i gold pieces.",
                  static_cast<int>(experience), static_cast<int>(gold));
    ShowGameMessage(text, 255);
    // In a party just the member in party slot 0 runs the trigger; a player without a party runs
    // it too.
    if (g_wonScriptBattle && !(g_inParty && g_ownPartySlot != 0))
        RunScriptTrigger(g_dungeonX, g_dungeonY, g_dungeonLevel, 6, 0);
    // Cleared even when the trigger was skipped, so a later award cannot run it for this battle.
    g_wonScriptBattle = 0;
}

void DoBeginTurn(int actions) {
    // A turn that arrives after the battle has been left is ignored.
    if (!IsBattleScreenActive()) return;
    // With no own combatant the action count is not stored, but the turn still begins.
    if (Combatant* own = OwnCombatant()) own->actionsPerTurn = static_cast<uint8_t>(actions);
    g_actionsUsed = 0;
    g_yourTurn = 1;
    if (OnBattleScreen()) DrawTurnStatus(1);
}

// The variants of sounds 0 to 2 are drawn when the event is applied, not when it is queued.
// Unknown numbers stay silent.
void DoCombatSound(int sound) {
    switch (sound) {
    case 0: PlaySoundEffect(PickSwishSound()); break;
    case 1: PlaySoundEffect(PickSwordSound()); break;
    case 2: PlaySoundEffect(PickHitSound()); break;
    case 3: PlaySoundEffect("FOOTSTP1.WAV"); break;
    case 4: PlaySoundEffect("FOOTSTP2.WAV"); break;
    }
}

// Does not decide about death, which arrives as its own event. A negative amount heals.
void DoOwnDamage(int32_t amount) {
    g_ownChar.health = WrapSub(g_ownChar.health, amount);
    RedrawPanel(g_ownPartySlot);
}

void DoYouWereKilled(int killerType) {
    char text[200];
    if (killerType >= 0)
        std::snprintf(text, sizeof text, "You were killed by the %s!",
                      IsValidMonsterType(killerType) ? g_monsterTable[killerType].name
                                                     : "Invisible Monster");
    else
        std::snprintf(text, sizeof text, "You were killed by another player in your party!");
    ShowGameMessage(text, 255);
    // Blocks the thread for half a second after the message, before the reset leaves the battle.
    Sleep(500);
    ResetAfterDeath();
}

void DoPartyMemberDamage(int slot, int32_t amount) {
    if (!IsSlotNumber(slot) || g_combatants[slot].playerIndex < 0) return;
    const int player = g_combatants[slot].playerIndex;
    for (int p = 0; p < static_cast<int>(g_party.size()); ++p) {
        // The own entry is skipped because the own health is kept in g_ownChar and changed by
        // DoOwnDamage. Others are matched by playerIndex, as party positions and combatant slots
        // are numbered separately.
        if (p == g_ownPartySlot || g_party[p].playerIndex != player) continue;
        g_party[p].health = WrapSub(g_party[p].health, amount);
        RedrawPanel(p);
    }
}

void DoCombatantFlees(int slot) { ShowNamed("%s flees the battle!", slot); }
void DoCombatantSummoned(int slot) { ShowNamed("%s is summoned to another dimension!", slot); }

void DoSetPartyMemberStats(int playerIndex, int32_t health, int32_t essence) {
    for (int p = 0; p < static_cast<int>(g_party.size()); ++p) {
        if (p == g_ownPartySlot || g_party[p].playerIndex != playerIndex) continue;
        g_party[p].health = health;
        g_party[p].essence = essence;
        RedrawPanel(p);
        // These stats can be applied outside a battle as well, so the dungeon's own display of the
        // member is refreshed when that screen is up.
        if (g_currentScreen == SCR_DUNGEON) DrawDungeonPartySlot(p, 1);
        return;
    }
}

// Kinds 0 to 3 move the combatant and 4 and 5 turn it; any other kind does nothing.
void DoCombatantStep(int slot, int stepKind) {
    switch (stepKind) {
    case 0: StepForward(slot); break;
    case 1: StepBack(slot); break;
    case 2: StepLeft(slot); break;
    case 3: StepRight(slot); break;
    case 4: TurnLeft(slot); break;
    case 5: TurnRight(slot); break;
    }
}

void DoEssenceLoss(int slot, int32_t amount) {
    // The own slot is sent elsewhere, since the loop below skips the own party entry.
    if (slot == g_battleParams.ownSlot) {
        DoOwnEssenceLoss(amount);
        return;
    }
    if (!IsSlotNumber(slot) || g_combatants[slot].playerIndex < 0) return;
    const int player = g_combatants[slot].playerIndex;
    for (int p = 0; p < static_cast<int>(g_party.size()); ++p) {
        if (p == g_ownPartySlot || g_party[p].playerIndex != player) continue;
        const int32_t left = WrapSub(g_party[p].essence, amount);
        // A loss stops at 0: 4 less 10 gives -6 and stores 0. A gain comes as a negative amount,
        // so 4 less -6 stores 10.
        g_party[p].essence = left < 0 ? 0 : left;
        RedrawPanel(p);
    }
}

void DoOwnEssenceLoss(int32_t amount) {
    g_ownChar.essence = WrapSub(g_ownChar.essence, amount);
    RedrawPanel(g_ownPartySlot);
}
