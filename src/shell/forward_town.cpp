#include "shell/forward.h"
#include "toolkit/ui/hover_label.h"
#include "town/char_card.h"
#include "town/char_select.h"
#include "town/mail/mail.h"

namespace fwd {

void CharSelectKey(int key) { ::CharSelectKey(key); }
void CharSelectClick(int x, int y) { ::CharSelectClick(x, y); }
void CharSelectMouseMove(int x, int y) { ::CharSelectMouseMove(x, y); }
void CharSelectFrame() { ::CharSelectFrame(); }
void CharCreateNextStep() { ::CharCreateNextStep(); }
bool RaceListOpen() { return g_raceListOpen != 0; }
bool ClassListOpen() { return g_classListOpen != 0; }
bool GenderListOpen() { return g_genderListOpen != 0; }
int RaceListClick(int x, int y) { return ::RaceListClick(x, y); }
int ClassListClick(int x, int y) { return ::ClassListClick(x, y); }
int GenderListClick(int x, int y) { return ::GenderListClick(x, y); }
void RaceListMouseMove(int x, int y) { ::RaceListMouseMove(x, y); }
void ClassListMouseMove(int x, int y) { ::ClassListMouseMove(x, y); }
void GenderListMouseMove(int x, int y) { ::GenderListMouseMove(x, y); }
bool DeleteConfirmPending() { return g_deleteConfirmPending != 0; }
void FreeCharList() { ::FreeCharList(); }
void DrawStatisticsScreen() { ::DrawStatisticsScreen(); }
void RedrawCharacterPortrait() { ::RedrawCharacterPortrait(); }
bool ComposeWindowOpen() { return ::ComposeWindowOpen(); }
bool ReadWindowOpen() { return ::ReadWindowOpen(); }
bool MailNoticeOpen() { return ::MailNoticeOpen(); }
bool MailProgressOpen() { return ::MailProgressOpen(); }
void MailNoticeClick(int x, int y) { ::MailNoticeClick(x, y); }
void ComposeWindowClick(int x, int y) { ::ComposeWindowClick(x, y); }
void ReadWindowClick(int x, int y) { ::ReadWindowClick(x, y); }
void OpenComposeWindow() { ::OpenComposeWindow(); }
int LetterIconAt(int x, int y) { return ::LetterIconAt(x, y); }
uint32_t LetterIdOfIcon(int icon) { return ::LetterIdOfIcon(icon); }
void DrawMailbox() { ::DrawMailbox(); }

} // namespace fwd

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

bool PurchaseListOpen() { return Answer("PurchaseListOpen") != 0; }
void ShowPurchaseList(int a) { Called("ShowPurchaseList", a); }
void ClosePurchaseList() { Called("ClosePurchaseList"); }
void PurchaseListClick(int a, int b) { Called("PurchaseListClick", a, b); }
void PurchaseListMouseMove(int a, int b) { Called("PurchaseListMouseMove", a, b); }
bool SpellShopOpen() { return Answer("SpellShopOpen") != 0; }
void SetSpellShopOpen(bool) { Called("SetSpellShopOpen"); }
void OpenSpellShop() { Called("OpenSpellShop"); }
int SpellShopClick(int a, int b) {
    Called("SpellShopClick", a, b);
    return Answer("SpellShopClick");
}
void CloseSpellShop() { Called("CloseSpellShop"); }
void AnimatePointerMarkers() { Called("AnimatePointerMarkers"); }
bool SongMenuOpen() { return Answer("SongMenuOpen") != 0; }
void CloseSongMenu(int a) { Called("CloseSongMenu", a); }
void SongMenuMouseMove(int a, int b) { Called("SongMenuMouseMove", a, b); }
void EnterTavern() { Called("EnterTavern"); }
int TavernClick(int a, int b, HWND) {
    Called("TavernClick", a, b);
    return Answer("TavernClick");
}
void RedrawPatrons() { Called("RedrawPatrons"); }
void EquipMouseMove(int a, int b) { Called("EquipMouseMove", a, b); }
void EquipMouseDown(int a, int b) { Called("EquipMouseDown", a, b); }
void EquipMouseUp(int a, int b) { Called("EquipMouseUp", a, b); }
void EquipRightClick(int a, int b) { Called("EquipRightClick", a, b); }
void DrawEquipmentScreen() { Called("DrawEquipmentScreen"); }
void ResetEquipmentScroll() { Called("ResetEquipmentScroll"); }
void UpdateMailHoverLabel(int x, int y) {
    Called("UpdateMailHoverLabel", x, y);
    ::UpdateMailHoverLabel(x, y, &g_coopHover);
}
void CardTableScreenInit() { Called("CardTableScreenInit"); }
void CardTableClick(int a, int b) { Called("CardTableClick", a, b); }
void CardLobbyScreenInit() { Called("CardLobbyScreenInit"); }
bool CardSeatRequestPending() { return Answer("CardSeatRequestPending") != 0; }
void SetCardSeatRequestPending() { Called("SetCardSeatRequestPending"); }
int CardSelectedTable() { return Answer("CardSelectedTable"); }
void CardSelectTableRow(int a, int b) { Called("CardSelectTableRow", a, b); }

} // namespace fwd
