// The tavern's screen, song menu and host messages are not built yet: what the shell calls does
// nothing, a click never leaves, and a script's way into the Wayward Tavern opens no tavern, so
// the player stays where the script left him, free to walk on.

#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"

void EnterTavern() {}
int TavernClick(int, int, HWND) { return 0; }
void RedrawPatrons() {}
void CloseSongMenu(int) {}
void SongMenuMouseMove(int, int) {}
void RegisterTavernHostMessages() {}
int EnterWaywardTavern(int) {
    g_pendingContinuation = kContinueNone;
    return 0;
}
