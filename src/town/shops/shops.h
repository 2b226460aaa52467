#pragma once
// The shops: the black smith's purchase list and the wizards' study's spell shop with its
// pointer markers. Their open flags are g_purchaseListOpen and g_spellShopOpen
// (common/program.h), which the toolkit's message routing reads too.

// Not built yet (pending.cpp).
void ShowPurchaseList(int category);
void ClosePurchaseList();
void PurchaseListClick(int x, int y);
void PurchaseListMouseMove(int x, int y);
void OpenSpellShop();
// 1 when the click closes the shop.
int SpellShopClick(int x, int y);
void CloseSpellShop();
void AnimatePointerMarkers();
void RegisterShopsHostMessages();
