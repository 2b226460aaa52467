/*
 * Connects the shell to character selection, the shops, the equipment screen, the tavern, mail and
 * the card tables. The character calls go straight through, while most of the later ones report to
 * Called first, so that a test can follow the routing. The shop and tavern queries combine the
 * real state with Answer, and either can make them true. Mail and card calls, apart from the mail
 * hover label, just record the call or return a preset answer.
 */
#include "shell/forward.h"
#include "toolkit/ui/hover_label.h"
#include "town/char_card.h"
#include "town/char_select.h"
#include "town/shops/equipment.h"
#include "town/shops/item_shop.h"
#include "town/shops/pointer_markers.h"
#include "town/shops/spell_shop.h"
#include "town/tavern/tavern.h"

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

} // namespace fwd

// The shops, the equipment screen and the tavern. A test's answer still stands for an open
// pop-up or a click's result in the shell's routing tests.
namespace fwd {

// With no answer set, Answer gives 0 and the real flag alone decides. The answer is looked up only
// when the flag is 0, so a test can claim an open list but can't hide one that is really open.
bool PurchaseListOpen() { return g_purchaseListOpen != 0 || Answer("PurchaseListOpen") != 0; }
void ShowPurchaseList(int a) {
    Called("ShowPurchaseList", a);
    ::ShowPurchaseList(a);
}
void ClosePurchaseList() {
    Called("ClosePurchaseList");
    ::ClosePurchaseList();
}
void PurchaseListClick(int a, int b) {
    Called("PurchaseListClick", a, b);
    ::PurchaseListClick(a, b);
}
void PurchaseListMouseMove(int a, int b) {
    Called("PurchaseListMouseMove", a, b);
    ::PurchaseListMouseMove(a, b);
}
bool SpellShopOpen() { return g_spellShopOpen != 0 || Answer("SpellShopOpen") != 0; }
// Only false changes anything, by dropping the shop's state; opening goes through OpenSpellShop.
// The trace doesn't carry the flag, so true and false look alike there.
void SetSpellShopOpen(bool open) {
    Called("SetSpellShopOpen");
    if (!open) ForgetSpellShop();
}
void OpenSpellShop() {
    Called("OpenSpellShop");
    ::OpenSpellShop();
}
int SpellShopClick(int a, int b) {
    Called("SpellShopClick", a, b);
    // The real click is always handled first, whatever answer is set. The result is reduced to 0
    // or 1, so a 5 from the shop would reach the shell as 1.
    return ::SpellShopClick(a, b) != 0 || Answer("SpellShopClick") != 0;
}
void CloseSpellShop() {
    Called("CloseSpellShop");
    ::CloseSpellShop();
}
void AnimatePointerMarkers() { ::AnimatePointerMarkers(); }
bool SongMenuOpen() { return g_songMenuOpen != 0 || Answer("SongMenuOpen") != 0; }
void CloseSongMenu(int a) {
    Called("CloseSongMenu", a);
    ::CloseSongMenu(a);
}
void SongMenuMouseMove(int a, int b) {
    Called("SongMenuMouseMove", a, b);
    ::SongMenuMouseMove(a, b);
}
void EnterTavern() {
    Called("EnterTavern");
    ::EnterTavern();
}
// The window handle is accepted for the shell's sake and left unnamed, as the tavern needs only
// the position. As with SpellShopClick, the result is 0 or 1.
int TavernClick(int a, int b, HWND) {
    Called("TavernClick", a, b);
    return ::TavernClick(a, b) != 0 || Answer("TavernClick") != 0;
}
void RedrawPatrons() {
    Called("RedrawPatrons");
    ::RedrawPatrons();
}
// Moves are forwarded without a trace entry, unlike the button presses and releases below.
void EquipMouseMove(int a, int b) { ::EquipMouseMove(a, b); }
void EquipMouseDown(int a, int b) {
    Called("EquipMouseDown", a, b);
    ::EquipMouseDown(a, b);
}
void EquipMouseUp(int a, int b) {
    Called("EquipMouseUp", a, b);
    ::EquipMouseUp(a, b);
}
void EquipRightClick(int a, int b) {
    Called("EquipRightClick", a, b);
    ::EquipRightClick(a, b);
}
void DrawEquipmentScreen() {
    Called("DrawEquipmentScreen");
    ::DrawEquipmentScreen();
}
void ResetEquipmentScroll() { ::ResetEquipmentScroll(); }

} // namespace fwd

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

// Until an answer is set, this and the next three queries return false, so the shell carries on as
// if no mail window were up.
bool ComposeWindowOpen() { return Answer("ComposeWindowOpen") != 0; }
bool ReadWindowOpen() { return Answer("ReadWindowOpen") != 0; }
bool MailNoticeOpen() { return Answer("MailNoticeOpen") != 0; }
bool MailProgressOpen() { return Answer("MailProgressOpen") != 0; }
void MailNoticeClick(int a, int b) { Called("MailNoticeClick", a, b); }
void ComposeWindowClick(int a, int b) { Called("ComposeWindowClick", a, b); }
void ReadWindowClick(int a, int b) { Called("ReadWindowClick", a, b); }
void OpenComposeWindow() { Called("OpenComposeWindow"); }
// The position is only recorded. The result is the preset number itself, not reduced to 0 or 1,
// and it is 0 when nothing is set.
int LetterIdAt(int a, int b) {
    Called("LetterIdAt", a, b);
    return Answer("LetterIdAt");
}
void DrawMailbox() { Called("DrawMailbox"); }
// Unlike the mail calls around it, this one does reach the real function, and g_coopHover is the
// label it works on.
void UpdateMailHoverLabel(int x, int y) {
    Called("UpdateMailHoverLabel", x, y);
    ::UpdateMailHoverLabel(x, y, &g_coopHover);
}
void CardTableScreenInit() { Called("CardTableScreenInit"); }
void CardTableClick(int a, int b) { Called("CardTableClick", a, b); }
void CardLobbyScreenInit() { Called("CardLobbyScreenInit"); }
bool CardSeatRequestPending() { return Answer("CardSeatRequestPending") != 0; }
void SetCardSeatRequestPending() { Called("SetCardSeatRequestPending"); }
// Gives -1 until an answer is set, because DefaultAnswer singles out this exact name. Changing the
// string here alone would turn the default into 0.
int CardSelectedTable() { return Answer("CardSelectedTable"); }
void CardSelectTableRow(int a, int b) { Called("CardSelectTableRow", a, b); }

} // namespace fwd
