/*
 * Animates the arena map from a fixed pool of records: figures, missiles, the target marker and
 * ground repaints are ArenaObject entries told apart by state. The Start and Set methods fill a
 * record from a seat's g_arenaPlayers row or an animation slot, and the draw index lists the used
 * records by layer. Every 20 ms Frame scrolls and calls Draw, which paints the listed records,
 * advances them by their own timers and hands completed ones to Finish. A row must hold the new
 * place before a walk ends, because the standing figure is placed from it.
 */
#include "arena/arena_scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "arena/arena_combat.h"
#include "arena/arena_panels.h"
#include "battle/battle.h"
#include "common/program.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"

CAA g_arenaScene;
TickTimer g_arenaFrameTimer{};

namespace {

constexpr int kExplodeSlot = 155;
constexpr int kBrigand = 3;
// MakeStill restarts this wait, so a turn or a new place brings a hidden figure back and starts
// the thirty seconds again.
constexpr uint32_t kStillSeconds = 30;

// Null for a number out of range and for a slot that is not loaded; the callers take that as no
// action and no cell.
const CanSlot* SlotOf(int slot) {
    return IsSlotNumber(slot) && g_canSlots[static_cast<size_t>(slot)].Loaded()
               ? &g_canSlots[static_cast<size_t>(slot)]
               : nullptr;
}

// The side of a slot's square cells; 32 for a slot without a file.
int CellSide(int slot) {
    const CanSlot* s = SlotOf(slot);
    return s != nullptr && s->cellSize > 0 ? s->cellSize : kArenaTilePixels;
}

bool HasAction(int slot, int action) {
    const CanSlot* s = SlotOf(slot);
    return s != nullptr && s->HasAction(action);
}

// The action whose frames a record plays: walks and missiles play the walk.
int SequenceOf(const ArenaObject& o) {
    // Walk and missile records keep action at 0, so their number must come from the state.
    return o.state == ARENA_WALK || o.state == ARENA_MISSILE ? 2 : o.action;
}

int CellOf(const ArenaObject& o) {
    const CanSlot* s = SlotOf(o.slot);
    if (s == nullptr) return -1;
    // A still record's frame is already a cell number; the other states count frames from 0 to
    // last within their action and look the cell up. -1 tells DrawCell to draw nothing.
    if (o.state == ARENA_STILL) return o.frame;
    return o.frame >= 0 && o.frame <= o.last ? s->FrameCell(SequenceOf(o), o.frame) : -1;
}

// A record's frame period. The scene draws every 20 ms, and a TickTimer polled less often than
// its period fires only every other poll (missed periods are dropped), so a period shorter than
// the scene's frame is one frame: a step of the own figure takes its 16 frames, as the view's
// scroll does, and another player's its 32.
constexpr int kSceneFrameMs = 20;
// Rate is frames per second: 10 gives 100 ms, 50 gives 20 ms, and 100 would give 10 ms but is
// raised to 20. A rate of 0 or less counts as 1, which gives 1000 ms and avoids dividing by zero.
int PeriodOf(int rate) { return std::max(1000 / std::max(rate, 1), kSceneFrameMs); }

// A record's cell, colour 0 transparent, with its lower-left corner at (sx, sy).
void DrawCell(const ArenaObject& o, int sx, int sy, bool clipped, int cell) {
    const CanSlot* s = SlotOf(o.slot);
    if (s == nullptr || cell < 0) return;
    const std::span<const uint8_t> pixels = s->TurnedCell(static_cast<int>(o.facing), cell);
    if (pixels.empty()) return;
    fg_move(sx, sy);
    // fg_drwimage ignores the clipping limits, so it is used only for a cell that Draw found
    // wholly inside the view; the others need fg_clpimage to stay within it.
    if (clipped)
        fg_clpimage(pixels.data(), s->cellSize, s->cellSize);
    else
        fg_drwimage(pixels.data(), s->cellSize, s->cellSize);
}

bool SeatWithFigure(int seat) {
    return IsArenaPlayerId(seat) && g_arenaPlayers[static_cast<size_t>(seat)].figureSlot != -1;
}

} // namespace

// ---- Lines -------------------------------------------------------------------------------------

void LineWalkInit(int x0, int y0, int x1, int y1, LineWalk* walk) {
    // The error grows by the minor distance on each step and is paid back by the major distance
    // when a minor step is due. From (0, 0) to (4, 2) the walk gives (0, 0), (1, 0), (2, 1), (3,
    // 1), (4, 2), both ends included, and the next LineWalkStep returns 1.
    LineWalk& w = *walk;
    w.x = x0, w.y = y0;
    w.x0 = x0, w.x1 = x1, w.y0 = y0, w.y1 = y1;
    w.dx = std::abs(x1 - x0);
    w.dy = std::abs(y1 - y0);
    w.error = 0;
    const bool alongX = w.dx > w.dy;
    // The walk runs along its major axis, towards the end on that axis; an exact diagonal is
    // walked along y towards y1, whatever x does.
    const bool backward = alongX ? x0 > x1 : y0 > y1;
    // 0 and 2 walk along x to the left and right, 1 and 3 along y up and down; LineWalkStep takes
    // its major direction from this alone.
    w.mode = backward ? (alongX ? 0 : 1) : (alongX ? 2 : 3);
    if (backward) {
        // Just the minor axis's sign is used later. Where both ends agree on that axis, the minor
        // distance is 0, no minor step comes due and the sign has no effect.
        w.sy = y1 > y0 ? 1 : -1;
        w.sx = x1 > x0 ? 1 : -1;
    } else {
        w.sy = y1 >= y0 ? 1 : -1;
        w.sx = x1 >= x0 ? 1 : -1;
    }
}

int LineWalkStep(int* x, int* y, LineWalk* walk) {
    LineWalk& w = *walk;
    const bool alongX = w.mode == 0 || w.mode == 2;
    const bool passed = (w.mode == 0 && w.x < w.x1) || (w.mode == 2 && w.x > w.x1) ||
                        (w.mode == 1 && w.y < w.y1) || (w.mode == 3 && w.y > w.y1);
    // Tested before anything is written, so x and y keep the last point once the end is passed.
    if (passed) return 1;
    const int major = alongX ? w.dx : w.dy, minor = alongX ? w.dy : w.dx;
    // A line of one point has no minor steps to make.
    if (major > 0 && w.error >= major) {
        w.error -= major;
        if (alongX)
            w.y += w.sy;
        else
            w.x += w.sx;
    }
    *x = w.x;
    *y = w.y;
    if (alongX)
        w.x += w.mode == 0 ? -1 : 1;
    else
        w.y += w.mode == 1 ? -1 : 1;
    w.error += minor;
    return 0;
}

int LineWalkSteps(int* x, int* y, LineWalk* walk, int n) {
    for (int i = 0; i < n; ++i)
        if (LineWalkStep(x, y, walk)) return 1;
    return 0;
}

// ---- Pool --------------------------------------------------------------------------------------

void CAA::Clear() {
    objects_.fill(ArenaObject{});
    drawIndex_.fill(DrawEntry{});
    drawCount_ = 0;
    sortPending_ = false;
}

int CAA::FindFreeObject() const {
    for (int i = 0; i < kArenaObjectCount; ++i)
        if (objects_[static_cast<size_t>(i)].used == 0) return i;
    return -1;
}

int CAA::FindBySeat(int seat) const {
    for (int i = 0; i < kArenaObjectCount; ++i) {
        const ArenaObject& o = objects_[static_cast<size_t>(i)];
        if (o.used != 0 && o.seat == seat) return i;
    }
    return -1;
}

int CAA::FindMarker() const {
    for (int i = 0; i < kArenaObjectCount; ++i) {
        const ArenaObject& o = objects_[static_cast<size_t>(i)];
        if (o.used != 0 && o.state == ARENA_MARKER) return i;
    }
    return -1;
}

int CAA::UsedCount() const {
    return static_cast<int>(std::count_if(objects_.begin(), objects_.end(),
                                          [](const ArenaObject& o) { return o.used != 0; }));
}

void CAA::SortDrawOrder() {
    drawCount_ = 0;
    for (int i = 0; i < kArenaObjectCount; ++i) {
        const ArenaObject& o = objects_[static_cast<size_t>(i)];
        // Layers are copied, so a record whose layer changes keeps its old place in the order
        // until the next rebuild.
        if (o.used != 0) drawIndex_[static_cast<size_t>(drawCount_++)] = {i, o.layer};
    }
    // Stable, so records of one layer keep their pool order and do not swap over each other
    // between frames.
    std::stable_sort(drawIndex_.begin(), drawIndex_.begin() + drawCount_,
                     [](const DrawEntry& a, const DrawEntry& b) { return a.layer < b.layer; });
}

int CAA::NewObject() {
    // The record is not claimed until the caller sets used, so a second NewObject before that
    // would return the same one. A full pool quits the game with a message, and the callers still
    // have to handle the -1.
    const int r = FindFreeObject();
    if (r < 0) QuitGameWith(kCaaLinkageText);
    return r;
}

int CAA::SeatObject(int seat) {
    const int r = FindBySeat(seat);
    return r >= 0 ? r : NewObject();
}

void CAA::LaunchPendingMissile(ArenaObject& o) {
    // While a record is casting, its prev and step fields hold the missile's data, so they must be
    // used before the record is overwritten; otherwise a figure interrupted before its launch
    // frame would lose its missile. The state changes first, which prevents a second launch.
    // Sorting is left to the caller.
    if (o.used == 0 || o.state != ARENA_CASTING) return;
    o.state = ARENA_ACTION;
    StartMissileAnim(o.missileSlot, o.prevX, o.prevY, o.targetX, o.targetY, o.stepX, o.stepY,
                     static_cast<int>(o.facing), o.stepsLeft != 0, 0);
}

void CAA::RepaintUnder(int x, int y) {
    // y is a bottom edge, so y - 32 lies in the row above it. A 32-pixel figure on tile (3, 5)
    // stands at (96, 192), and the four points fall in columns 3 and 4 of rows 5 and 6. This takes
    // four records from the pool until they have been drawn.
    AddDirtyMarker(x, y);
    AddDirtyMarker(x, y - kArenaTilePixels);
    AddDirtyMarker(x + kArenaTilePixels, y - kArenaTilePixels);
    AddDirtyMarker(x + kArenaTilePixels, y);
}

// ---- Figures -----------------------------------------------------------------------------------

void CAA::MakeStill(int r, int seat, int facing) {
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    // The old picture may still be on the screen, so its ground is queued for repainting before
    // the position is replaced. The layer set below enters the index at the rebuild those repaint
    // markers ask for.
    if (o.used != 0) {
        LaunchPendingMissile(o);
        RepaintUnder(o.x, o.y);
        SortDrawOrder();
    }
    const ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(seat)];
    const int slot = row.figureSlot;
    const int side = CellSide(slot);
    const CanSlot* s = SlotOf(slot);
    o.used = 1;
    o.state = ARENA_STILL;
    o.slot = slot;
    o.seat = seat;
    o.facing = static_cast<uint32_t>(facing);
    o.x = row.x * kArenaTilePixels;
    o.y = row.y * kArenaTilePixels + side;
    o.layer = ARENA_LAYER_FIGURE;
    o.prevX = o.prevY = -1;
    o.stepsLeft = 0;
    o.last = 0;
    o.action = 0;
    o.hidden = 0;
    SetTimerSeconds(&o.stillTimer, kStillSeconds);
    o.endAction = ARENA_END_NOTHING;
    o.frameTimer = TickTimer{};
    o.line = LineWalk{};
    o.first = s != nullptr ? s->sequenceStart[0] : 0;
    o.frame = s != nullptr ? s->FrameCell(1, 0) : -1;
    o.frameStep = 0;
    o.cycle = 0;
    // An area here, unlike the slot's cellSize, which is a side.
    o.cellSize = side * side;
}

void CAA::AddStillFigure(int seat) {
    if (!SeatWithFigure(seat)) return;
    // NewObject does not look for an existing record, so the seat must not have one yet; SetPlace
    // checks that with FindBySeat first.
    const int r = NewObject();
    if (r < 0) return;
    MakeStill(r, seat, g_arenaPlayers[static_cast<size_t>(seat)].facing);
    SortDrawOrder();
}

void CAA::SetFacing(int seat, int facing) {
    if (!SeatWithFigure(seat)) return;
    g_arenaPlayers[static_cast<size_t>(seat)].facing = static_cast<uint8_t>(facing);
    const int r = SeatObject(seat);
    if (r < 0) return;
    MakeStill(r, seat, facing);
    SortDrawOrder();
}

void CAA::SetPlace(int seat, int x, int y, int facing) {
    if (!SeatWithFigure(seat)) return;
    ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(seat)];
    // The row is written first because AddStillFigure and MakeStill place the figure from it.
    row.x = static_cast<uint8_t>(x);
    row.y = static_cast<uint8_t>(y);
    row.facing = static_cast<uint8_t>(facing);
    const int r = FindBySeat(seat);
    if (r < 0) {
        AddStillFigure(seat);
        return;
    }
    MakeStill(r, seat, facing);
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    o.x = x * kArenaTilePixels;
    o.y = (y + 1) * kArenaTilePixels;
    SortDrawOrder();
}

void CAA::ReleaseSeat(int seat) {
    const int r = FindBySeat(seat);
    if (r < 0) return;
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    // With the seat gone, FindBySeat no longer finds this record, so the seat can get a new one at
    // once. The record itself lives on until Draw has had its chance to repaint the ground under
    // the figure.
    o.seat = -1;
    o.state = ARENA_REPAINT;
    o.endAction = ARENA_END_REMOVE;
    o.layer = ARENA_LAYER_REPAINT;
    SortDrawOrder();
}

bool CAA::IsSeatIdle(int seat) const {
    const int r = FindBySeat(seat);
    // A seat without a record counts as idle.
    return r < 0 || objects_[static_cast<size_t>(r)].state == ARENA_STILL;
}

void CAA::ConvertToStill(int object) {
    if (object < 0 || object >= kArenaObjectCount) return;
    ArenaObject& o = objects_[static_cast<size_t>(object)];
    if (!IsArenaPlayerId(o.seat)) {
        QuitGameWith("Invalid seat ident for ConvertToStill(...)");
        return;
    }
    const int seat = o.seat;
    // A seat that no longer has a figure leaves nothing to stand there, so the record is freed.
    if (!SeatWithFigure(seat)) {
        o.used = 0;
        return;
    }
    MakeStill(object, seat, g_arenaPlayers[static_cast<size_t>(seat)].facing);
}

void CAA::StartAttackAnim(int seat, int x, int y, int layer, int rate, int facing, int action,
                          int endAction) {
    if (!SeatWithFigure(seat)) return;
    const int r = SeatObject(seat);
    if (r < 0) return;
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    if (o.used != 0) {
        LaunchPendingMissile(o);
        RepaintUnder(o.x, o.y);
    }
    const int slot = g_arenaPlayers[static_cast<size_t>(seat)].figureSlot;
    // Tested before the new fields are written, so a seat whose slot lacks the action keeps the
    // animation it had, and a fresh record stays unclaimed.
    if (action < 2 || action > 8 || !HasAction(slot, action)) return;
    const CanSlot& s = *SlotOf(slot);
    const int side = CellSide(slot);
    o.used = 1;
    o.state = ARENA_ACTION;
    o.slot = slot;
    o.facing = static_cast<uint32_t>(facing);
    o.seat = seat;
    o.x = x * kArenaTilePixels;
    o.y = y * kArenaTilePixels + side;
    o.layer = layer;
    o.stepX = o.stepY = o.stepsLeft = 0;
    o.endAction = endAction;
    o.cycle = 0;
    SetTimerMs(&o.frameTimer, static_cast<uint32_t>(PeriodOf(rate)));
    o.line = LineWalk{};
    o.action = action;
    // Actions count from 1 and the slot's arrays from 0. An action of 6 frames gets last = 5, and
    // Draw finishes it when frame reaches 6.
    o.first = s.sequenceStart[static_cast<size_t>(action - 1)];
    o.last = s.lengths[static_cast<size_t>(action - 1)] - 1;
    o.frame = 0;
    o.frameStep = 1;
    o.hidden = 0;
    o.cellSize = side * side;
    SortDrawOrder();
}

void CAA::StartCastAnim(int seat, int layer, int rate, int action, int endAction, int missileSlot,
                        int targetX, int targetY, int missileRate, int explodes, int launchFrame) {
    if (!SeatWithFigure(seat)) return;
    const ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(seat)];
    StartAttackAnim(seat, row.x, row.y, layer, rate, row.facing, action, endAction);
    const int r = FindBySeat(seat);
    if (r < 0) return;
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    // StartAttackAnim may have refused the action and left the record as it was; then no missile
    // is prepared.
    if (o.state != ARENA_ACTION || o.action != action) return;
    o.state = ARENA_CASTING;
    // From here the record carries the coming missile: prev is its start, stepX its rate, stepY
    // its layer and stepsLeft whether it explodes. An action does not use these fields for itself.
    o.prevX = row.x * kArenaTilePixels;
    o.prevY = row.y * kArenaTilePixels;
    const ArenaPoint d = FacingStep(row.facing);
    // The missile starts 8 pixels ahead of the tile's corner: from tile (3, 5) with a facing step
    // of (1, 0) that is (104, 160).
    o.prevX += 8 * d.x;
    o.prevY += 8 * d.y;
    o.targetX = targetX * kArenaTilePixels;
    o.targetY = targetY * kArenaTilePixels;
    o.stepX = missileRate;
    o.stepY = ARENA_LAYER_CAST_MISSILE;
    o.stepsLeft = explodes != 0 ? 1 : 0;
    // If the action ends before this frame and turns into a still figure, MakeStill launches the
    // missile instead.
    o.launchFrame = launchFrame;
    o.missileSlot = missileSlot;
}

void CAA::StartWalkAnim(int seat, int x, int y, int rate, int facing, int steps, int stepX,
                        int stepY, int cycle, int frameStep) {
    if (!SeatWithFigure(seat)) return;
    const int slot = g_arenaPlayers[static_cast<size_t>(seat)].figureSlot;
    if (!HasAction(slot, 2)) return;
    const int r = SeatObject(seat);
    if (r < 0) return;
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    if (o.used != 0) {
        LaunchPendingMissile(o);
        // Draw moves a walking record after painting it, so the picture on the screen is at prev,
        // not at x and y.
        const bool moving = o.state == ARENA_WALK || o.state == ARENA_MISSILE;
        RepaintUnder(moving && o.prevX != -1 ? o.prevX : o.x,
                     moving && o.prevX != -1 ? o.prevY : o.y);
    }
    const CanSlot& s = *SlotOf(slot);
    const int side = CellSide(slot);
    o.used = 1;
    o.seat = seat;
    o.slot = slot;
    o.action = 0;
    o.first = s.sequenceStart[1];
    o.last = s.lengths[1] - 1;
    o.frame = 0;
    o.frameStep = frameStep;
    o.state = ARENA_WALK;
    o.facing = static_cast<uint32_t>(facing);
    o.x = x * kArenaTilePixels;
    o.y = y * kArenaTilePixels + side;
    o.prevX = o.x;
    o.prevY = o.y;
    o.layer = ARENA_LAYER_FIGURE;
    o.stepX = stepX;
    o.stepY = stepY;
    // The last step only finishes: 16 steps of 2 pixels move the figure 30 pixels, and the
    // sixteenth replaces it with a still figure at the row's place, 32 pixels from the start. The
    // row must hold the destination by then.
    o.stepsLeft = steps;
    o.endAction = ARENA_END_STILL;
    o.cycle = cycle;
    o.hidden = 0;
    o.cellSize = side * side;
    SetTimerMs(&o.frameTimer, static_cast<uint32_t>(PeriodOf(rate)));
    SortDrawOrder();
}

void CAA::StartMissileAnim(int slot, int x0, int y0, int x1, int y1, int rate, int layer,
                           int facing, int explodes, int sort) {
    const int r = NewObject();
    if (r < 0 || !HasAction(slot, 2)) return;
    const CanSlot& s = *SlotOf(slot);
    const int side = CellSide(slot);
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    o = ArenaObject{};
    o.used = 1;
    o.seat = -1;
    o.slot = slot;
    o.action = 0;
    o.first = s.sequenceStart[1];
    o.last = s.lengths[1] - 1;
    o.frame = 0;
    o.frameStep = 1;
    o.state = ARENA_MISSILE;
    o.facing = static_cast<uint32_t>(facing);
    o.x = x0;
    // y0 and y1 are top edges, like the tile corners StartCastAnim stores, while records keep
    // bottom edges.
    o.y = y0 + side;
    o.targetX = x1;
    o.targetY = y1;
    // -1 means not painted yet, so the first Draw has no old place to repaint.
    o.prevX = o.prevY = -1;
    o.layer = layer;
    o.endAction = explodes != 0 ? ARENA_END_EXPLODE : ARENA_END_REPAINT;
    o.cellSize = side * side;
    SetTimerMs(&o.frameTimer, static_cast<uint32_t>(PeriodOf(rate)));
    // The line starts half a cell ahead of the record: up, right, down or left for facing 1 to 4.
    // With side 32, a missile from (64, 96) facing 2 is first drawn at x = 64, and its line begins
    // at x = 80.
    int sx = o.x, sy = o.y;
    switch (facing) {
    case 1: sy -= side / 2; break;
    case 2: sx += side / 2; break;
    case 3: sy += side / 2; break;
    case 4: sx -= side / 2; break;
    }
    LineWalkInit(sx, sy, x1, y1 + side, &o.line);
    if (sort) SortDrawOrder();
}

void CAA::StartFigureAction(int object, int slot, int layer, int rate, int facing, int action,
                            int endAction) {
    if (object < 0 || object >= kArenaObjectCount) return;
    ArenaObject& o = objects_[static_cast<size_t>(object)];
    if (o.used != 0) {
        LaunchPendingMissile(o);
        RepaintUnder(o.x, o.y);
    }
    if (action < 2 || action > 8 || !HasAction(slot, action)) {
        o.used = 0;
        return;
    }
    const CanSlot& s = *SlotOf(slot);
    const int side = CellSide(slot);
    // The action plays at the record's target, not where the record stands. Finish relies on this
    // to put the explosion on the target tile, since a missile's strides need not stop exactly
    // there.
    const int x = o.targetX, y = o.targetY + side;
    o.used = 1;
    o.state = ARENA_ACTION;
    o.seat = -1;
    o.slot = slot;
    o.facing = static_cast<uint32_t>(facing);
    o.x = x;
    o.y = y;
    o.prevX = o.prevY = -1;
    o.layer = layer;
    o.stepX = o.stepY = o.stepsLeft = 0;
    o.endAction = endAction;
    o.cycle = 0;
    SetTimerMs(&o.frameTimer, static_cast<uint32_t>(PeriodOf(rate)));
    o.line = LineWalk{};
    o.action = action;
    o.first = s.sequenceStart[static_cast<size_t>(action - 1)];
    o.last = s.lengths[static_cast<size_t>(action - 1)] - 1;
    o.frame = 0;
    o.frameStep = 1;
    o.cellSize = side * side;
}

// ---- Markers -----------------------------------------------------------------------------------

void CAA::AddMarker(int x, int y) {
    const int r = NewObject();
    if (r < 0) return;
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    o = ArenaObject{};
    o.used = 1;
    o.state = ARENA_MARKER;
    o.x = x * kArenaTilePixels;
    o.y = (y + 1) * kArenaTilePixels;
    o.layer = ARENA_LAYER_MARKER;
    o.seat = -1;
    o.slot = -1;
    o.endAction = ARENA_END_NOTHING;
    SortDrawOrder();
}

void CAA::MoveMarker(int x, int y) {
    const int r = FindMarker();
    if (r < 0) {
        AddMarker(x, y);
        return;
    }
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    // The move itself needs no sorting: the marker keeps its layer, and the repaint markers ask
    // for their own rebuild.
    RepaintUnder(o.x, o.y);
    o.x = x * kArenaTilePixels;
    o.y = (y + 1) * kArenaTilePixels;
    o.stepX = o.stepY = o.stepsLeft = 0;
}

void CAA::AddDirtyMarker(int px, int py) {
    const int r = NewObject();
    if (r < 0) return;
    ArenaObject& o = objects_[static_cast<size_t>(r)];
    o = ArenaObject{};
    o.used = 1;
    o.state = ARENA_REPAINT;
    o.endAction = ARENA_END_REMOVE;
    o.layer = ARENA_LAYER_REPAINT;
    o.seat = -1;
    o.slot = -1;
    o.x = px;
    o.y = py;
    // Drawn once the index is rebuilt, at the latest by the next frame.
    sortPending_ = true;
}

// ---- Tiles -------------------------------------------------------------------------------------

int CAA::PixelToTile(int p) { return std::clamp(FloorDiv(p, kArenaTilePixels), 0, kArenaSize - 1); }

void CAA::ClearDrawnTiles() {
    const int x0 = ArenaViewFirstColumn(), y0 = ArenaViewFirstRow();
    for (int x = std::max(x0, 0); x < std::min(x0 + kArenaViewTiles, kArenaSize); ++x)
        for (int y = std::max(y0, 0); y < std::min(y0 + kArenaViewTiles, kArenaSize); ++y)
            tileDrawn_[static_cast<size_t>(x * kArenaSize + y)] = 0;
}

void CAA::MarkDrawnTiles() {
    // A full view redraw paints this ground anyway; setting the flags stops RedrawTile from
    // painting it again over the figures.
    const int x0 = ArenaViewFirstColumn(), y0 = ArenaViewFirstRow();
    for (int x = std::max(x0, 0); x < std::min(x0 + kArenaViewTiles, kArenaSize); ++x)
        for (int y = std::max(y0, 0); y < std::min(y0 + kArenaViewTiles, kArenaSize); ++y)
            tileDrawn_[static_cast<size_t>(x * kArenaSize + y)] = 1;
}

void CAA::QueueTileRect(int x, int y) {
    const int left = x * kArenaTilePixels - g_arenaScroll.x + kArenaViewMin;
    const int top = y * kArenaTilePixels - g_arenaScroll.y + kArenaViewMin;
    // The right and bottom edges are counted from the unclamped corner. A tile starting 12 pixels
    // left of the view gives a strip from the view's edge to 20 pixels in.
    QueueClippedRect(std::max(left, kArenaViewMin), std::min(left + 32, kArenaViewMax),
                     std::max(top, kArenaViewMin), std::min(top + 32, kArenaViewMax));
}

void CAA::RedrawTile(int x, int y, int queue) {
    // Only the map's tiles have flags; the black tiles beyond its edges are drawn every time.
    if (InArenaMap(x, y)) {
        // A map tile is painted at most once a frame. A second time would also wipe out a figure
        // already drawn over it in this frame.
        uint8_t& drawn = tileDrawn_[static_cast<size_t>(x * kArenaSize + y)];
        if (drawn != 0) return;
        drawn = 1;
    }
    DrawArenaTile(x, y);
    if (queue) QueueTileRect(x, y);
}

void CAA::RedrawTileAt(int px, int py, int queue) {
    RedrawTile(PixelToTile(px), PixelToTile(py), queue);
}

void CAA::RedrawFourTiles(int px, int py) {
    // A cell between tiles can touch four of them, and py is its bottom edge. Points beyond the
    // map are clamped to its edge tiles, where the flags absorb the repeats.
    RedrawTileAt(px, py, 1);
    RedrawTileAt(px, py - kArenaTilePixels, 1);
    RedrawTileAt(px + kArenaTilePixels, py - kArenaTilePixels, 1);
    RedrawTileAt(px + kArenaTilePixels, py, 1);
}

bool CAA::IsOnScreen(int sx, int sy, int w, int h) {
    // Tests the cell's edges, not its inside, which is enough while a cell is smaller than the
    // view.
    const auto in = [](int v) { return v >= kArenaViewMin && v <= kArenaViewMax; };
    return (in(sx) || in(sx + w)) && (in(sy - h) || in(sy));
}

void DrawArenaMarker(int sx, int sy) {
    fg_setcolor(g_castMode == 1 ? 251 : 247);
    fg_move(sx, sy);
    fg_draw(sx + 31, sy);
    fg_draw(sx + 31, sy - 31);
    fg_draw(sx, sy - 31);
    fg_draw(sx, sy);
}

void StartArenaFrameTimer() { SetTimerMs(&g_arenaFrameTimer, kSceneFrameMs); }

// ---- Frame -------------------------------------------------------------------------------------

void CAA::DrawFigure(const ArenaObject& o, int sx, int sy, int w, int h, bool clipped, int cell) {
    const bool seated = IsArenaPlayerId(o.seat);
    if (seated) {
        const int team = g_arenaPlayers[static_cast<size_t>(o.seat)].team;
        if (team <= 2) fg_setcolor(GetTeamColour(team));
        // The outline goes down before the figure, so the figure covers it. For a 32-pixel cell it
        // spans sx + 4 to sx + 30 and sy - 28 to sy - 2.
        fg_move(sx + 4, sy - 2);
        fg_draw(sx + 4, sy - 2 - (h - 6));
        fg_draw(sx + 4 + (w - 6), sy - 2 - (h - 6));
        fg_draw(sx + 4 + (w - 6), sy - 2);
        fg_draw(sx + 4, sy - 2);
    }
    DrawCell(o, sx, sy, clipped, cell);
    if (!seated || g_arenaLabelMode < 1 || g_arenaLabelMode > 2) return;
    if (sx < 21 || sx > 342 || sy < 37 || sy > 373) return;
    const ArenaPlayer& row = g_arenaPlayers[static_cast<size_t>(o.seat)];
    const char* label = g_arenaLabelMode == 1 ? row.shortName : row.levelText;
    fg_setcolor(251);
    fg_move(sx + 15, sy - 15);
    WinPrintText(g_fontSmall, label, static_cast<int>(std::strlen(label)));
}

void CAA::Finish(int i, bool* rebuild) {
    ArenaObject& o = objects_[static_cast<size_t>(i)];
    switch (o.endAction) {
    case ARENA_END_REMOVE: o.used = 0; break;
    case ARENA_END_STILL: ConvertToStill(i); break;
    case ARENA_END_REPAINT:
        RepaintUnder(o.x, o.y);
        o.used = 0;
        *rebuild = true;
        break;
    case ARENA_END_EXPLODE:
        // The missile's own record becomes the explosion, at 20 ms a frame, and is removed when it
        // has played.
        StartFigureAction(i, kExplodeSlot, ARENA_LAYER_EXPLOSION, 50, static_cast<int>(o.facing), 2,
                          ARENA_END_REMOVE);
        *rebuild = true;
        break;
    default: break;
    }
}

void CAA::Frame(int visible) {
    if (visible) PollArenaKeys();
    if (g_arenaButtons) g_arenaButtons->Tick(visible);
    if (TimerElapsed(&g_arenaFrameTimer)) {
        if (g_arenaScrollSteps.steps > 0) {
            g_arenaScroll.x += g_arenaScrollSteps.dx;
            g_arenaScroll.y += g_arenaScrollSteps.dy;
            --g_arenaScrollSteps.steps;
            g_arenaRedrawView = 1;
            UpdateArenaTarget();
        }
        // Catches scroll changes made outside the stepping above, by comparing with the scroll of
        // the last drawn frame.
        if (g_arenaScroll.x != g_arenaLastScroll.x || g_arenaScroll.y != g_arenaLastScroll.y) {
            g_arenaLastScroll = g_arenaScroll;
            g_arenaRedrawView = 1;
        }
        // Runs even when the arena is not visible, so that walks, missiles and casts go on and
        // reach their end.
        Draw(1, visible);
    }
    ExpireGateAlerts(visible);
    if (visible) DrawMatchTimer(1);
}

void CAA::Draw(int flush, int visible) {
    int clip[4] = {0, 639, 0, 479};
    const bool chat = g_chatEntryOpen != 0;
    if (visible) {
        if (chat)
            HideChatEntry();
        else
            SuspendHoverLabel();
        fg_getclip(&clip[0], &clip[1], &clip[2], &clip[3]);
        fg_setclip(kArenaViewMin, kArenaViewMax, kArenaViewMin, kArenaViewMax);
    }
    const bool whole = g_arenaRedrawView != 0;
    if (whole) {
        MarkDrawnTiles();
        if (visible) DrawArenaView();
    } else {
        ClearDrawnTiles();
    }
    fg_justify(0, 0);
    const bool repaint = visible && !whole;
    bool rebuild = false;
    // Repaint markers added since the last frame join the index now.
    if (sortPending_) {
        sortPending_ = false;
        SortDrawOrder();
    }
    // Finishing records may reorder the index: walk a copy.
    const int count = drawCount_;
    const std::array<DrawEntry, kArenaObjectCount> order = drawIndex_;
    for (int k = 0; k < count; ++k) {
        const int i = order[static_cast<size_t>(k)].object;
        ArenaObject& o = objects_[static_cast<size_t>(i)];
        if (o.used == 0) continue;
        const int sx = o.x + kArenaViewMin - g_arenaScroll.x;
        const int sy = o.y + kArenaViewMin - g_arenaScroll.y;
        const bool square = o.state == ARENA_MARKER || o.state == ARENA_REPAINT;
        const int w = square ? kArenaTilePixels : CellSide(o.slot);
        const int h = w;
        const bool onScreen = IsOnScreen(sx, sy, w, h);
        const bool clipped = !(sx >= kArenaViewMin && sx + w - 1 <= kArenaViewMax &&
                               sy - h + 1 >= kArenaViewMin && sy <= kArenaViewMax);
        const bool draw = onScreen && visible;
        switch (o.state) {
        case ARENA_STILL: {
            const bool brigand = IsArenaPlayerId(o.seat) &&
                                 g_arenaPlayers[static_cast<size_t>(o.seat)].charClass == kBrigand;
            if (o.hidden) break;
            if (brigand && TimerElapsed(&o.stillTimer)) {
                // The tile is repainted once to wipe the figure; from then on the record is
                // skipped until MakeStill resets hidden.
                o.hidden = 1;
                if (draw && repaint) RedrawTileAt(o.x, o.y - 16, 1);
                break;
            }
            if (!draw) break;
            // 16 pixels above the bottom edge lies inside the figure's own tile: 192 - 16 = 176 is
            // row 5, while 192 itself is row 6.
            if (repaint) RedrawTileAt(o.x, o.y - 16, 1);
            DrawFigure(o, sx, sy, w, h, clipped, CellOf(o));
            break;
        }
        case ARENA_ACTION:
        case ARENA_CASTING: {
            // The missile takes a record of its own, and rebuild brings it into the index after
            // the loop. The state changes before the launch, so later frames of the action do not
            // launch again.
            if (o.state == ARENA_CASTING && o.frame >= o.launchFrame) {
                o.state = ARENA_ACTION;
                StartMissileAnim(o.missileSlot, o.prevX, o.prevY, o.targetX, o.targetY, o.stepX,
                                 o.stepY, static_cast<int>(o.facing), o.stepsLeft != 0, 0);
                rebuild = true;
            }
            if (draw) {
                if (repaint) {
                    RedrawFourTiles(o.x, o.y);
                }
                DrawFigure(o, sx, sy, w, h, clipped, CellOf(o));
            }
            // The timer is polled whether or not the record is painted, and the last frame stays
            // up for its full period before Finish.
            if (TimerElapsed(&o.frameTimer) && ++o.frame > o.last) Finish(i, &rebuild);
            break;
        }
        case ARENA_WALK: {
            if (draw) {
                if (repaint) {
                    RedrawFourTiles(o.prevX, o.prevY);
                }
                DrawFigure(o, sx, sy, w, h, clipped, CellOf(o));
            }
            o.prevX = o.x;
            o.prevY = o.y;
            if (TimerElapsed(&o.frameTimer)) {
                if (--o.stepsLeft <= 0) {
                    Finish(i, &rebuild);
                    break;
                }
                // cycle 1 plays the walk's frames forward, another value backward; with last = 5
                // and a step of 1 the backward order is 0, 5, 4.
                if (o.cycle == 1) {
                    o.frame += o.frameStep;
                    if (o.frame > o.last) o.frame = 0;
                } else {
                    o.frame -= o.frameStep;
                    if (o.frame < 0) o.frame = o.last;
                }
                o.x += o.stepX;
                o.y += o.stepY;
            }
            break;
        }
        case ARENA_MARKER:
            if (!visible) break;
            ToggleArenaBlink();
            // Repainting first removes the marker while the blink is off or the target is not
            // valid.
            if (repaint) RedrawTileAt(o.x, o.y - 16, 1);
            if (g_arenaTargetValid && g_arenaBlinkOn) DrawArenaMarker(sx, sy);
            break;
        case ARENA_MISSILE: {
            if (draw) {
                if (repaint && o.prevX != -1) {
                    RedrawFourTiles(o.prevX, o.prevY);
                }
                DrawCell(o, sx, sy, clipped, CellOf(o));
            }
            o.prevX = o.x;
            o.prevY = o.y;
            if (TimerElapsed(&o.frameTimer)) {
                int px = o.x, py = o.y;
                bool ended = false;
                // The strides add up to nine points of the line each period, so the missile moves
                // about nine pixels along its longer axis. On a level line starting at x = 80, the
                // first period takes the points 80 to 88 and leaves the missile at 88.
                for (int n : {3, 2, 2, 2})
                    if (LineWalkSteps(&px, &py, &o.line, n)) {
                        ended = true;
                        break;
                    }
                if (ended) {
                    // x and y still hold the last painted place, which is the ground Finish must
                    // have repainted.
                    Finish(i, &rebuild);
                } else {
                    if (++o.frame > o.last) o.frame = 0;
                    o.x = px;
                    o.y = py;
                }
            }
            break;
        }
        case ARENA_REPAINT:
            if (draw && repaint) {
                RedrawFourTiles(o.x, o.y);
            }
            // Finished even off screen or after a full redraw, so a repaint record does not linger
            // and its place in the pool comes free.
            Finish(i, &rebuild);
            break;
        default: break;
        }
    }
    fg_justify(-1, -1);
    if (rebuild) SortDrawOrder();
    if (visible) {
        fg_setclip(clip[0], clip[1], clip[2], clip[3]);
        if (chat)
            RestoreChatEntry();
        else
            ResumeHoverLabel();
    }
    // Without flush, the queued rectangles and the redraw flag stay as they are for a later call.
    if (!flush) return;
    // The flag is cleared only when the view is really pasted, so a redraw asked for while the
    // arena is hidden is kept. Pasting the whole view covers the queued tile rectangles, so the
    // list is emptied.
    if (visible && g_arenaRedrawView) {
        g_blitCount = 0;
        g_arenaRedrawView = 0;
        BeginCursorOverlay();
        fg_vbpaste(kArenaViewMin, kArenaViewMax, kArenaViewMin, kArenaViewMax, kArenaViewMin,
                   kArenaViewMax);
        EndCursorOverlay();
    } else {
        FlushBlitList();
    }
}
