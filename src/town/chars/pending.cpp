// The equipment screen is not built yet: it shows only its chat box and takes no clicks but its
// exit's, which goes back into a battle or an arena it was opened from.

#include "town/chars/equipment.h"

#include "arena/arena.h"
#include "battle/battle.h"
#include "common/screens.h"
#include "toolkit/ui/game_message.h"

void DrawEquipmentScreen() {}
void ResetEquipmentScroll() {}
void EquipMouseMove(int, int) {}
void EquipMouseDown(int, int) {}
void EquipMouseUp(int x, int y) {
    if (x < 346 || x > 437 || y < 399 || y > 461) return;
    if (g_previousScreen == SCR_BATTLE) {
        DeleteChatBox();
        ResetAttackType();
        EnterBattleScreen();
    } else if (g_previousScreen == SCR_ARENA_BATTLE) {
        DeleteChatBox();
        ResetAttackType();
        ReenterArenaScreen();
    }
}
void EquipRightClick(int, int) {}
