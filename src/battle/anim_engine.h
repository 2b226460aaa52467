#pragma once
// The one running battle animation: a combatant acting in place, a walk of one square, a missile,
// an effect over a saved background, or a ripple; one cell per tick of its own timer.

#include <array>
#include <cstdint>
#include <span>

#include "toolkit/util/util.h"

enum : int {
    ANIM_IN_PLACE = 0,
    ANIM_WALK_X = 1,
    ANIM_WALK_Y = 2,
    ANIM_MISSILE = 3,
    ANIM_EFFECT = 4,
    ANIM_RIPPLE = 5,
};

struct AnimState {
    int slot = 0;
    int mode = 0;
    int facing = 0; // the face-forward flag in the walks
    int frameOffset = 0;
    int action = 1;
    int lastOffset = 0;
    int px = 0, py = 0; // the cell's lower-left pixel
    int direction = 0, distance = 0;
    int firstCell = 1;
    int cellSize = 32;
};
extern AnimState g_anim;
extern TickTimer g_animTimer;

void StartAnimation(int sx, int sy, int dx, int dy, int action, int slot, int facing, int fps,
                    int mode);
void NextAnimCell();
// Turns the cell for the way it must face; direction is the walk's -1 or +1.
void OrientCell(std::span<uint8_t> cell, int n, int mode, int facing, int direction);
// The same as the facing whose turned copy (CanSlot::TurnedCell) shows the cell so turned.
int OrientedFacing(int mode, int facing, int direction);
void FatalExit(const char* text);

// The ripple: a sine table of row widths, rows stretched and centred.
const std::array<int, 32>& RippleTable();
void RippleBlock(int x, int y, std::span<uint8_t> out /* 32 x 32 */);
void ScaleRow(const uint8_t* source, uint8_t* target, int n, int m);
void CentreRow(const uint8_t* source, uint8_t* target, int n, int m);
