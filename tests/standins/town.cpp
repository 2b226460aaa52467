// The town's groups that are not built yet: shops, tavern, mail, cards and the equipment screen.

#include "standins.h"
#include "town/cards/cards.h"
#include "town/chars/equipment.h"
#include "town/mail/mail.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"

using standin::Answer;
using standin::Record;

void ShowPurchaseList(int category) { Record("ShowPurchaseList", category); }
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
void RegisterShopsHostMessages() {}

void EnterTavern() { Record("EnterTavern"); }
int TavernClick(int x, int y, HWND) {
    Record("TavernClick", x, y);
    return Answer().tavernClick;
}
void RedrawPatrons() { Record("RedrawPatrons"); }
void CloseSongMenu(int how) { Record("CloseSongMenu", how); }
void SongMenuMouseMove(int x, int y) { Record("SongMenuMouseMove", x, y); }
void RegisterTavernHostMessages() {}
int EnterWaywardTavern(int number) {
    Record("EnterWaywardTavern", number);
    g_pendingContinuation = kContinueNone;
    return 0;
}

std::array<char, 21> g_mailboxNumber{};
void ClearMailboxNumber() {
    Record("ClearMailboxNumber");
    g_mailboxNumber.fill(0);
}
void DrawMailbox() { Record("DrawMailbox"); }
void OpenComposeWindow() { Record("OpenComposeWindow"); }
int LetterIdAt(int x, int y) {
    Record("LetterIdAt", x, y);
    return Answer().letterIdAt;
}
void MailNoticeClick(int x, int y) { Record("MailNoticeClick", x, y); }
void ComposeWindowClick(int x, int y) { Record("ComposeWindowClick", x, y); }
void ReadWindowClick(int x, int y) { Record("ReadWindowClick", x, y); }
bool ComposeWindowOpen() { return Answer().composeWindowOpen; }
bool ReadWindowOpen() { return Answer().readWindowOpen; }
bool MailNoticeOpen() { return Answer().mailNoticeOpen; }
bool MailProgressOpen() { return Answer().mailProgressOpen; }
void RegisterMailHostMessages() {}

int32_t g_cardSeatRequestPending = 0;
int32_t g_cardSelectedTable = -1;
void CardTableScreenInit() { Record("CardTableScreenInit"); }
void CardTableClick(int x, int y) { Record("CardTableClick", x, y); }
void CardLobbyScreenInit() { Record("CardLobbyScreenInit"); }
void CardSelectTableRow(int x, int y) { Record("CardSelectTableRow", x, y); }
void RegisterCardsHostMessages() {}

void DrawEquipmentScreen() { Record("DrawEquipmentScreen"); }
void ResetEquipmentScroll() { Record("ResetEquipmentScroll"); }
void EquipMouseMove(int x, int y) { Record("EquipMouseMove", x, y); }
void EquipMouseDown(int x, int y) { Record("EquipMouseDown", x, y); }
void EquipMouseUp(int x, int y) { Record("EquipMouseUp", x, y); }
void EquipRightClick(int x, int y) { Record("EquipRightClick", x, y); }
