#pragma once
// The party battle as the rest of the client calls it: the battle screen's input and per-frame
// work, the way back from the equipment screen, the host's battle messages, the battle block of
// a request, and the tooltips.

#include "battle/battle_data.h"
#include "battle/battle_flow.h"
#include "battle/battle_screen.h"
#include "battle/event_queue.h"
#include "battle/terrain.h"
#include "platform/win/win.h"

// The battle's spell list is up.
bool BattleSpellListOpen();
// A key of the battle screen: the movement pad, the weapon and the attack type.
void BattleKey(UINT vk);
// The battle screen's per-frame work: the button ticks, the event queue and the hover.
void BattleFrame();
// Claims the battle's host messages and hands the request's sender the battle block's builder
// (the shell's start-up list calls it).
void RegisterBattleHostMessages();
