#pragma once
// The per-frame work of the idle loop: carets, held arrows, battle events, the arena scene,
// lobby ticks, tavern chatter and drinks, palette cycling.

#include <array>
#include <cstdint>

extern int32_t g_drunkenness;
extern int32_t g_drinkOrdered;
extern int32_t g_paletteCycling;
extern const std::array<const char*, 79> g_tavernChatter;

void RunFrameWork();
