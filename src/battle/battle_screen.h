#pragma once
// The battle screen (17): the battlefield, the message log, six party panels, the turn status,
// the movement pad, the weapon and spell buttons, the attack type box, the statistics and
// inventory buttons; target selection, every click and key, the tooltips and the sheet.

#include <array>
#include <cstdint>

#include <memory>

#include "battle/battle_shared.h"
#include "common/char_record.h"
#include "toolkit/util/util.h"

// Layout.
struct BattleRect {
    int minx, miny, maxx, maxy;
    bool Contains(int x, int y) const { return x >= minx && x <= maxx && y >= miny && y <= maxy; }
};
constexpr std::array<BattleRect, 6> kPartyPanels = {{{5, 396, 95, 435},
                                                     {5, 437, 95, 473},
                                                     {98, 396, 188, 435},
                                                     {98, 437, 188, 473},
                                                     {191, 396, 281, 435},
                                                     {191, 437, 281, 473}}};
constexpr BattleRect kTurnStatusBox{407, 314, 551, 328};
constexpr BattleRect kWeaponButton{565, 322, 621, 386};
constexpr BattleRect kSpellButton{565, 395, 621, 459};
constexpr BattleRect kAttackTypeBox{408, 457, 552, 471};
constexpr BattleRect kStatisticsButton{293, 400, 332, 447};
constexpr BattleRect kInventoryButton{342, 400, 381, 447};
constexpr int kPadWidth = 47, kPadHeight = 52;
// Lower-left corners of the pad: 0 turn left, 1 forward, 2 turn right, 3 step left, 4 back,
// 5 step right.
constexpr std::array<std::array<int, 2>, 6> kPadCorners = {
    {{409, 390}, {457, 390}, {505, 390}, {409, 449}, {457, 449}, {505, 449}}};
constexpr int kLogLeft = 398, kLogRight = 633, kLogTop = 5, kLogBottom = 303;

// Screen state.
struct HoverBoxState {
    int shown = 0;
    int phase = 0; // 1 while drawn
    int x = 0, y = 0;
    int width = 32, height = 32;
    TickTimer blink{};
    int lastX = -1, lastY = -1;
};
extern HoverBoxState g_hoverBox;
extern int32_t g_sheetOpen;
struct ButtonState {
    int pressed = 0;
    TickTimer timer{};
};
extern std::array<ButtonState, 10> g_battleButtons;
extern std::unique_ptr<SpellList> g_battleSpellList;
void OpenBattleSpellList();

void DrawBattleBackground();
void DrawPartyPanel(int panel, int show);
void DrawPartyPanels(int show);
void DrawTurnStatus(int show);
void DrawBattlePanels();
// A new message log with the chat history, the background with its rooms, the palette, the
// panels and the log: what the battle start and the way back from the equipment screen draw.
void DrawBattleScreen();
void DrawAllCombatants();
// The bar length of a value against its maximum: 0 to 52.
int BarLength(int32_t value, int32_t maximum);

void ComputeBattleReach(int x, int y, int facing, int range, int includeSelf);
// The reach of the weapon, or in cast mode of the spell waiting for its target, from the own
// combatant.
void ComputeOwnReach();
int IsCellTargetable(int px, int py, int* x, int* y);
int BattleLineOfSight(int x0, int y0, int x1, int y1);
void LimitReachByDistance(int x, int y, int limit);
int IsCellWalkable(int x, int y);

void BattleMouseMove(int px, int py);
void RefreshBattleHover();
void SetHoverBox(int x, int y, int width, int height);
void ClearHoverBox();
void BattleHoverTick();
void ShowHoverBox();
void HideHoverBox();
void HideHoverForAnim();
void ShowHoverAfterAnim();

void UseBattleAction();
void AbortSpell();
void AbortSpellIfCasting();
// The three cases of casting a chosen spell: too little essence, at once, or cast mode.
void CastChosenSpell(int spellId);
void BattleScreenClick(int px, int py);
void BattleCastClick(int px, int py);

void BattleKeyWeapon();
void BattleKeyAttackType();
void BattleKeyTurnLeft();
void BattleKeyForward();
void BattleKeyTurnRight();
void BattleKeyStepLeft();
void BattleKeyBack();
void BattleKeyStepRight();

void PressBattleButton(int button);
void BattleButtonTick();
void ClearButtonStates();
void LoadButtonSprites();

int BattleTipHitTest(int px, int py);
const char* BattleTipText(int id);
int BattlePanelTipHitTest(int px, int py);
const char* BattlePanelTipText(int id);

void SaveSheetBackground();
void DrawCharacterSheet(const CharRecord& record, int show);
void RestoreSheetBackground();

void LeaveBattleScreen();
void EnterBattleScreen();
