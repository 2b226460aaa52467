#pragma once
// The game module's scripts: the triggers run for the dungeon's moves, the battle's victory and
// the House of Elders, the script flags the host changes, and the conversations with the
// characters of the module (screen 24).

#include <cstdint>

// 0 no trigger matched; 1 and 2 ended; 3 teleported; -1 leave the dungeon; -2 died; -4
// suspended.
int RunScriptTrigger(int x, int y, int level, int event, int argument);

// The host sets or clears one of the own character's script flags (FlagChange, answered with
// FlagAck).
void HandleFlagChange(const uint8_t* payload, int length);
void RegisterScriptHostMessages();

// Not built yet (pending.cpp).
void DrawNpcScreen();
void NpcScreenClick(int x, int y);
