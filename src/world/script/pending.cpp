// Stand-in for the tavern a script sends the player to, until the taverns are built: no tavern
// opens, so the player stays where the script left the dungeon.
#include "world/dungeon/dungeon.h"
#include "world/script/script.h"

void EnterWaywardTavern(int) { g_pendingContinuation = kContinueNone; }
