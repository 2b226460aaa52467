#pragma once
// The equipment screen: the worn slots, the pack and the stats panel, over the town, the dungeon,
// the battle or the arena (g_previousScreen tells which).

// Not built yet (pending.cpp).
void DrawEquipmentScreen();
// The pack's scroll position back to the top, as the screen opens.
void ResetEquipmentScroll();
void EquipMouseMove(int x, int y);
void EquipMouseDown(int x, int y);
void EquipMouseUp(int x, int y);
void EquipRightClick(int x, int y);
