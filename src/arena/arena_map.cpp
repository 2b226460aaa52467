/*
 * Keeps the tile map, the player table and the scroll position, and turns key presses into move
 * requests and the host's answers into walks. Blocks from the host are stored, then copied into
 * one flat grid that the passability tests and the tile drawing both read. A key passes the timer
 * and pending-move tests and sends a request without touching the player's row. The answer comes
 * back through OwnArenaMove, which works out the start tile, puts the row there and starts the
 * figure's animation together with a matching scroll of the view. Walks of other players take a
 * similar path without the scroll.
 */
#include "arena/arena_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "arena/arena_combat.h"
#include "arena/arena_panels.h"
#include "arena/arena_scene.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/items.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/text.h"

std::array<int8_t, kArenaSize * kArenaSize> g_arenaMap{};
std::array<ArenaBlock, kArenaBlockCount> g_arenaBlocks{};
int32_t g_arenaBlockCount = 0;
std::array<ArenaPlayer, kArenaPlayerCount> g_arenaPlayers{};
std::array<std::array<uint8_t, 32 * 32>, kArenaLastPictureCode + 1> g_arenaTileBitmaps{};
ArenaPoint g_arenaScroll{0, 0};
ArenaPoint g_arenaLastScroll{-1, -1};
// Holds the number of scroll steps followed by the pixels moved per step in x and y; all zero
// means the view is at rest.
ArenaScrollSteps g_arenaScrollSteps{0, 0, 0};
int32_t g_arenaRedrawView = 0;
int32_t g_arenaLabelMode = 0;
int16_t g_arenaMovePeriod = kArenaMovePeriodStart;
TickTimer g_arenaMoveTimer{};
TickTimer g_arenaAttackTimer{};

namespace {

constexpr int kWeaponSlot = 3;

// Picture names by code; null for codes drawn otherwise.
const char* TilePicture(int code) {
    // The name is built in one static buffer, so a returned lava or water name lasts only until
    // the next such call; use it before asking for another.
    static char name[16];
    if (code >= 1 && code <= 16) {
        // Sixteen codes map to two digits of 0..3: code 6 gives 5 / 4 = 1 and 5 % 4 = 1, so
        // LAVA11.PCX. The water names count the same way from 25, and code 40 ends at WATER33.PCX.
        std::snprintf(name, sizeof name, "LAVA%d%d.PCX", (code - 1) / 4, (code - 1) % 4);
        return name;
    }
    if (code >= 25 && code <= 40) {
        std::snprintf(name, sizeof name, "WATER%d%d.PCX", (code - 25) / 4, (code - 25) % 4);
        return name;
    }
    static constexpr const char* kWalls[] = {"HWALL.PCX", "NECNR.PCX", "NWCNR.PCX", "SECNR.PCX",
                                             "SWCNR.PCX", "VWALL.PCX", "NDOOR.PCX", "WDOOR.PCX"};
    if (code >= 17 && code <= 24) return kWalls[code - 17];
    static constexpr const char* kGates[] = {
        "BGRID.PCX", "KGRID.PCX", "BSUL.PCX", "BSUR.PCX", "BSLL.PCX", "BSLR.PCX", "PSUL.PCX",
        "PSUR.PCX",  "PSLL.PCX",  "PSLR.PCX", "RSUL.PCX", "RSUR.PCX", "RSLL.PCX", "RSLR.PCX"};
    if (code >= 41 && code <= 54) return kGates[code - 41];
    return nullptr;
}

void LoadTilePicture(const char* name, std::array<uint8_t, 32 * 32>& bitmap) {
    // A picture that is missing leaves a black tile, not what the buffer held there.
    fg_setcolor(0);
    fg_rect(100, 131, 100, 131);
    // The picture is shown from its top-left corner at (100, 100), but the kit's image calls take
    // the pen as the lower-left corner, hence the second move to row 131 before the 32 x 32 pixels
    // are read back. This draws over that patch of the current page.
    fg_move(100, 100);
    ShowPcxResource(name, 3, g_arenaArchive);
    fg_move(100, 131);
    fg_getimage(bitmap.data(), 32, 32);
}

// The high bit tells whether the key is down at this moment; the low bits say something else and
// are masked off.
bool IsKeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

bool SpellListOpen() { return g_arenaSpellList != nullptr; }

// Sends the request and restarts the throttle, but leaves the row and the scroll alone: the figure
// walks only when the host's answer arrives. A cast in progress is given up first.
void RequestMove(int kind) {
    AbortArenaSpellIfCasting();
    MVDUArenaMove(static_cast<uint8_t>(kind));
    SetTimerMs(&g_arenaMoveTimer, static_cast<uint32_t>(g_arenaMovePeriod));
}

// Two limits apply: the move period must have run out, and fewer than two requests may be
// unanswered. The second keeps a slow link from piling up steps, and HandleResArenaMove frees a
// place with each answer.
void MoveKey(int kind) {
    if (TimerElapsed(&g_arenaMoveTimer) && g_arenaPendingMoves < 2) RequestMove(kind);
}

void MeleeKey() {
    if (!ArenaMeleeReady()) return;
    AbortArenaSpellIfCasting();
    // A blow restarts the move timer too, so a step cannot follow at once; the attack timer holds
    // the next blow back for its own 530 ms.
    SetTimerMs(&g_arenaMoveTimer, static_cast<uint32_t>(g_arenaMovePeriod));
    SetTimerMs(&g_arenaAttackTimer, kArenaAttackPeriod);
    MVDUArenaMelee(static_cast<uint8_t>(g_attackType));
}

void StopSmoothScroll() { g_arenaScrollSteps = {0, 0, 0}; }

// Expects the own row to hold the start tile and moves it to the next one at once, while the
// picture catches up. If that tile is a wall or off the map, no walk or scroll starts and the row
// keeps the start tile.
void StartOwnWalk(int direction, bool backs) {
    ArenaPlayer& own = OwnArenaPlayer();
    const ArenaPoint d = FacingStep(direction);
    const int nx = own.x + d.x, ny = own.y + d.y;
    if (!IsArenaTilePassable(nx, ny)) return;
    // Sixteen steps of 2 pixels make the 32 of one tile. The walk below gets the same count and
    // step, so figure and view move together and the figure stays in the middle.
    g_arenaScrollSteps = {16, 2 * d.x, 2 * d.y};
    // The row still holds the start tile here, so this call must come before x and y are advanced.
    // A backing figure is given the facing opposite to its direction: moving 3 while backing shows
    // facing 1.
    g_arenaScene.StartWalkAnim(OwnArenaId(), own.x, own.y, 1000,
                               backs ? FacingBack(direction) : direction, 16, 2 * d.x, 2 * d.y,
                               backs ? 0 : 1, 2);
    own.x = static_cast<uint8_t>(nx);
    own.y = static_cast<uint8_t>(ny);
}

// Reads the start tile from the row, so the caller must have put it there, and indexes the table
// without testing the id. The walk takes 32 steps of 1 pixel, again one tile.
void StartOtherWalk(int direction, int id, bool backs) {
    const ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(id)];
    const ArenaPoint d = FacingStep(direction);
    g_arenaScene.StartWalkAnim(id, row.x, row.y, 94, backs ? FacingBack(direction) : direction, 32,
                               d.x, d.y, backs ? 0 : 1, 1);
}

} // namespace

// ---- Map ---------------------------------------------------------------------------------------

void ResetArenaBlocks() {
    // Code 0 counts as floor, so a cleared map is open floor until blocks are applied.
    g_arenaBlocks.fill(ArenaBlock{});
    g_arenaBlockCount = 0;
    g_arenaMap.fill(0);
}

// Copies a stored block onto its 12 x 12 cells. Block and map both run column by column: in block
// (3, 2), tile 64 is i = 5, j = 4, which lands on x = 41, y = 28, cell 41 * 240 + 28 = 9868.
void ApplyArenaBlock(int k) {
    if (k < 0 || k >= g_arenaBlockCount) return;
    const ArenaBlock& b = g_arenaBlocks[static_cast<size_t>(k)];
    if (b.blockX < 0 || b.blockX >= kArenaBlocksPerSide || b.blockY < 0 ||
        b.blockY >= kArenaBlocksPerSide)
        return;
    for (int i = 0; i < kArenaBlockTiles; ++i)
        for (int j = 0; j < kArenaBlockTiles; ++j) {
            const int x = b.blockX * kArenaBlockTiles + i, y = b.blockY * kArenaBlockTiles + j;
            g_arenaMap[static_cast<size_t>(x * kArenaSize + y)] = b.tiles[i * kArenaBlockTiles + j];
        }
    g_arenaRedrawView = 1;
}

// Every check comes before the store is touched, so a refused block changes nothing. A block sent
// twice takes a second slot, and its later tiles win on the map.
bool AddArenaBlock(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof(ArenaBlock)) return false;
    ArenaBlock block;
    std::memcpy(&block, bytes.data(), sizeof block);
    // The map has room for 20 x 20 blocks and the store for 400.
    if (block.blockX < 0 || block.blockX >= kArenaBlocksPerSide || block.blockY < 0 ||
        block.blockY >= kArenaBlocksPerSide || g_arenaBlockCount >= kArenaBlockCount)
        return false;
    g_arenaBlocks[static_cast<size_t>(g_arenaBlockCount)] = block;
    // The count goes up before the block is applied, since ApplyArenaBlock refuses an index at or
    // past the count.
    ++g_arenaBlockCount;
    ApplyArenaBlock(g_arenaBlockCount - 1);
    return true;
}

// Walls are codes 17 to 22 only; the doors 23 and 24 and the codes from 41 up come out as OTHER,
// and so does a place off the map.
int ArenaTileClass(int x, int y) {
    if (!InArenaMap(x, y)) return ARENA_TILE_OTHER;
    const int code = ArenaTileCode(x, y);
    if (code == 0) return ARENA_TILE_FLOOR;
    if (code >= 1 && code <= 16) return ARENA_TILE_LAVA;
    if (code >= 17 && code <= 22) return ARENA_TILE_WALL;
    if (code >= 25 && code <= 40) return ARENA_TILE_WATER;
    return ARENA_TILE_OTHER;
}

bool IsArenaTilePassable(int x, int y) {
    // The bounds test is needed beside the class, because a tile off the map is classed OTHER and
    // would otherwise count as passable.
    return InArenaMap(x, y) && ArenaTileClass(x, y) != ARENA_TILE_WALL;
}

bool IsArenaTileOpen(int x, int y) { return IsArenaTilePassable(x, y); }

void LoadArenaTilePictures() {
    // Slot 0 is not the picture of code 0, which DrawArenaTile paints black; it stands in for
    // codes outside 0..54, including negative ones, as cells are signed bytes.
    LoadTilePicture("GRID.PCX", g_arenaTileBitmaps[0]);
    for (int code = 1; code <= kArenaLastPictureCode; ++code)
        LoadTilePicture(TilePicture(code), g_arenaTileBitmaps[static_cast<size_t>(code)]);
}

// ---- Tiles and view ----------------------------------------------------------------------------

void DrawArenaTile(int x, int y) {
    // Map pixels become screen pixels by taking off the scroll and adding the view's edge of 5:
    // with scroll.x 3664, column 120 starts at 3840 - 3664 + 5 = 181.
    const int left = x * kArenaTilePixels - g_arenaScroll.x + kArenaViewMin;
    const int bottom = (y + 1) * kArenaTilePixels - g_arenaScroll.y + kArenaViewMin;
    const int top = bottom - 31, right = left + 31;
    if (right < kArenaViewMin || left > kArenaViewMax || bottom < kArenaViewMin ||
        top > kArenaViewMax)
        return;
    const int code = InArenaMap(x, y) ? ArenaTileCode(x, y) : 0;
    // The kit's rectangles keep to the clip, which the caller set to the view.
    if (!InArenaMap(x, y) || code == 0) {
        fg_setcolor(0);
        fg_rect(left, right, top, bottom);
        return;
    }
    const std::array<uint8_t, 32 * 32>& bitmap = code >= 1 && code <= kArenaLastPictureCode
                                                     ? g_arenaTileBitmaps[static_cast<size_t>(code)]
                                                     : g_arenaTileBitmaps[0];
    fg_move(left, bottom);
    // The plain copy does not clip, so it is used only for tiles wholly inside the view; those cut
    // by an edge need the clipped one.
    if (left >= kArenaViewMin && right <= kArenaViewMax && top >= kArenaViewMin &&
        bottom <= kArenaViewMax) {
        fg_putimage(bitmap.data(), 32, 32);
    } else {
        // The clipped copy of the kit skips colour 0; the tile is opaque, so black goes first.
        fg_setcolor(0);
        fg_rect(left, right, top, bottom);
        fg_clpimage(bitmap.data(), 32, 32);
    }
}

// Rounding down matters at the map's edge: a player in column 2 gives scroll -112 and first column
// -4. Plain division would give -3 and leave the strip at the left undrawn.
int ArenaViewFirstColumn() { return FloorDiv(g_arenaScroll.x, kArenaTilePixels); }
int ArenaViewFirstRow() { return FloorDiv(g_arenaScroll.y, kArenaTilePixels); }

void DrawArenaView() {
    const int x0 = ArenaViewFirstColumn(), y0 = ArenaViewFirstRow();
    for (int x = x0; x < x0 + kArenaViewTiles; ++x)
        for (int y = y0; y < y0 + kArenaViewTiles; ++y) DrawArenaTile(x, y);
}

// Puts the own tile in the middle of the 385 pixel view: six tiles and a half lie before it. For
// column 120 the scroll is 114 * 32 + 16 = 3664, which draws the tile at 181..212. Near the edges
// the scroll may be negative.
void ArenaCenterView() {
    const ArenaPlayer& own = OwnArenaPlayer();
    g_arenaScroll.x = (own.x - 6) * kArenaTilePixels + 16;
    g_arenaScroll.y = (own.y - 6) * kArenaTilePixels + 16;
}

// ---- Players -----------------------------------------------------------------------------------

void ClearArenaPlayers() {
    for (ArenaPlayer& p : g_arenaPlayers) {
        p = ArenaPlayer{};
        // Zero would be an ordinary value here, so the empty mark has to be set after the row is
        // cleared.
        p.figureSlot = -1;
    }
}

int ArenaFitChars(const char* text, int width) {
    BeginTextMeasure(g_fontLarge);
    const int n = FitTextChars(text, width);
    EndTextMeasure();
    return n;
}

void SetArenaPlayer(int x, int y, int facing, int id, const char* name, int charClass, int race,
                    int level, int team) {
    if (!IsArenaPlayerId(id)) return;
    ArenaPlayer& p = g_arenaPlayers[static_cast<size_t>(id)];
    p.x = static_cast<uint8_t>(x);
    p.y = static_cast<uint8_t>(y);
    p.facing = static_cast<uint8_t>(facing);
    std::memset(p.name, 0, sizeof p.name);
    // At most 16 characters go into a cleared field of 17, so the name stays terminated however
    // long the input is; a null name becomes an empty one.
    std::strncpy(p.name, name != nullptr ? name : "", 16);
    std::memset(p.shortName, 0, sizeof p.shortName);
    const int whole = static_cast<int>(std::strlen(p.name));
    const int fit = std::min(ArenaFitChars(p.name, 53), whole);
    std::memcpy(p.shortName, p.name, static_cast<size_t>(fit));
    // A name wider than 53 pixels is cut and ends in a dot: if 6 of 10 characters fit, the label
    // is those 6 and the dot. Since fit is below a length of at most 16, the last byte stays NUL.
    if (fit < whole) p.shortName[fit] = '.';
    std::snprintf(p.levelText, sizeof p.levelText, "L:%i", level);
    p.charClass = static_cast<uint8_t>(charClass);
    p.race = static_cast<uint8_t>(race);
    p.level = level;
    p.team = static_cast<uint8_t>(team);
    p.figureSlot = static_cast<int16_t>(ArenaClassSlot(charClass));
}

// Unknown classes fall to 13, so a row filled by SetArenaPlayer never carries the -1 of an empty
// one.
int ArenaClassSlot(int charClass) {
    switch (charClass) {
    case 1: return 10; // Questor
    case 5: return 11; // Mystic
    case 4: return 12; // War Mage
    case 2: return 14; // Scout
    case 3: return 15; // Brigand
    }
    return 13; // Warrior, and any class the client does not know
}

const char* GetTeamName(int team) {
    switch (team) {
    case 0: return "Ice";
    case 1: return "Air";
    case 2: return "Fire";
    }
    return "???";
}

int GetTeamColour(int team) {
    switch (team) {
    case 1: return 255;
    case 2: return 160;
    }
    return 218;
}

int OwnArenaId() { return g_battleParams.ownSlot; }

ArenaPlayer& OwnArenaPlayer() {
    // The join answer's id is checked before the arena opens; the row stays in the table anyway.
    const int id = IsArenaPlayerId(OwnArenaId()) ? OwnArenaId() : 0;
    return g_arenaPlayers[static_cast<size_t>(id)];
}

void ArenaPlayerRelocate(int id, int x, int y, int facing) {
    if (!IsArenaPlayerId(id)) return;
    g_arenaScene.SetPlace(id, x, y, facing);
    if (id != OwnArenaId()) return;
    ArenaCenterView();
    // Steps left over from a walk belong to the old place and would drag the freshly centred view
    // away.
    StopSmoothScroll();
    g_arenaRedrawView = 1;
}

// ---- Facings -----------------------------------------------------------------------------------

ArenaPoint FacingStep(int facing) {
    switch (facing) {
    case 1: return {0, -1};
    case 2: return {1, 0};
    case 3: return {0, 1};
    case 4: return {-1, 0};
    }
    return {0, 0};
}

// The three turns rotate within 1..4: left of 1 is 3 % 4 + 1 = 4, right of 4 is 1, behind 2 is 4.
// Any other facing gives 0, whose step is (0, 0).
int FacingLeft(int facing) { return facing >= 1 && facing <= 4 ? (facing + 2) % 4 + 1 : 0; }
int FacingRight(int facing) { return facing >= 1 && facing <= 4 ? facing % 4 + 1 : 0; }
int FacingBack(int facing) { return facing >= 1 && facing <= 4 ? (facing + 1) % 4 + 1 : 0; }

// Works back from the arrival tile. Arriving on (50, 60) facing 1 by kind 1 means direction 4, so
// the start was (51, 60); by kind 3 the direction is 3, the start (50, 59), and the figure backs.
ArenaWalk ArenaWalkFor(int kind, int x, int y, int facing) {
    int direction = facing;
    if (kind == 1) direction = FacingLeft(facing);
    if (kind == 2) direction = FacingRight(facing);
    if (kind == 3) direction = FacingBack(facing);
    const ArenaPoint d = FacingStep(direction);
    return {x - d.x, y - d.y, direction, kind == 3};
}

// ---- Keys and movement -------------------------------------------------------------------------

void ResetArenaMovement() {
    g_arenaMovePeriod = kArenaMovePeriodStart;
    SetTimerMs(&g_arenaMoveTimer, kArenaMovePeriodStart);
    SetTimerMs(&g_arenaAttackTimer, kArenaAttackPeriod);
    // A count of 2 carried over from an earlier arena would keep both moves and blows shut.
    g_arenaPendingMoves = 0;
    StopSmoothScroll();
}

// When several move keys are held, the earlier one in the list wins, as its request restarts the
// timer the others test. Tab is not polled, because it would switch the labels on every pass while
// held.
void PollArenaKeys() {
    static constexpr int kKeys[] = {VK_UP,   VK_DOWN,  VK_RIGHT, VK_LEFT,
                                    VK_HOME, VK_PRIOR, VK_INSERT};
    for (int key : kKeys)
        if (IsKeyDown(key)) ArenaKeyDown(key);
}

bool ArenaMeleeReady() {
    const ItemSlot* weapon = ItemSlotPtr(&g_ownChar, kWeaponSlot);
    // An empty hand gives -1, which is neither bow nor flask, so fighting without a weapon is
    // allowed.
    const int kind = weapon != nullptr && weapon->itemId != -1 ? weapon->itemKind : -1;
    if (kind == ITEM_KIND_BOW || kind == ITEM_KIND_OIL_FLASK || g_castMode != 0) return false;
    // The move timer is tested on a copy, so whatever the test may write to it is lost and the key
    // handling finds the real timer as it was.
    TickTimer copy = g_arenaMoveTimer;
    return TimerElapsed(&copy) && TimerElapsed(&g_arenaAttackTimer) && g_arenaPendingMoves < 2;
}

void ArenaKeyDown(int key) {
    // 9 is VK_TAB and 110 VK_DECIMAL, the lowest and highest keys handled below.
    if (key < 9 || key > 110) return;
    switch (key) {
    case VK_TAB:
        g_arenaLabelMode = g_arenaLabelMode == 1 ? 2 : g_arenaLabelMode == 2 ? 0 : 1;
        break;
    case VK_ESCAPE:
        if (SpellListOpen()) return;
        LeaveArena();
        SwitchScreen(SCR_ARENA_LOBBY);
        break;
    case VK_UP: MoveKey(0); break;
    case VK_LEFT: MoveKey(1); break;
    case VK_RIGHT: MoveKey(2); break;
    case VK_DOWN: MoveKey(3); break;
    case VK_PRIOR:
    case VK_NUMPAD9: MoveKey(4); break;
    case VK_HOME:
    case VK_NUMPAD7: MoveKey(5); break;
    case VK_INSERT:
    case VK_NUMPAD0: MeleeKey(); break;
    case VK_NUMPAD3:
        if (SpellListOpen()) return;
        CycleMessageTarget();
        DrawMessageTarget(1);
        break;
    case VK_DECIMAL:
        if (SpellListOpen()) return;
        CycleAttackType();
        DrawAttackType(1);
        break;
    }
}

void OwnArenaMove(int kind, int x, int y, int facing) {
    ArenaPlayer& own = OwnArenaPlayer();
    // The row already holds the end of the previous walk, so centring on it and dropping the
    // remaining steps finishes a scroll still under way before the next begins.
    ArenaCenterView();
    StopSmoothScroll();
    if (kind >= 0 && kind <= 3) {
        own.facing = static_cast<uint8_t>(facing);
        const ArenaWalk walk = ArenaWalkFor(kind, x, y, facing);
        // The row is set back to the start tile because StartOwnWalk tests and advances from
        // there; after an unblocked walk it holds x and y again.
        own.x = static_cast<uint8_t>(walk.startX);
        own.y = static_cast<uint8_t>(walk.startY);
        if (walk.backs)
            BackOwnArenaPlayer(walk.direction);
        else
            MoveOwnArenaPlayer(walk.direction);
    } else {
        own.x = static_cast<uint8_t>(x);
        own.y = static_cast<uint8_t>(y);
        // The first centring used the old place, so the view is centred again on the new one.
        ArenaCenterView();
        g_arenaScene.SetFacing(OwnArenaId(), facing);
    }
    RefreshArenaTarget();
}

void MoveOwnArenaPlayer(int direction) { StartOwnWalk(direction, false); }
void BackOwnArenaPlayer(int direction) { StartOwnWalk(direction, true); }

void OtherArenaMove(int id, int kind, int x, int y, int facing) {
    if (!IsArenaPlayerId(id)) return;
    ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(id)];
    if (kind >= 0 && kind <= 3) {
        row.facing = static_cast<uint8_t>(facing);
        const ArenaWalk walk = ArenaWalkFor(kind, x, y, facing);
        // The walk reads its start from the row, so the start tile must be in place before the
        // call and the arrival tile is written only at the end. Kinds above 5 skip the animation
        // and just place the row.
        row.x = static_cast<uint8_t>(walk.startX);
        row.y = static_cast<uint8_t>(walk.startY);
        if (walk.backs)
            BackArenaFigure(walk.direction, id);
        else
            WalkArenaFigure(walk.direction, id);
    } else if (kind == 4 || kind == 5) {
        g_arenaScene.SetFacing(id, facing);
    }
    row.x = static_cast<uint8_t>(x);
    row.y = static_cast<uint8_t>(y);
    row.facing = static_cast<uint8_t>(facing);
}

void WalkArenaFigure(int direction, int id) { StartOtherWalk(direction, id, false); }
void BackArenaFigure(int direction, int id) { StartOtherWalk(direction, id, true); }
