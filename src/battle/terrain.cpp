/*
 * Turns the dungeon around the party into a battlefield of 3 by 3 rooms, each 4 by 4 squares, and
 * moves combatants over it. BuildBattleArena fills g_battleBlock with walls and room kinds,
 * rotated so that the direction of travel points up. The drawing passes read that block, paint it
 * and set g_battleWalkable as they go, so floors must come before walls and walls before corners.
 * Placing, stepping and removing combatants keeps g_battleOccupied in line with their positions,
 * and a step consults both grids.
 */
#include "battle/terrain.h"

#include "battle/anim_engine.h"
#include "battle/battle_data.h"
#include "battle/battle_screen.h"
#include "battle/event_queue.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/hover_label.h"
#include "world/dungeon/dungeon.h"

BattlePictures g_battlePictures;

namespace {

constexpr int kRoomPixels = 128;
constexpr int kDoorLong = 98, kDoorShort = 34;
// Keep the screen's palette and put the picture's upper-left corner at the graphics position.
constexpr int kPictureAtPosition = 1 | 2 | 8;

// Each room has 4 bytes and each column of rooms 12: byte 0 is the north wall, 1 the west wall, 2
// the room kind. Room (2, 1) starts at 2 * 12 + 4 = 28. The signed cast makes a stored 255 read as
// -1, which the callers test for.
int RoomByte(int rx, int ry, int index) {
    return static_cast<int8_t>(g_battleBlock[static_cast<size_t>(rx * 12 + ry * 4 + index)]);
}

// The % operator keeps the sign of a negative operand, so 3 is added: -1 gives 2 rather than -1.
int Mod3(int v) { return ((v % 3) + 3) % 3; }

void ShowPicture(const char* name, int left, int top) {
    fg_move(left, top);
    ShowPcxResource(name, kPictureAtPosition, g_battleArchive);
}

// Fastgraph images are addressed by their lower-left corner, so callers pass the bottom row, not
// the top.
void CutBlock(std::vector<uint8_t>& block, int left, int bottom, int width, int height) {
    block.assign(static_cast<size_t>(width) * height, 0);
    fg_move(left, bottom);
    fg_getimage(block.data(), width, height);
}

void DrawBlock(const std::vector<uint8_t>& block, int left, int bottom, int width, int height) {
    // A block that was never cut has the wrong size and is skipped, so fg_drwimage does not read
    // past its end.
    if (block.size() != static_cast<size_t>(width) * height) return;
    fg_move(left, bottom);
    fg_drwimage(block.data(), width, height);
}

// The squares a combatant covers, clipped to the grid.
void MarkSquares(int slot, int value) {
    const Combatant& c = g_combatants[slot];
    const int w = CombatantWidth(slot), h = CombatantHeight(slot);
    for (int dx = 0; dx < w; ++dx)
        for (int dy = 0; dy < h; ++dy)
            if (InGrid(c.x + dx, c.y + dy)) g_battleOccupied[c.x + dx][c.y + dy] = value;
}

bool ValidFacing(int f) { return f >= 1 && f <= 4; }

// Facing 1 is up (y - 1), 2 right (x + 1), 3 down (y + 1) and 4 left (x - 1). Any other direction
// yields the starting square.
void StepTarget(int x, int y, int direction, int* tx, int* ty) {
    *tx = x + (direction == 2) - (direction == 4);
    *ty = y + (direction == 3) - (direction == 1);
}

// Turns by two quarters: 1 becomes 3, and 4 becomes (4 + 1) % 4 + 1 = 2. An invalid facing is
// returned unchanged.
int Opposite(int f) { return ValidFacing(f) ? (f + 1) % 4 + 1 : f; }

// direction 0 forward, 1 back, 2 left, 3 right relative to the facing.
int StepDirection(int facing, int which) {
    switch (which) {
    case 0: return facing;
    case 1: return Opposite(facing);
    case 2: return FacingLeftOf(facing);
    default: return FacingRightOf(facing);
    }
}

// Tests a step without changing anything. The target must be inside the grid before either grid is
// indexed, which the order of the && terms ensures.
int CanStep(int slot, int which) {
    if (!IsSlotNumber(slot) || !g_combatantPresent[slot]) return 0;
    const Combatant& c = g_combatants[slot];
    if (!ValidFacing(c.facing)) return 0;
    int tx = 0, ty = 0;
    StepTarget(c.x, c.y, StepDirection(c.facing, which), &tx, &ty);
    // Any non-zero walkable value passes, including the -1 given to rooms of kinds 3, 4 and 5;
    // only 0, set by walls and corners, blocks.
    return InGrid(tx, ty) && g_battleOccupied[tx][ty] == 0 && g_canSlots[slot].HasAction(2) &&
           g_battleWalkable[tx][ty] != 0;
}

// Returns 1 when the combatant moved and 0 when it was blocked or absent.
int Step(int slot, int which) {
    if (!IsSlotNumber(slot) || !g_combatantPresent[slot]) return 0;
    Combatant& c = g_combatants[slot];
    const int moved = CanStep(slot, which);
    if (moved) {
        int tx = 0, ty = 0;
        StepTarget(c.x, c.y, StepDirection(c.facing, which), &tx, &ty);
        const int forward = which == 1 ? 0 : 1;
        // The walk is started while c still holds the old square, since both ends are needed. A
        // step changes just one coordinate, so an unchanged y means a sideways walk.
        if (ty == c.y)
            StartMoveAcrossAnim(c.y, c.x, tx, slot, forward);
        else
            StartMoveDownAnim(c.x, c.y, ty, slot, forward);
        g_battleOccupied[c.x][c.y] = 0;
        c.x = static_cast<uint8_t>(tx);
        c.y = static_cast<uint8_t>(ty);
        g_battleOccupied[tx][ty] = 1;
    }
    // Runs for a blocked step too. It goes to the front of the queue, ahead of events already
    // waiting, so action 1 is shown at the final square before they are applied.
    PushFrontActionAnim(c.x, c.y, 1, slot, c.facing);
    return moved;
}

} // namespace

// The facings run clockwise, so left is three quarters on: 1 gives 4, 2 gives 1. Right is one
// quarter on: 4 gives 1. An invalid facing comes back unchanged.
int FacingLeftOf(int f) { return ValidFacing(f) ? (f + 2) % 4 + 1 : f; }
int FacingRightOf(int f) { return ValidFacing(f) ? f % 4 + 1 : f; }

// ---- The battle block --------------------------------------------------------------------------

int MapCellToBattleRelative(int row, int x, int y, int d) {
    if (row < 0 || row > 8) return 5;
    const int ahead = row / 3, side = row % 3 - 1;
    int sx = 0, sy = 0;
    switch (d) {
    case 1: sx = x + side, sy = y - ahead; break;
    case 2: sx = x + ahead, sy = y + side; break;
    case 3: sx = x - side, sy = y + ahead; break;
    case 4: sx = x - ahead, sy = y - side; break;
    default: return 5;
    }
    if (sx < 0 || sx > 24 || sy < 0 || sy > 24) return 5;
    return GetSquareKind(sx, sy);
}

// Each distance ahead has six rows: three for left-hand walls, then three for far walls. Squares
// store just a north and a west wall, so an east or south wall is read from the neighbour beyond.
// Row 9, d 3 at (10, 10) means a 1, s -1 and a far wall: the north wall of (11, 12).
int MapWallToBattleRelative(int row, int x, int y, int d) {
    if (row < 0 || row > 17) return 0;
    const int a = row / 6, s = row % 3 - 1;
    const bool top = (row / 3) % 2 == 1;
    int sx = 0, sy = 0;
    bool north = false;
    switch (d) {
    case 1:
        sx = x + s, sy = y - a;
        north = top;
        break;
    case 2:
        if (top)
            sx = x + a + 1, sy = y + s;
        else
            sx = x + a, sy = y + s;
        north = !top;
        break;
    case 3:
        if (top)
            sx = x - s, sy = y + a + 1;
        else
            sx = x - s + 1, sy = y + a;
        north = top;
        break;
    case 4:
        if (top)
            sx = x - a, sy = y - s;
        else
            sx = x - a, sy = y - s + 1;
        north = !top;
        break;
    default: return 0;
    }
    // The limit is 25, one more than for squares, because the east and south edges of the map are
    // read as walls of the square just past it.
    if (sx < 0 || sx > 25 || sy < 0 || sy > 25) return 0;
    return north ? GetSquareNorthWall(sx, sy) : GetSquareWestWall(sx, sy);
}

// Fills the block and returns the party's facing relative to the new layout, where 1 is up. A
// scripted direction replaces both the last step direction and the party's own facing, so a
// scripted battle with a valid direction returns 1.
int BuildBattleArena() {
    const bool scripted = g_scriptBattleDirection != 0;
    const int d = scripted ? g_scriptBattleDirection : g_lastStepDirection;
    int facing = scripted ? d : g_facing;
    int x = g_dungeonX, y = g_dungeonY;
    // Backs up one square against the direction of travel, which puts the party's square in the
    // middle room. At the map's edge there is no room to back up, and the party's square falls in
    // the bottom row instead.
    switch (d) {
    case 1:
        if (y < 24) ++y;
        break;
    case 2:
        if (x > 0) --x;
        break;
    case 3:
        if (y > 0) --y;
        break;
    case 4:
        if (x < 24) ++x;
        break;
    }
    // With d 1 the map is not rotated, so the facing already fits.
    if (d == 1) {
    } else if (ValidFacing(d) && ValidFacing(facing)) {
        // Rotates the facing by the same amount as the map: travelling 2 while facing 2 gives 1,
        // and travelling 2 while facing 1 gives (1 - 2 + 4) % 4 + 1 = 4.
        facing = (facing - d + 4) % 4 + 1;
    } else {
        facing = 0;
    }
    for (int rx = 0; rx < 3; ++rx)
        for (int ry = 0; ry < 3; ++ry) {
            // ry 0 is the top of the screen and so the farthest row, two squares ahead.
            const int ahead = 2 - ry, side = rx - 1;
            uint8_t* room = &g_battleBlock[static_cast<size_t>(rx * 12 + ry * 4)];
            room[0] =
                static_cast<uint8_t>(MapWallToBattleRelative(ahead * 6 + 3 + side + 1, x, y, d));
            room[1] = static_cast<uint8_t>(MapWallToBattleRelative(ahead * 6 + side + 1, x, y, d));
            room[2] = static_cast<uint8_t>(MapCellToBattleRelative(ahead * 3 + side + 1, x, y, d));
        }
    // The script's direction serves one battle; left set, it would also steer the next one.
    g_scriptBattleDirection = 0;
    return facing;
}

// ---- Drawing the battlefield -------------------------------------------------------------------

int BattleRoomWall(int rx, int ry, int side) {
    if (rx < 0 || rx > 2 || ry < 0 || ry > 2) return 0;
    const int code = RoomByte(rx, ry, side == 1 ? 0 : 1);
    return code != -1 && code != 0;
}

// Looks at the four walls meeting at the room's upper-left corner: the west walls of the room
// above and of this one, and the north walls of this one and of the room to the left. They form
// bits 1, 2, 4 and 8 of the table index. Walls to the right and below give 2 + 4 = 6, so kind 4,
// the NWCRNR picture.
int BattleCornerKind(int rx, int ry) {
    static constexpr int kKinds[16] = {0, 6, 3, 1, 6, 6, 4, 6, 3, 2, 3, 3, 5, 6, 3, 3};
    const int n = BattleRoomWall(rx, ry - 1, 2), e = BattleRoomWall(rx, ry, 1),
              s = BattleRoomWall(rx, ry, 2), w = BattleRoomWall(rx - 1, ry, 1);
    return kKinds[n | e << 1 | s << 2 | w << 3];
}

const char* CornerPicture(int kind) {
    static constexpr const char* kPictures[] = {
        nullptr, "SWCRNR.PCX", "SECRNR.PCX", "HCNR.PCX", "NWCRNR.PCX", "NECRNR.PCX", "VCNR.PCX"};
    return kind >= 1 && kind <= 6 ? kPictures[kind] : nullptr;
}

void SetRoomWalkable(int rx, int ry, int value) {
    rx = Mod3(rx), ry = Mod3(ry);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) g_battleWalkable[rx * 4 + i][ry * 4 + j] = value;
}

// Side 1 sets the room's top row of squares, any other value its left column. Both include the
// corner square, so the later call decides it until DrawBattleCorners runs.
void SetRoomEdgeWalkable(int rx, int ry, int side, int value) {
    rx = Mod3(rx), ry = Mod3(ry);
    for (int i = 0; i < 4; ++i) {
        if (side == 1)
            g_battleWalkable[rx * 4 + i][ry * 4] = value;
        else
            g_battleWalkable[rx * 4][ry * 4 + i] = value;
    }
}

// Sets all 16 squares of each room with a kind listed here, so running it after the wall or corner
// pass would wipe out the squares they blocked.
void DrawBattleLavaWater() {
    for (int rx = 0; rx < 3; ++rx)
        for (int ry = 0; ry < 3; ++ry) {
            const int left = rx * kRoomPixels + 5, top = ry * kRoomPixels + 5;
            switch (RoomByte(rx, ry, 2)) {
            case 3:
                ShowPicture("LAVA.PCX", left, top);
                SetRoomWalkable(rx, ry, -1);
                break;
            case 4:
                ShowPicture("WATER.PCX", left, top);
                SetRoomWalkable(rx, ry, -1);
                break;
            case 5:
                fg_setcolor(0);
                fg_rect(left, left + kRoomPixels - 1, top, top + kRoomPixels - 1);
                SetRoomWalkable(rx, ry, -1);
                break;
            case -1:
            case 0:
            case 1:
            case 2: SetRoomWalkable(rx, ry, 1); break;
            }
        }
}

// Codes 2, 4 and 5 draw a door and open the edge, 1 draws a wall and blocks it. Code 3 looks like
// a wall but can be walked through. Other codes leave the edge as the floor pass set it.
void DrawBattleWalls() {
    for (int rx = 0; rx < 3; ++rx)
        for (int ry = 0; ry < 3; ++ry) {
            const int left = rx * kRoomPixels + 5, top = ry * kRoomPixels + 5;
            switch (RoomByte(rx, ry, 1)) {
            case 1:
                ShowPicture("VERTWALL.PCX", left, top + 32);
                SetRoomEdgeWalkable(rx, ry, 0, 0);
                break;
            case 2:
            case 4:
            case 5:
                // DrawBlock wants the bottom row: a door 98 pixels high starting at top + 32 ends
                // at top + 129.
                DrawBlock(g_battlePictures.westDoor, left, top + 129, kDoorShort, kDoorLong);
                SetRoomEdgeWalkable(rx, ry, 0, 1);
                break;
            case 3:
                ShowPicture("VERTWALL.PCX", left, top + 32);
                SetRoomEdgeWalkable(rx, ry, 0, 1);
                break;
            }
            switch (RoomByte(rx, ry, 0)) {
            case 1:
                ShowPicture("HORZWALL.PCX", left + 32, top);
                SetRoomEdgeWalkable(rx, ry, 1, 0);
                break;
            case 2:
            case 4:
            case 5:
                DrawBlock(g_battlePictures.northDoor, left + 32, top + 31, kDoorLong, kDoorShort);
                SetRoomEdgeWalkable(rx, ry, 1, 1);
                break;
            case 3:
                ShowPicture("HORZWALL.PCX", left + 32, top);
                SetRoomEdgeWalkable(rx, ry, 1, 1);
                break;
            }
        }
}

void DrawBattleCorners() {
    for (int rx = 0; rx < 3; ++rx)
        for (int ry = 0; ry < 3; ++ry) {
            const char* picture = CornerPicture(BattleCornerKind(rx, ry));
            if (picture == nullptr) continue;
            ShowPicture(picture, rx * kRoomPixels + 5, ry * kRoomPixels + 5);
            // The corner square is blocked last because a door on either edge has just opened it.
            g_battleWalkable[rx * 4][ry * 4] = 0;
        }
}

// Uses the top-left of the drawing surface as scratch space, so it must run before the battlefield
// is painted there. It must also precede DrawBattleWalls, which draws no doors while the blocks
// are empty.
void LoadDoorSprites() {
    ShowPicture("NDOOR.PCX", 0, 0);
    CutBlock(g_battlePictures.northDoor, 0, kDoorShort - 1, kDoorLong, kDoorShort);
    ShowPicture("WDOOR.PCX", 0, 0);
    CutBlock(g_battlePictures.westDoor, 0, kDoorLong - 1, kDoorShort, kDoorLong);
}

// ---- Combatants --------------------------------------------------------------------------------

void PlaceCombatant(int x, int y, int facing, int slot) {
    if (!IsSlotNumber(slot) || !InGrid(x, y)) return;
    Combatant& c = g_combatants[slot];
    c.x = static_cast<uint8_t>(x);
    c.y = static_cast<uint8_t>(y);
    c.facing = static_cast<int8_t>(facing);
    // MarkSquares reads the position from the combatant, so x and y must be stored first.
    MarkSquares(slot, 1);
    PlayCombatantAction(x, y, 1, slot, facing);
}

// Frees the squares, repaints the background under the picture if the battle screen is showing,
// and unloads the slot last, because the earlier steps still need its size and position.
void RemoveCombatant(int slot) {
    if (!IsSlotNumber(slot) || !g_combatantPresent[slot]) return;
    MarkSquares(slot, 0);
    if (g_currentScreen == SCR_BATTLE) {
        const Combatant& c = g_combatants[slot];
        const int n = g_canSlots[slot].cellSize;
        // Remembered once, so the chat entry or hover label that was hidden is the one brought
        // back, after the repaint.
        const bool chat = g_chatEntryOpen != 0;
        if (chat)
            HideChatEntry();
        else
            SuspendHoverLabel();
        RestoreScreenRect(c.x * 32 + 4, c.y * 32 + 7 + n, n + 2, n + 2);
        QueueClippedRect(c.x * 32 + 4, c.x * 32 + 7 + n, c.y * 32 + 5, c.y * 32 + 7 + n);
        ShowHoverAfterAnim();
        if (chat)
            RestoreChatEntry();
        else
            ResumeHoverLabel();
        FlushBlitList();
    }
    UnloadCanSlot(slot);
}

int MoveCombatant(int x, int y, int facing, int slot) {
    if (!IsSlotNumber(slot) || !g_combatantPresent[slot]) return 0;
    Combatant& c = g_combatants[slot];
    // The facing is stored before the position checks, so it changes even when the combatant stays
    // where it is or the target is off the grid.
    c.facing = static_cast<int8_t>(facing);
    if (c.x == x && c.y == y) return 1;
    if (!InGrid(x, y)) return 0;
    // The old position is checked as well, since it is about to be used as an array index.
    if (InGrid(c.x, c.y)) g_battleOccupied[c.x][c.y] = 0;
    g_battleOccupied[x][y] = 1;
    c.x = static_cast<uint8_t>(x);
    c.y = static_cast<uint8_t>(y);
    PlayCombatantAction(x, y, 1, slot, facing);
    return 1;
}

int CanStepForward(int slot) { return CanStep(slot, 0); }
int CanStepBack(int slot) { return CanStep(slot, 1); }
int CanStepLeft(int slot) { return CanStep(slot, 2); }
int CanStepRight(int slot) { return CanStep(slot, 3); }
int StepForward(int slot) { return Step(slot, 0); }
int StepBack(int slot) { return Step(slot, 1); }
int StepLeft(int slot) { return Step(slot, 2); }
int StepRight(int slot) { return Step(slot, 3); }

// Turning needs no free square and takes effect on the facing at once; the new picture goes to the
// front of the event queue.
void TurnLeft(int slot) {
    if (!IsSlotNumber(slot) || !g_combatantPresent[slot]) return;
    Combatant& c = g_combatants[slot];
    c.facing = static_cast<int8_t>(FacingLeftOf(c.facing));
    PushFrontActionAnim(c.x, c.y, 1, slot, c.facing);
}

void TurnRight(int slot) {
    if (!IsSlotNumber(slot) || !g_combatantPresent[slot]) return;
    Combatant& c = g_combatants[slot];
    c.facing = static_cast<int8_t>(FacingRightOf(c.facing));
    PushFrontActionAnim(c.x, c.y, 1, slot, c.facing);
}
