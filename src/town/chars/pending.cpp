// The equipment screen is not built yet: it shows only its chat box and takes no clicks.

#include "town/chars/equipment.h"

void DrawEquipmentScreen() {}
void ResetEquipmentScroll() {}
void EquipMouseMove(int, int) {}
void EquipMouseDown(int, int) {}
void EquipMouseUp(int, int) {}
void EquipRightClick(int, int) {}
