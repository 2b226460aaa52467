#pragma once
// The purchase list of the black smith and the wizards' study: the items of one category that
// shops sell and the character's class may use, with their prices. A click on a row asks the
// host to sell it; the host's answers to purchases and sales are handled here.

#include <array>
#include <cstdint>

#include "common/items.h"
#include "common/program.h"
#include "town/shops/shops.h"

// Categories beyond the item kinds: armour and helms, shields with boots and gauntlets, and the
// racks that sell nothing.
constexpr int kCategoryArmourHelms = 100;
constexpr int kCategoryShieldsBootsGauntlets = 101;
constexpr int kCategoryNothing = 1000;

// Whether an item of that kind belongs to the category.
bool ItemFitsCategory(int category, int kind);

extern std::array<int16_t, kItemCount> g_purchaseRowIds;
extern int32_t g_purchaseRowCount;
extern int32_t g_purchaseHighlight;

// The row under the point for hovering (x 105 to 345), or -1.
int PurchaseRowAt(int x, int y);
void DrawPurchaseRow(int row, bool highlighted);

void HandleResItemBuy(const uint8_t* payload, int length);
void HandleResItemSell(const uint8_t* payload, int length);
