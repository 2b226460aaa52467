#pragma once
// The dungeon screen (screen 12) as its sub-screens see it.

// Rebuilds screen 12 after one of its sub-screens (equipment, map viewer, conversation, battle)
// and makes it current.
void ReturnToDungeonScreen();
