#pragma once
// One small sender per client message: each builds the message and hands it to the link, which
// frames and sends it at once. None waits for an answer.

#include <array>
#include <cstdint>

inline constexpr int kSendBufferSize = 66000;
extern std::array<uint8_t, kSendBufferSize> g_sendBuffer;

// Longest text of a TextMsg or TeamChat line: its length travels in one byte with 3 more.
inline constexpr int kMaxChatText = 252;

// The three client tag bytes the host expects after the login fields.
std::array<uint8_t, 3> LoginClientTag();

void MVDUPlrMove();
void MVDULogin(const char* name, const char* loginId, const char* password);
void MVDUTextMsg(const char* text);
void MVDUPlrEnter();
void MVDUPlrLeave();
void MVDUTavSong(uint8_t song);
int MVDUTavEntry(uint8_t tavern);
void MVDUTavSeat(uint8_t seat);
void MVDUTavExit();
// Nothing while a Ping waits for its answer. False when the high-resolution timer cannot be read:
// nothing is sent, and the caller tells the player.
bool MVDUPing();
void MVDUCharList();
void MVDUCharSelect(const char* name);
void MVDUCharDelete(const char* name);
void MVDUCharCreate(const char* name, uint8_t charClass, uint8_t race, uint8_t gender,
                    uint8_t portrait);
void MVDUCharPortrait(uint8_t portrait);
void MVDULevelUp();
void MVDUPlrPlace();
void MVDUHealthChange(int32_t change, int toFull);
void MVDUEssenceChange(int32_t change, int toFull);
void MVDUItemMove(uint8_t fromSlot, uint8_t toSlot, uint16_t item);
void MVDUItemBuy(uint16_t itemId);
void MVDUItemSell(uint8_t slot, uint16_t itemId, uint8_t itemKind, uint16_t uses, uint8_t spare);
void MVDUItemUse(uint8_t slot, uint16_t itemId);
void MVDUFlagAck(uint16_t flag, uint8_t set);
void MVDUItemGive(uint16_t itemId);
void MVDUItemRevoke(uint8_t slot, uint16_t itemId, uint8_t itemKind);
void MVDUPtyOpen();
void MVDUPtyClose();
void MVDUPtyJoin(uint16_t playerIndex);
void MVDUPtyDrop();
// With g_battleBlock and the party's facing in the battle frame, as the battle built them.
void MVDUBatRequest(uint8_t facing, uint32_t encounter, uint16_t level);
void MVDUBatMove(uint8_t moveKind, uint8_t x, uint8_t y, uint8_t facing);
void MVDUBatMelee(uint8_t attackType);
void MVDUBatMissile(uint8_t attackType, uint8_t x, uint8_t y);
void MVDUBatSpell(uint16_t spell, uint8_t x, uint8_t y);
void MVDUPtyEffect(uint8_t kind, uint16_t number);
void MVDUPtyPicture(uint16_t number);
void MVDUPtySound(uint16_t number);
void MVDUPtyMusic(uint16_t number);
void MVDUPtyHeal();
void MVDUPtyRestoreEssence();
void MVDUPtyDied();
void MVDUPtyText(uint32_t stringNumber);
void MVDUAttrChange(uint8_t stat, int16_t change);
void MVDUSpellLearn(uint16_t spellId);
void MVDUSpellSell(uint16_t spellId, uint8_t slot);
void MVDUMailSend(const char* recipient, const char* subject, const char* text, int16_t textLength);
void MVDUMailList();
void MVDUMailRead(uint32_t letterId);
void MVDUMailDelete(uint32_t letterId);
void MVDUPointsChange(int8_t change);
void MVDUCounterInc(uint16_t counter);
void MVDUCounterDec(uint16_t counter);
void MVDUCounterSet(uint16_t counter, uint8_t value);
void MVDUPtyTrigger(const uint8_t* context32);
void MVDUFlagQuery(uint32_t flag);
void MVDUMapCellShare(uint8_t kind, uint8_t x, uint8_t y, uint8_t value);
void MVDUShareNorthWall(uint8_t x, uint8_t y, uint8_t value);
void MVDUShareWestWall(uint8_t x, uint8_t y, uint8_t value);
void MVDUShareSquareKind(uint8_t x, uint8_t y, uint8_t value);
void MVDUScriptCall3(uint16_t number, uint8_t byte);
void MVDUScriptCall1(uint16_t number, uint8_t b0, uint8_t b1, uint8_t b2);
void MVDUScriptSignal();
void MVDUFlagChange(uint32_t flag, uint8_t set);
void MVDUItemQuery(uint32_t item);
void MVDUCardLobbyEnter();
void MVDUCardLobbyLeave();
void MVDUCardTableJoin(uint16_t table);
void MVDUCardTableLeave();
void MVDUCardAction(uint8_t action, uint32_t bet);
void MVDUArenaJoin(uint8_t first, uint8_t second);
void MVDUArenaLeave();
void MVDUArenaMove(uint8_t moveKind);
void MVDUArenaMelee(uint8_t attackType);
void MVDUArenaMissile(uint8_t attackType, uint8_t x, uint8_t y);
void MVDUArenaSpell(uint16_t spell, uint8_t x, uint8_t y);
void MVDUArenaGameJoin(uint16_t gameId);
void MVDUArenaLobbyEnter();
void MVDUArenaLobbyLeave();
void MVDUArenaGameCreate(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void MVDUTeamChat(const char* text, uint8_t channel);
