#pragma once
// The own character exactly as the host sends it: 1,443 packed little-endian bytes. The same
// layout is the wire format of the messages that carry it, so nothing here may move.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the record is the host's wire format");

#pragma pack(push, 1)

struct ItemSlot {
    uint8_t itemKind;
    int16_t itemId; // row of g_itemTable, -1 = empty
    int16_t uses;
    uint8_t spare; // sent back unchanged when the item is sold
};

struct CharRecord {
    int16_t modulePoints;
    uint8_t reserved2[6];
    uint8_t birthMonth;
    uint8_t birthDay;
    uint16_t birthYear;
    int32_t gold;
    char name[16];
    char slogan[16];
    char guild[16];
    uint8_t race;
    uint8_t charClass;
    uint8_t gender;
    uint8_t portrait;
    uint8_t reserved68[4];
    uint8_t memberKind;
    uint8_t reserved73[4];
    int32_t level;
    int16_t strength;
    int16_t strengthBonus;
    int16_t constitution;
    int16_t constitutionBonus;
    int16_t dexterity;
    int16_t dexterityBonus;
    int16_t resistance;
    int16_t resistanceBonus;
    int16_t wisdom;
    int16_t wisdomBonus;
    int32_t health;
    int32_t maxHealth;
    uint8_t reserved109[2];
    int32_t essence;
    int32_t maxEssence;
    uint8_t reserved119[2];
    int16_t classLevels[6];
    int32_t experience;
    ItemSlot pack[20];     // slots 17 to 36
    ItemSlot equipped[17]; // worn slots in record order, not slot order: see ItemSlotPtr
    uint8_t dungeonX;
    uint8_t dungeonY;
    uint8_t dungeonLevel;
    uint8_t dungeonFacing;
    uint8_t reserved363[20];
    int16_t knownSpells[30]; // spell ids; 0 or below is a free entry
    uint8_t flagBits[900];   // flag f is bit f % 8 of byte f / 8
    uint8_t counters[100];
};

// Level, attributes, health, essence, class levels, experience and the first two bytes of pack
// slot 17: level-up and item-use answers replace these 62 bytes as one piece.
struct CharStatsBlock {
    int32_t level;
    int16_t attributes[10];
    int32_t health;
    int32_t maxHealth;
    uint8_t reserved109[2];
    int32_t essence;
    int32_t maxEssence;
    uint8_t reserved119[2];
    int16_t classLevels[6];
    int32_t experience;
    uint8_t packHead[2];
};

#pragma pack(pop)

inline constexpr size_t kCharRecordSize = 1443;
inline constexpr size_t kCharStatsOffset = 77;
inline constexpr size_t kCharStatsSize = 62;
inline constexpr int kItemSlotCount = 37;
inline constexpr int kFirstPackSlot = 17;
inline constexpr int kFlagCount = 7200;
inline constexpr int kCounterCount = 100;

static_assert(sizeof(ItemSlot) == 6);
static_assert(sizeof(CharRecord) == kCharRecordSize);
static_assert(sizeof(CharStatsBlock) == kCharStatsSize);
static_assert(offsetof(CharRecord, birthMonth) == 8);
static_assert(offsetof(CharRecord, gold) == 12);
static_assert(offsetof(CharRecord, name) == 16);
static_assert(offsetof(CharRecord, slogan) == 32);
static_assert(offsetof(CharRecord, guild) == 48);
static_assert(offsetof(CharRecord, race) == 64);
static_assert(offsetof(CharRecord, portrait) == 67);
static_assert(offsetof(CharRecord, memberKind) == 72);
static_assert(offsetof(CharRecord, level) == kCharStatsOffset);
static_assert(offsetof(CharRecord, strength) == 81);
static_assert(offsetof(CharRecord, wisdomBonus) == 99);
static_assert(offsetof(CharRecord, health) == 101);
static_assert(offsetof(CharRecord, maxHealth) == 105);
static_assert(offsetof(CharRecord, essence) == 111);
static_assert(offsetof(CharRecord, maxEssence) == 115);
static_assert(offsetof(CharRecord, classLevels) == 121);
static_assert(offsetof(CharRecord, experience) == 133);
static_assert(offsetof(CharRecord, pack) == 137);
static_assert(offsetof(CharRecord, equipped) == 257);
static_assert(offsetof(CharRecord, dungeonX) == 359);
static_assert(offsetof(CharRecord, dungeonFacing) == 362);
static_assert(offsetof(CharRecord, knownSpells) == 383);
static_assert(offsetof(CharRecord, flagBits) == 443);
static_assert(offsetof(CharRecord, counters) == 1343);
static_assert(kCharStatsOffset + kCharStatsSize == offsetof(CharRecord, pack) + 2);
static_assert(offsetof(CharStatsBlock, health) + kCharStatsOffset == 101);
static_assert(offsetof(CharStatsBlock, essence) + kCharStatsOffset == 111);
static_assert(offsetof(CharStatsBlock, classLevels) + kCharStatsOffset == 121);
static_assert(offsetof(CharStatsBlock, experience) + kCharStatsOffset == 133);

extern CharRecord g_ownChar;

// The ItemSlot of slot 0 to 36 inside a record; null for a null record or another slot.
ItemSlot* ItemSlotPtr(CharRecord* record, int slot);
const ItemSlot* ItemSlotPtr(const CharRecord* record, int slot);
// Byte offset of a slot's ItemSlot inside the record, -1 outside 0 to 36.
int ItemSlotOffset(int slot);
// Empties a slot as the client does: all six bytes 0, then the item id -1.
void ClearItemSlot(ItemSlot* slot);

// Script flags 0 to 7,199; numbers outside that range read as clear and are not written.
bool GetCharFlag(const CharRecord& record, int64_t flag);
void SetCharFlag(CharRecord& record, int64_t flag, bool set);

// Replaces the 62 statistics bytes of g_ownChar.
void ApplyCharStatsBlock(const uint8_t* block);

// The checks of a character selection answer; on success the record replaces g_ownChar and the
// dungeon position and facing are taken from it. On failure the program ends with its text and
// the record stays as it was. Returns true when the record was taken.
bool AcceptCharSelectRecord(const uint8_t* payload, int length);
// A refreshed record: the 1,443 bytes after the first two. Shorter messages are dropped.
bool AcceptCharRefresh(const uint8_t* payload, int length);
