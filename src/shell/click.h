#pragma once
// A left click on the current screen: its own handler, or the town's hot spots.

#include "platform/win/win.h"
// The tavern ids the town's hot spots lead to.
#include "town/tavern/tavern.h"

void ClickScreen(int x, int y, HWND window);

// Asks the host to let the player into a tavern; clicks wait for the answer.
void RequestTavernEntry(int tavern);
