#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

bool YourTurn() { return false; }
bool BattleSpellListOpen() { return false; }
void BattleKey(UINT) {}
void AbortSpellIfCasting() {}
void BattleMouseMove(int, int) {}
void BattleCastClick(int, int) {}
void BattleScreenClick(int, int) {}
void BattleFrame() {}
void SetAllCanColours() {}

} // namespace fwd
