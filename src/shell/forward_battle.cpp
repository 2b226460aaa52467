/*
 * Lets the shell drive a battle without touching its state: globals are read as bools, virtual
 * keys become battle commands, and one frame call runs three periodic jobs in a fixed order.
 */
#include "battle/battle.h"
#include "shell/forward.h"

namespace fwd {

bool YourTurn() { return g_yourTurn != 0; }
bool BattleSpellListOpen() { return g_battleSpellList != nullptr; }
void BattleKey(UINT vk) {
    switch (vk) {
    case VK_UP: BattleKeyForward(); break;
    case VK_DOWN: BattleKeyBack(); break;
    case VK_RIGHT: BattleKeyStepRight(); break;
    case VK_LEFT: BattleKeyStepLeft(); break;
    case VK_HOME: BattleKeyTurnLeft(); break;
    case VK_PRIOR: BattleKeyTurnRight(); break;
    case VK_INSERT: BattleKeyWeapon(); break;
    // The keypad's decimal key arrives as VK_DECIMAL with Num Lock on and as VK_DELETE with it
    // off, so both are taken.
    case VK_DELETE:
    case VK_DECIMAL: BattleKeyAttackType(); break;
    }
}
void AbortSpellIfCasting() { ::AbortSpellIfCasting(); }
void BattleMouseMove(int x, int y) { ::BattleMouseMove(x, y); }
void BattleCastClick(int x, int y) { ::BattleCastClick(x, y); }
void BattleScreenClick(int x, int y) { ::BattleScreenClick(x, y); }
void BattleFrame() {
    BattleButtonTick();
    PumpBattleEvents();
    BattleHoverTick();
}
void SetAllCanColours() { ::SetAllCanColours(); }

} // namespace fwd
