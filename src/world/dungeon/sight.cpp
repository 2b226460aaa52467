/*
 * Looks outward from the player's square and writes what can be seen into g_exploredMap, redrawing
 * the automap cells that change. UpdateExploredVisibility leads the walk: it records a wall, and
 * only where that wall is open does it reveal the square behind and try the walls there. Places
 * are given in the player's frame and turned into map squares by FrameToMap, so position and
 * facing must be up to date before a call. What gets stored is what the player would see, while
 * HandleMapCellShare stores the true codes.
 */
#include "world/dungeon/sight.h"

#include <algorithm>

#include "common/world_state.h"
#include "toolkit/graphics/screen.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"

namespace {

// Squares end at 24, but cells run to 25: the extra column and row hold the east and south border
// walls, as the west or north walls of squares 25.
bool OnMap(int x, int y) { return x >= 0 && x <= 24 && y >= 0 && y <= 24; }
bool InCells(int x, int y) { return x >= 0 && x <= 25 && y >= 0 && y <= 25; }

// Callers pass neighbours without a range check, so x or y can be -1 or 26 here.
void RedrawWithMarkers(int x, int y, int flush) {
    RedrawAutomapCell(x, y, flush);
    DrawUserMarkersAt(x, y, flush);
}

// How the player sees a one-way wall from the current place and facing: as a door from the
// side it can be passed from, else as a wall.
uint8_t SeenOneWay(int code, bool north, int wx, int wy) {
    // Looking straight at the wall, the facing alone decides; looking along it, the player's side
    // does. Code 4 on a north wall is passed southward: for the wall of (5, 8), a player at y 7
    // facing 2 sees a door (7 < 8), one at y 8 sees a wall. Code 5 is the reverse.
    const int f = g_facing;
    bool door = false;
    if (north) {
        const bool sideways = f == 2 || f == 4;
        door = code == 4 ? f == 3 || (sideways && g_dungeonY < wy)
                         : f == 1 || (sideways && g_dungeonY >= wy);
    } else {
        const bool sideways = f == 1 || f == 3;
        door = code == 4 ? f == 2 || (sideways && g_dungeonX < wx)
                         : f == 4 || (sideways && g_dungeonX >= wx);
    }
    return door ? 2 : 1;
}

int RecordWall(int wx, int wy, bool north, int flush) {
    if (!InCells(wx, wy)) return 0;
    const int v = north ? GetSquareNorthWall(wx, wy) : GetSquareWestWall(wx, wy);
    uint8_t& e = ExploredByte(wx, wy, north ? 0 : 1);
    // A cell that already holds the true code, as a shared one does, stays as it is and is not
    // turned back into its seen form.
    if (e == static_cast<uint8_t>(v)) return v == 0 ? -1 : 0;
    uint8_t seen = 0;
    switch (v) {
    case 0:
    case 1:
    case 2: seen = static_cast<uint8_t>(v); break;
    case 3: seen = 1; break; // a secret door looks like a wall
    case 4:
    case 5: seen = SeenOneWay(v, north, wx, wy); break;
    // An unknown code is not recorded and stops sight.
    default: return 0;
    }
    // Only code 0 lets sight through; a door stops it just as a wall does.
    const int result = v == 0 ? -1 : 0;
    // The seen form of a one-way wall can change between 1 and 2 as the player moves or turns, so
    // a recorded cell may still be rewritten.
    if (e == seen) return result;
    e = seen;
    if (north) {
        RedrawWithMarkers(wx, wy - 1, flush);
        RedrawWithMarkers(wx - 1, wy - 1, flush);
        RedrawWithMarkers(wx - 1, wy, flush);
    } else {
        RedrawWithMarkers(wx - 1, wy, flush);
        RedrawWithMarkers(wx - 1, wy - 1, flush);
        RedrawWithMarkers(wx, wy - 1, flush);
    }
    return result;
}

// The wall between two neighbouring squares, as the north or west wall of one of them.
int RecordWallBetween(FrameSquare a, FrameSquare b, int flush) {
    // The squares must be neighbours. With equal x the wall is the north wall of the one with the
    // larger y: (5, 7) and (5, 8) share the north wall of (5, 8).
    if (a.x == b.x) return RecordWall(a.x, std::max(a.y, b.y), true, flush);
    return RecordWall(std::max(a.x, b.x), a.y, false, flush);
}

int Front(int f, int r, int flush) {
    return RecordWallBetween(FrameToMap(f, r), FrameToMap(f + 1, r), flush);
}
int Left(int f, int r, int flush) {
    return RecordWallBetween(FrameToMap(f, r - 1), FrameToMap(f, r), flush);
}
int Right(int f, int r, int flush) {
    return RecordWallBetween(FrameToMap(f, r), FrameToMap(f, r + 1), flush);
}

// Reveals the square when it lies on the map; whether it does.
bool Reveal(int f, int r, int flush) {
    const FrameSquare s = FrameToMap(f, r);
    // Stricter than the wall test: an open border wall is recorded, but sight ends there.
    if (!OnMap(s.x, s.y)) return false;
    RecordSquareKind(s.x, s.y, flush);
    return true;
}

constexpr int kOpen = -1;

} // namespace

uint8_t& ExploredByte(int x, int y, int byte) {
    // Nothing checks the range here, so callers must. The kind of (2, 3) is at 2 * 104 + 3 * 4 + 2
    // = 222.
    return g_exploredMap[static_cast<size_t>(x * 104 + y * 4 + byte)];
}

// From (10, 10) facing 2, two ahead and one right is (12, 11). The result may lie off the map.
FrameSquare FrameToMap(int f, int r) {
    const int x = g_dungeonX, y = g_dungeonY;
    switch (g_facing) {
    case 2: return {x + f, y + r};
    case 3: return {x - r, y + f};
    case 4: return {x - f, y - r};
    default: return {x + r, y - f};
    }
}

void LoadLevelExploredMap(int level) {
    // The fill has to come before the load, or it would wipe what was loaded. 0xFF equals none of
    // the wall codes 0 to 5.
    g_exploredMap.fill(0xFF);
    LoadMapIntoDungeon(level, g_gameModule.header.moduleId);
}

void SaveLevelExploredMap(int /*level*/) { SaveCurrentMap(); }

int RecordNorthWall(int x, int y, int flush) { return RecordWall(x, y, true, flush); }
int RecordWestWall(int x, int y, int flush) { return RecordWall(x, y, false, flush); }

void RecordSquareKind(int x, int y, int flush) {
    if (!InCells(x, y)) return;
    const int k = GetSquareKind(x, y);
    uint8_t& e = ExploredByte(x, y, 2);
    if (e == static_cast<uint8_t>(k)) return;
    // From a distance only these kinds are stored. Another kind keeps its old byte until the
    // player stands on the square, though the cells around are still redrawn.
    if (k == 3 || k == 4 || k == 5) e = static_cast<uint8_t>(k);
    static constexpr int kAround[7][2] = {{0, 0}, {0, -1}, {-1, -1}, {-1, 0},
                                          {0, 1}, {1, 1},  {1, 0}};
    for (const auto& d : kAround) RedrawWithMarkers(x + d[0], y + d[1], flush);
}

void UpdateExploredVisibility(int flush) {
    // The flag stays up for the whole walk and is lowered at the end, so a return in between would
    // leave it set.
    g_automapBatch = 1;
    const int x = g_dungeonX, y = g_dungeonY;
    if (OnMap(x, y)) {
        uint8_t& own = ExploredByte(x, y, 2);
        const auto kind = static_cast<uint8_t>(GetSquareKind(x, y));
        // The player's own square is recorded with any kind, unlike squares seen from afar.
        if (own != kind) {
            own = kind;
            static constexpr int kAround[6][2] = {{1, 0},  {0, 1},  {1, 1},
                                                  {-1, 0}, {0, -1}, {-1, -1}};
            for (const auto& d : kAround) RedrawWithMarkers(x + d[0], y + d[1], flush);
        }
    }
    const int f = flush;
    // The order inside each condition matters: the wall is recorded even if it blocks, and the
    // square behind is revealed only if it is open. Straight ahead this reaches three squares.
    if (Front(0, 0, f) == kOpen && Reveal(1, 0, f)) {
        if (Left(1, 0, f) == kOpen && Reveal(1, -1, f)) {
            if (Front(1, -1, f) == kOpen && Reveal(2, -1, f)) Left(2, -1, f);
        }
        if (Right(1, 0, f) == kOpen && Reveal(1, 1, f)) {
            if (Front(1, 1, f) == kOpen && Reveal(2, 1, f)) Right(2, 1, f);
        }
        if (Front(1, 0, f) == kOpen && Reveal(2, 0, f)) {
            // This square can also be reached through (1, -1), which records its left wall; from
            // here its front wall is recorded.
            if (Left(2, 0, f) == kOpen && Reveal(2, -1, f)) Front(2, -1, f);
            if (Right(2, 0, f) == kOpen && Reveal(2, 1, f)) Front(2, 1, f);
            if (Front(2, 0, f) == kOpen && Reveal(3, 0, f)) {
                Left(3, 0, f);
                Right(3, 0, f);
                Front(3, 0, f);
            }
        }
    }
    if (Left(0, 0, f) == kOpen && Reveal(0, -1, f)) {
        Left(0, -1, f);
        if (Front(0, -1, f) == kOpen && Reveal(1, -1, f)) Left(1, -1, f);
    }
    if (Right(0, 0, f) == kOpen && Reveal(0, 1, f)) {
        Right(0, 1, f);
        if (Front(0, 1, f) == kOpen && Reveal(1, 1, f)) Right(1, 1, f);
    }
    if (flush) FlushBlitList();
    g_automapBatch = 0;
}

void RefreshDungeonView(int flush) {
    if (g_dungeonFlags.leaveDungeon) return;
    // Sight goes first so that the automap and the view are drawn from the updated map.
    UpdateExploredVisibility(flush);
    DrawAutomapOverlay(flush);
    Draw3DView(flush);
    g_lastDrawnX = g_dungeonX;
    g_lastDrawnY = g_dungeonY;
}

void HandleMapCellShare(const uint8_t* payload, int /*length*/) {
    // g_exploredMap holds one level, so a share for another level is dropped.
    if (payload[4] != g_dungeonLevel) return;
    const int kind = payload[1], x = payload[2], y = payload[3];
    if (x > 24) return;
    switch (kind) {
    case 0:
        if (y > 24) return;
        ExploredByte(x, y, 0) = static_cast<uint8_t>(GetSquareNorthWall(x, y));
        break;
    case 1:
        if (y > 25) return;
        ExploredByte(x, y, 1) = static_cast<uint8_t>(GetSquareWestWall(x, y));
        break;
    case 2:
        if (y > 25) return;
        ExploredByte(x, y, 2) = static_cast<uint8_t>(GetSquareKind(x, y));
        break;
    }
}
