// The arena is not built yet: the lobby opens empty and takes no clicks.

#include "arena/arena.h"
#include "common/screens.h"

// Gives the arena's entry points bodies that do nothing, so callers can link and run against them.
// The exceptions are ArenaSpellListOpen, which answers false, and ReenterArenaScreen, which sets
// the current screen number directly without a screen switch.
int32_t g_chosenTeam = -1;

bool ArenaSpellListOpen() { return false; }
void ArenaKeyDown(int) {}
void ArenaMouseMove(int, int) {}
void ArenaCastClick(int, int) {}
void ArenaScreenClick(int, int) {}
void ArenaFrame(int) {}
void ArenaLobbyTick() {}
void ArenaLobbyClick(int, int) {}
void ResetArenaLobby() {}
void DrawArenaLobbyScreen() {}
void DrawArenaGames() {}
void DrawLobbyPlayers() {}
void RedrawArenaStatus() {}
void SetArenaRedrawView() {}
void ClearTeamChoicePlayers() {}
void DrawTeamChoiceScreen() {}
void TeamChoiceClick(int, int) {}
void DrawMatchResult() {}
void ReenterArenaScreen() { g_currentScreen = SCR_ARENA_BATTLE; }
void RegisterArenaHostMessages() {}
