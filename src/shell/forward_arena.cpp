#include "shell/forward.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

bool ArenaSpellListOpen() { return false; }
int ArenaMessageTarget() { return 0; }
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

} // namespace fwd
