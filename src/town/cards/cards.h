#pragma once
// The card game: the lobby of the gambling hall's tables and the table itself.

#include <cstdint>

// A seat request waits for the host's answer; the lobby's clicks are ignored meanwhile.
extern int32_t g_cardSeatRequestPending;
// The table selected in the lobby, -1 none.
extern int32_t g_cardSelectedTable;

// Not built yet (pending.cpp).
void CardTableScreenInit();
void CardTableClick(int x, int y);
void CardLobbyScreenInit();
void CardSelectTableRow(int x, int y);
void RegisterCardsHostMessages();
