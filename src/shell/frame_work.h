#pragma once
// The per-frame work of the idle loop: carets, held arrows, battle events, the arena scene,
// lobby ticks, tavern chatter and drinks, palette cycling.

#include <array>
#include <cstdint>

extern int32_t g_drunkenness;
extern int32_t g_drinkOrdered;
extern int32_t g_paletteCycling;
extern const std::array<const char*, 79> g_tavernChatter;

// A one-shot countdown on the process clock (ClockTimerElapsed): a positive counter arms it.
struct ClockPair {
    int32_t counter;
    int32_t lastClock;
};
extern ClockPair g_chatterTimer;
// The tavern's barkeep shares this one.
extern ClockPair g_drinkTimer;
extern ClockPair g_cycleTimer;

void RunFrameWork();
