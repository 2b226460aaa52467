// The card game is not built yet: the lobby lists no tables, so none is ever selected.

#include "town/cards/cards.h"

int32_t g_cardSeatRequestPending = 0;
int32_t g_cardSelectedTable = -1;

void CardTableScreenInit() {}
void CardTableClick(int, int) {}
void CardLobbyScreenInit() {}
void CardSelectTableRow(int, int) {}
void RegisterCardsHostMessages() {}
