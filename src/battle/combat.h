#pragma once
// The host's results turned into sounds, animations, numbers and one sentence each; the own
// attacks; the lookups of combatants; the reset after the own death.

int FindCombatantAt(int x, int y);
int FindCombatantOnSquare(int x, int y);
int FindCombatantInFront(int slot);
int FindOcularDemon();
int CountCombatants();
bool IsOwnCombatant(int slot);
bool IsMonsterCombatant(int slot);
bool IsFriendlyCombatant(int slot);
// The target line of the tooltips: "That is air." and its siblings.
const char* GetCombatantName(int slot);
// "FRIENDLY - %s" or "ENEMY - %s"; the text lives until the next call.
const char* FormatTargetInfo(int slot);
// The name in combat sentences: "air", "you", "no one", a monster's or a player's name.
const char* CombatantTextName(int slot);
bool StartsWithVowel(const char* text);
const char* HitOrMissWord(int slot, int hit);

const char* PickSwishSound();
const char* PickSwordSound();
const char* PickHitSound();

void StartOwnMeleeAttack(int attackType);
void StartOwnRangedAttack(int attackType, int tx, int ty);
void StartOwnSpell(int spellId, int tx, int ty);

void HandleMeleeResult(int attacker, int target, int amount, int attackType, int hit, int killed,
                       int ax, int ay, int afacing);
void HandleMissileResult(int attacker, int target, int amount, int attackType, int hit, int killed,
                         int ax, int ay, int afacing, int tx, int ty);
void HandleSpellResult(int caster, int target, int amount, int spellId, int success, int killed,
                       int cx, int cy, int cfacing, int tx, int ty);

void MeleeResultText(int attacker, int target, int hit, int amount, int killed, int attackType);
void SpellResultText(int caster, int target, int success, int amount, int killed, int spellId);
// The sentences without showing them (first character upper-cased); empty when none is made.
void FormatMeleeResult(char* out, int size, int attacker, int target, int hit, int amount,
                       int killed, int attackType);
void FormatSpellResult(char* out, int size, int caster, int target, int success, int amount,
                       int killed, int spellId);

void ResetAfterDeath();
