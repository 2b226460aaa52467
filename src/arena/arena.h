#pragma once
// The team arena as the rest of the client calls it: the arena screen's input and per-frame work,
// its rebuild after the equipment screen, the lobby, the team choice, the match result and the
// host's arena messages.

#include <cstdint>

#include "arena/arena_lobby.h"
#include "arena/arena_messages.h"
#include "arena/team_choice.h"

bool ArenaSpellListOpen();
void ArenaKeyDown(int key);
void ArenaMouseMove(int x, int y);
void ArenaCastClick(int x, int y);
void ArenaScreenClick(int x, int y);
// The arena scene's frame; active 0 while the window is inactive or the equipment is up.
void ArenaFrame(int active);
void RedrawArenaStatus();
void SetArenaRedrawView();
// Rebuilds the arena screen after the equipment screen opened over it and makes it current.
void ReenterArenaScreen();
// Claims the arena's host messages (the shell's start-up list calls it).
void RegisterArenaHostMessages();
