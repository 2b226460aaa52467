#pragma once
// The party battle on its 12 by 12 grid.

#include <cstdint>

#include "battle/battle_shared.h"
#include "platform/win/win.h"

// The own combatant may act.
extern int32_t g_yourTurn;

// Not built yet (pending.cpp).
bool BattleSpellListOpen();
void BattleKey(UINT vk);
void AbortSpellIfCasting();
void BattleMouseMove(int x, int y);
void BattleCastClick(int x, int y);
void BattleScreenClick(int x, int y);
// The battle screen's per-frame work: the event queue, the hover and button ticks.
void BattleFrame();
// Sets the palette entries of every loaded animation again (after the window was inactive).
void SetAllCanColours();
// Rebuilds the battle screen after the equipment screen opened over it and makes it current.
void EnterBattleScreen();
// Redraws one party panel of the battle screen (0 to 5); with show set it reaches the display.
void DrawPartyPanel(int panel, int show);
void RegisterBattleHostMessages();
