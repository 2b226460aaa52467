// The parties are not built yet: none of their pop-ups ever opens, so the party button leaves
// the player alone, which is all the dungeon can live with.
#include "world/dungeon/party.h"

bool JoinListOpen() { return false; }
int JoinListClick(int, int) { return 1; }
void DeleteJoinList() {}
void ShowJoinWho() {}
bool WaitPopupOpen() { return false; }
void ShowWaitForParty() {}
void CloseWaitForParty() {}
int IsInWaitPopup(int x, int y) { return x >= 270 && x <= 470 && y >= 100 && y <= 200; }
bool PartyMenuOpen() { return false; }
void ShowPartyMenu() {}
void ClosePartyMenu() {}
int PartyMenuHitTest(int, int) { return kPartyMenuOutside; }
void FixPartyLeaderMarks() {}
