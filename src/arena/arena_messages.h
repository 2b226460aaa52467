#pragma once
// The 22 arena messages of the host (0x76 to 0x8B): each checked against its screen condition
// and its length, its fields copied out, then handed to its owner.

#include <cstdint>

// The current screen is the arena, or the equipment screen opened over it.
bool OnArenaScreen();

void HandleArenaMapBlock(const uint8_t* payload, int length);
void HandleArenaTeamJoin(const uint8_t* payload, int length);
void HandleResArenaJoin(const uint8_t* payload, int length);
void HandleArenaPlrMove(const uint8_t* payload, int length);
void HandleResArenaMove(const uint8_t* payload, int length);
void HandleArenaAction(const uint8_t* payload, int length);
void HandleArenaRoster(const uint8_t* payload, int length);
void HandleArenaLobby(const uint8_t* payload, int length);
void HandleArenaTimer(const uint8_t* payload, int length);
void HandleArenaRelocate(const uint8_t* payload, int length);
void HandleArenaGateStrength(const uint8_t* payload, int length);
void HandleArenaVitals(const uint8_t* payload, int length);
void HandleArenaGameList(const uint8_t* payload, int length);
void HandleArenaGatesHeld(const uint8_t* payload, int length);
void HandleArenaResult(const uint8_t* payload, int length);
void HandleArenaCell(const uint8_t* payload, int length);
void HandleArenaOwnMelee(const uint8_t* payload, int length);
void HandleArenaMissile(const uint8_t* payload, int length);
void HandleArenaSpell(const uint8_t* payload, int length);
void HandleArenaAttackText(const uint8_t* payload, int length);
void HandleArenaMovePeriod(const uint8_t* payload, int length);
