// The script interpreter and the conversation screen are not built yet. A trigger that the
// module holds ends at once, as a script of a lone END 0 does; the conversation screen shows only
// its chat box.

#include "world/files/game_module.h"
#include "world/script/script.h"

int RunScriptTrigger(int x, int y, int level, int event, int /*argument*/) {
    return FindScriptTrigger(x, y, level, event) < 0 ? 0 : 1;
}

void DrawNpcScreen() {}
void NpcScreenClick(int, int) {}
