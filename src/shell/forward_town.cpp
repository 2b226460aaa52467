#include "shell/forward.h"
#include "town/char_card.h"
#include "town/char_select.h"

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

#include "toolkit/ui/hover_label.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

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
