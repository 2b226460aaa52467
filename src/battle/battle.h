#pragma once
// The party battle's calls that other subsystems make.

// Rebuilds the battle screen after the equipment screen opened over it and makes it current.
void EnterBattleScreen();
// Redraws one party panel of the battle screen (0 to 5); with show set it reaches the display.
void DrawPartyPanel(int panel, int show);
