/*
 * Keeps the player's own character record and gives access to its item slots and script flags.
 * Host messages overwrite it whole or in its statistics part by raw byte copy, which works because
 * the struct matches the wire layout. Slot access goes through ItemSlotOffset, since worn slots
 * are stored in a different order from their numbers.
 */
#include "common/char_record.h"

#include <cstring>

#include "common/program.h"
#include "common/world_state.h"

CharRecord g_ownChar{};

namespace {

// Record offsets of the worn slots 0 to 16, in slot order.
constexpr int kWornOffsets[17] = {269, 257, 275, 287, 353, 347, 263, 281, 341,
                                  293, 299, 305, 311, 317, 323, 329, 335};

constexpr size_t kRecordInCharMessage = 2;

} // namespace

int ItemSlotOffset(int slot) {
    if (slot < 0 || slot >= kItemSlotCount) return -1;
    // Slot 0 lies at 269, the third entry of equipped, so indexing equipped by slot number would
    // hit the wrong item.
    if (slot < kFirstPackSlot) return kWornOffsets[slot];
    return static_cast<int>(offsetof(CharRecord, pack)) + 6 * (slot - kFirstPackSlot);
}

ItemSlot* ItemSlotPtr(CharRecord* record, int slot) {
    const int offset = ItemSlotOffset(slot);
    if (record == nullptr || offset < 0) return nullptr;
    return reinterpret_cast<ItemSlot*>(reinterpret_cast<uint8_t*>(record) + offset);
}

const ItemSlot* ItemSlotPtr(const CharRecord* record, int slot) {
    return ItemSlotPtr(const_cast<CharRecord*>(record), slot);
}

void ClearItemSlot(ItemSlot* slot) {
    if (slot == nullptr) return;
    std::memset(slot, 0, sizeof(ItemSlot));
    // Zero is a valid item id, so the cleared bytes alone would read as table row 0.
    slot->itemId = -1;
}

bool GetCharFlag(const CharRecord& record, int64_t flag) {
    if (flag < 0 || flag >= kFlagCount) return false;
    return (record.flagBits[flag / 8] >> (flag % 8)) & 1;
}

void SetCharFlag(CharRecord& record, int64_t flag, bool set) {
    if (flag < 0 || flag >= kFlagCount) return;
    // Flag 13 is bit 5 of byte 1, mask 32.
    const uint8_t bit = static_cast<uint8_t>(1u << (flag % 8));
    if (set)
        record.flagBits[flag / 8] |= bit;
    else
        record.flagBits[flag / 8] &= static_cast<uint8_t>(~bit);
}

void ApplyCharStatsBlock(const uint8_t* block) {
    // The last two bytes overwrite the kind and the low id byte of pack slot 17.
    std::memcpy(reinterpret_cast<uint8_t*>(&g_ownChar) + kCharStatsOffset, block, kCharStatsSize);
}

bool AcceptCharSelectRecord(const uint8_t* payload, int length) {
    constexpr int kExpected = static_cast<int>(kRecordInCharMessage + kCharRecordSize);
    // A message too short to hold the flag byte is out of sync like any other wrong length.
    if (length >= 2 && payload[1] == 0) {
        // Tested before the length, so a short refusal gets this text and not the out-of-sync one.
        QuitGameIfFirst("Abnormal Termination: Character requested does not exist.");
        return false;
    }
    if (length != kExpected) {
        QuitGameIfFirst("Abnormal Termination: Character structure out of sync with host.");
        return false;
    }
    std::memcpy(&g_ownChar, payload + kRecordInCharMessage, kCharRecordSize);
    // AcceptCharRefresh leaves these globals alone; only a selection moves the party.
    g_dungeonX = g_ownChar.dungeonX;
    g_dungeonY = g_ownChar.dungeonY;
    g_dungeonLevel = g_ownChar.dungeonLevel;
    g_facing = g_ownChar.dungeonFacing;
    return true;
}

bool AcceptCharRefresh(const uint8_t* payload, int length) {
    if (length < static_cast<int>(kRecordInCharMessage + kCharRecordSize)) return false;
    std::memcpy(&g_ownChar, payload + kRecordInCharMessage, kCharRecordSize);
    return true;
}
