/*
 * Runs the arena battle screen: it builds the screen, tracks the square under the mouse, turns
 * clicks into messages to the host and plays the host's results as animations. Mouse moves and
 * RefreshArenaTarget feed EvaluateTarget, which records the square and whether it can be reached;
 * a click in the view fires or casts only at a valid one. Cast mode, the equipped weapon and the
 * own player's square and facing decide the reach, so code that changes the first two must call
 * RefreshArenaTarget afterwards. Spell results come back through ArenaSpellResult, where essence
 * is paid.
 */
#include "arena/arena_combat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arena/arena_draw.h"
#include "arena/arena_panels.h"
#include "arena/arena_scene.h"
#include "arena/team_choice.h"
#include "common/char_record.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/spells.h"
#include "common/world_state.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/audio/music.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text_window.h"
#include "world/dungeon/dungeon.h"

ArenaPoint g_arenaTarget{-1, -1};
// The own square and facing used for the last evaluation. EvaluateTarget compares them with the
// current ones, so a step or a turn re-tests the same tile.
ArenaTargetFrom g_arenaTargetFrom{-1, -1, 0};
// Set only when the tile passed ArenaInReach. g_arenaTarget also holds tiles out of reach, so test
// this flag before acting on it.
int32_t g_arenaTargetValid = 0;
int32_t g_arenaBlinkOn = 0;
TickTimer g_arenaBlinkTimer{};
int32_t g_arenaHighlightOn = 1;
// Three bytes for each of 256 colours, stored when the equipment button is clicked and put back by
// ReenterArenaScreen.
std::array<uint8_t, 768> g_arenaSavedPalette{};
std::unique_ptr<ArenaSpellList> g_arenaSpellList;

namespace {

constexpr int kWeaponSlot = 3;
constexpr int kBlinkMs = 250;
constexpr int kLogLeft = 398, kLogRight = 633, kLogTop = 5, kLogBottom = 303;
// Sent as both x and y when a spell names no square. In a host result, either coordinate at this
// value means the target player's own square is used.
constexpr int kNoSquare = 255;

// All four edges belong to the box, so 565 to 621 covers 57 columns. The order is both x bounds,
// then both y bounds.
struct Box {
    int minx, maxx, miny, maxy;
    bool Contains(int x, int y) const { return x >= minx && x <= maxx && y >= miny && y <= maxy; }
};
constexpr Box kWeaponBox{565, 621, 322, 386};
constexpr Box kSpellBox{565, 621, 395, 459};
constexpr Box kEquipmentButton{342, 381, 400, 447};
constexpr Box kButtonNine{293, 332, 400, 447};
constexpr Box kMessageTargetLine{408, 552, 313, 327};
constexpr Box kAttackTypeLine{408, 552, 457, 471};
constexpr Box kView{kArenaViewMin, kArenaViewMax, kArenaViewMin, kArenaViewMax};
// The movement pad's buttons by their lower-left corner, and the keys they stand for.
constexpr int kPadKeys[6] = {VK_HOME, VK_UP, VK_PRIOR, VK_LEFT, VK_DOWN, VK_RIGHT};

// The animation slots of the arena, in the order they load.
struct SlotFile {
    const char* file;
    int slot;
};
// ArenaMissileAttack and ArenaSpellResult name slots 146 to 154 and 156 as plain numbers, so a
// slot changed here must change there too.
constexpr SlotFile kArenaFiles[] = {
    {"ARROW.CAN", 156},  {"BOTTLE.CAN", 153}, {"EXPLODE.CAN", 155}, {"FBALL.CAN", 154},
    {"MRING1.CAN", 152}, {"MRING2.CAN", 151}, {"MRING3.CAN", 150},  {"MRING4.CAN", 149},
    {"MRING5.CAN", 148}, {"MRING6.CAN", 147}, {"ICE.CAN", 146},     {"QUESTOR.CAN", 10},
    {"MYSTIC.CAN", 11},  {"WARMAGE.CAN", 12}, {"WARRIOR.CAN", 13},  {"SCOUT.CAN", 14},
    {"BRIGAND.CAN", 15},
};

// The chat history is replayed only after the global points at the new window, since the new
// window starts without the earlier lines.
void NewTextWindow() {
    if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
    g_textWindow = new TextWindow(kLogLeft, kLogRight, kLogTop, kLogBottom);
    ReplayChatHistory();
}

// Gives -1 both when there is no slot and when the slot is empty, which is marked by an itemId of
// -1.
int WeaponKind() {
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    return weapon != nullptr && weapon->itemId != -1 ? weapon->itemKind : -1;
}

bool RangedWeapon() {
    const int kind = WeaponKind();
    return kind == ITEM_KIND_BOW || kind == ITEM_KIND_OIL_FLASK;
}

// Tests a copy, so that anything TimerElapsed writes to its timer leaves g_arenaMoveTimer as it
// was. Asking whether a move is due must not use up that move.
bool MoveTimerReady() {
    TickTimer copy = g_arenaMoveTimer;
    return TimerElapsed(&copy) != 0;
}

// The format must take exactly one string. Text beyond 199 characters is cut off.
void Say(int colour, const char* format, const char* what) {
    char text[200];
    std::snprintf(text, sizeof text, format, what);
    ShowGameMessage(text, colour);
}

// The tile under a screen point of the view.
ArenaPoint TileAt(int mx, int my) {
    // Adding the scroll turns a view position into a map position. The view starts at
    // kArenaViewMin on both axes, so the same offset serves x and y.
    return {FloorDiv(mx + g_arenaScroll.x - kArenaViewMin, kArenaTilePixels),
            FloorDiv(my + g_arenaScroll.y - kArenaViewMin, kArenaTilePixels)};
}

// Finds the tile under a screen point and tests whether the current spell or weapon reaches it. It
// returns early when neither the tile nor the own square and facing changed. Cast mode and weapon
// are not part of that comparison, so changes to them need RefreshArenaTarget, which spoils the
// stored x first.
void EvaluateTarget(int mx, int my, bool fromMouse) {
    if (!kView.Contains(mx, my)) {
        // Forgetting the tile makes the next move back into the view evaluate afresh, even on the
        // same tile as before.
        g_arenaTarget.x = -1;
        g_arenaTargetValid = 0;
        return;
    }
    const ArenaPoint tile = TileAt(mx, my);
    const ArenaPlayer& own = OwnArenaPlayer();
    if (tile.x == g_arenaTarget.x && tile.y == g_arenaTarget.y && own.x == g_arenaTargetFrom.x &&
        own.y == g_arenaTargetFrom.y && own.facing == g_arenaTargetFrom.facing)
        return;
    g_arenaTargetFrom = {own.x, own.y, own.facing};
    // With both left at 0 no tile passes: other tiles lie farther than 0 and the own tile needs
    // the self flag. This is the result for a melee weapon or a spell not known.
    int range = 0, self = 0;
    if (g_castMode == 1) {
        if (KnowsSpell(g_castSpell)) {
            const SpellType* spell = FindSpell(g_castSpell);
            range = spell->range;
            self = spell->targetFlag;
        }
    } else if (RangedWeapon()) {
        range = GetEquippedWeaponRange();
    }
    // Stored before the reach test, so an unreachable tile is remembered too and is not tested
    // again on each mouse move within it.
    g_arenaTarget = tile;
    if (!ArenaInReach(own.x, own.y, tile.x, tile.y, own.facing, range, self)) {
        g_arenaTargetValid = 0;
        return;
    }
    // A mouse move onto a new tile starts the blink in its lit phase, so the marker shows at once.
    // Evaluations made without a mouse move leave the rhythm alone.
    if (fromMouse) {
        SetTimerMs(&g_arenaBlinkTimer, kBlinkMs);
        g_arenaBlinkOn = 1;
    }
    g_arenaTargetValid = 1;
    g_arenaScene.MoveMarker(tile.x, tile.y);
}

// Nothing is sent or paid here; the cast goes out with the next click on a valid tile. Callers
// must refresh the target afterwards, because the reach now comes from the spell.
void EnterCastMode(int spell, const SpellType& type) {
    g_castMode = 1;
    g_castSpell = static_cast<int16_t>(spell);
    g_arenaHighlightOn = 1;
    Say(255, "Cast %s where?", type.name);
}

// A place is a button's lower-left corner, so each button covers 48 columns to the right and 53
// rows upwards: y 400 spans 348 to 400. The index found serves both Press and kPadKeys.
int PadButtonAt(int x, int y) {
    for (int b = 0; b < 6; ++b) {
        const ArenaButtonBar::Place& p = ArenaButtonBar::kPlaces[static_cast<size_t>(b)];
        if (x >= p.x && x <= p.x + 47 && y >= p.y - 52 && y <= p.y) return b;
    }
    return -1;
}

void PressButton(int k) {
    if (g_arenaButtons) g_arenaButtons->Press(k);
}

bool OwnTarget() {
    const ArenaPlayer& own = OwnArenaPlayer();
    return g_arenaTarget.x == own.x && g_arenaTarget.y == own.y;
}

// Sends a missile at the target square if the target is valid, both timers have run out and fewer
// than two moves are pending. The caller must have found a bow or flask equipped, as the flask
// branch uses the weapon slot without testing it.
void RangedClick(bool flask) {
    if (!g_arenaTargetValid || !MoveTimerReady() || !TimerElapsed(&g_arenaAttackTimer) ||
        g_arenaPendingMoves >= 2)
        return;
    // A shot restarts the move timer as well as the attack timer, so firing also delays the next
    // step.
    SetTimerMs(&g_arenaMoveTimer, static_cast<uint32_t>(g_arenaMovePeriod));
    SetTimerMs(&g_arenaAttackTimer, kArenaAttackPeriod);
    MVDUArenaMissile(static_cast<uint8_t>(g_attackType), static_cast<uint8_t>(g_arenaTarget.x),
                     static_cast<uint8_t>(g_arenaTarget.y));
    if (!flask) return;
    ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    // The flask is used up locally at once. From 2 uses it drops to 1 and stays equipped; from 1
    // it drops to 0, and the slot is cleared and the attack becomes a punch.
    weapon->uses = static_cast<int16_t>(weapon->uses - 1);
    if (weapon->uses > 0) return;
    ClearItemSlot(weapon);
    g_attackType = kAttackPunch;
    g_lastWeaponKind = -1;
    DrawAttackType(1);
    // The flask's range went with it, so the highlighted tile has to be tested again.
    RefreshArenaTarget();
}

} // namespace

// ---- Spell list --------------------------------------------------------------------------------

void ArenaSpellList::OnPick(int cancelled) {
    RestoreBackground(g_appActive != 0);
    if (cancelled) return;
    const int spell = SelectedId();
    const SpellType* type = spell >= 1 && spell <= 70 ? FindSpell(spell) : nullptr;
    if (type == nullptr) return;
    // Essence equal to the cost is enough. This only checks; the cost is taken in ArenaSpellResult
    // when the host's result arrives.
    if (g_ownChar.essence < type->essenceCost) {
        Say(255, "You don't have enough Magical Essence to cast %s.", type->name);
    } else if (type->range < 1) {
        MVDUArenaSpell(static_cast<uint16_t>(spell), kNoSquare, kNoSquare);
        g_lastSpell = spell;
    } else {
        EnterCastMode(spell, *type);
    }
    RefreshArenaTarget();
}

void OpenArenaSpellList() {
    EraseHoverLabel();
    // The shared pick list data has to be filled before the list is built on it.
    FillSpellPickList(400, 560, 310, 470);
    g_arenaSpellList = std::make_unique<ArenaSpellList>(&g_pickListData);
    g_arenaSpellList->Draw();
}

void DeleteArenaSpellList() { g_arenaSpellList.reset(); }

// ---- Screen building ---------------------------------------------------------------------------

void EnterArena() {
    g_arenaButtons = std::make_unique<ArenaButtonBar>();
    g_arenaButtons->LoadImages();
    ClearArenaPlayers();
    g_musicLoop = 1;
    StartArenaFrameTimer();
    PlayMusic("INCID4.MDS");
    ResetArenaMovement();
    SetTimerMs(&g_arenaBlinkTimer, kBlinkMs);
    g_arenaScene.Reset();
    g_gatesHeld = 0;
    g_arenaRedrawView = 0;
    g_arenaLastScroll = {-1, -1};
    g_arenaTarget = {-1, -1};
    g_arenaTargetValid = 0;
    g_arenaSpellList.reset();
    std::array<BYTE, 256> keys{};
    GetKeyboardState(keys.data());
    // With Num Lock off the numeric keypad gives VK_HOME, VK_UP and the like instead of digits,
    // the same keys the movement pad uses.
    keys[VK_NUMLOCK] = 0;
    SetKeyboardState(keys.data());
    g_frameWorkOn = 1;
    AllocScratchBuffer(kScratchBattleSize);

    const BattleParams& p = g_battleParams;
    // The zeroed array supplies the closing null when the name field is completely full, provided
    // that field is no longer than 16 bytes.
    char name[17] = {};
    std::memcpy(name, g_ownChar.name, sizeof g_ownChar.name);
    SetArenaPlayer(p.ownX, p.ownY, p.ownFacing, p.ownSlot, name, g_ownChar.charClass,
                   g_ownChar.race, g_ownChar.level, g_chosenTeam);
    // Centring needs the own player's row, so it must follow SetArenaPlayer.
    ArenaCenterView();

    const bool chat = g_chatEntryOpen != 0;
    if (chat) HideChatEntry();
    ClearCombatants();
    ClearParty();
    ResetAttackType();
    g_castMode = 0;
    g_castSpell = 0;

    ShowMouseCursor(0);
    LoadArenaTilePictures();
    fg_erase();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    NewTextWindow();
    GetPcxPalette("ARENMAST.PCX", g_workPalette.data(), g_arenaArchive);
    ShowPcxResource("ARENMAST.PCX", 1, g_arenaArchive);
    // Saved before the panels, text and view are drawn, so restoring a rectangle brings back the
    // bare picture without old contents.
    SaveScreen();
    InstallUiColors();
    fg_setdacs(0, 256, g_workPalette.data());
    RedrawArenaPanels();
    g_textWindow->Draw();
    int clip[4] = {0, 639, 0, 479};
    fg_getclip(&clip[0], &clip[1], &clip[2], &clip[3]);
    // Keeps tiles at the edge of the view from being drawn over the panels; the earlier clip
    // rectangle is put back afterwards.
    fg_setclip(kArenaViewMin, kArenaViewMax, kArenaViewMin, kArenaViewMax);
    DrawArenaView();
    fg_setclip(clip[0], clip[1], clip[2], clip[3]);
    if (chat) RestoreChatEntry();
    static const std::array<uint8_t, 768> kBlack{};
    // All colours go black before the paste, so the new picture is not seen until FadeFromBlack
    // brings up the working palette.
    fg_setdacs(0, 256, kBlack.data());
    ArenaPaste(0, 639, 0, 479);
    FadeFromBlack(1, g_workPalette.data());
    InitSharedPalette(0);
    g_currentScreen = SCR_ARENA_BATTLE;
    // The own class is among these; the own id names no slot of its own.
    for (const SlotFile& f : kArenaFiles) LoadCanFile(f.file, f.slot);
    SetAllCanColours();
    g_arenaScene.AddStillFigure(p.ownSlot);
    g_arenaScene.AddMarker(p.ownX + 1, p.ownY + 1);
    RefreshArenaTarget();
    ShowMouseCursor(1);
    FlushInputMessages();
}

// Rebuilds only what the equipment screen replaced: background, palette, text window and status.
// Players, scene and scroll are kept, so EnterArena must have run before.
void ReenterArenaScreen() {
    ShowMouseCursor(0);
    FadeToBlack(1);
    g_currentScreen = SCR_ARENA_BATTLE;
    // The map view is not drawn in this function; the flag asks for its redraw.
    g_arenaRedrawView = 1;
    fg_erase();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    RestoreScreenRect(0, 479, 640, 480);
    NewTextWindow();
    // The palette was saved by the equipment click, and that click also deleted the text window,
    // which is why a new one is made just above.
    g_workPalette = g_arenaSavedPalette;
    SetAllCanColours();
    fg_setdacs(0, 256, g_workPalette.data());
    g_textWindow->Draw();
    RedrawArenaStatus();
    DrawAttackType(0);
    DrawMessageTarget(0);
    static const std::array<uint8_t, 768> kBlack{};
    fg_setdacs(0, 256, kBlack.data());
    ArenaPaste(0, 639, 0, 479);
    FadeFromBlack(1, g_workPalette.data());
    ShowMouseCursor(1);
    FlushInputMessages();
}

// ---- Target and reach --------------------------------------------------------------------------

bool ArenaLineOfSight(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    if (dx == 0 && dy == 0) return true;
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    int lastX = 0, lastY = 0;
    bool tested = false;
    const auto open = [&](int px, int py) {
        const int tx = FloorDiv(px - 5, kArenaTilePixels), ty = FloorDiv(py - 5, kArenaTilePixels);
        // Many pixels in a row fall in one tile. A repeated tile must have been open, since a
        // closed one would have ended the walk.
        if (tested && tx == lastX && ty == lastY) return true;
        tested = true;
        lastX = tx, lastY = ty;
        return IsArenaTileOpen(tx, ty);
    };
    int x = x0, y = y0;
    if (dx == dy) {
        for (int i = 0; i < dx; ++i) {
            x += sx;
            y += sy;
            if (!open(x, y)) return false;
        }
        return true;
    }
    const bool alongX = dx > dy;
    const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
    int error = 0;
    for (int i = 0; i <= major; ++i) {
        if (!open(x, y)) return false;
        // Adds the short distance at each step along the long axis and steps sideways when the sum
        // reaches the long one. With 64 across and 32 down, y moves on every second x step and the
        // walk ends exactly on the target.
        error += minor;
        if (error >= major) {
            error -= major;
            if (alongX)
                y += sy;
            else
                x += sx;
        }
        if (alongX)
            x += sx;
        else
            y += sy;
    }
    return true;
}

// Tests distance, then facing, then line of sight. Distance counts steps across plus steps down:
// from 10,10 the tile 12,11 needs range 3 and 12,12 needs range 4. Range -1 lifts the distance
// limit, and 99 lifts the facing limit as well, but neither sees past closed tiles.
bool ArenaInReach(int ox, int oy, int x, int y, int facing, int range, int selfAllowed) {
    if (x == ox && y == oy) return selfAllowed != 0;
    const int dx = std::abs(ox - x), dy = std::abs(oy - y);
    if (range != -1 && range != 99 && dx + dy > range) return false;
    if (range != 99) {
        // Each facing covers a quarter of the map with its diagonals included: 2 towards larger x,
        // 3 towards larger y, 4 towards smaller x and any other value towards smaller y.
        switch (facing) {
        case 2:
            if (dy > dx || x < ox) return false;
            break;
        case 3:
            if (dx > dy || y < oy) return false;
            break;
        case 4:
            if (dy > dx || x > ox) return false;
            break;
        default:
            if (dx > dy || y > oy) return false;
            break;
        }
    }
    // The points are tile centres, 16 pixels in plus the 5 that the line test subtracts again.
    // Tile 10 gives 341, less 5 is 336, which is 16 past its edge at 320.
    return ArenaLineOfSight(ox * 32 + 21, oy * 32 + 21, x * 32 + 21, y * 32 + 21);
}

void ArenaMouseMove(int mx, int my) {
    if (g_arenaHighlightOn == 1) EvaluateTarget(mx, my, true);
}

// Evaluates at the current mouse position, for changes that happen without a mouse move. Unlike
// ArenaMouseMove it does not look at g_arenaHighlightOn.
void UpdateArenaTarget() {
    int x = 0, y = 0;
    GetMousePosition(&x, &y);
    EvaluateTarget(x, y, false);
}

void RefreshArenaTarget() {
    g_arenaTarget.x = -1;
    UpdateArenaTarget();
}

void ToggleArenaBlink() {
    if (TimerElapsed(&g_arenaBlinkTimer)) g_arenaBlinkOn = g_arenaBlinkOn ? 0 : 1;
}

// ---- Input -------------------------------------------------------------------------------------

void AbortArenaSpell() {
    // Cast mode must end before the refresh, or the tile would be judged by the spell's range
    // again.
    g_castMode = 0;
    RefreshArenaTarget();
    ShowGameMessage("Aborting spell.", 255);
}

void AbortArenaSpellIfCasting() {
    if (g_castMode == 1) AbortArenaSpell();
}

// Sends a click to the first area that claims it. An open spell list takes every click, then come
// the buttons and text lines, then the pad outside the view, and last the view itself, where the
// click casts or shoots.
void ArenaScreenClick(int x, int y) {
    if (g_arenaSpellList) {
        // While chat is being typed the click is dropped and the list stays open.
        if (g_chatEntryOpen) return;
        if (g_arenaSpellList->Click(x, y)) DeleteArenaSpellList();
        return;
    }
    if (kWeaponBox.Contains(x, y)) {
        AbortArenaSpellIfCasting();
        if (RangedWeapon()) {
            ShowGameMessage("You currently have a range weapon equipped. Click on the target "
                            "square to fire a range weapon.",
                            251);
        } else {
            PressButton(6);
            ArenaKeyDown(VK_INSERT);
        }
        return;
    }
    if (kSpellBox.Contains(x, y)) {
        AbortArenaSpellIfCasting();
        PressButton(7);
        OpenArenaSpellList();
        return;
    }
    if (kEquipmentButton.Contains(x, y)) {
        AbortArenaSpellIfCasting();
        PressButton(8);
        g_arenaSavedPalette = g_workPalette;
        if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
        SwitchScreen(SCR_EQUIPMENT);
        return;
    }
    if (kButtonNine.Contains(x, y)) {
        AbortArenaSpellIfCasting();
        PressButton(9);
        return;
    }
    if (kMessageTargetLine.Contains(x, y)) {
        CycleMessageTarget();
        DrawMessageTarget(1);
        return;
    }
    if (kAttackTypeLine.Contains(x, y)) {
        CycleAttackType();
        DrawAttackType(1);
        return;
    }
    if (!kView.Contains(x, y)) {
        const int b = PadButtonAt(x, y);
        if (b < 0) return;
        PressButton(b);
        ArenaKeyDown(kPadKeys[b]);
        return;
    }
    if (g_castMode == 1) {
        if (!g_arenaTargetValid || !KnowsSpell(g_castSpell)) return;
        // A valid own square occurs only for spells that allow the caster as target. Such a cast
        // is sent without a square.
        const bool self = OwnTarget();
        MVDUArenaSpell(static_cast<uint16_t>(g_castSpell),
                       static_cast<uint8_t>(self ? kNoSquare : g_arenaTarget.x),
                       static_cast<uint8_t>(self ? kNoSquare : g_arenaTarget.y));
        g_lastSpell = g_castSpell;
        g_castMode = 0;
        RefreshArenaTarget();
        return;
    }
    // Read once, before either shot, because firing the last flask empties the slot.
    const int kind = WeaponKind();
    if (kind == ITEM_KIND_BOW) RangedClick(false);
    if (kind == ITEM_KIND_OIL_FLASK) RangedClick(true);
}

// Repeats the last spell from the spell button. In cast mode a click at any position cancels
// instead. A remembered spell that is no longer known is forgotten, and the repeat obeys the same
// timers and pending move limit as a shot.
void ArenaCastClick(int x, int y) {
    if (g_chatEntryOpen) return;
    if (g_castMode == 1) {
        AbortArenaSpell();
        return;
    }
    if (g_arenaSpellList || g_lastSpell < 0) return;
    if (!KnowsSpell(g_lastSpell)) {
        g_lastSpell = -1;
        return;
    }
    if (!kSpellBox.Contains(x, y) || !MoveTimerReady() || !TimerElapsed(&g_arenaAttackTimer) ||
        g_arenaPendingMoves >= 2)
        return;
    const SpellType* type = FindSpell(g_lastSpell);
    if (type == nullptr) return;
    if (g_ownChar.essence < type->essenceCost)
        Say(255, "You don't have enough Magical Essence to cast %s.", type->name);
    else if (type->range < 1)
        MVDUArenaSpell(static_cast<uint16_t>(g_lastSpell), kNoSquare, kNoSquare);
    else
        EnterCastMode(g_lastSpell, *type);
    RefreshArenaTarget();
}

// ---- Host results ------------------------------------------------------------------------------

void StartOwnArenaMelee(int attackType, int special) {
    ArenaCenterView();
    // Leftover scroll steps would move the view away from the centre just set.
    g_arenaScrollSteps = {0, 0, 0};
    const ArenaPlayer& own = OwnArenaPlayer();
    // A special attack plays action 8, the same one used for casting a spell.
    const int action = special != 0 ? 8 : AttackTypeToAction(attackType);
    g_arenaScene.StartAttackAnim(OwnArenaId(), own.x, own.y, ARENA_LAYER_FIGURE, 60, own.facing,
                                 action, ARENA_END_STILL);
}

namespace {

void OtherMelee(int id, int x, int y, int facing, int action) {
    if (!IsArenaPlayerId(id)) return;
    // The host's square and facing overwrite the stored row, so a player whose position had
    // drifted is put right before the attack plays.
    ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(id)];
    row.x = static_cast<uint8_t>(x);
    row.y = static_cast<uint8_t>(y);
    row.facing = static_cast<uint8_t>(facing);
    g_arenaScene.StartAttackAnim(id, x, y, ARENA_LAYER_FIGURE, 60, facing, action, ARENA_END_STILL);
}

} // namespace

void OtherArenaMelee(int id, int x, int y, int facing, int attackType) {
    OtherMelee(id, x, y, facing, AttackTypeToAction(attackType));
}

void OtherArenaSpecialMelee(int id, int x, int y, int facing) { OtherMelee(id, x, y, facing, 8); }

// Here x and y are the square aimed at, not the shooter's, so only the facing is stored in the
// shooter's row. Action 3 throws the bottle from slot 153 with the explosion flag; other actions
// use slot 156.
void ArenaMissileAttack(int id, int x, int y, int facing, int attackType) {
    if (!IsArenaPlayerId(id)) return;
    g_arenaPlayers[static_cast<size_t>(id)].facing = static_cast<uint8_t>(facing);
    if (id == OwnArenaId()) {
        ArenaCenterView();
        g_arenaScrollSteps = {0, 0, 0};
    }
    const int action = AttackTypeToAction(attackType);
    const bool bottle = action == 3;
    g_arenaScene.StartCastAnim(id, ARENA_LAYER_FIGURE, 40, action, ARENA_END_STILL,
                               bottle ? 153 : 156, x, y, 400, bottle ? 1 : 0, 16);
}

// The size must be at least 1, and longer names are cut to fit. An id that is neither a player nor
// one of the four fixed ones gives an empty string.
void ArenaActorName(int id, bool capital, char* out, size_t size) {
    const char* name = "";
    switch (id) {
    case -4: name = capital ? "The Fire Gate" : "the Fire Gate"; break;
    case -3: name = capital ? "The Air Gate" : "the Air Gate"; break;
    case -2: name = capital ? "The Ice Gate" : "the Ice Gate"; break;
    case -1: name = capital ? "Nothing" : "nothing"; break;
    default:
        if (IsArenaPlayerId(id)) name = g_arenaPlayers[static_cast<size_t>(id)].name;
        break;
    }
    std::snprintf(out, size, "%s", name);
    // An empty name has no letter to raise. The cast to unsigned char is needed because toupper is
    // undefined for negative character values.
    if (capital && IsArenaPlayerId(id) && out[0] != '\0')
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
}

// Applies a cast reported by the host: pays the essence if it is the own cast, picks the animation
// slot from the effect kind, prints a message if the own player is involved and starts the
// animation.
void ArenaSpellResult(int caster, int spell, int x, int y, int target, int success) {
    if (spell < 1 || spell > 70) return;
    const SpellType& type = *FindSpell(spell);
    const int own = OwnArenaId();
    if (caster == own) {
        // Paid whether or not the spell succeeded, and held at zero: 5 essence with a cost of 7
        // leaves 0.
        g_ownChar.essence = std::max(g_ownChar.essence - type.essenceCost, 0);
        if (g_appActive && g_currentScreen == SCR_ARENA_BATTLE) DrawArenaPanels(1);
    }
    int slot = 0;
    bool explodes = false;
    const int kind = type.effectKind;
    if (kind == 1) {
        slot = 154, explodes = true;
    } else if (kind == 8) {
        slot = 146, explodes = true;
    } else if (kind == 10) {
        slot = 152, explodes = true;
    } else if (kind == 11) {
        slot = 149;
    } else if (kind == 12) {
        slot = 151;
    } else if (kind >= 13 && kind <= 16) {
        slot = 150;
    } else if (kind >= 17 && kind <= 32) {
        slot = 148;
    } else if ((kind >= 33 && kind <= 43) || kind == 100) {
        slot = 147;
    } else {
        // Other kinds end here without message or animation, though the essence has already been
        // paid.
        return;
    }
    if (g_appActive) {
        char who[40], text[200];
        if (caster == own) {
            ArenaActorName(target, false, who, sizeof who);
            std::snprintf(text, sizeof text,
                          success ? "You cast %s at %s." : "You cast %s at %s but it fizzles.",
                          type.name, who);
            ShowGameMessage(text, 255);
        } else if (target == own) {
            ArenaActorName(caster, true, who, sizeof who);
            std::snprintf(text, sizeof text,
                          success ? "%s casts %s at you." : "%s casts %s at you but it fizzles.",
                          who, type.name);
            ShowGameMessage(text, 255);
        }
    }
    // A gate casts, and is cast at, without a figure: only players' seats animate.
    if (!IsArenaPlayerId(caster)) return;
    int tx = x, ty = y;
    // Without a square the effect flies to the target player's stored position. A gate has no row
    // to take one from, so nothing is played.
    if (x == kNoSquare || y == kNoSquare) {
        if (!IsArenaPlayerId(target)) return;
        tx = g_arenaPlayers[static_cast<size_t>(target)].x;
        ty = g_arenaPlayers[static_cast<size_t>(target)].y;
    }
    g_arenaScene.StartCastAnim(caster, ARENA_LAYER_FIGURE, 40, 8, ARENA_END_STILL, slot, tx, ty,
                               400, explodes ? 1 : 0, 16);
}

void ArenaAttackMessage(int attacking, int id) {
    if (!IsArenaPlayerId(id)) return;
    Say(255, attacking ? "You attack %s." : "You are attacked by %s.",
        g_arenaPlayers[static_cast<size_t>(id)].name);
}
