// The arena's calls of the shell, over the parts that own them.
#include "arena/arena.h"

#include "arena/arena_combat.h"
#include "arena/arena_map.h"
#include "arena/arena_scene.h"

bool ArenaSpellListOpen() { return g_arenaSpellList != nullptr; }

void ArenaFrame(int active) { g_arenaScene.Frame(active); }

void SetArenaRedrawView() { g_arenaRedrawView = 1; }
