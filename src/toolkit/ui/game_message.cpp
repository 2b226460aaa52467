#include "toolkit/ui/game_message.h"

// Stand-in until the chat entry and the message dialog exist: the text is dropped.
void ShowGameMessage(const char* /*text*/, int /*colour*/) {}
