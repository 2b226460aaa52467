// The town's group that is not built yet: cards.

#include "standins.h"
#include "town/cards/cards.h"

using standin::Record;

int32_t g_cardSeatRequestPending = 0;
int32_t g_cardSelectedTable = -1;
void CardTableScreenInit() { Record("CardTableScreenInit"); }
void CardTableClick(int x, int y) { Record("CardTableClick", x, y); }
void CardLobbyScreenInit() { Record("CardLobbyScreenInit"); }
void CardSelectTableRow(int x, int y) { Record("CardSelectTableRow", x, y); }
void RegisterCardsHostMessages() {}
