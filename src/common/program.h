#pragma once
// What every layer of the client may call or read: the orderly end of the program with its exit
// text and the screen switch. The shell defines them.

// ---- The orderly end ------------------------------------------------------------------------
// The text shown after the window is gone; null when none was set.
extern const char* g_exitMessage;

void QuitGame();
// Sets g_exitMessage (overwriting an earlier text) and quits.
void QuitGameWith(const char* text);
// Sets g_exitMessage only when none is set yet, then quits.
void QuitGameIfFirst(const char* text);

// ---- Screens --------------------------------------------------------------------------------
// The change of the current screen (fade out, draw, fade in, flush the input).
void SwitchScreen(int screen);
