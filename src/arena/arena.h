#pragma once
// The team arena's calls that other subsystems make.

// Rebuilds the arena screen after the equipment screen opened over it and makes it current.
void ReenterArenaScreen();
