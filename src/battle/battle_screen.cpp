/*
 * Draws the battle screen and turns mouse and key input on it into combat actions. A click goes
 * first to whatever covers the field (chat entry, character sheet, spell list), then to the
 * buttons, the grid and the movement pad; an action that counts ends in UseBattleAction, which
 * uses up the turn. g_battleReach holds the squares that may be targeted and must be recomputed
 * after a change of position, weapon or cast mode, since hovering reads it and a grid click takes
 * its target from the hover box. Pictures are composed on the work page and then pasted to the
 * window.
 */
#include "battle/battle_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/anim_engine.h"
#include "battle/battle_data.h"
#include "battle/battle_flow.h"
#include "battle/combat.h"
#include "battle/event_queue.h"
#include "battle/terrain.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/spells.h"
#include "common/world_state.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "town/chars/char_card.h"
#include "world/dungeon/dungeon.h"

// Two flags work together here: shown means a target is selected, phase means its outline is
// painted at this moment of the blinking. lastX and lastY keep the square under the mouse at the
// last move, -1 for none.
HoverBoxState g_hoverBox;
// Non-zero while the character sheet covers the field; the next click closes it and does nothing
// else.
int32_t g_sheetOpen = 0;
// Indices 0 to 5 are the movement pad in the order of kPadCorners, 7 is the weapon button.
std::array<ButtonState, 10> g_battleButtons{};
// Set while the spell list is open; it then receives the clicks, and hovering is off.
std::unique_ptr<SpellList> g_battleSpellList;

namespace {

constexpr int kWeaponButtonIndex = 7;
constexpr int kSheetLeft = 10, kSheetBottom = 284, kSheetWidth = 294, kSheetHeight = 274;
constexpr int kCaption = 251;
constexpr int kWeaponSlot = 3;

// The pixels under the character sheet, one byte each, kept from opening to closing.
std::array<uint8_t, kSheetWidth * kSheetHeight> g_sheetBackground{};
// One buffer serves all tips: a hit test writes it and returns 100, and the text function hands it
// out for that id.
char g_tipText[120] = {};

void Paste(int minx, int maxx, int miny, int maxy) {
    BeginCursorOverlay();
    // The destination is given by its lower left corner, so minx and maxy put the area at the same
    // place in the window.
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    EndCursorOverlay();
}

void Print(int x, int y, int colour, const char* text) {
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(g_fontSmall, text, static_cast<int>(std::strlen(text)));
}

void PrintRight(int x, int y, int colour, const char* text) {
    // The justification is global drawing state. It is set back afterwards because Print relies on
    // left alignment.
    fg_justify(1, -1);
    Print(x, y, colour, text);
    fg_justify(-1, -1);
}

void PrintCentred(int x, int y, int colour, const char* text) {
    fg_justify(0, -1);
    Print(x, y, colour, text);
    fg_justify(-1, -1);
}

void FillRect(const BattleRect& r, int colour) {
    fg_setcolor(colour);
    fg_rect(r.minx, r.maxx, r.miny, r.maxy);
}

// True while an animation runs or events wait; new actions from the buttons and the pad are held
// off until then.
bool BusyOrWaiting() { return g_animBusy || HasPending(); }

bool OnBattleScreen() { return g_currentScreen == SCR_BATTLE; }

// The own combatant's square and facing (zeros before the battle has one).
void OwnSquare(int* x, int* y, int* facing) {
    const Combatant* c = OwnCombatant();
    *x = c ? c->x : 0;
    *y = c ? c->y : 0;
    *facing = c ? c->facing : 0;
}

bool RangedWeapon() {
    const int kind = OwnWeaponKind();
    return kind == ITEM_KIND_BOW || kind == ITEM_KIND_OIL_FLASK;
}

// The outline of the hover box in a colour, or put back from the battle background.
void HoverOutline(bool draw) {
    // Squares are 32 pixels wide and the grid starts at pixel 5, so square (2, 3) has its corner
    // at (69, 101). A 32-pixel box then ends at (101, 133).
    const int x1 = g_hoverBox.x * 32 + 5, y1 = g_hoverBox.y * 32 + 5;
    const int x2 = x1 + g_hoverBox.width, y2 = y1 + g_hoverBox.height;
    if (draw) {
        // The outline has its own colour while a spell is being aimed.
        fg_setcolor(g_castMode == 1 ? 251 : 247);
        fg_box(x1, x2, y1, y2);
    } else {
        // Restores just the four one-pixel edges. The position is a lower left corner, which is
        // why both upright edges start at y2 and extend upwards by the full height.
        RestoreScreenRect(x1, y1, x2 - x1 + 1, 1);
        RestoreScreenRect(x1, y2, x2 - x1 + 1, 1);
        RestoreScreenRect(x1, y2, 1, y2 - y1 + 1);
        RestoreScreenRect(x2, y2, 1, y2 - y1 + 1);
    }
    // The area is only queued here. WithOverlaysHidden flushes it, while the two animation hooks
    // leave that to their caller.
    QueueClippedRect(x1, x2, y1, y2);
}

void WithOverlaysHidden(void (*draw)()) {
    // Remembered once so that the same overlay that was hidden comes back: the chat entry if it is
    // open, otherwise the hover label.
    const bool chat = g_chatEntryOpen != 0;
    if (chat)
        HideChatEntry();
    else
        SuspendHoverLabel();
    draw();
    if (chat)
        RestoreChatEntry();
    else
        ResumeHoverLabel();
    FlushBlitList();
}

int PadButtonAt(int px, int py) {
    for (int b = 0; b < 6; ++b) {
        const int bx = kPadCorners[b][0], by = kPadCorners[b][1];
        // The table holds lower left corners, so a button extends upwards from by.
        if (px >= bx && px <= bx + kPadWidth && py >= by - kPadHeight && py <= by) return b;
    }
    return -1;
}

void ReleaseButton(int b) {
    // Puts the unpressed look back from the saved screen and pastes it. An index without a picture
    // just has its flag cleared.
    if (b < 6) {
        const int bx = kPadCorners[b][0], by = kPadCorners[b][1];
        RestoreScreenRect(bx, by, kPadWidth, kPadHeight);
        Paste(bx, bx + kPadWidth - 1, by - kPadHeight + 1, by);
    } else if (b == kWeaponButtonIndex) {
        RestoreScreenRect(565, 386, 56, 64);
        Paste(565, 620, 323, 386);
    }
    g_battleButtons[b].pressed = 0;
}

// Death on lava, water, a pit or outside the level, right after the step.
void DieOnDeadlyFloor() {
    if (g_inParty) MVDUPtyDrop();
    FreeBattleBuffers();
    ShowGameMessage("You have died.", 255);
    // Saved while g_dungeonLevel still names the level of the death; the level is replaced just
    // below, and the maps loaded later belong to the restored one.
    SaveLevelExploredMap(g_dungeonLevel);
    g_dungeonX = g_restoreX;
    g_dungeonY = g_restoreY;
    g_dungeonLevel = g_restoreLevel;
    g_facing = 1;
    g_encounterCounter = 0;
    MVDUPlrPlace();
    FadeToGrey(2);
    LoadLevelMap(g_dungeonLevel);
    LoadLevelExploredMap(g_dungeonLevel);
    // The character comes back with full health and essence, and the host is told of both.
    g_ownChar.health = g_ownChar.maxHealth;
    g_ownChar.essence = g_ownChar.maxEssence;
    MVDUHealthChange(0, 1);
    MVDUEssenceChange(0, 1);
    Sleep(1000);
    g_battlePending = 0;
    LeaveDungeon();
}

// The movement pad: returns 1 when the press cost an action, -1 when the battle is over.
int PadPress(int b) {
    const int own = g_battleParams.ownSlot;
    int x = 0, y = 0, facing = 0;
    // Moving gives up a spell that is being aimed, since its reach depends on the square and
    // facing.
    AbortSpellIfCasting();
    PressBattleButton(b);
    int counted = 0;
    if (b == 0 || b == 2) {
        if (b == 0) {
            QueueCombatSound(3);
            TurnLeft(own);
        } else {
            PlaySoundEffect("FOOTSTP1.WAV");
            TurnRight(own);
        }
        // Read after the turn, so the host receives the new facing.
        OwnSquare(&x, &y, &facing);
        MVDUBatMove(b == 0 ? 5 : 4, static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                    static_cast<uint8_t>(facing));
        counted = 1;
    } else {
        // Forward, step left, back, step right, with the move kinds the host knows them by.
        const int which = b == 1 ? 0 : b == 3 ? 2 : b == 4 ? 1 : 3;
        const int kind = b == 1 ? 0 : b == 3 ? 1 : b == 4 ? 3 : 2;
        OwnSquare(&x, &y, &facing);
        // Tells whether this step leads towards higher y. Facing 1 is up, 2 right, 3 down and 4
        // left, so a left step goes down when facing 4 and a right step when facing 2.
        const int south = which == 0   ? facing == 3
                          : which == 2 ? facing == 4
                          : which == 1 ? facing == 1
                                       : facing == 2;
        // Row 11 is the bottom row, and stepping down from it means leaving the battle. Without
        // permission to flee nothing is sent and no action is used.
        if (y == 11 && south) {
            if (!g_mayFlee) return 0;
            // Sent before FleeBattle, which changes the dungeon position and tears the battle
            // down.
            MVDUBatMove(static_cast<uint8_t>(kind), static_cast<uint8_t>(x),
                        static_cast<uint8_t>(y), static_cast<uint8_t>(facing));
            FleeBattle();
            return -1;
        }
        // Both tables follow the numbering of which: forward, back, left, right. A changed order
        // in one needs the same change in the other and in the expressions above.
        int (*can[])(int) = {CanStepForward, CanStepBack, CanStepLeft, CanStepRight};
        int (*step[])(int) = {StepForward, StepBack, StepLeft, StepRight};
        // A blocked step costs no action and sends nothing.
        if (can[which](own)) {
            PlaySoundEffect("FOOTSTP1.WAV");
            step[which](own);
            OwnSquare(&x, &y, &facing);
            MVDUBatMove(static_cast<uint8_t>(kind), static_cast<uint8_t>(x),
                        static_cast<uint8_t>(y), static_cast<uint8_t>(facing));
            PushFrontCombatSound(4);
            counted = 1;
        }
    }
    OwnSquare(&x, &y, &facing);
    // A value of -1 marks a deadly square. Being non-zero it counts as walkable in IsCellWalkable,
    // so the result of standing on it has to be checked here after the move.
    if (InGrid(x, y) && g_battleWalkable[x][y] == -1) {
        DieOnDeadlyFloor();
        return -1;
    }
    return counted;
}

void PrepareWeaponTip() {
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    const bool bare = weapon == nullptr || weapon->itemId == -1;
    std::snprintf(g_tipText, sizeof g_tipText, "Weapon: %s",
                  bare ? "Bare Hands" : ItemName(weapon->itemId));
}

bool PrepareSpellTip() {
    // With no last spell, or one no longer known, the old tip text stays and false tells the
    // caller to show nothing.
    if (g_lastSpell < 0 || !KnowsSpell(g_lastSpell)) return false;
    std::snprintf(g_tipText, sizeof g_tipText, "Last Spell: %s", SpellName(g_lastSpell));
    return true;
}

} // namespace

// ---- Drawing -----------------------------------------------------------------------------------

void DrawBattleBackground() {
    // The layers are drawn from back to front, with walls and corners over the lava and water.
    GetPcxPalette("COMBMAST.PCX", g_workPalette.data(), g_battleArchive);
    ShowPcxResource("COMBMAST.PCX", 9, g_battleArchive);
    DrawBattleLavaWater();
    DrawBattleWalls();
    DrawBattleCorners();
    InstallUiColors();
}

// Scales a value to a bar of at most 52 pixels, rounding down: 30 of 40 gives 39, while 1 of 100
// gives 0 and no bar. Values above the maximum stop at 52, and a value or maximum below 1 gives 0.
int BarLength(int32_t value, int32_t maximum) {
    if (value < 1 || maximum < 1) return 0;
    // The host's values may be large: the product needs more than 32 bits.
    return static_cast<int>(std::min<int64_t>(int64_t{value} * 52 / maximum, 52));
}

// Draws one party member, or a plain filled panel when the slot has no player in the user table.
// With show at 0 the result stays on the work page for a later paste of the whole screen.
void DrawPartyPanel(int panel, int show) {
    if (panel < 0 || panel >= static_cast<int>(kPartyPanels.size())) return;
    const BattleRect& r = kPartyPanels[panel];
    FillRect(r, 222);
    std::string name;
    int charClass = 0;
    int32_t health = 0, maxHealth = 0, essence = 0, maxEssence = 0;
    bool filled = false;
    // The own values come from the character record, since updates for the party table skip the
    // own slot.
    if (panel == g_ownPartySlot) {
        name = RecordText(g_ownChar.name);
        charClass = g_ownChar.charClass;
        health = g_ownChar.health, maxHealth = g_ownChar.maxHealth;
        essence = g_ownChar.essence, maxEssence = g_ownChar.maxEssence;
        filled = true;
    } else if (g_party[panel].playerIndex >= 0 &&
               g_party[panel].playerIndex < static_cast<int>(g_userTable.size())) {
        const PartySlot& p = g_party[panel];
        const PlayerRow& row = g_userTable[p.playerIndex];
        // The length is bounded by the field, so a name that fills it without a terminator is
        // still read within its array.
        name.assign(row.name, strnlen(row.name, sizeof row.name - 1));
        charClass = row.charClass;
        health = p.health, maxHealth = p.maxHealth;
        essence = p.essence, maxEssence = p.maxEssence;
        filled = true;
    }
    if (filled) {
        const int bx = r.minx + 2, by = r.miny - 3;
        // The name is printed in black one pixel lower and to the right, then in colour on top,
        // which gives it a shadow.
        Print(bx + 1, by + 16, 0, name.c_str());
        Print(bx, by + 15, GetNameColor(charClass), name.c_str());
        // Two frames, health above essence. The left and top edges get one colour and the right
        // and bottom edges black, so the frame looks raised.
        for (int top : {by + 18, by + 30}) {
            fg_setcolor(252);
            fg_rect(bx, bx + 56, top, top + 8);
            fg_setcolor(253);
            fg_move(bx, top + 8);
            fg_draw(bx, top);
            fg_draw(bx + 56, top);
            fg_setcolor(0);
            fg_draw(bx + 56, top + 8);
            fg_draw(bx, top + 8);
        }
        const int healthBar = BarLength(health, maxHealth);
        const int essenceBar = BarLength(essence, maxEssence);
        if (healthBar > 0) {
            fg_setcolor(244);
            fg_rect(bx + 2, bx + 2 + healthBar, by + 20, by + 24);
        }
        if (essenceBar > 0) {
            fg_setcolor(245);
            fg_rect(bx + 2, bx + 2 + essenceBar, by + 32, by + 36);
        }
        PrintRight(bx + 88, by + 27, 251, std::to_string(health).c_str());
        PrintRight(bx + 88, by + 40, 251, std::to_string(essence).c_str());
    }
    if (show) Paste(r.minx, r.maxx, r.miny, r.maxy);
}

void DrawPartyPanels(int show) {
    for (int p = 0; p < static_cast<int>(kPartyPanels.size()); ++p) DrawPartyPanel(p, show);
}

void DrawTurnStatus(int show) {
    FillRect(kTurnStatusBox, 0);
    char text[64];
    if (!g_yourTurn) {
        std::snprintf(text, sizeof text, "It's not your turn.");
    } else {
        const Combatant* own = OwnCombatant();
        // With 2 actions per turn and 1 used, the text says 1. An absent own combatant counts as
        // having no actions.
        std::snprintf(text, sizeof text, "You have %i actions left.",
                      (own ? own->actionsPerTurn : 0) - g_actionsUsed);
    }
    PrintCentred(479, 326, 251, text);
    if (show)
        Paste(kTurnStatusBox.minx, kTurnStatusBox.maxx, kTurnStatusBox.miny, kTurnStatusBox.maxy);
}

void DrawAttackType(int show) {
    FillRect(kAttackTypeBox, 0);
    Print(415, 469, 251, "Attack Type:");
    Print(479, 469, 251, AttackTypeName(g_attackType));
    if (show)
        Paste(kAttackTypeBox.minx, kAttackTypeBox.maxx, kAttackTypeBox.miny, kAttackTypeBox.maxy);
}

// Composes the full screen on the work page and leaves the paste to the caller. The log window is
// made new and filled from the chat history first, but drawn last because the background would
// cover it.
void DrawBattleScreen() {
    if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
    g_textWindow = new TextWindow(kLogLeft, kLogRight, kLogTop, kLogBottom);
    ReplayChatHistory();
    DrawBattleBackground();
    // This makes the real colours active at once, so callers that want to fade in set the colours
    // to black again afterwards.
    fg_setdacs(0, 256, g_workPalette.data());
    DrawBattlePanels();
    g_textWindow->Draw();
}

void DrawBattlePanels() {
    DrawPartyPanels(0);
    DrawAttackType(0);
    DrawTurnStatus(0);
}

// Repaints the figures after the screen was rebuilt by playing action 1 on each present slot, at
// its stored square and facing.
void DrawAllCombatants() {
    for (int slot = 0; slot <= kLastCombatantSlot; ++slot) {
        if (!g_combatantPresent[slot]) continue;
        const Combatant& c = g_combatants[slot];
        PlayCombatantAction(c.x, c.y, 1, slot, c.facing);
    }
    SetAllCanColours();
}

// ---- Target selection --------------------------------------------------------------------------

int IsCellWalkable(int x, int y) { return InGrid(x, y) && g_battleWalkable[x][y] != 0; }

// Walks the pixels of the line and returns 0 at the first square that is not walkable. Pixels are
// turned back into squares, and a run within one square is tested once; the start value of -100
// matches no square, so the first one is tested as well.
int BattleLineOfSight(int x0, int y0, int x1, int y1) {
    LineStepper line;
    line.Init(x0, y0, x1, y1);
    int lastX = -100, lastY = -100, px = 0, py = 0;
    while (line.Next(&px, &py) == 0) {
        const int sx = (px - 5) / 32, sy = (py - 5) / 32;
        if (sx == lastX && sy == lastY) continue;
        lastX = sx, lastY = sy;
        if (!IsCellWalkable(sx, sy)) return 0;
    }
    return 1;
}

// Distance is counted in steps along rows and columns, not diagonally, which cuts the corners off
// the fan built by ComputeBattleReach.
void LimitReachByDistance(int x, int y, int limit) {
    for (int sx = 0; sx < kGridSize; ++sx)
        for (int sy = 0; sy < kGridSize; ++sy)
            if (std::abs(x - sx) + std::abs(y - sy) > limit) g_battleReach[sx][sy] = 0;
}

// Rebuilds g_battleReach as a fan of squares in front of the combatant that are in sight. It stays
// empty for a melee weapon outside cast mode, so no square can then be hovered or targeted.
void ComputeBattleReach(int x, int y, int facing, int range, int includeSelf) {
    for (auto& column : g_battleReach) column.fill(0);
    if (!RangedWeapon() && g_castMode != 1) return;
    // A range of 99 opens the whole grid, whatever the facing and the walls.
    if (range == 99) {
        for (auto& column : g_battleReach) column.fill(1);
        return;
    }
    if (!InGrid(x, y) || facing < 1 || facing > 4) return;
    int fx = 0, fy = 0;
    // Sight starts at the middle of the side that is faced, not at the centre of the square.
    switch (facing) {
    case 1: fx = x * 32 + 21, fy = y * 32 + 5; break;
    case 2: fx = x * 32 + 36, fy = y * 32 + 21; break;
    case 3: fx = x * 32 + 21, fy = y * 32 + 36; break;
    case 4: fx = x * 32 + 5, fy = y * 32 + 21; break;
    }
    // At distance k the fan is 2k + 1 squares wide. From (5, 8) facing 1, k = 2 covers row 6,
    // columns 3 to 7. Once a row or column lies outside the grid all further ones do too, so the
    // loop stops.
    for (int k = 1; k <= range; ++k) {
        const int row = facing == 1 ? y - k : facing == 3 ? y + k : -1;
        const int column = facing == 2 ? x + k : facing == 4 ? x - k : -1;
        if ((facing == 1 || facing == 3) ? (row < 0 || row >= kGridSize)
                                         : (column < 0 || column >= kGridSize))
            break;
        for (int i = -k; i <= k; ++i) {
            const int sx = row >= 0 ? x + i : column;
            const int sy = row >= 0 ? row : y + i;
            if (!InGrid(sx, sy)) continue;
            g_battleReach[sx][sy] = BattleLineOfSight(fx, fy, sx * 32 + 21, sy * 32 + 21);
        }
    }
    // For range 3 the limit is 4 steps: in the third row squares up to 1 aside stay, those 2 or 3
    // aside are dropped.
    LimitReachByDistance(x, y, range + 1);
    if (includeSelf) g_battleReach[x][y] = 1;
}

// Takes the range from the spell being aimed, otherwise from the equipped weapon. Cast mode and
// spell must therefore be set before the call.
void ComputeOwnReach() {
    int x = 0, y = 0, facing = 0;
    OwnSquare(&x, &y, &facing);
    const SpellType* spell = FindSpell(g_castSpell);
    if (g_castMode == 1 && spell != nullptr)
        ComputeBattleReach(x, y, facing, spell->range, spell->targetFlag);
    else
        ComputeBattleReach(x, y, facing, GetEquippedWeaponRange(), 0);
}

int IsCellTargetable(int px, int py, int* x, int* y) {
    // The conversion must succeed first, because x and y index the reach grid.
    return BattlePixelToCell(px, py, x, y) && g_battleReach[*x][*y] != 0;
}

// ---- Hover box ---------------------------------------------------------------------------------

void ShowHoverBox() {
    if (!OnBattleScreen()) return;
    g_hoverBox.phase = 1;
    WithOverlaysHidden([] { HoverOutline(true); });
}

void HideHoverBox() {
    if (!OnBattleScreen() || !g_hoverBox.phase) return;
    g_hoverBox.phase = 0;
    WithOverlaysHidden([] { HoverOutline(false); });
}

// Erases the outline but leaves phase alone, so that ShowHoverAfterAnim knows to paint it again.
// Both may run with the overlays already handled by the caller.
void HideHoverForAnim() {
    if (g_hoverBox.shown && g_hoverBox.phase) HoverOutline(false);
}

void ShowHoverAfterAnim() {
    if (g_hoverBox.shown && g_hoverBox.phase) HoverOutline(true);
}

void SetHoverBox(int x, int y, int width, int height) {
    // The old outline is erased before the new position is stored, since erasing uses the stored
    // one.
    if (g_hoverBox.phase) HideHoverBox();
    if (!InGrid(x, y)) {
        g_hoverBox.shown = 0;
        return;
    }
    SetTimerMs(&g_hoverBox.blink, 500);
    g_hoverBox.shown = 1;
    g_hoverBox.x = x, g_hoverBox.y = y;
    g_hoverBox.width = width, g_hoverBox.height = height;
    ShowHoverBox();
}

// Forgets the target as well as the outline, so the next mouse move over the same square selects
// it anew.
void ClearHoverBox() {
    if (g_hoverBox.phase) HideHoverBox();
    g_hoverBox.shown = 0;
    g_hoverBox.phase = 0;
    g_hoverBox.lastX = g_hoverBox.lastY = -1;
}

// Toggles the outline each time the blink timer runs out, as long as a target is selected.
void BattleHoverTick() {
    if (!g_hoverBox.shown || !TimerElapsed(&g_hoverBox.blink)) return;
    if (g_hoverBox.phase)
        HideHoverBox();
    else
        ShowHoverBox();
}

void BattleMouseMove(int px, int py) {
    int x = 0, y = 0;
    if (IsCellTargetable(px, py, &x, &y)) {
        // Moving within the same square changes nothing and keeps the blinking steady.
        if (x == g_hoverBox.lastX && y == g_hoverBox.lastY && g_hoverBox.shown) return;
        if (g_battleSpellList || g_sheetOpen) return;
        const int slot = FindCombatantAt(x, y);
        // An empty square or a player gets a single-square box. A monster gets a box over all its
        // squares, starting at its own corner, so a click anywhere on it aims at that corner.
        if (slot == -1 || g_combatants[slot].playerIndex != -1) {
            SetHoverBox(x, y, 32, 32);
        } else {
            const Combatant& c = g_combatants[slot];
            SetHoverBox(c.x, c.y, CombatantWidth(slot) * 32, CombatantHeight(slot) * 32);
        }
        // The square under the mouse is kept, not the box corner, which can differ on a large
        // monster.
        g_hoverBox.lastX = x, g_hoverBox.lastY = y;
    } else if (g_hoverBox.shown) {
        ClearHoverBox();
    }
}

void RefreshBattleHover() {
    // The reach may have changed under a resting mouse, so the last square is forgotten and the
    // current position is tested again.
    g_hoverBox.lastX = g_hoverBox.lastY = -1;
    if (g_battleSpellList || g_sheetOpen || !g_yourTurn) return;
    int x = 0, y = 0;
    GetMousePosition(&x, &y);
    BattleMouseMove(x, y);
}

// ---- Actions -----------------------------------------------------------------------------------

void UseBattleAction() {
    // Counts the action, then either carries on or ends the turn on this side. With 2 actions per
    // turn the first leaves the hover active, and the second clears g_yourTurn.
    ++g_actionsUsed;
    ComputeOwnReach();
    const Combatant* own = OwnCombatant();
    if (own != nullptr && g_actionsUsed < own->actionsPerTurn) {
        DrawTurnStatus(1);
        RefreshBattleHover();
    } else {
        g_yourTurn = 0;
        ClearHoverBox();
        DrawTurnStatus(1);
    }
}

void AbortSpell() {
    // Cleared before the reach is computed, so that it falls back to the weapon's.
    g_castMode = 0;
    ComputeOwnReach();
    RefreshBattleHover();
    ShowGameMessage("Aborting spell.", 255);
}

void AbortSpellIfCasting() {
    if (g_castMode == 1) AbortSpell();
}

// Starts a spell from the list or the repeat click. A spell with a range below 1 goes off at once
// on the own square and uses an action; the others enter cast mode and wait for a click on the
// grid, which uses the action then.
void CastChosenSpell(int spellId) {
    const SpellType* spell = spellId >= 1 && spellId <= 70 ? FindSpell(spellId) : nullptr;
    if (spell == nullptr) return;
    char text[120];
    if (g_ownChar.essence < spell->essenceCost) {
        std::snprintf(text, sizeof text, "You don't have enough Magical Essence to cast %s.",
                      spell->name);
        ShowGameMessage(text, 255);
        return;
    }
    // Stored before ComputeOwnReach runs, which looks the spell up by this number.
    g_castSpell = static_cast<int16_t>(spellId);
    if (spell->range < 1) {
        int x = 0, y = 0, facing = 0;
        OwnSquare(&x, &y, &facing);
        StartOwnSpell(spellId, x, y);
        g_lastSpell = spellId;
        UseBattleAction();
        return;
    }
    g_castMode = 1;
    std::snprintf(text, sizeof text, "Cast %s where?", spell->name);
    ShowGameMessage(text, 255);
    ComputeOwnReach();
    RefreshBattleHover();
}

// While aiming, this click cancels the spell wherever it lands. Otherwise, over the spell button,
// it repeats the last spell; one that is no longer known is forgotten.
void BattleCastClick(int px, int py) {
    if (g_chatEntryOpen) return;
    if (g_castMode == 1) {
        AbortSpell();
        return;
    }
    if (g_battleSpellList || g_lastSpell < 0) return;
    if (!KnowsSpell(g_lastSpell)) {
        g_lastSpell = -1;
        return;
    }
    if (kSpellButton.Contains(px, py) && g_yourTurn && !BusyOrWaiting())
        CastChosenSpell(g_lastSpell);
}

// Handles one click from the topmost layer down. Branches that used an action set counted, and the
// single UseBattleAction at the end charges it.
void BattleScreenClick(int px, int py) {
    if (g_chatEntryOpen) return;
    if (g_sheetOpen) {
        RestoreSheetBackground();
        g_sheetOpen = 0;
        RefreshBattleHover();
        return;
    }
    if (g_battleSpellList) {
        if (g_battleSpellList->Click(px, py)) g_battleSpellList.reset();
        return;
    }
    int counted = 0;
    const bool mayAct = g_yourTurn && !BusyOrWaiting();
    int pad = -1;
    if (kWeaponButton.Contains(px, py) && mayAct) {
        AbortSpellIfCasting();
        // A ranged weapon needs a target, so its attack comes from a click on the grid and the
        // button does nothing.
        if (!RangedWeapon()) {
            PressBattleButton(kWeaponButtonIndex);
            StartOwnMeleeAttack(g_attackType);
            counted = 1;
        }
    } else if (kSpellButton.Contains(px, py) && mayAct) {
        AbortSpellIfCasting();
        ClearHoverBox();
        OpenBattleSpellList();
    } else if (kInventoryButton.Contains(px, py)) {
        if (g_yourTurn) {
            AbortSpellIfCasting();
            ClearHoverBox();
            // Going to the equipment screen uses no action, and the combatants stay loaded for the
            // return.
            LeaveBattleScreen();
        } else {
            ShowGameMessage("You must wait until it is your turn to go to the inventory screen",
                            251);
        }
    } else if (kStatisticsButton.Contains(px, py)) {
        if (g_yourTurn) {
            ClearHoverBox();
            // The pixels must be saved before the sheet is drawn over them.
            SaveSheetBackground();
            DrawCharacterSheet(g_ownChar, 1);
            g_sheetOpen = 1;
        } else {
            ShowGameMessage("You can only view your statistics during your turn.", 251);
        }
    } else if (kAttackTypeBox.Contains(px, py)) {
        CycleAttackType();
        DrawAttackType(1);
    } else if (px >= 5 && px <= 389 && py >= 5 && py <= 389) {
        // The hover box is shown only over a square within reach, so its presence takes the place
        // of a range check here.
        if (!g_yourTurn || !g_hoverBox.shown) return;
        const int tx = g_hoverBox.x, ty = g_hoverBox.y;
        if (g_castMode == 1) {
            StartOwnSpell(g_castSpell, tx, ty);
            g_lastSpell = g_castSpell;
            // Cast mode ends before the reach is recomputed, so the hover returns to the weapon's
            // squares.
            g_castMode = 0;
            ComputeOwnReach();
            RefreshBattleHover();
            counted = 1;
        } else if (OwnWeaponKind() == ITEM_KIND_OIL_FLASK) {
            StartOwnRangedAttack(g_attackType, tx, ty);
            ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
            // A throw uses up one flask. After the last one the slot is emptied and the attack
            // becomes a punch; UseBattleAction then recomputes the reach for the changed weapon.
            weapon->uses = static_cast<int16_t>(weapon->uses - 1);
            if (weapon->uses <= 0) {
                ClearItemSlot(weapon);
                g_attackType = kAttackPunch;
                g_lastWeaponKind = -1;
                DrawAttackType(1);
            }
            counted = 1;
        } else if (OwnWeaponKind() == ITEM_KIND_BOW) {
            StartOwnRangedAttack(g_attackType, tx, ty);
            counted = 1;
        }
    } else if (mayAct && (pad = PadButtonAt(px, py)) >= 0) {
        counted = PadPress(pad);
        // The battle is already gone at this point, so no action may be charged and nothing
        // redrawn.
        if (counted < 0) return;
    }
    if (counted) UseBattleAction();
}

void BattleKeyWeapon() {
    // Keys act as clicks on the matching spot and so pass the same checks. This one is ignored
    // while aiming, where a real click on the button would cancel the spell.
    if (g_castMode != 1) BattleScreenClick(565, 386);
}
void BattleKeyAttackType() { BattleScreenClick(409, 457); }
// The pad keys click the corner of their button, which PadButtonAt counts as inside.
void BattleKeyTurnLeft() { BattleScreenClick(kPadCorners[0][0], kPadCorners[0][1]); }
void BattleKeyForward() { BattleScreenClick(kPadCorners[1][0], kPadCorners[1][1]); }
void BattleKeyTurnRight() { BattleScreenClick(kPadCorners[2][0], kPadCorners[2][1]); }
void BattleKeyStepLeft() { BattleScreenClick(kPadCorners[3][0], kPadCorners[3][1]); }
void BattleKeyBack() { BattleScreenClick(kPadCorners[4][0], kPadCorners[4][1]); }
void BattleKeyStepRight() { BattleScreenClick(kPadCorners[5][0], kPadCorners[5][1]); }

// ---- Buttons -----------------------------------------------------------------------------------

void PressBattleButton(int b) {
    if (b < 0 || b >= static_cast<int>(g_battleButtons.size())) return;
    ButtonState& state = g_battleButtons[b];
    // A button that is already down is not drawn again; its 160 ms just start over, so quick
    // repeats keep it pressed.
    if (!state.pressed) {
        // The size test also covers a picture that was not loaded: the button is then marked
        // pressed without drawing.
        if (b < 6 && g_battlePictures.padPressed[b].size() == kPadWidth * kPadHeight) {
            const int bx = kPadCorners[b][0], by = kPadCorners[b][1];
            fg_move(bx, by);
            fg_putimage(g_battlePictures.padPressed[b].data(), kPadWidth, kPadHeight);
            Paste(bx, bx + kPadWidth - 1, by - kPadHeight + 1, by);
        } else if (b == kWeaponButtonIndex && g_battlePictures.weaponPressed.size() == 56 * 64) {
            fg_move(565, 386);
            fg_putimage(g_battlePictures.weaponPressed.data(), 56, 64);
            Paste(565, 620, 323, 386);
        }
        state.pressed = 1;
    }
    SetTimerMs(&state.timer, 160);
}

// Lets buttons spring back when their time is up.
void BattleButtonTick() {
    for (int b = 0; b < static_cast<int>(g_battleButtons.size()); ++b)
        if (g_battleButtons[b].pressed && TimerElapsed(&g_battleButtons[b].timer)) ReleaseButton(b);
}

void ClearButtonStates() { g_battleButtons.fill(ButtonState{}); }

// Draws two picture sheets onto the work page and cuts the pressed buttons out of it. This
// overwrites the page, so it must run before the battle screen is drawn.
void LoadButtonSprites() {
    ClearButtonStates();
    constexpr int kPictureAtPosition = 1 | 2 | 8;
    static constexpr int kCorners[6][2] = {{2, 56},  {50, 56},  {98, 56},
                                           {2, 115}, {50, 115}, {98, 115}};
    fg_move(0, 0);
    ShowPcxResource("CBUTDEP.PCX", kPictureAtPosition, g_battleArchive);
    for (int b = 0; b < 6; ++b) {
        std::vector<uint8_t>& block = g_battlePictures.padPressed[b];
        block.assign(kPadWidth * kPadHeight, 0);
        // The corners are lower left ones within the sheet, as fg_getimage reads upwards from the
        // current position.
        fg_move(kCorners[b][0], kCorners[b][1]);
        fg_getimage(block.data(), kPadWidth, kPadHeight);
    }
    fg_move(0, 0);
    ShowPcxResource("SBUTDEP.PCX", kPictureAtPosition, g_battleArchive);
    g_battlePictures.weaponPressed.assign(56 * 64, 0);
    // Row 63 is the bottom row of a picture 64 high that starts at row 0.
    fg_move(0, 63);
    fg_getimage(g_battlePictures.weaponPressed.data(), 56, 64);
}

// ---- Tooltips ----------------------------------------------------------------------------------

int BattlePanelTipHitTest(int px, int py) {
    if (kWeaponButton.Contains(px, py)) {
        PrepareWeaponTip();
        return 100;
    }
    if (kSpellButton.Contains(px, py)) return PrepareSpellTip() ? 100 : -1;
    return -1;
}

const char* BattlePanelTipText(int id) {
    return id == 100 ? g_tipText : "Error - you should not see this";
}

int BattleTipHitTest(int px, int py) {
    const int panel = BattlePanelTipHitTest(px, py);
    // A button settles the question even without a text, so the spell button with no last spell
    // does not fall through to the grid.
    if (panel >= 0 || kWeaponButton.Contains(px, py) || kSpellButton.Contains(px, py)) return panel;
    int x = 0, y = 0;
    if (!BattlePixelToCell(px, py, &x, &y)) return -1;
    const int slot = FindCombatantAt(x, y);
    if (slot == -1) return -1;
    std::snprintf(g_tipText, sizeof g_tipText, "%s", FormatTargetInfo(slot));
    return 100;
}

const char* BattleTipText(int id) { return BattlePanelTipText(id); }

// ---- Character sheet ---------------------------------------------------------------------------

void SaveSheetBackground() {
    fg_move(kSheetLeft, kSheetBottom);
    fg_getimage(g_sheetBackground.data(), kSheetWidth, kSheetHeight);
}

// Puts back what SaveSheetBackground kept, so it may run only after a save on the same screen.
void RestoreSheetBackground() {
    fg_move(kSheetLeft, kSheetBottom);
    fg_putimage(g_sheetBackground.data(), kSheetWidth, kSheetHeight);
    Paste(kSheetLeft, kSheetLeft + kSheetWidth, kSheetBottom - kSheetHeight, kSheetBottom);
}

void DrawCharacterSheet(const CharRecord& record, int show) {
    DrawCaptionFields(BattleSheetFields(record));
    // Set after the fields are drawn, so that later captions use the usual colour again.
    g_captionColour = kCaption;
    if (show) Paste(10, 304, 10, 284);
}

// ---- The equipment screen and back -------------------------------------------------------------

void LeaveBattleScreen() {
    if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
    SwitchScreen(SCR_EQUIPMENT);
}

void EnterBattleScreen() {
    ShowMouseCursor(0);
    FadeToBlack(1);
    g_currentScreen = SCR_BATTLE;
    fg_erase();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    DrawBattleScreen();
    static const std::array<uint8_t, 768> kBlack{};
    // DrawBattleScreen has just set the real colours; black hides the paste until the fade.
    fg_setdacs(0, 256, kBlack.data());
    DrawAllCombatants();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    FadeFromBlack(1, g_workPalette.data());
    ShowMouseCursor(1);
    FlushInputMessages();
    // The weapon may be a different one after the equipment screen, so the reach is computed
    // again.
    ComputeOwnReach();
}
