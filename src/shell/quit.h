#pragma once
// The shell's side of the program-wide calls (common/program.h): the orderly end, the saving of
// the explored map before it, and the screen switch. WinMain puts them in first.

#include "common/program.h"

void InstallProgramCalls();

// What QuitGame does once the shell's calls are in: stop the sound, save the explored map in
// the dungeon screens, fade to black and close the game window; before the window exists, the
// connecting dialog shows the exit text and ends the start.
void ShellQuitGame();
void ShellSaveMapIfInDungeon();
