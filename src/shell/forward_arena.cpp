/*
 * Lets the shell reach the arena through the fwd namespace, each wrapper passing its call to the
 * global function of the same name. The leading :: matters, because without it a wrapper would
 * find itself first and recurse.
 */
#include "arena/arena.h"
#include "shell/forward.h"

namespace fwd {

bool ArenaSpellListOpen() { return ::ArenaSpellListOpen(); }
void ArenaKeyDown(int key) { ::ArenaKeyDown(key); }
void ArenaMouseMove(int x, int y) { ::ArenaMouseMove(x, y); }
void ArenaCastClick(int x, int y) { ::ArenaCastClick(x, y); }
void ArenaScreenClick(int x, int y) { ::ArenaScreenClick(x, y); }
void ArenaFrame(int active) { ::ArenaFrame(active); }
void ArenaLobbyTick() { ::ArenaLobbyTick(); }
void ArenaLobbyClick(int x, int y) { ::ArenaLobbyClick(x, y); }
void ResetArenaLobby() { ::ResetArenaLobby(); }
void DrawArenaLobbyScreen() { ::DrawArenaLobbyScreen(); }
// The global drawers behind this and the next wrapper take an argument; the shell's version fixes
// it at 0.
void DrawArenaGames() { ::DrawArenaGames(0); }
void DrawLobbyPlayers() { ::DrawLobbyPlayers(0); }
void RedrawArenaStatus() { ::RedrawArenaStatus(); }
void SetArenaRedrawView() { ::SetArenaRedrawView(); }
void ClearTeamChoicePlayers() { ::ClearTeamChoicePlayers(); }
void DrawTeamChoiceScreen() { ::DrawTeamChoiceScreen(); }
void TeamChoiceClick(int x, int y) { ::TeamChoiceClick(x, y); }
void DrawMatchResult() { ::DrawMatchResult(); }

} // namespace fwd
