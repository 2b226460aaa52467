#pragma once
// A left click on the current screen: its own handler, or the town's hot spots.

#include "platform/win/win.h"

void ClickScreen(int x, int y, HWND window);
