// The shops are not built yet: no list or book opens, so nothing is ever up to close.

#include "town/shops/shops.h"

void ShowPurchaseList(int) {}
void ClosePurchaseList() {}
void PurchaseListClick(int, int) {}
void PurchaseListMouseMove(int, int) {}
void OpenSpellShop() {}
int SpellShopClick(int, int) { return 0; }
void CloseSpellShop() {}
void AnimatePointerMarkers() {}
void RegisterShopsHostMessages() {}
