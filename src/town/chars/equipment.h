#pragma once
// The equipment screen (16): the worn items on a figure, three lines of the 20-place pack with a
// scroll bar, a sale box, the health and essence bars, over the town, the dungeon, the battle or
// the arena (g_previousScreen tells which). Items are dragged between the slots and dropped on
// the sale box; potions are drunk with a right click. Also the host's answers that change items
// or statistics from anywhere: moves, uses, gifts, revokes, level claims and the whole refreshed
// record.

#include <array>
#include <cstdint>

// Screen slots: 0 to 16 the worn item slots, 17 to 19 the visible pack lines, then the exit,
// the sale box and the pack's two arrows.
enum : int {
    EQUIP_SLOT_WEAPON = 3,
    EQUIP_SLOT_FIRST_PACK_LINE = 17,
    EQUIP_SLOT_EXIT = 20,
    EQUIP_SLOT_SALE = 21,
    EQUIP_SLOT_PACK_UP = 22,
    EQUIP_SLOT_PACK_DOWN = 23,
};
constexpr int kEquipScreenSlots = 24;
constexpr int kPackLines = 3;
constexpr int kLastPackOffset = 17;

// All four edges included.
struct EquipRect {
    int16_t x1, y1, x2, y2;
};
extern const std::array<EquipRect, kEquipScreenSlots> g_equipSlots;

// The first pack place shown (0 to 17).
extern int32_t g_packOffset;

// The drag: the image's lower-left corner, the screen under it and the image, 48 x 56 each.
constexpr int kDragWidth = 48, kDragHeight = 56;
extern int32_t g_dragging;
extern int32_t g_dragSourceSlot;
extern int32_t g_dragItemId;
extern int32_t g_dragX, g_dragY;

// The support line that ends the two "Item Movement Error" texts.
inline constexpr const char* kItemMovementError37 =
    "Item Movement Error #37. Please report this to support@morvandel.example";
inline constexpr const char* kItemMovementError38 =
    "Item Movement Error #38. Please report this to support@morvandel.example";

int FindEquipSlot(int x, int y);
// FindEquipSlot limited to the slots an item can be dropped on (0 to 19 and the sale box).
int FindDropSlot(int x, int y);
// The item slot a screen slot shows (the pack lines follow the scroll position).
int PackSlotIndex(int screenSlot);
// 1 on the pack lines; elsewhere whether the own class may use the item.
int MayUseInSlot(int itemId, int screenSlot);

void DrawEquipSlot(int itemId, int screenSlot, int kind, int uses, int copy);
void DrawEmptyEquipSlot(int screenSlot, int copy);
void DrawPackBar(int copy);
void DrawEquipStats(int copy);
void RedrawPackRows();
// Pixels of a bar for value of maximum: value x 87 / maximum, none below 1, at most 91.
int EquipBarLength(int64_t value, int64_t maximum);

void EquipMouseDown(int x, int y);
void EquipMouseMove(int x, int y);
void EquipMouseUp(int x, int y);
void EquipRightClick(int x, int y);

// Sells what a screen slot holds: 1 when ItemSell went out and the slot was emptied.
int DiscardItem(int screenSlot);
void SwapSlotRecords(int fromScreenSlot, int toScreenSlot);
void SendMoveItem(int fromScreenSlot, int toScreenSlot, int itemId);
void LeaveEquipScreen();

// Screen 16 as the screen manager draws it (the chat box is the manager's).
void DrawEquipmentScreen();
// The pack's scroll position back to the top, as the screen opens.
void ResetEquipmentScroll();
// Forgets a drag without drawing (the screen is drawn anew).
void ClearEquipDrag();

void HandleResItemMove(const uint8_t* payload, int length);
void HandleResItemUse(const uint8_t* payload, int length);
void HandleResItemGive(const uint8_t* payload, int length);
void HandleResItemRevoke(const uint8_t* payload, int length);
void HandleResLevelUp(const uint8_t* payload, int length);
void HandleCharRefresh(const uint8_t* payload, int length);
