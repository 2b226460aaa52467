#pragma once
// The party battle on its 12 by 12 grid, as the rest of the client meets it: the battle screen's
// input and per-frame work, the way back from the equipment screen, the host's battle messages,
// the battle block of a request, the tooltips, and what the arena and the town share (the
// combatant slots, the animation files and their palette, the attack types, the cell turns).

#include "battle/battle_data.h"
#include "battle/battle_flow.h"
#include "battle/battle_screen.h"
#include "battle/event_queue.h"
#include "battle/terrain.h"
#include "platform/win/win.h"

// The shell's calls on screen 17.
bool BattleSpellListOpen();
// A navigation key (keypad keys already turned into their navigation keys): the moves, the
// weapon and the attack type.
void BattleKey(UINT vk);
// The per-frame work: the pressed buttons' tick, the event queue, the hover box.
void BattleFrame();
// The own party panel again while the battle screen is up (the character refresh).
void RedrawOwnBattlePanel();
void RegisterBattleHostMessages();
