#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

bool ArenaSpellListOpen() { return Answer("ArenaSpellListOpen") != 0; }
int ArenaMessageTarget() { return Answer("ArenaMessageTarget"); }
void ArenaKeyDown(int a) { Called("ArenaKeyDown", a); }
void ArenaMouseMove(int a, int b) { Called("ArenaMouseMove", a, b); }
void ArenaCastClick(int a, int b) { Called("ArenaCastClick", a, b); }
void ArenaScreenClick(int a, int b) { Called("ArenaScreenClick", a, b); }
void ArenaFrame(int a) { Called("ArenaFrame", a); }
void ArenaLobbyTick() { Called("ArenaLobbyTick"); }
void ArenaLobbyClick(int a, int b) { Called("ArenaLobbyClick", a, b); }
void ResetArenaLobby() { Called("ResetArenaLobby"); }
void DrawArenaLobbyScreen() { Called("DrawArenaLobbyScreen"); }
void DrawArenaGames() { Called("DrawArenaGames"); }
void DrawLobbyPlayers() { Called("DrawLobbyPlayers"); }
void RedrawArenaStatus() { Called("RedrawArenaStatus"); }
void SetArenaRedrawView() { Called("SetArenaRedrawView"); }
void ClearTeamChoicePlayers() { Called("ClearTeamChoicePlayers"); }
void DrawTeamChoiceScreen() { Called("DrawTeamChoiceScreen"); }
void TeamChoiceClick(int a, int b) { Called("TeamChoiceClick", a, b); }
void DrawMatchResult() { Called("DrawMatchResult"); }

} // namespace fwd
