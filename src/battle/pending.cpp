// The battle is not built yet: its screen never opens, so none of this is reached in play.

#include "battle/battle.h"
#include "common/screens.h"

int32_t g_yourTurn = 0;

bool BattleSpellListOpen() { return false; }
void BattleKey(UINT) {}
void AbortSpellIfCasting() {}
void BattleMouseMove(int, int) {}
void BattleCastClick(int, int) {}
void BattleScreenClick(int, int) {}
void BattleFrame() {}
void SetAllCanColours() {}
void EnterBattleScreen() { g_currentScreen = SCR_BATTLE; }
void DrawPartyPanel(int, int) {}
void RegisterBattleHostMessages() {}
