#pragma once
// The start of a battle, its end and the flight from it, the monsters and players that join it,
// and the host's battle messages field by field.

#include <cstdint>

void BeginBattle();
void EndBattle();
void FleeBattle();
void CreateMonsterCombatant(int x, int y, int facing, int slot, int type, int spare, int actions,
                            int32_t health, int announce);
void AddPlayerCombatant(int playerIndex, int slot, int x, int y, int facing);
int FindLastFoeType();
void ShowFoeSummary();
// The summary's lines, as ShowFoeSummary shows them after "You face:".
int FormatFoeSummaryLine(int type, char* out, int size);

// The host's messages (payload with its type byte, and its length).
void HandleBatReward(const uint8_t* payload, int length);
void HandleBatStart(const uint8_t* payload, int length);
void HandleBatSpawn(const uint8_t* payload, int length);
void HandleBatAddPlayer(const uint8_t* payload, int length);
void HandleBatTurn(const uint8_t* payload, int length);
void HandleBatAction(const uint8_t* payload, int length);
void HandleBatOver(const uint8_t* payload, int length);
void HandlePtyVitals(const uint8_t* payload, int length);

void BatMoveAction(const uint8_t* payload, int length);
void DecodeMeleeResult(const uint8_t* payload, int length);
void DecodeMissileResult(const uint8_t* payload, int length);
void DecodeSpellResult(const uint8_t* payload, int length);
void SetPartyMemberVitals(const uint8_t* payload, int length);
