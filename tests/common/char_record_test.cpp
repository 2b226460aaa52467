// The own character record: its wire layout, the slot map, flags and the selection checks.
#include "common/char_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/program.h"
#include "common/world_state.h"

namespace {

// A packed field as a value: gtest compares through references, which must not bind to a
// misaligned field (with GCC, unary plus does not copy a 32-bit one).
template <class T>
T Val(T v) {
    return v;
}

// The result is a byte distance from the start of the record, so the field must lie inside r.
int OffsetOf(const CharRecord& r, const void* field) {
    return static_cast<int>(reinterpret_cast<const uint8_t*>(field) -
                            reinterpret_cast<const uint8_t*>(&r));
}

TEST(CharRecord, SlotOffsets) {
    struct Case {
        int slot;
        int offset;
    };
    // Slots 0 to 16 lie out of numerical order in bytes 257 to 358; from slot 17 on the offset is
    // 137 + 6 * (slot - 17), so slot 30 gives 137 + 78 = 215.
    const Case cases[] = {{0, 269},  {1, 257},  {2, 275},  {3, 287}, {4, 353},  {5, 347},
                          {6, 263},  {7, 281},  {8, 341},  {9, 293}, {12, 311}, {16, 335},
                          {17, 137}, {18, 143}, {30, 215}, {36, 251}};
    static CharRecord r{};
    for (const Case& c : cases) {
        ASSERT_NE(ItemSlotPtr(&r, c.slot), nullptr) << c.slot;
        EXPECT_EQ(OffsetOf(r, ItemSlotPtr(&r, c.slot)), c.offset) << c.slot;
    }
    EXPECT_EQ(ItemSlotPtr(&r, 37), nullptr);
    EXPECT_EQ(ItemSlotPtr(&r, -1), nullptr);
    EXPECT_EQ(ItemSlotPtr(static_cast<CharRecord*>(nullptr), 3), nullptr);

    // Every slot has its own six bytes, and together they are the 37 slots of the record.
    std::vector<int> seen(kCharRecordSize, 0);
    for (int s = 0; s < kItemSlotCount; ++s)
        for (int b = 0; b < 6; ++b) ++seen[static_cast<size_t>(ItemSlotOffset(s) + b)];
    // A 0 would be a gap and a 2 an overlap. The 37 slots leave 37 * 6 = 222 marks for the 222
    // bytes of this range, so ones throughout also rule out a mark elsewhere.
    for (int i = 137; i < 359; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << i;
}

TEST(CharRecord, ItemSlotFieldsAndClearing) {
    static CharRecord r{};
    auto* raw = reinterpret_cast<uint8_t*>(&r);
    // Kind, item number, uses and spare, low byte first: 0x34, 0x12 reads as 0x1234, and 0xFE,
    // 0xFF as 0xFFFE, which is -2 in a signed 16-bit field.
    const uint8_t bytes[6] = {7, 0x34, 0x12, 0xFE, 0xFF, 9};
    std::memcpy(raw + 287, bytes, 6);
    ItemSlot* weapon = ItemSlotPtr(&r, 3);
    EXPECT_EQ(Val(weapon->itemKind), 7);
    EXPECT_EQ(Val(weapon->itemId), 0x1234);
    EXPECT_EQ(Val(weapon->uses), -2);
    EXPECT_EQ(Val(weapon->spare), 9);
    ClearItemSlot(weapon);
    // An empty slot holds item number -1 (0xFFFF), not 0, because 0 is a real item, the Short
    // Sword.
    const uint8_t empty[6] = {0, 0xFF, 0xFF, 0, 0, 0};
    EXPECT_EQ(std::memcmp(raw + 287, empty, 6), 0);
}

TEST(CharRecord, FlagBits) {
    static CharRecord r{};
    SetCharFlag(r, 7199, true);
    // Flag n sits in byte n / 8 at bit n % 8, lowest bit first: 7199 is byte 899, bit 7, and 8 is
    // byte 1, bit 0.
    EXPECT_EQ(Val(r.flagBits[899]), 0x80);
    SetCharFlag(r, 8, true);
    EXPECT_EQ(Val(r.flagBits[1]), 0x01);
    EXPECT_TRUE(GetCharFlag(r, 8));
    SetCharFlag(r, 8, false);
    EXPECT_EQ(Val(r.flagBits[1]), 0x00);
    // Numbers outside the 7,200 flags touch nothing.
    const CharRecord before = r;
    SetCharFlag(r, 7200, true);
    SetCharFlag(r, -1, true);
    SetCharFlag(r, 0xFFFFFFFFll, true);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
    EXPECT_FALSE(GetCharFlag(r, 7200));
}

TEST(CharRecord, StatsBlockCoversFirstTwoPackBytes) {
    g_ownChar = CharRecord{};
    ItemSlot* first = ItemSlotPtr(&g_ownChar, 17);
    first->itemKind = 5;
    first->itemId = 0x0304;
    first->uses = 0x0A0B;
    std::vector<uint8_t> block(kCharStatsSize);
    // Byte i carries i + 1, so each value tells where it came from: experience 0x3C3B3A39 from
    // bytes 56 to 59, kind 61 from byte 60, and the item number's low byte 0x3E from byte 61.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i + 1);
    ApplyCharStatsBlock(block.data());
    EXPECT_EQ(Val(g_ownChar.level), 0x04030201);
    EXPECT_EQ(Val(g_ownChar.experience), 0x3C3B3A39);
    EXPECT_EQ(Val(first->itemKind), 61);
    EXPECT_EQ(Val(first->itemId), 0x033E); // low byte from the block, high byte kept
    EXPECT_EQ(Val(first->uses), 0x0A0B);
}

// The bytes after the exists byte form a pattern that would show up if it were copied into a
// cleared record. The length must be at least 1; at 1 the exists byte is left out.
std::vector<uint8_t> SelectMessage(size_t length, uint8_t exists) {
    std::vector<uint8_t> m(length, 0);
    m[0] = 0x29;
    if (length > 1) m[1] = exists;
    for (size_t i = 2; i < length; ++i) m[i] = static_cast<uint8_t>(i * 7);
    return m;
}

TEST(CharRecord, SelectionAnswerChecks) {
    struct Case {
        size_t length;
        uint8_t exists;
        const char* exit;
    };
    // The exists byte is judged before the length: 1444 bytes with a 0 there report a missing
    // character, not a bad size. A one-byte message has no such byte and counts as out of sync.
    const Case cases[] = {
        {1444, 1, "Abnormal Termination: Character structure out of sync with host."},
        {1446, 1, "Abnormal Termination: Character structure out of sync with host."},
        {1, 1, "Abnormal Termination: Character structure out of sync with host."},
        {1445, 0, "Abnormal Termination: Character requested does not exist."},
        {1444, 0, "Abnormal Termination: Character requested does not exist."},
    };
    for (const Case& c : cases) {
        g_ownChar = CharRecord{};
        // Cleared for each case, since a text already set would be kept and hide the new one.
        g_exitMessage = nullptr;
        const int quits = g_quitGameCount;
        const std::vector<uint8_t> m = SelectMessage(c.length, c.exists);
        EXPECT_FALSE(AcceptCharSelectRecord(m.data(), static_cast<int>(m.size())));
        EXPECT_STREQ(g_exitMessage, c.exit) << c.length;
        EXPECT_EQ(g_quitGameCount, quits + 1);
        const CharRecord zero{};
        EXPECT_EQ(std::memcmp(&g_ownChar, &zero, sizeof zero), 0) << "record unchanged";
    }
    // An earlier exit text is kept.
    g_exitMessage = "first";
    const std::vector<uint8_t> bad = SelectMessage(1444, 1);
    AcceptCharSelectRecord(bad.data(), static_cast<int>(bad.size()));
    EXPECT_STREQ(g_exitMessage, "first");
}

TEST(CharRecord, SelectionAnswerTakesRecordAndPosition) {
    std::vector<uint8_t> m = SelectMessage(1445, 1);
    // The record starts at byte 2, so these are record bytes 359 to 362, right behind the last
    // item slot (353 + 6). Four different values expose swapped fields.
    m[2 + 359] = 11;
    m[2 + 360] = 12;
    m[2 + 361] = 3;
    m[2 + 362] = 4;
    g_exitMessage = nullptr;
    ASSERT_TRUE(AcceptCharSelectRecord(m.data(), static_cast<int>(m.size())));
    EXPECT_EQ(std::memcmp(&g_ownChar, m.data() + 2, kCharRecordSize), 0);
    EXPECT_EQ(g_dungeonX, 11);
    EXPECT_EQ(g_dungeonY, 12);
    EXPECT_EQ(g_dungeonLevel, 3);
    EXPECT_EQ(g_facing, 4);
    EXPECT_EQ(g_exitMessage, nullptr);

    // A refresh takes the 1,443 bytes after its first two; a short one is dropped.
    std::vector<uint8_t> refresh(1445, 0x5A);
    refresh[0] = 0x3E;
    // The buffer really has 1445 bytes; the length passed in decides.
    EXPECT_FALSE(AcceptCharRefresh(refresh.data(), 1444));
    EXPECT_EQ(Val(g_ownChar.dungeonX), 11);
    EXPECT_TRUE(AcceptCharRefresh(refresh.data(), 1445));
    EXPECT_EQ(Val(g_ownChar.dungeonX), 0x5A);
}

} // namespace
