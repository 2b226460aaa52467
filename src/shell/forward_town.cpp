#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void CharSelectKey(int a) { Called("CharSelectKey", a); }
void CharSelectClick(int a, int b) { Called("CharSelectClick", a, b); }
void CharSelectMouseMove(int a, int b) { Called("CharSelectMouseMove", a, b); }
void CharSelectFrame() { Called("CharSelectFrame"); }
void CharCreateNextStep() { Called("CharCreateNextStep"); }
bool RaceListOpen() { return Answer("RaceListOpen") != 0; }
bool ClassListOpen() { return Answer("ClassListOpen") != 0; }
bool GenderListOpen() { return Answer("GenderListOpen") != 0; }
int RaceListClick(int a, int b) {
    Called("RaceListClick", a, b);
    return Answer("RaceListClick");
}
int ClassListClick(int a, int b) {
    Called("ClassListClick", a, b);
    return Answer("ClassListClick");
}
int GenderListClick(int a, int b) {
    Called("GenderListClick", a, b);
    return Answer("GenderListClick");
}
void RaceListMouseMove(int a, int b) { Called("RaceListMouseMove", a, b); }
void ClassListMouseMove(int a, int b) { Called("ClassListMouseMove", a, b); }
void GenderListMouseMove(int a, int b) { Called("GenderListMouseMove", a, b); }
bool DeleteConfirmPending() { return Answer("DeleteConfirmPending") != 0; }
void FreeCharList() { Called("FreeCharList"); }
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
void DrawStatisticsScreen() { Called("DrawStatisticsScreen"); }
void RedrawCharacterPortrait() { Called("RedrawCharacterPortrait"); }
bool ComposeWindowOpen() { return Answer("ComposeWindowOpen") != 0; }
bool ReadWindowOpen() { return Answer("ReadWindowOpen") != 0; }
bool MailNoticeOpen() { return Answer("MailNoticeOpen") != 0; }
bool MailProgressOpen() { return Answer("MailProgressOpen") != 0; }
void MailNoticeClick(int a, int b) { Called("MailNoticeClick", a, b); }
void ComposeWindowClick(int a, int b) { Called("ComposeWindowClick", a, b); }
void ReadWindowClick(int a, int b) { Called("ReadWindowClick", a, b); }
void OpenComposeWindow() { Called("OpenComposeWindow"); }
int LetterIdAt(int a, int b) {
    Called("LetterIdAt", a, b);
    return Answer("LetterIdAt");
}
void DrawMailbox() { Called("DrawMailbox"); }
void UpdateMailHoverLabel(int a, int b) { Called("UpdateMailHoverLabel", a, b); }
void CardTableScreenInit() { Called("CardTableScreenInit"); }
void CardTableClick(int a, int b) { Called("CardTableClick", a, b); }
void CardLobbyScreenInit() { Called("CardLobbyScreenInit"); }
bool CardSeatRequestPending() { return Answer("CardSeatRequestPending") != 0; }
void SetCardSeatRequestPending() { Called("SetCardSeatRequestPending"); }
int CardSelectedTable() { return Answer("CardSelectedTable"); }
void CardSelectTableRow(int a, int b) { Called("CardSelectTableRow", a, b); }

} // namespace fwd
