#pragma once
// The per-frame work of the idle loop: carets, held arrows, battle events, the arena scene,
// lobby ticks, tavern chatter and drinks, palette cycling.

#include <array>
#include <cstdint>

#include "toolkit/util/util.h"

// The tavern's drinks and palette cycling are the tavern's state (town/tavern/tavern.h).
extern const std::array<const char*, 79> g_tavernChatter;

// One-shot countdowns on the process clock (ClockTimerElapsed): a positive counter arms one.
extern ClockPair g_chatterTimer;
extern ClockPair g_cycleTimer;

void RunFrameWork();
