#pragma once
// The item table compiled into the client: the host sends only item ids, and every name,
// picture, price, bonus and class rule is looked up here.

#include <array>
#include <cstddef>
#include <cstdint>

// Item kinds as they occur in the table. The weapon hand also accepts 1, 5, 6, 16, 21, 23
// and 24, which no row has.
enum : uint8_t {
    ITEM_KIND_SWORD = 0,
    ITEM_KIND_AXE = 2,
    ITEM_KIND_HALBERD = 3,
    ITEM_KIND_BOW = 4,
    ITEM_KIND_ARMOUR = 7,
    ITEM_KIND_HELM = 8,
    ITEM_KIND_SHIELD = 9,
    ITEM_KIND_RING = 10,
    ITEM_KIND_AMULET = 11,
    ITEM_KIND_BOOTS = 12,
    ITEM_KIND_BRACER = 13,
    ITEM_KIND_LEGGINGS = 14,
    ITEM_KIND_GAUNTLETS = 15,
    ITEM_KIND_POTION = 17,
    ITEM_KIND_QUEST = 18,
    ITEM_KIND_OIL_FLASK = 20,
    ITEM_KIND_MACE = 22,
};

constexpr int kItemCount = 254;
constexpr int kClassCount = 6;

struct ItemType {
    uint8_t kind;
    uint8_t soldInShops;
    uint8_t range; // reach in battle squares
    int32_t price;
    // Equipment bonuses in the order strength, constitution, dexterity, resistance, wisdom.
    std::array<int16_t, 5> bonus;
    int16_t healAmount;
    int16_t essenceAmount;
    int16_t damageMin;
    int16_t damageMax;
    uint8_t flag; // carried in the rows, never read
    // Least class level by class code; -1 = that class may never use the item.
    std::array<int8_t, kClassCount> classMin;
    int16_t uses;        // of a new potion or flask
    const char* picture; // entry in "VICN.RES"
    const char* name;

    int16_t strengthBonus() const { return bonus[0]; }
    int16_t constitutionBonus() const { return bonus[1]; }
    int16_t dexterityBonus() const { return bonus[2]; }
    int16_t resistanceBonus() const { return bonus[3]; }
    int16_t wisdomBonus() const { return bonus[4]; }
};

extern const std::array<ItemType, kItemCount> g_itemTable;

// The row of an id, or null for an id outside the table.
const ItemType* FindItem(int itemId);
// The name of an id, or "" for an id outside the table.
const char* ItemName(int itemId);

// Whether an item of that row's kind may lie in slot 0 to 19 of the equipment screen
// (0 to 16 worn, 17 to 19 the visible pack lines).
int SlotAcceptsItem(int itemId, unsigned slot);

// Equipment bonus totals of the own character.
void ClearEquipBonuses();
void AddItemBonuses(int itemId);
void RecalcEquipBonuses();

// 1 when the own character's class may use the item at its current class level.
int ClassMayUseItem(int itemId);
