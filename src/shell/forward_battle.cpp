#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

bool YourTurn() { return Answer("YourTurn") != 0; }
bool BattleSpellListOpen() { return Answer("BattleSpellListOpen") != 0; }
void BattleKey(UINT a) { Called("BattleKey", a); }
void AbortSpellIfCasting() { Called("AbortSpellIfCasting"); }
void BattleMouseMove(int a, int b) { Called("BattleMouseMove", a, b); }
void BattleCastClick(int a, int b) { Called("BattleCastClick", a, b); }
void BattleScreenClick(int a, int b) { Called("BattleScreenClick", a, b); }
void BattleFrame() { Called("BattleFrame"); }
void SetAllCanColours() { Called("SetAllCanColours"); }

} // namespace fwd
