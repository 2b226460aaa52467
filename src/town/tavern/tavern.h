#pragma once
// The taverns: their ids, pictures and signs, the entry asked of the host, the drinks, the
// bard's song menu (g_songMenuOpen, common/program.h) and the patrons at their seats.

#include <cstdint>

#include "platform/win/win.h"
#include "toolkit/util/util.h"

// The taverns the town's hot spots lead to.
enum : int {
    TAVERN_GOLDEN_SKULL = 0,
    TAVERN_ROUGHHOUSE = 1,
    TAVERN_CASTLE_CREEP = 2,
    TAVERN_STRANGE = 3,
    TAVERN_COMMON_ROOM = 4,
    TAVERN_NOBLES_PARLOR = 9,
};

// The tavern the player is in or asks for.
extern const char* g_tavernPicture;
extern const char* g_tavernText;
// Drinks: how drunk the player is, a drink on its way and its delay (the per-frame work serves
// both).
extern int32_t g_drunkenness;
extern int32_t g_drinkOrdered;
extern ClockPair g_drinkTimer;
// The Strange Tavern's palette cycling: set when its entry is asked for, cleared on leaving.
extern int32_t g_paletteCycling;

// Asks the host to let the player into a tavern (one of the ids above); the switch waits for its
// answer, with clicks blocked.
void RequestTavernEntry(int tavern);

// Not built yet (pending.cpp).
void EnterTavern();
// 1 when the click leaves the tavern.
int TavernClick(int x, int y, HWND window);
void RedrawPatrons();
// how: 0 the bard plays the chosen song, 1 cancelled.
void CloseSongMenu(int how);
void SongMenuMouseMove(int x, int y);
void RegisterTavernHostMessages();
