// The arena, not built yet.

#include "arena/arena.h"
#include "standins.h"

using standin::Answer;
using standin::Record;

// standin::Reset() does not touch this variable, so a test that changes it must put -1 back
// itself.
int32_t g_chosenTeam = -1;
// Returns the test's setting, false after Reset(), and is not recorded, so asking leaves Trace()
// unchanged.
bool ArenaSpellListOpen() { return Answer().arenaSpellListOpen; }
// The second number defaults to 0, so key 99 traces as "ArenaKeyDown(99,0)".
void ArenaKeyDown(int key) { Record("ArenaKeyDown", key); }
void ArenaMouseMove(int x, int y) { Record("ArenaMouseMove", x, y); }
void ArenaCastClick(int x, int y) { Record("ArenaCastClick", x, y); }
void ArenaScreenClick(int x, int y) { Record("ArenaScreenClick", x, y); }
void ArenaFrame(int active) { Record("ArenaFrame", active); }
void ArenaLobbyTick() { Record("ArenaLobbyTick"); }
void ArenaLobbyClick(int x, int y) { Record("ArenaLobbyClick", x, y); }
void ResetArenaLobby() { Record("ResetArenaLobby"); }
void DrawArenaLobbyScreen() { Record("DrawArenaLobbyScreen"); }
void DrawArenaGames() { Record("DrawArenaGames"); }
void DrawLobbyPlayers() { Record("DrawLobbyPlayers"); }
void RedrawArenaStatus() { Record("RedrawArenaStatus"); }
void SetArenaRedrawView() { Record("SetArenaRedrawView"); }
void ClearTeamChoicePlayers() { Record("ClearTeamChoicePlayers"); }
void DrawTeamChoiceScreen() { Record("DrawTeamChoiceScreen"); }
void TeamChoiceClick(int x, int y) { Record("TeamChoiceClick", x, y); }
void DrawMatchResult() { Record("DrawMatchResult"); }
void ReenterArenaScreen() { Record("ReenterArenaScreen"); }
// Empty and unrecorded, so registering messages at start-up adds nothing to a trace that a test
// compares in full.
void RegisterArenaHostMessages() {}
