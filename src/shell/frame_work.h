#pragma once
// The per-frame work of the idle loop: carets, held arrows, battle events, the arena scene,
// lobby ticks, tavern chatter and drinks, palette cycling.

#include <array>
#include <cstdint>

// The drunkenness, the ordered drink and its timer, the palette cycling flag: the tavern's.
#include "town/tavern/tavern.h"

extern const std::array<const char*, 79> g_tavernChatter;

extern ClockPair g_chatterTimer;
extern ClockPair g_cycleTimer;

void RunFrameWork();
