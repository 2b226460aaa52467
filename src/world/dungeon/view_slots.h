#pragma once
// The first-person view's geometry as pure functions: which square and wall of the level map
// each slot of the player's frame shows, what closed walls hide, which tiles a view lays and in
// what order, and which wall set a level uses.
//
// The frame: depth d squares ahead, lateral l squares to the right. Wall slots are the front or
// left wall of a square of the frame; square slots are the squares themselves.

#include <array>
#include <cstdint>
#include <span>

inline constexpr int kWallSlots = 24;
inline constexpr int kSquareSlots = 14;

// A square of the level map.
struct MapSquareRef {
    int x, y;
};
// The north (west false) or west wall of square (x, y) of the level map.
struct MapWallRef {
    int x, y;
    bool west;
};

// Facing 1 north .. 4 east, south, west; slots outside their range give square (-1, -1).
MapSquareRef SquareSlotSquare(int slot, int x, int y, int facing);
MapWallRef WallSlotWall(int slot, int x, int y, int facing);

struct SlotVisibility {
    std::array<bool, kWallSlots> walls{};
    std::array<bool, kSquareSlots> squares{};
};
// What stays visible when the walls marked present (any wall code but 0) stand.
SlotVisibility HideBehindWalls(const std::array<bool, kWallSlots>& present);

// The tiles a view lays over its background, farthest first.
struct ViewPlan {
    SlotVisibility visible;
    std::array<int8_t, 3 * kWallSlots + kSquareSlots> tiles{};
    int count = 0;
};
// For a level map (26 x 26 squares of 4 bytes, square (x, y) at x*104 + y*4) and the player's
// place. Walls outside 0..25 and squares outside 0..24 count as none.
ViewPlan PlanView(std::span<const uint8_t, 2704> map, int x, int y, int facing);

// The wall set of level record `level` whose displayed number is levelNumber.
int WallSetForLevel(int level, int levelNumber);

// The entry name of tile `index` ("W05.PCX"), or false for a tile no set has.
bool ViewTileName(int index, std::array<char, 8>& name);
