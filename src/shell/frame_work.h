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
// The palette cycling's step: one per frame of a 60 Hz display. Each step repaints the whole
// screen; the loop sleeps until deadlines, so a shorter step would repaint for frames the
// display never shows (1 ms: a thousand times a second).
inline constexpr int32_t kPaletteCycleMs = 17;

void RunFrameWork();
