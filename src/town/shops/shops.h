#pragma once
// The shops: the purchase lists of the black smith and the wizards' study, the study's spell
// book with its pointer markers, and the host's answers to purchases, sales and spells. Their
// open flags are g_purchaseListOpen and g_spellShopOpen (common/program.h), which the toolkit's
// message routing reads too.

void ShowPurchaseList(int category);
void ClosePurchaseList();
void PurchaseListClick(int x, int y);
void PurchaseListMouseMove(int x, int y);
void OpenSpellShop();
// 1 when the click lies outside the book (the caller then closes the shop).
int SpellShopClick(int x, int y);
void CloseSpellShop();
// Drops the shop's state without drawing, for a screen change that replaces the study.
void ForgetSpellShop();
void AnimatePointerMarkers();
void RegisterShopsHostMessages();
