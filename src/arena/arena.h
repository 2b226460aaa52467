#pragma once
// The team arena: the lobby, the team choice, the arena map with its scene and the match
// results. The chat's team target is g_messageTarget (common/program.h).

#include <cstdint>

// The team chosen on the team-choice screen, -1 none yet.
extern int32_t g_chosenTeam;

// Not built yet (pending.cpp).
bool ArenaSpellListOpen();
void ArenaKeyDown(int key);
void ArenaMouseMove(int x, int y);
void ArenaCastClick(int x, int y);
void ArenaScreenClick(int x, int y);
// The arena scene's frame; active 0 while the window is inactive or the equipment is up.
void ArenaFrame(int active);
void ArenaLobbyTick();
void ArenaLobbyClick(int x, int y);
void ResetArenaLobby();
void DrawArenaLobbyScreen();
void DrawArenaGames();
void DrawLobbyPlayers();
void RedrawArenaStatus();
void SetArenaRedrawView();
void ClearTeamChoicePlayers();
void DrawTeamChoiceScreen();
void TeamChoiceClick(int x, int y);
void DrawMatchResult();
// Rebuilds the arena screen after the equipment screen opened over it and makes it current.
void ReenterArenaScreen();
void RegisterArenaHostMessages();
