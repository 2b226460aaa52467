// The town's groups that are not built yet: shops, tavern and the equipment screen.

#include "standins.h"
#include "town/chars/equipment.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"

using standin::Answer;
using standin::Record;

void ShowPurchaseList(int category) { Record("ShowPurchaseList", category); }
// Only records: no open flag is cleared here, so a test that needs the list closed must clear the
// flag itself.
void ClosePurchaseList() { Record("ClosePurchaseList"); }
void PurchaseListClick(int x, int y) { Record("PurchaseListClick", x, y); }
void PurchaseListMouseMove(int x, int y) { Record("PurchaseListMouseMove", x, y); }
void OpenSpellShop() { Record("OpenSpellShop"); }
int SpellShopClick(int x, int y) {
    Record("SpellShopClick", x, y);
    return Answer().spellShopClick;
}
void CloseSpellShop() { Record("CloseSpellShop"); }
void AnimatePointerMarkers() { Record("AnimatePointerMarkers"); }
// Leaves no record, so registration cannot disturb an expected trace.
void RegisterShopsHostMessages() {}

// Records the entry but does not change g_currentScreen.
void EnterTavern() { Record("EnterTavern"); }
// The window handle is dropped, so a trace shows the click's position but not which window was
// passed.
int TavernClick(int x, int y, HWND) {
    Record("TavernClick", x, y);
    return Answer().tavernClick;
}
void RedrawPatrons() { Record("RedrawPatrons"); }
// The argument is kept as the first number, so CloseSongMenu(2) traces as "CloseSongMenu(2,0)".
void CloseSongMenu(int how) { Record("CloseSongMenu", how); }
void SongMenuMouseMove(int x, int y) { Record("SongMenuMouseMove", x, y); }
void RegisterTavernHostMessages() {}

void DrawEquipmentScreen() { Record("DrawEquipmentScreen"); }
void ResetEquipmentScroll() { Record("ResetEquipmentScroll"); }
void EquipMouseMove(int x, int y) { Record("EquipMouseMove", x, y); }
// Press, move and release are separate records, so a trace also shows the order of a drag.
void EquipMouseDown(int x, int y) { Record("EquipMouseDown", x, y); }
void EquipMouseUp(int x, int y) { Record("EquipMouseUp", x, y); }
void EquipRightClick(int x, int y) { Record("EquipRightClick", x, y); }
