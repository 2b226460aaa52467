// The arena, recorded in place of the real one so that the shell's routing tests and the road's
// traces see its calls (its own tests run the real one).

#include "arena/arena.h"
#include "standins.h"

using standin::Answer;
using standin::Record;

int32_t g_chosenTeam = -1;
bool ArenaSpellListOpen() { return Answer().arenaSpellListOpen; }
void ArenaKeyDown(int key) { Record("ArenaKeyDown", key); }
void ArenaMouseMove(int x, int y) { Record("ArenaMouseMove", x, y); }
void ArenaCastClick(int x, int y) { Record("ArenaCastClick", x, y); }
void ArenaScreenClick(int x, int y) { Record("ArenaScreenClick", x, y); }
void ArenaFrame(int active) { Record("ArenaFrame", active); }
void ArenaLobbyTick() { Record("ArenaLobbyTick"); }
void ArenaLobbyClick(int x, int y) { Record("ArenaLobbyClick", x, y); }
void ResetArenaLobby() { Record("ResetArenaLobby"); }
void DrawArenaLobbyScreen() { Record("DrawArenaLobbyScreen"); }
void DrawArenaGames(int update) { Record("DrawArenaGames", update); }
void DrawLobbyPlayers(int update) { Record("DrawLobbyPlayers", update); }
void RedrawArenaStatus() { Record("RedrawArenaStatus"); }
void SetArenaRedrawView() { Record("SetArenaRedrawView"); }
void ClearTeamChoicePlayers() { Record("ClearTeamChoicePlayers"); }
void DrawTeamChoiceScreen() { Record("DrawTeamChoiceScreen"); }
void TeamChoiceClick(int x, int y) { Record("TeamChoiceClick", x, y); }
void DrawMatchResult() { Record("DrawMatchResult"); }
void ReenterArenaScreen() { Record("ReenterArenaScreen"); }
void RegisterArenaHostMessages() {}
