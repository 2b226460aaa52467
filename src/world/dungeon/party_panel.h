#pragma once
// The party records (g_party, g_inParty, g_ownPartySlot in common/world_state.h) as the dungeon
// clears them, and the panel at the right edge of the dungeon screen with each member's name,
// health and essence. The own slot shows the own character.

void ClearPartySlot(int slot);
void ClearParty();
// Slots before the first empty one; the own slot always counts as filled.
int CountPartySlotsBeforeGap();
void DrawDungeonPartySlot(int slot, int flush);
void DrawDungeonPartyPanel(int flush);
// Redraws the own slot when the dungeon screen is up.
void RedrawOwnPartySlot();
// The fill width of a bar, 0..91.
int PartyBarWidth(int value, int maximum);
