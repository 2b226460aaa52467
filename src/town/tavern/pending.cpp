// The tavern's screen, song menu and host messages are not built yet: what the shell calls does
// nothing, and a click never leaves.

#include "town/tavern/tavern.h"

void EnterTavern() {}
int TavernClick(int, int, HWND) { return 0; }
void RedrawPatrons() {}
void CloseSongMenu(int) {}
void SongMenuMouseMove(int, int) {}
void RegisterTavernHostMessages() {}
