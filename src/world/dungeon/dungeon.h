#pragma once
// The dungeon's calls that other subsystems make.

// Rebuilds the dungeon screen after one of its sub-screens and makes it current.
void ReturnToDungeonScreen();
// Redraws party slot n (0 to 5) of the dungeon screen's panel; with flush it reaches the display.
void DrawDungeonPartySlot(int n, int flush);
