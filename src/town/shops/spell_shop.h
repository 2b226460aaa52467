#pragma once
// The spell shop: the open spell book of the wizards' study with the spells the character may
// learn now and the spells it knows, animated pointing hands at the scroll arrows and beside the
// chosen row, and the host's answers to learning and selling.

#include <cstdint>
#include <vector>

#include "common/program.h"
#include "town/shops/shops.h"

extern int32_t g_learnOffset;
extern int32_t g_sellOffset;
extern int16_t g_selectedLearnSpell;
extern int16_t g_selectedSellSpell;
extern int32_t g_maxKnownSpells;
// The screen with the book drawn (kit image order), to clear list and status areas from.
extern std::vector<uint8_t> g_spellShopPicture;

// Rows shown per list.
constexpr int kSpellRowsShown = 14;

void RefreshSpellShop();

void ResetSpellShop();
void RedrawLearnList();
void RedrawSellList();
void DrawLearnHeading();
void DrawSellHeading();
void DrawLearnRow(int x, int y, int spellId);
void DrawSellRow(int x, int y, int spellId);
bool IsInSpellRow(int y, int row);
void SelectLearnRow(int row);
void SelectSellRow(int row);
// Wisdom / 3 + level / 10, at most 30; also kept in g_maxKnownSpells.
int ComputeMaxKnownSpells();
void DrawSpellShopStatus();
void RedrawSpellShopStatus();
void UpdateSpellListArrows();

void HandleResSpellLearn(const uint8_t* payload, int length);
void HandleResSpellSell(const uint8_t* payload, int length);
