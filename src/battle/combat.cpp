/*
 * Turns attacks and spells into runs of queued events that the player sees in order. The StartOwn
 * functions send the request over the link and queue the own animation right away. The Handle
 * functions take the outcome later, animate other attackers, and queue damage, one sentence, and
 * the death or removal. A queue call may apply its event at once or store it, so the order of
 * calls inside a handler is the order on screen. The sentences are built when their event is
 * applied, from the combatant tables as they stand then. ResetAfterDeath closes the chain when the
 * own character dies.
 */
#include "battle/combat.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/battle_data.h"
#include "battle/battle_screen.h"
#include "battle/event_queue.h"
#include "common/char_record.h"
#include "common/screens.h"
#include "common/spells.h"
#include "common/world_state.h"
#include "link/senders.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/util/util.h"
#include "world/dungeon/dungeon.h"

namespace {

// Goes through unsigned arithmetic, so the smallest int32_t wraps to itself; a plain minus on it
// would overflow, which is undefined.
int32_t Negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// IsSlotNumber is tested first, so a slot it rejects is not used as an index.
bool Present(int slot) { return IsSlotNumber(slot) && g_combatantPresent[slot] != 0; }

// A player row's name, at most 16 characters whatever the row holds.
std::string RowName(int playerIndex) {
    if (playerIndex < 0 || playerIndex >= static_cast<int>(g_userTable.size())) return "no one";
    const char* name = g_userTable[playerIndex].name;
    return std::string(name, strnlen(name, sizeof g_userTable[playerIndex].name - 1));
}

// A type that is not valid gets a fixed name instead of an index into g_monsterTable.
const char* MonsterName(int type) {
    return IsValidMonsterType(type) ? g_monsterTable[type].name : "Invisible Monster";
}

// The name of a present slot that is not the own one.
std::string NameOf(int slot) {
    // Read without a range check, so callers test Present first. A playerIndex of -1 marks a
    // monster, named by its type; other values go to RowName, which does its own range check.
    const Combatant& c = g_combatants[slot];
    if (c.playerIndex == -1) return MonsterName(c.monsterType);
    return RowName(c.playerIndex);
}

// The order of the tests matters: the own slot reads "you" even when its present flag is clear,
// and NameOf is reached just for filled slots.
std::string TextName(int slot) {
    if (slot == -1) return "air";
    if (IsOwnCombatant(slot)) return "you";
    if (!Present(slot)) return "no one";
    return NameOf(slot);
}

// Players, "you", "air" and "no one" get an empty string, so the formats can join article and name
// with "%s%s" and leave no stray space. A monster named "Ogre" gets "an ", one named "Rat" gets "a
// ".
const char* Article(int slot, const std::string& name) {
    if (!IsMonsterCombatant(slot)) return "";
    return StartsWithVowel(name.c_str()) ? "an " : "a ";
}

// Ids outside 1 to 70 give null without a lookup, so callers have to cope with a missing row.
const SpellType* SpellRow(int spellId) {
    return spellId >= 1 && spellId <= 70 ? FindSpell(spellId) : nullptr;
}

// The result handlers ask this before they animate an attacker: the own one was already animated
// when the attack started, and an empty slot has nothing to draw.
bool OtherPresent(int slot) { return slot != -1 && Present(slot) && !IsOwnCombatant(slot); }

bool PresentPlayer(int slot) { return Present(slot) && g_combatants[slot].playerIndex != -1; }

// Step 7 of a melee result: the own death, a party member's damage, the removal of the dead.
void QueueDeathOrDamage(int target, int amount, int killed, int killerType) {
    // The own death stops here with no removal after it, because applying that event resets the
    // whole battle.
    if (IsOwnCombatant(target) && killed) {
        QueueYouWereKilled(killerType);
        return;
    }
    // DoPartyMemberDamage finds the player through the slot when it is applied, so the damage has
    // to be queued ahead of the removal.
    if (!IsOwnCombatant(target) && g_inParty && PresentPlayer(target))
        QueuePartyMemberDamage(target, amount);
    if (target >= 0 && killed && Present(target)) QueueRemoveCombatant(target);
}

// The cast to unsigned char is needed because toupper is undefined for a negative char. An empty
// text stays empty, as toupper(0) is 0.
void UpperFirst(char* text) {
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

struct Own {
    int slot, x, y, facing;
};

// Without an own combatant the place becomes (0, 0) with facing 0, so the attack starters need no
// null check.
Own OwnPlace() {
    const int slot = g_battleParams.ownSlot;
    const Combatant* c = OwnCombatant();
    return c ? Own{slot, c->x, c->y, c->facing} : Own{slot, 0, 0, 0};
}

// The missile and effect slots of a spell's effect kind; false for none.
bool SpellSlots(int effectKind, int* missile, int* effect) {
    // Kinds 1, 8 and 10 fly one picture and burst with SLOT_EXPLODE; the others use one slot for
    // both, so kind 20 gives SLOT_MRING5 twice. On false the outputs keep their old values.
    if (effectKind == 1) {
        *missile = SLOT_FBALL, *effect = SLOT_EXPLODE;
    } else if (effectKind == 8) {
        *missile = SLOT_ICE, *effect = SLOT_EXPLODE;
    } else if (effectKind == 10) {
        *missile = SLOT_MRING1, *effect = SLOT_EXPLODE;
    } else if (effectKind == 11) {
        *missile = *effect = SLOT_MRING4;
    } else if (effectKind == 12) {
        *missile = *effect = SLOT_MRING2;
    } else if (effectKind >= 13 && effectKind <= 16) {
        *missile = *effect = SLOT_MRING3;
    } else if (effectKind >= 17 && effectKind <= 32) {
        *missile = *effect = SLOT_MRING5;
    } else if ((effectKind >= 33 && effectKind <= 43) || effectKind == 100) {
        *missile = *effect = SLOT_MRING6;
    } else {
        return false;
    }
    return true;
}

} // namespace

// ---- Lookups -----------------------------------------------------------------------------------

int FindCombatantAt(int x, int y) {
    // Tests the whole rectangle a combatant covers: one of 2 by 2 at (4, 5) is found at (5, 6) but
    // not at (6, 5). If two overlap, the lowest slot wins.
    for (int slot = 0; slot <= kLastCombatantSlot; ++slot) {
        if (!g_combatantPresent[slot]) continue;
        const Combatant& c = g_combatants[slot];
        const int w = CombatantWidth(slot), h = CombatantHeight(slot);
        if (x >= c.x && x < c.x + w && y >= c.y && y < c.y + h) return slot;
    }
    return -1;
}

// Compares just the stored x and y, unlike FindCombatantAt, so the further squares of a large
// combatant do not match. The grid test comes first and turns a square beyond the edge into -1.
int FindCombatantOnSquare(int x, int y) {
    if (!InGrid(x, y)) return -1;
    for (int slot = 0; slot < kCombatantSlots; ++slot)
        if (g_combatantPresent[slot] && g_combatants[slot].x == x && g_combatants[slot].y == y)
            return slot;
    return -1;
}

// From (3, 3) facing 2 the square checked is (4, 3). A facing outside 1 to 4 finds nothing. The
// present flag of the looking slot itself is not checked.
int FindCombatantInFront(int slot) {
    if (!IsSlotNumber(slot)) return -1;
    const Combatant& c = g_combatants[slot];
    switch (c.facing) {
    case 1: return FindCombatantOnSquare(c.x, c.y - 1);
    case 2: return FindCombatantOnSquare(c.x + 1, c.y);
    case 3: return FindCombatantOnSquare(c.x, c.y + 1);
    case 4: return FindCombatantOnSquare(c.x - 1, c.y);
    }
    return -1;
}

// The playerIndex test keeps the monsterType field of a player's slot from matching.
int FindOcularDemon() {
    for (int slot = 0; slot <= kLastCombatantSlot; ++slot)
        if (g_combatantPresent[slot] && g_combatants[slot].playerIndex == -1 &&
            g_combatants[slot].monsterType == kOcularDemon)
            return slot;
    return -1;
}

// Adds 1 for any nonzero flag, whatever its value, and includes the own slot.
int CountCombatants() {
    int n = 0;
    for (int32_t present : g_combatantPresent) n += present != 0;
    return n;
}

bool IsOwnCombatant(int slot) { return slot == g_battleParams.ownSlot; }

// A true result promises a valid monsterType; HandleMissileResult relies on that when it indexes
// g_monsterTable without another check.
bool IsMonsterCombatant(int slot) {
    return slot != -1 && !IsOwnCombatant(slot) && Present(slot) &&
           IsValidMonsterType(g_combatants[slot].monsterType);
}

// Defined by exclusion: whatever is not a filled monster slot is friendly. The own slot and an
// empty slot therefore give true, and FormatTargetInfo writes "FRIENDLY - That is no one." for the
// latter.
bool IsFriendlyCombatant(int slot) {
    return !(Present(slot) && !IsOwnCombatant(slot) && g_combatants[slot].playerIndex == -1);
}

// The name sits in a static string that a later call overwrites, so a caller that wants to keep it
// must copy it.
const char* GetCombatantName(int slot) {
    static std::string text;
    if (slot == -1) return "That is air.";
    if (IsOwnCombatant(slot)) return "That is you!";
    if (!Present(slot)) return "That is no one.";
    text = NameOf(slot);
    return text.c_str();
}

const char* FormatTargetInfo(int slot) {
    static char text[100];
    std::snprintf(text, sizeof text, IsFriendlyCombatant(slot) ? "FRIENDLY - %s" : "ENEMY - %s",
                  GetCombatantName(slot));
    return text;
}

// Two calls share one buffer. Code that needs two names at once, like the Format functions, uses
// TextName and holds its own strings.
const char* CombatantTextName(int slot) {
    static std::string text;
    text = TextName(slot);
    return text.c_str();
}

bool StartsWithVowel(const char* text) {
    // The empty test is needed because strchr also finds the terminating zero, which would make an
    // empty text start with a vowel.
    if (text == nullptr || text[0] == 0) return false;
    return std::strchr("AEIOU", std::toupper(static_cast<unsigned char>(text[0]))) != nullptr;
}

const char* HitOrMissWord(int slot, int hit) {
    if (IsOwnCombatant(slot)) return hit ? "hit" : "miss";
    return hit ? "hits" : "misses";
}

// ---- Sounds ------------------------------------------------------------------------------------

const char* PickSwishSound() { return RandomRange(0, 9) < 6 ? "SWISH2.WAV" : "SWISH1.WAV"; }

// One draw is split into bands of ten: 17 gives SWORD2.WAV, and 30 or more gives SWORD4.WAV.
const char* PickSwordSound() {
    const int r = RandomRange(0, 40);
    return r < 10 ? "SWORD1.WAV" : r < 20 ? "SWORD2.WAV" : r < 30 ? "SWORD3.WAV" : "SWORD4.WAV";
}

const char* PickHitSound() {
    const int r = RandomRange(0, 30);
    return r < 10 ? "HIT1.WAV" : r < 20 ? "HIT2.WAV" : "HIT3.WAV";
}

// ---- Own attacks -------------------------------------------------------------------------------

void StartOwnMeleeAttack(int attackType) {
    // The target is looked up just for the sound. The request carries the attack type alone, and
    // damage waits for HandleMeleeResult.
    const Own o = OwnPlace();
    const int target = FindCombatantInFront(o.slot);
    MVDUBatMelee(static_cast<uint8_t>(attackType));
    QueueCombatSound(0);
    QueueActionAnim(o.x, o.y, AttackTypeToAction(attackType), o.slot, o.facing);
    // With nobody in front the swing gives the swish of sound 0 and no sword sound.
    if (target != -1) QueueCombatSound(1);
}

void StartOwnRangedAttack(int attackType, int tx, int ty) {
    const Own o = OwnPlace();
    MVDUBatMissile(static_cast<uint8_t>(attackType), static_cast<uint8_t>(tx),
                   static_cast<uint8_t>(ty));
    // Kind 20 throws a bottle that bursts on the target square, kind 4 shoots an arrow without a
    // burst. For other kinds the request is still sent, but nothing is queued.
    switch (OwnWeaponKind()) {
    case 20:
        QueueActionAnim(o.x, o.y, 3, o.slot, o.facing);
        QueueMissileAnim(o.x, o.y, tx, ty, 2, SLOT_BOTTLE, o.facing);
        QueueEffectAnim(tx, ty, 2, SLOT_EXPLODE, 1);
        break;
    case 4:
        QueueActionAnim(o.x, o.y, 7, o.slot, o.facing);
        QueueMissileAnim(o.x, o.y, tx, ty, 2, SLOT_ARROW, o.facing);
        break;
    }
}

void StartOwnSpell(int spellId, int tx, int ty) {
    const SpellType* spell = SpellRow(spellId);
    // An unknown spell is dropped before essence is taken or anything is sent.
    if (spell == nullptr) return;
    const Own o = OwnPlace();
    // The cost is paid at the start and stops at 0: with 5 essence and a cost of 8, left is -3 and
    // 0 is stored. HandleSpellResult must therefore not charge the own caster again.
    const int32_t left = g_ownChar.essence - spell->essenceCost;
    g_ownChar.essence = left < 0 ? 0 : left;
    if (g_currentScreen == SCR_BATTLE) DrawPartyPanel(g_ownPartySlot, 1);
    MVDUBatSpell(static_cast<uint16_t>(spellId), static_cast<uint8_t>(tx),
                 static_cast<uint8_t>(ty));
    QueueActionAnim(o.x, o.y, 8, o.slot, o.facing);
    int missile = 0, effect = 0;
    // The casting pose above is queued for any known spell; a kind without slots adds no missile
    // or effect to it.
    if (SpellSlots(spell->effectKind, &missile, &effect)) {
        QueueMissileAnim(o.x, o.y, tx, ty, 2, missile, o.facing);
        QueueEffectAnim(tx, ty, 2, effect, 1);
    }
}

// ---- Results -----------------------------------------------------------------------------------

void HandleMeleeResult(int attacker, int target, int amount, int attackType, int hit, int killed,
                       int ax, int ay, int afacing) {
    // A killer of -1 survives for attackers that are not monsters, and DoYouWereKilled words it as
    // a death by another party member. Action 4 stays for monsters, while other attackers get a
    // pose from the attack type.
    int killer = -1, action = 4;
    if (attacker >= 0) {
        if (IsMonsterCombatant(attacker))
            killer = g_combatants[attacker].monsterType;
        else
            action = AttackTypeToAction(attackType);
    }
    QueueCombatSound(0);
    if (OtherPresent(attacker)) QueueActionAnim(ax, ay, action, attacker, afacing);
    QueueCombatSound(1);
    if (hit) {
        QueueCombatSound(2);
        // Just the own damage is queued here, before the sentence. A party member's damage follows
        // after it, from QueueDeathOrDamage.
        if (IsOwnCombatant(target)) QueueOwnDamage(amount);
    }
    // Has to come before the removal: the sentence looks names up when it is applied, and an
    // emptied slot would read "no one".
    QueueMeleeText(attacker, target, hit, amount, killed, attackType);
    QueueDeathOrDamage(target, amount, killed, killer);
}

void HandleMissileResult(int attacker, int target, int amount, int attackType, int hit, int killed,
                         int ax, int ay, int afacing, int tx, int ty) {
    // Unlike the melee handler, this one drops a negative attacker entirely, with no sound,
    // sentence or damage.
    if (attacker < 0) return;
    int killer = -1;
    const bool monster = IsMonsterCombatant(attacker);
    if (monster) killer = g_combatants[attacker].monsterType;
    QueueCombatSound(0);
    if (monster) {
        const int missile = g_monsterTable[g_combatants[attacker].monsterType].missileSlot;
        QueueActionAnim(ax, ay, 4, attacker, afacing);
        // A monster that fights only in melee has no missile to fly.
        if (missile != 0) QueueMissileAnim(ax, ay, tx, ty, 2, missile, afacing);
        // A bottle is the one monster missile that gets a burst on the target square.
        if (missile == SLOT_BOTTLE) QueueEffectAnim(tx, ty, 2, SLOT_EXPLODE, 1);
    } else if (OtherPresent(attacker)) {
        // These pairs repeat the looks of StartOwnRangedAttack: 5 and 6 match weapon kind 20, 11
        // and 12 match kind 4. Other types still get their sounds and sentence, but no animation.
        if (attackType == 5 || attackType == 6) {
            QueueActionAnim(ax, ay, 3, attacker, afacing);
            QueueMissileAnim(ax, ay, tx, ty, 2, SLOT_BOTTLE, afacing);
            QueueEffectAnim(tx, ty, 2, SLOT_EXPLODE, 1);
        } else if (attackType == 11 || attackType == 12) {
            QueueActionAnim(ax, ay, 7, attacker, afacing);
            QueueMissileAnim(ax, ay, tx, ty, 2, SLOT_ARROW, afacing);
        }
    }
    if (hit) {
        QueueCombatSound(2);
        if (IsOwnCombatant(target)) QueueOwnDamage(amount);
    }
    QueueMeleeText(attacker, target, hit, amount, killed, attackType);
    QueueDeathOrDamage(target, amount, killed, killer);
}

void HandleSpellResult(int caster, int target, int amount, int spellId, int success, int killed,
                       int cx, int cy, int cfacing, int tx, int ty) {
    int killer = -1;
    const int action = caster < 0 ? 4 : 8;
    const SpellType* spell = SpellRow(spellId);
    // Charged before the success test, so a spell that fizzles costs essence too. Monsters pay
    // nothing here, and the own caster has paid in StartOwnSpell.
    if (IsMonsterCombatant(caster))
        killer = g_combatants[caster].monsterType;
    else if (!IsOwnCombatant(caster) && spell != nullptr)
        QueueEssenceLoss(caster, spell->essenceCost);
    QueueCombatSound(0);
    if (!success) {
        if (OtherPresent(caster)) QueueActionAnim(cx, cy, action, caster, cfacing);
        QueueSpellText(caster, target, 0, amount, killed, spellId);
        return;
    }
    // Checked after the fizzle branch, because that sentence can be written without a spell row. A
    // success cannot: the effect kind decides all that follows.
    if (spell == nullptr) return;
    // Pose, flight and effect belong together and are queued in that order. The own caster is
    // skipped, since StartOwnSpell has already queued its animation.
    const auto cast = [&](int missile, int effect, int effectFacing) {
        if (!OtherPresent(caster)) return;
        QueueActionAnim(cx, cy, action, caster, cfacing);
        QueueMissileAnim(cx, cy, tx, ty, 2, missile, cfacing);
        QueueEffectAnim(tx, ty, 2, effect, effectFacing);
    };
    const auto sentence = [&] { QueueSpellText(caster, target, 1, amount, killed, spellId); };
    // Keeps the order of the melee handler: own damage, sentence, then party damage, death or
    // removal.
    const auto damage = [&] {
        if (IsOwnCombatant(target)) QueueOwnDamage(amount);
        sentence();
        QueueDeathOrDamage(target, amount, killed, killer);
    };
    const int kind = spell->effectKind;
    if (kind == 1 || kind == 8) {
        cast(kind == 1 ? SLOT_FBALL : SLOT_ICE, SLOT_EXPLODE, 1);
        damage();
    } else if (kind == 10) {
        cast(SLOT_MRING1, SLOT_EXPLODE, 1);
        damage();
    } else if (kind == 11) {
        cast(SLOT_MRING4, SLOT_MRING4, 1);
        sentence();
    } else if (kind == 12) {
        cast(SLOT_MRING2, SLOT_MRING2, 1);
        // Healing is damage with the sign turned. An amount of 15 is queued as -15, and
        // subtracting that later raises health by 15.
        if (IsOwnCombatant(target))
            QueueOwnDamage(Negate(amount));
        else if (g_inParty && PresentPlayer(target))
            QueuePartyMemberDamage(target, Negate(amount));
        if (OtherPresent(caster)) QueueActionAnim(cx, cy, action, caster, cfacing);
        sentence();
    } else if (kind == 13) {
        // A negative loss is a gain, so kind 13 gives the target essence while kind 14 takes it.
        QueueEssenceLoss(target, Negate(amount));
        cast(SLOT_MRING3, SLOT_MRING3, 1);
        sentence();
    } else if (kind == 14) {
        QueueEssenceLoss(target, amount);
        cast(SLOT_MRING3, SLOT_EXPLODE, cfacing);
        sentence();
    } else if (kind == 15) {
        // Moves essence from target to caster: for an amount of 6 the target loses 6 and the
        // caster's loss of -6 adds 6.
        QueueEssenceLoss(target, amount);
        QueueEssenceLoss(caster, Negate(amount));
        cast(SLOT_MRING3, SLOT_MRING3, cfacing);
        sentence();
    } else if (kind == 16) {
        cast(SLOT_MRING3, SLOT_MRING3, cfacing);
        sentence();
        // Kind 16 has no damage number to show, so the removal is queued directly, again after the
        // sentence.
        if (target >= 0 && killed && Present(target)) QueueRemoveCombatant(target);
    } else if (kind >= 17 && kind <= 32) {
        cast(SLOT_MRING5, SLOT_MRING5, cfacing);
        sentence();
    } else if ((kind >= 33 && kind <= 43) || kind == 100) {
        cast(SLOT_MRING6, SLOT_MRING6, cfacing);
        sentence();
    } else if (kind == 44) {
        // This kind needs its own run because a ripple takes the place of the missile. The damage
        // below does not depend on the caster being drawn.
        if (OtherPresent(caster)) {
            QueueActionAnim(cx, cy, action, caster, cfacing);
            QueueRippleAnim(cx, cy, tx, ty, 2, SLOT_MRING1, cfacing);
            QueueEffectAnim(tx, ty, 2, SLOT_EXPLODE, 1);
        }
        damage();
    }
}

// ---- Sentences ---------------------------------------------------------------------------------

void FormatMeleeResult(char* out, int size, int attacker, int target, int hit, int amount,
                       int killed, int attackType) {
    const std::string nameA = TextName(attacker), nameT = TextName(target);
    const char* artA = Article(attacker, nameA);
    const char* artT = Article(target, nameT);
    const char* word = HitOrMissWord(attacker, hit);
    const char* verb =
        IsOwnCombatant(attacker) ? AttackVerbForYou(attackType) : AttackVerbForOther(attackType);
    // snprintf cuts the text to this size, so long names cannot overrun out. The size must be at
    // least 1, because UpperFirst touches the first character in any case.
    const size_t n = static_cast<size_t>(size);
    if (!hit) {
        std::snprintf(out, n, "%s%s %s %s%s and %s.", artA, nameA.c_str(), verb, artT,
                      nameT.c_str(), word);
    } else if (amount < 1) {
        // A hit with an amount below 1 is told as healing: -12 prints as 12 health points, and 0
        // prints as 0.
        const int healed = Negate(amount);
        if (killed)
            std::snprintf(out, n, "%s%s %s %s%s and %s healing %i health points, killing %s%s!",
                          artA, nameA.c_str(), verb, artT, nameT.c_str(), word, healed, artT,
                          nameT.c_str());
        else
            std::snprintf(out, n, "%s%s %s %s%s and %s healing %i health points.", artA,
                          nameA.c_str(), verb, artT, nameT.c_str(), word, healed);
    } else if (killed) {
        std::snprintf(out, n, "%s%s %s %s%s and %s for %i damage points, killing %s%s!", artA,
                      nameA.c_str(), verb, artT, nameT.c_str(), word, amount, artT, nameT.c_str());
    } else {
        std::snprintf(out, n, "%s%s %s %s%s and %s for %i damage points.", artA, nameA.c_str(),
                      verb, artT, nameT.c_str(), word, amount);
    }
    UpperFirst(out);
}

void FormatSpellResult(char* out, int size, int caster, int target, int success, int amount,
                       int killed, int spellId) {
    // Cleared first, so a result that has no sentence leaves an empty text. SpellResultText tests
    // for that before it shows anything.
    out[0] = 0;
    const std::string nameC = TextName(caster);
    std::string nameT = TextName(target);
    // Applies just to the own caster; another caster who targets itself is named twice.
    if (IsOwnCombatant(caster) && caster == target) nameT = "yourself";
    const char* artC = Article(caster, nameC);
    const char* artT = Article(target, nameT);
    const SpellType* spell = SpellRow(spellId);
    // The fallback name can appear just in the fizzle sentence, because a success without a row
    // returns before any text is written.
    const char* spellName = spell != nullptr ? spell->name : "Wet Pants";
    const char* verb = IsOwnCombatant(caster) ? "cast" : "casts";
    const char* c = nameC.c_str();
    const char* t = nameT.c_str();
    const size_t n = static_cast<size_t>(size);
    if (!success) {
        std::snprintf(out, n, "%s%s %s %s at %s%s but it fizzles.", artC, c, verb, spellName, artT,
                      t);
        UpperFirst(out);
        return;
    }
    if (spell == nullptr) return;
    const int kind = spell->effectKind;
    if (kind == 1 || kind == 8 || kind == 10 || kind == 44) {
        if (killed)
            std::snprintf(out, n, "%s%s %s %s at %s%s inflicting %i damage points, killing %s%s!",
                          artC, c, verb, spellName, artT, t, amount, artT, t);
        else
            std::snprintf(out, n, "%s%s %s %s at %s%s inflicting %i damage points.", artC, c, verb,
                          spellName, artT, t, amount);
    } else if (kind == 11) {
        std::snprintf(out, n, "%s%s %s %s at %s%s enhancing fleeing ability.", artC, c, verb,
                      spellName, artT, t);
    } else if (kind == 12) {
        std::snprintf(out, n, "%s%s %s %s at %s%s restoring %i health points.", artC, c, verb,
                      spellName, artT, t, amount);
    } else if (kind == 13) {
        std::snprintf(out, n, "%s%s %s %s transfering %i Magical Essence points to %s%s.", artC, c,
                      verb, spellName, amount, artT, t);
    } else if (kind == 14) {
        std::snprintf(out, n, "%s%s %s %s at %s%s draining %i Magical Essence points.", artC, c,
                      verb, spellName, artT, t, amount);
    } else if (kind == 15) {
        std::snprintf(out, n, "%s%s %s %s leaching %i Magical Essence points from %s%s.", artC, c,
                      verb, spellName, amount, artT, t);
    } else if (kind == 40 && spellId == 70) {
        // Must be tested before the next range, which includes 40 and would give the plain casting
        // sentence.
        std::snprintf(out, n, "%s%s angers %s%s.", artC, c, artT, t);
    } else if ((kind >= 16 && kind <= 43) || kind == 100) {
        std::snprintf(out, n, "%s%s %s %s at %s%s.", artC, c, verb, spellName, artT, t);
    } else {
        return;
    }
    UpperFirst(out);
}

void MeleeResultText(int attacker, int target, int hit, int amount, int killed, int attackType) {
    char text[300];
    FormatMeleeResult(text, sizeof text, attacker, target, hit, amount, killed, attackType);
    ShowGameMessage(text, 255);
}

void SpellResultText(int caster, int target, int success, int amount, int killed, int spellId) {
    char text[300];
    FormatSpellResult(text, sizeof text, caster, target, success, amount, killed, spellId);
    if (text[0] != 0) ShowGameMessage(text, 255);
}

// ---- The own death -----------------------------------------------------------------------------

void ResetAfterDeath() {
    // The battle's blocks go with the battle, whatever ended it.
    FreeBattleBuffers();
    g_battlePending = 0;
    g_ownChar.health = g_ownChar.maxHealth;
    g_ownChar.essence = g_ownChar.maxEssence;
    MVDUHealthChange(0, 1);
    MVDUEssenceChange(0, 1);
    // Saves under the level where the death happened, so it has to run before g_dungeonLevel is
    // replaced.
    SaveLevelExploredMap(g_dungeonLevel);
    g_dungeonX = g_restoreX;
    g_dungeonY = g_restoreY;
    g_dungeonLevel = g_restoreLevel;
    g_facing = 1;
    // Takes no arguments, so the new position, level and facing must be in the globals before this
    // call.
    MVDUPlrPlace();
    g_encounterCounter = 0;
    FadeToGrey(1);
    // The level itself, as the dungeon's own death does.
    LoadLevelMap(g_dungeonLevel);
    // By now g_dungeonLevel is the restored level, so this loads the explored map of the place the
    // character returns to.
    LoadLevelExploredMap(g_dungeonLevel);
    LeaveDungeon();
}
