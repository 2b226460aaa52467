// The equipment screen is not built yet: it shows only its chat box, and its exit leads back to
// the screen it was opened over.

#include "battle/battle.h"
#include "common/program.h"
#include "common/screens.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "town/chars/equipment.h"
#include "world/dungeon/dungeon.h"

void DrawEquipmentScreen() {}
void ResetEquipmentScroll() {}
void EquipMouseMove(int, int) {}
void EquipMouseDown(int, int) {}
void EquipMouseUp(int x, int y) {
    if (x < 346 || x > 437 || y < 399 || y > 461) return;
    DeleteChatBox();
    ResetAttackType();
    if (g_previousScreen == SCR_BATTLE)
        EnterBattleScreen();
    else if (g_previousScreen == SCR_DUNGEON)
        ReturnToDungeonScreen();
    else if (g_previousScreen >= 0)
        SwitchScreen(g_previousScreen);
    FlushMouseButtonMessages();
}
void EquipRightClick(int, int) {}
