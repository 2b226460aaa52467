#include "shell/forward.h"

#include "toolkit/ui/hover_label.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void CharSelectKey(int) {}
void CharSelectClick(int, int) {}
void CharSelectMouseMove(int, int) {}
void CharSelectFrame() {}
void CharCreateNextStep() {}
bool RaceListOpen() { return false; }
bool ClassListOpen() { return false; }
bool GenderListOpen() { return false; }
int RaceListClick(int, int) { return 0; }
int ClassListClick(int, int) { return 0; }
int GenderListClick(int, int) { return 0; }
void RaceListMouseMove(int, int) {}
void ClassListMouseMove(int, int) {}
void GenderListMouseMove(int, int) {}
bool DeleteConfirmPending() { return false; }
void FreeCharList() {}
bool PurchaseListOpen() { return false; }
void ShowPurchaseList(int) {}
void ClosePurchaseList() {}
void PurchaseListClick(int, int) {}
void PurchaseListMouseMove(int, int) {}
bool SpellShopOpen() { return false; }
void SetSpellShopOpen(bool) {}
void OpenSpellShop() {}
int SpellShopClick(int, int) { return 0; }
void CloseSpellShop() {}
void AnimatePointerMarkers() {}
bool SongMenuOpen() { return false; }
void CloseSongMenu(int) {}
void SongMenuMouseMove(int, int) {}
void EnterTavern() {}
int TavernClick(int, int, HWND) { return 0; }
void RedrawPatrons() {}
void EquipMouseMove(int, int) {}
void EquipMouseDown(int, int) {}
void EquipMouseUp(int, int) {}
void EquipRightClick(int, int) {}
void DrawEquipmentScreen() {}
void ResetEquipmentScroll() {}
void DrawStatisticsScreen() {}
void RedrawCharacterPortrait() {}
bool ComposeWindowOpen() { return false; }
bool ReadWindowOpen() { return false; }
bool MailNoticeOpen() { return false; }
bool MailProgressOpen() { return false; }
void MailNoticeClick(int, int) {}
void ComposeWindowClick(int, int) {}
void ReadWindowClick(int, int) {}
void OpenComposeWindow() {}
int LetterIdAt(int, int) { return 0; }
void DrawMailbox() {}
void UpdateMailHoverLabel(int x, int y) { ::UpdateMailHoverLabel(x, y, &g_coopHover); }
void CardTableScreenInit() {}
void CardTableClick(int, int) {}
void CardLobbyScreenInit() {}
bool CardSeatRequestPending() { return false; }
void SetCardSeatRequestPending() {}
int CardSelectedTable() { return 0; }
void CardSelectTableRow(int, int) {}

} // namespace fwd
