// Calls of the battle screen that is not built yet: each does what its callers can live with.
#include "battle/battle.h"
#include "common/screens.h"

void EnterBattleScreen() { g_currentScreen = SCR_BATTLE; }
void DrawPartyPanel(int, int) {}
