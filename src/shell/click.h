#pragma once
// A left click on the current screen: its own handler, or the town's hot spots.

#include "platform/win/win.h"

void ClickScreen(int x, int y, HWND window);

// The taverns the town's hot spots lead to.
enum : int {
    TAVERN_GOLDEN_SKULL = 0,
    TAVERN_ROUGHHOUSE = 1,
    TAVERN_CASTLE_CREEP = 2,
    TAVERN_STRANGE = 3,
    TAVERN_COMMON_ROOM = 4,
    TAVERN_NOBLES_PARLOR = 9,
};
// Asks the host to let the player into a tavern; clicks wait for the answer.
void RequestTavernEntry(int tavern);
