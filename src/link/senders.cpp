/*
 * Encodes the client's actions as binary messages and hands them to g_link. Nearly all of them are
 * built in the one shared g_sendBuffer: the type byte goes to offset 0, fields follow at fixed
 * offsets in little-endian order, and Send passes on the given length. Because the buffer keeps
 * the bytes of earlier messages, a sender either clears its range first or writes every byte it
 * sends. Some senders also set shared state, such as the ping, query and shop variables, before
 * the message goes out.
 */
#include "link/senders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "toolkit/util/util.h"

// Shared by the senders below, so a message must be finished and sent before another one is
// started.
std::array<uint8_t, kSendBufferSize> g_sendBuffer{};

namespace {

uint8_t* Buf() { return g_sendBuffer.data(); }

void Clear(int from, int count) { std::memset(Buf() + from, 0, static_cast<size_t>(count)); }

// Low byte first, the order ReadU16LE expects: 0x1234 at offset 1 puts 0x34 in byte 1 and 0x12 in
// byte 2.
void Put16(int at, uint16_t v) {
    g_sendBuffer[at] = static_cast<uint8_t>(v & 0xFF);
    g_sendBuffer[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) g_sendBuffer[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Send(int length) { g_link.Send(Buf(), length); }

// The text length, at most `limit` characters; a null text is empty.
int BoundedLength(const char* text, int limit) {
    // The search for the NUL stops at the limit, so a full field without a terminator can be
    // passed as text.
    if (text == nullptr) return 0;
    return static_cast<int>(strnlen(text, static_cast<size_t>(limit)));
}

// Copies at most `limit` characters of the text to `at`; returns how many.
int PutText(int at, const char* text, int limit) {
    // Writes no terminator and no padding. Callers that need zeros after the text clear the field
    // beforehand or store the NUL themselves.
    const int n = BoundedLength(text, limit);
    if (n > 0) std::memcpy(Buf() + at, text, static_cast<size_t>(n));
    return n;
}

// Type byte and one payload byte: the small fixed messages.
void SendOne(uint8_t type) {
    g_sendBuffer[0] = type;
    // The length of 1 covers the type byte alone.
    Send(1);
}

// Each value is cut to its low byte, so the position has to fit in 8 bits to arrive unchanged.
void SendPosition(uint8_t type) {
    g_sendBuffer[0] = type;
    g_sendBuffer[1] = static_cast<uint8_t>(g_dungeonX);
    g_sendBuffer[2] = static_cast<uint8_t>(g_dungeonY);
    g_sendBuffer[3] = static_cast<uint8_t>(g_dungeonLevel);
    g_sendBuffer[4] = static_cast<uint8_t>(g_facing);
    Send(5);
}

// Byte 1 selects the form: 1 asks for a full refill and ends the message after 2 bytes, 0 is
// followed by a signed 32-bit change. A change of -5 travels as FB FF FF FF.
void SendVitalChange(uint8_t type, int32_t change, int toFull) {
    g_sendBuffer[0] = type;
    if (toFull) {
        g_sendBuffer[1] = 1;
        Send(2);
        return;
    }
    g_sendBuffer[1] = 0;
    Put32(2, static_cast<uint32_t>(change));
    Send(6);
}

// CharSelect and CharDelete: the name, at most 20 characters, also kept for the next login.
void SendCharName(uint8_t type, const char* name) {
    const int n = BoundedLength(name, 20);
    // The whole message is cleared: the byte after the padding would otherwise carry leftovers.
    Clear(0, 23);
    g_sendBuffer[0] = type;
    PutText(1, name, 20);
    // Wiping the old name first keeps the tail of a longer one from surviving. The name argument
    // must not point into g_loginCharName, since it is read again after this fill.
    g_loginCharName.fill('\0');
    if (n > 0) std::memcpy(g_loginCharName.data(), name, static_cast<size_t>(n));
    // Type byte, n characters and two zero bytes. A 20-character name gives 23, exactly the range
    // cleared above.
    Send(n + 3);
}

// The second byte differs by message: MVDUTextMsg sends 0 there and MVDUTeamChat the channel. A
// text of 5 characters fills bytes 2 to 6, its NUL is byte 7, and 8 bytes go out.
void SendChatLine(uint8_t type, const char* text, uint8_t second, int clearCount) {
    Clear(0, clearCount);
    g_sendBuffer[0] = type;
    g_sendBuffer[1] = second;
    // The length goes in one byte: longer texts are cut so that it and the NUL fit.
    const int n = PutText(2, text, kMaxChatText);
    g_sendBuffer[2 + n] = 0;
    Send(n + 3);
}

} // namespace

std::array<uint8_t, 3> LoginClientTag() {
    // Kept shifted and masked so the tag is not a plain string in the program.
    constexpr std::array<uint8_t, 3> kStored = {0x25, 0x27, 0xD9};
    constexpr uint8_t kMask = 0x9B;
    std::array<uint8_t, 3> tag{};
    // Each stored byte is rotated left by one bit and then XORed with the mask; the cast drops the
    // bits that the shift pushed above the byte.
    for (size_t i = 0; i < tag.size(); ++i)
        tag[i] = static_cast<uint8_t>(((kStored[i] << 1) | (kStored[i] >> 7)) ^ kMask);
    return tag;
}

// Sends the own position and, when the own character leads a party, first copies it into the
// members' user rows. The message is built in a local array, so the contents of g_sendBuffer stay
// as they are.
void MVDUPlrMove() {
    // Followers of a leader move with it.
    if (g_inParty && g_ownPartySlot == 0) {
        for (int slot = 1; slot < 6; ++slot) {
            const int32_t index = g_party[slot].playerIndex;
            // The first empty slot ends the walk, so members must fill the slots from 1 upward
            // without gaps. An index beyond the user table only skips its own slot.
            if (index < 0) break;
            if (index >= kPlayerCount) continue;
            PlayerRow& row = g_userTable[static_cast<size_t>(index)];
            row.x = static_cast<int8_t>(g_dungeonX);
            row.y = static_cast<int8_t>(g_dungeonY);
            row.dungeonLevel = static_cast<int8_t>(g_dungeonLevel);
            row.facing = static_cast<int8_t>(g_facing);
        }
    }
    const std::array<uint8_t, 5> message = {
        0x00, static_cast<uint8_t>(g_dungeonX), static_cast<uint8_t>(g_dungeonY),
        static_cast<uint8_t>(g_dungeonLevel), static_cast<uint8_t>(g_facing)};
    g_link.Send(message.data(), static_cast<int>(message.size()));
}

void MVDULogin(const char* name, const char* loginId, const char* password) {
    DebugTrace("MVDULogin:: Sending Login");
    // Set before sending, so a result left from an earlier attempt is not taken for the new
    // answer; HandleResLogin overwrites it.
    g_loginResult = -1;
    Clear(0, 38);
    g_sendBuffer[0] = 0x01;
    // Fixed fields: name in bytes 1 to 16, login id in 17 to 26, password in 27 to 36. A text that
    // fills its field has no NUL and runs straight up to the next one, so the host must read by
    // width.
    PutText(1, name, 16);
    PutText(17, loginId, 10);
    PutText(27, password, 10);
    g_sendBuffer[37] = 0;
    const std::array<uint8_t, 3> tag = LoginClientTag();
    std::copy(tag.begin(), tag.end(), g_sendBuffer.begin() + 38);
    Send(41);
}

void MVDUTextMsg(const char* text) { SendChatLine(0x02, text, 0, 1000); }

void MVDUPlrEnter() {
    Clear(0, 6);
    SendPosition(0x0F);
}

void MVDUPlrLeave() {
    Clear(0, 5);
    g_sendBuffer[0] = 0x10;
    Send(5);
}

void MVDUTavSong(uint8_t song) {
    // Only 5 bytes are sent, and the clearing makes bytes 2 to 4 zero.
    Clear(0, 20);
    g_sendBuffer[0] = 0x17;
    g_sendBuffer[1] = song;
    Send(5);
}

int MVDUTavEntry(uint8_t tavern) {
    Clear(0, 6);
    g_sendBuffer[0] = 0x1A;
    // The tavern goes in the last byte with bytes 1 to 4 zero, unlike MVDUTavSeat, which puts its
    // value in byte 1.
    g_sendBuffer[5] = tavern;
    Send(6);
    return 0;
}

void MVDUTavSeat(uint8_t seat) {
    Clear(0, 6);
    g_sendBuffer[0] = 0x1D;
    g_sendBuffer[1] = seat;
    Send(5);
}

void MVDUTavExit() {
    Clear(0, 5);
    g_sendBuffer[0] = 0x21;
    Send(5);
}

// Allows one ping at a time: while one is pending, a call sends nothing and still returns true.
// False means the performance counter could not be read, and then no ping state has changed.
bool MVDUPing() {
    if (g_pingPending) return true;
    LARGE_INTEGER now{};
    if (!QueryPerformanceCounter(&now)) return false;
    g_pingSentAt = now.QuadPart;
    g_pingPending = 1;
    // Wraps from 99 to 0, so the number always fits its single byte.
    g_pingSequence = (g_pingSequence + 1) % 100;
    g_sendBuffer[0] = 0x26;
    g_sendBuffer[1] = static_cast<uint8_t>(g_pingSequence);
    Send(2);
    return true;
}

// Remembers the screen to return to before asking for the character list. A repeated request from
// the character select screen keeps the earlier value, as otherwise that screen would return to
// itself.
void MVDUCharList() {
    if (g_currentScreen == SCR_NONE)
        g_previousScreen = SCR_TOWN_MAP;
    else if (g_currentScreen != SCR_CHARACTER_SELECT)
        g_previousScreen = g_currentScreen;
    SendOne(0x28);
}

void MVDUCharSelect(const char* name) { SendCharName(0x29, name); }
void MVDUCharDelete(const char* name) { SendCharName(0x2A, name); }

void MVDUCharCreate(const char* name, uint8_t charClass, uint8_t race, uint8_t gender,
                    uint8_t portrait) {
    // The reserved last byte is cleared too rather than sent as a leftover.
    Clear(0, 27);
    g_sendBuffer[0] = 0x2B;
    g_sendBuffer[1] = charClass;
    g_sendBuffer[2] = race;
    g_sendBuffer[3] = gender;
    g_sendBuffer[4] = portrait;
    // The name takes at most bytes 9 to 18; bytes 5 to 8 and 19 to 26 go out as zeros.
    PutText(9, name, 10);
    Send(27);
}

void MVDUCharPortrait(uint8_t portrait) {
    Clear(0, 6);
    g_sendBuffer[0] = 0x2D;
    g_sendBuffer[1] = portrait;
    Send(6);
}

void MVDULevelUp() { SendOne(0x2F); }
void MVDUPlrPlace() { SendPosition(0x30); }
void MVDUHealthChange(int32_t change, int toFull) { SendVitalChange(0x32, change, toFull); }
void MVDUEssenceChange(int32_t change, int toFull) { SendVitalChange(0x33, change, toFull); }

void MVDUItemMove(uint8_t fromSlot, uint8_t toSlot, uint16_t item) {
    g_sendBuffer[0] = 0x36;
    g_sendBuffer[1] = fromSlot;
    g_sendBuffer[2] = toSlot;
    Put16(3, item);
    Send(5);
}

void MVDUItemBuy(uint16_t itemId) {
    g_sendBuffer[0] = 0x37;
    Put16(1, itemId);
    Send(3);
}

void MVDUItemSell(uint8_t slot, uint16_t itemId, uint8_t itemKind, uint16_t uses, uint8_t spare) {
    g_sendBuffer[0] = 0x38;
    g_sendBuffer[1] = slot;
    Put16(2, itemId);
    g_sendBuffer[4] = itemKind;
    Put16(5, uses);
    g_sendBuffer[7] = spare;
    Send(8);
}

void MVDUItemUse(uint8_t slot, uint16_t itemId) {
    g_sendBuffer[0] = 0x3B;
    g_sendBuffer[1] = slot;
    Put16(2, itemId);
    Send(4);
}

void MVDUFlagAck(uint16_t flag, uint8_t set) {
    g_sendBuffer[0] = 0x3C;
    // Any nonzero value becomes 1 here, whereas MVDUFlagChange sends its set byte as given.
    g_sendBuffer[1] = set ? 1 : 0;
    Put16(2, flag);
    Send(4);
}

void MVDUItemGive(uint16_t itemId) {
    g_sendBuffer[0] = 0x3F;
    Put16(1, itemId);
    Send(3);
}

void MVDUItemRevoke(uint8_t slot, uint16_t itemId, uint8_t itemKind) {
    g_sendBuffer[0] = 0x40;
    g_sendBuffer[1] = slot;
    Put16(2, itemId);
    g_sendBuffer[4] = itemKind;
    Send(5);
}

void MVDUPtyOpen() { SendOne(0x41); }
void MVDUPtyClose() { SendOne(0x42); }

void MVDUPtyJoin(uint16_t playerIndex) {
    g_sendBuffer[0] = 0x46;
    Put16(1, playerIndex);
    Send(3);
}

void MVDUPtyDrop() { SendOne(0x49); }

// The block must already describe the room when this is called, since it is copied as it stands.
// It follows 8 bytes of header, which makes 8 + 36 = 44.
void MVDUBatRequest(uint8_t facing, uint32_t encounter, uint16_t level) {
    g_sendBuffer[0] = 0x4B;
    g_sendBuffer[1] = facing;
    Put32(2, encounter);
    Put16(6, level);
    std::copy(g_battleBlock.begin(), g_battleBlock.end(), g_sendBuffer.begin() + 8);
    Send(44);
}

// The battle commands share type 0x4F, and byte 1 tells them apart: 0 move, 1 melee, 4 missile, 5
// spell. The fields after it, and so the length, depend on that byte.
void MVDUBatMove(uint8_t moveKind, uint8_t x, uint8_t y, uint8_t facing) {
    g_sendBuffer[0] = 0x4F;
    g_sendBuffer[1] = 0;
    g_sendBuffer[2] = moveKind;
    g_sendBuffer[3] = x;
    g_sendBuffer[4] = y;
    g_sendBuffer[5] = facing;
    Send(6);
}

void MVDUBatMelee(uint8_t attackType) {
    g_sendBuffer[0] = 0x4F;
    g_sendBuffer[1] = 1;
    g_sendBuffer[2] = attackType;
    Send(3);
}

void MVDUBatMissile(uint8_t attackType, uint8_t x, uint8_t y) {
    g_sendBuffer[0] = 0x4F;
    g_sendBuffer[1] = 4;
    g_sendBuffer[2] = attackType;
    g_sendBuffer[3] = x;
    g_sendBuffer[4] = y;
    Send(5);
}

void MVDUBatSpell(uint16_t spell, uint8_t x, uint8_t y) {
    g_sendBuffer[0] = 0x4F;
    g_sendBuffer[1] = 5;
    Put16(2, spell);
    g_sendBuffer[4] = x;
    g_sendBuffer[5] = y;
    Send(6);
}

// Kinds 0 to 2 carry a picture, sound or music number; the wrappers for kinds 3 to 5 send 0
// because those need none.
void MVDUPtyEffect(uint8_t kind, uint16_t number) {
    g_sendBuffer[0] = 0x53;
    g_sendBuffer[1] = kind;
    Put16(2, number);
    Send(4);
}

void MVDUPtyPicture(uint16_t number) { MVDUPtyEffect(0, number); }
void MVDUPtySound(uint16_t number) { MVDUPtyEffect(1, number); }
void MVDUPtyMusic(uint16_t number) { MVDUPtyEffect(2, number); }
void MVDUPtyHeal() { MVDUPtyEffect(3, 0); }
void MVDUPtyRestoreEssence() { MVDUPtyEffect(4, 0); }
void MVDUPtyDied() { MVDUPtyEffect(5, 0); }

void MVDUPtyText(uint32_t stringNumber) {
    g_sendBuffer[0] = 0x54;
    Put32(1, stringNumber);
    Send(5);
}

void MVDUAttrChange(uint8_t stat, int16_t change) {
    g_sendBuffer[0] = 0x55;
    g_sendBuffer[1] = stat;
    // The cast keeps the bit pattern, so -2 is sent as FE FF and reads back as -2 through
    // ReadI16LE.
    Put16(2, static_cast<uint16_t>(change));
    Send(4);
}

void MVDUSpellLearn(uint16_t spellId) {
    // Marks the shop as waiting before the request leaves. The flag is only set here, not tested,
    // so a caller that wants one request at a time checks it first.
    g_spellShopBusy = 1;
    g_sendBuffer[0] = 0x56;
    Put16(1, spellId);
    Send(3);
}

void MVDUSpellSell(uint16_t spellId, uint8_t slot) {
    g_spellShopBusy = 1;
    g_sendBuffer[0] = 0x57;
    Put16(1, spellId);
    g_sendBuffer[3] = slot;
    Send(4);
}

// Packs a 25-byte header, the subject and the text without terminators; the two lengths in the
// header tell them apart. A 2-character subject and a 5-byte text put the text at offset 27 and
// send 32 bytes.
void MVDUMailSend(const char* recipient, const char* subject, const char* text,
                  int16_t textLength) {
    const int subjectLength = BoundedLength(subject, 100);
    // Negative lengths become 0 and long ones are cut to 32000, so the largest letter is 25 + 100
    // + 32000 = 32125 bytes. The text is copied by this length without looking for a NUL, so that
    // many bytes must be readable.
    int length = std::clamp<int>(textLength, 0, 32000);
    if (text == nullptr) length = 0;
    g_sendBuffer[0] = 0x59;
    Clear(1, 20);
    PutText(1, recipient, 20);
    Put16(21, static_cast<uint16_t>(subjectLength));
    Put16(23, static_cast<uint16_t>(length));
    if (subjectLength > 0) std::memcpy(Buf() + 25, subject, static_cast<size_t>(subjectLength));
    if (length > 0) std::memcpy(Buf() + 25 + subjectLength, text, static_cast<size_t>(length));
    Send(25 + subjectLength + length);
}

void MVDUMailList() { SendOne(0x5A); }

void MVDUMailRead(uint32_t letterId) {
    g_sendBuffer[0] = 0x5B;
    Put32(1, letterId);
    Send(5);
}

void MVDUMailDelete(uint32_t letterId) {
    g_sendBuffer[0] = 0x5C;
    Put32(1, letterId);
    Send(5);
}

void MVDUPointsChange(int8_t change) {
    g_sendBuffer[0] = 0x5E;
    g_sendBuffer[1] = static_cast<uint8_t>(change);
    Send(2);
}

// The counter messages share type 0x5F with the operation in byte 1: 0 adds, 1 subtracts, 2 sets.
// Only the last carries a value byte.
void MVDUCounterInc(uint16_t counter) {
    g_sendBuffer[0] = 0x5F;
    g_sendBuffer[1] = 0;
    Put16(2, counter);
    Send(4);
}

void MVDUCounterDec(uint16_t counter) {
    g_sendBuffer[0] = 0x5F;
    g_sendBuffer[1] = 1;
    Put16(2, counter);
    Send(4);
}

void MVDUCounterSet(uint16_t counter, uint8_t value) {
    g_sendBuffer[0] = 0x5F;
    g_sendBuffer[1] = 2;
    Put16(2, counter);
    g_sendBuffer[4] = value;
    Send(5);
}

void MVDUPtyTrigger(const uint8_t* context32) {
    g_sendBuffer[0] = 0x60;
    // Copies a fixed 32 bytes, so the pointer must not be null and must have that many behind it.
    std::memcpy(Buf() + 1, context32, 32);
    Send(33);
}

void MVDUFlagQuery(uint32_t flag) {
    // MVDUItemQuery stores its key in the same variable, so a second query of either kind replaces
    // the key of the first.
    g_pendingQueryKey = flag;
    g_sendBuffer[0] = 0x61;
    Put32(1, flag);
    Send(5);
}

void MVDUMapCellShare(uint8_t kind, uint8_t x, uint8_t y, uint8_t value) {
    g_sendBuffer[0] = 0x62;
    g_sendBuffer[1] = kind;
    g_sendBuffer[2] = x;
    g_sendBuffer[3] = y;
    g_sendBuffer[4] = value;
    Send(5);
}

// This and the two wrappers after it send only while in a party; MVDUMapCellShare itself does not
// check.
void MVDUShareNorthWall(uint8_t x, uint8_t y, uint8_t value) {
    if (g_inParty) MVDUMapCellShare(0, x, y, value);
}
void MVDUShareWestWall(uint8_t x, uint8_t y, uint8_t value) {
    if (g_inParty) MVDUMapCellShare(1, x, y, value);
}
void MVDUShareSquareKind(uint8_t x, uint8_t y, uint8_t value) {
    if (g_inParty) MVDUMapCellShare(2, x, y, value);
}

void MVDUScriptCall3(uint16_t number, uint8_t byte) {
    g_sendBuffer[0] = 0x64;
    Put16(1, number);
    g_sendBuffer[3] = byte;
    g_sendBuffer[4] = 0xFF;
    g_sendBuffer[5] = 0xFF;
    // The 3 stands in the last byte, whereas MVDUScriptCall1 has its 1 in byte 3 and uses the last
    // three bytes for arguments.
    g_sendBuffer[6] = 3;
    Send(7);
}

void MVDUScriptCall1(uint16_t number, uint8_t b0, uint8_t b1, uint8_t b2) {
    g_sendBuffer[0] = 0x64;
    Put16(1, number);
    g_sendBuffer[3] = 1;
    g_sendBuffer[4] = b0;
    g_sendBuffer[5] = b1;
    g_sendBuffer[6] = b2;
    Send(7);
}

void MVDUScriptSignal() { SendOne(0x65); }

void MVDUFlagChange(uint32_t flag, uint8_t set) {
    g_sendBuffer[0] = 0x66;
    g_sendBuffer[1] = set;
    Put32(2, flag);
    Send(6);
}

void MVDUItemQuery(uint32_t item) {
    g_pendingQueryKey = item;
    g_sendBuffer[0] = 0x67;
    Put32(1, item);
    Send(5);
}

void MVDUCardLobbyEnter() { SendOne(0x68); }
void MVDUCardLobbyLeave() { SendOne(0x69); }

void MVDUCardTableJoin(uint16_t table) {
    g_sendBuffer[0] = 0x6A;
    Put16(1, table);
    Send(3);
}

void MVDUCardTableLeave() { SendOne(0x6D); }

void MVDUCardAction(uint8_t action, uint32_t bet) {
    g_sendBuffer[0] = 0x70;
    g_sendBuffer[1] = action;
    Put32(2, bet);
    Send(6);
}

void MVDUArenaJoin(uint8_t first, uint8_t second) {
    g_sendBuffer[0] = 0x78;
    g_sendBuffer[1] = 1;
    g_sendBuffer[2] = first;
    g_sendBuffer[3] = second;
    Send(4);
}

void MVDUArenaLeave() {
    g_sendBuffer[0] = 0x78;
    g_sendBuffer[1] = 0;
    Send(2);
}

void MVDUArenaMove(uint8_t moveKind) {
    // Counts each move sent, so several can be outstanding at once.
    ++g_arenaPendingMoves;
    g_sendBuffer[0] = 0x7A;
    g_sendBuffer[1] = moveKind;
    Send(2);
}

void MVDUArenaMelee(uint8_t attackType) {
    g_sendBuffer[0] = 0x7B;
    g_sendBuffer[1] = 1;
    g_sendBuffer[2] = attackType;
    Send(3);
}

// The square comes before the attack type here, the reverse of MVDUBatMissile, so the two layouts
// are not interchangeable.
void MVDUArenaMissile(uint8_t attackType, uint8_t x, uint8_t y) {
    g_sendBuffer[0] = 0x7B;
    g_sendBuffer[1] = 4;
    g_sendBuffer[2] = x;
    g_sendBuffer[3] = y;
    g_sendBuffer[4] = attackType;
    Send(5);
}

void MVDUArenaSpell(uint16_t spell, uint8_t x, uint8_t y) {
    g_sendBuffer[0] = 0x7B;
    g_sendBuffer[1] = 5;
    Put16(2, spell);
    g_sendBuffer[4] = x;
    g_sendBuffer[5] = y;
    Send(6);
}

void MVDUArenaGameJoin(uint16_t gameId) {
    g_sendBuffer[0] = 0x7C;
    Put16(1, gameId);
    Send(3);
}

void MVDUArenaLobbyEnter() {
    g_sendBuffer[0] = 0x7D;
    g_sendBuffer[1] = 1;
    Send(2);
}

void MVDUArenaLobbyLeave() {
    g_sendBuffer[0] = 0x7D;
    g_sendBuffer[1] = 0;
    Send(2);
}

// Four 32-bit values follow the two leading bytes at offsets 2, 6, 10 and 14, giving 18 bytes.
void MVDUArenaGameCreate(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    g_sendBuffer[0] = 0x83;
    g_sendBuffer[1] = 1;
    Put32(2, a);
    Put32(6, b);
    Put32(10, c);
    Put32(14, d);
    Send(18);
}

void MVDUTeamChat(const char* text, uint8_t channel) { SendChatLine(0x7F, text, channel, 1003); }
