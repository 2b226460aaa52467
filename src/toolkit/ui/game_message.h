#pragma once
// The usual way to tell the player something during play: every text is kept in the chat history
// and shown in the chat box, a message dialog or the waiting queue, by screen.

void ShowGameMessage(const char* text, int colour);
