#pragma once
// The screen manager: the switch from one numbered screen to another and the drawing of each
// screen's background and fixed content.

#include "common/program.h"

// What SwitchScreen and DrawScreen (common/program.h) do once the shell's calls are in.
void ShellSwitchScreen(int screen);
void ShellDrawScreen(int screen);
// Whether the mailbox was visited since start-up (the first visit asks for the mail list).
extern int g_coopFirstVisit;
extern int g_portraitOnEntry;
