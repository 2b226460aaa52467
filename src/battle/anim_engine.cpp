/*
 * Runs one battle animation at a time from the shared state in g_anim. StartAnimation checks the
 * request, works out the start pixel, the travel and the frame interval, sets g_animBusy and draws
 * the first cell through NextAnimCell. Each later NextAnimCell call takes the old cell away, draws
 * the new one and advances the counters, until it clears g_animBusy. PlayCombatantAction stands
 * apart: it draws a whole action in one loop and touches neither g_anim nor g_animBusy. The ripple
 * functions at the end distort a 32 by 32 piece of the screen for NextAnimCell.
 */
#include "battle/anim_engine.h"

#include <cmath>
#include <cstring>

#include "battle/battle_data.h"
#include "battle/battle_screen.h"
#include "common/program.h"
#include "common/screens.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"

AnimState g_anim;
TickTimer g_animTimer{};

namespace {

constexpr int kBlockBytes = kCanMaxCell * kCanMaxCell;
constexpr int kRippleSize = 32;
constexpr int kRippleSaved = 34;

// The background under a missile, an effect or a ripple.
std::array<uint8_t, kBlockBytes> g_savedBlock{};

void Message(const char* text) { ShowGameMessage(text, 255); }

// Remembers which overlay HideOverlays put away, so that GiveOverlaysBack restores that same one.
bool g_chatHidden = false;

void HideOverlays() {
    g_chatHidden = g_chatEntryOpen != 0;
    if (g_chatHidden)
        HideChatEntry();
    else
        SuspendHoverLabel();
    HideHoverForAnim();
}

// Undoes the last HideOverlays, so a path that leaves early must call it too. It ends with the
// flush: a rectangle has to be queued before this call to go out with it.
void GiveOverlaysBack() {
    if (g_chatHidden)
        RestoreChatEntry();
    else
        ResumeHoverLabel();
    FlushBlitList();
}

int SavedSide() { return g_anim.mode == ANIM_RIPPLE ? kRippleSaved : g_anim.cellSize; }

void SaveBlock() {
    fg_move(g_anim.px, g_anim.py);
    fg_getimage(g_savedBlock.data(), SavedSide(), SavedSide());
}

// Relies on px, py and the mode being unchanged since SaveBlock, so it must run before the cell
// moves.
void PutBlockBack() {
    const int n = SavedSide();
    fg_move(g_anim.px, g_anim.py);
    // fg_putimage also writes pixels of colour 0, which fg_drwimage leaves out; the background has
    // to come back whole.
    fg_putimage(g_savedBlock.data(), n, n);
    QueueClippedRect(g_anim.px, g_anim.px + n - 1, g_anim.py - n + 1, g_anim.py);
}

int MonsterHeight(int slot) { return slot < kFirstEffectSlot ? CombatantHeight(slot) : 1; }
int MonsterWidth(int slot) { return slot < kFirstEffectSlot ? CombatantWidth(slot) : 1; }

} // namespace

void FatalExit(const char* text) {
    g_exitMessage = text;
    QuitGame();
}

void StartAnimation(int sx, int sy, int dx, int dy, int action, int slot, int facing, int fps,
                    int mode) {
    g_anim.slot = slot;
    g_anim.mode = mode;
    g_anim.facing = facing;
    g_anim.frameOffset = 0;
    g_anim.firstCell = 1;
    if (g_currentScreen != SCR_BATTLE) {
        Message("ERROR: tried to process initial anim cell while not in battle.");
        return;
    }
    // Even a ripple needs a valid slot number, though it uses no animation file; NextAnimCell
    // checks it again.
    if (!IsSlotNumber(slot)) return;
    const CanSlot& file = g_canSlots[slot];
    if (mode != ANIM_RIPPLE) {
        if (!file.Loaded()) {
            Message("ERROR: tried to process initial anim cell for NULL CAN file.");
            return;
        }
        if (!g_combatantPresent[slot]) {
            Message("ERROR: tried to process initial anim cell for empty CAN slot.");
            return;
        }
    }
    // In place, the combatant's own square replaces the one passed in. Slots from SLOT_MRING6 up
    // keep the caller's square.
    if (mode == ANIM_IN_PLACE && slot < SLOT_MRING6) {
        sx = g_combatants[slot].x;
        sy = g_combatants[slot].y;
    }
    if (mode != ANIM_RIPPLE) {
        // A missing action is skipped without a word.
        if (!file.HasAction(action)) return;
        g_anim.action = action;
        // Actions count from 1 and frame offsets from 0: an action of 8 frames ends at offset 7.
        g_anim.lastOffset = file.lengths[action - 1] - 1;
        g_anim.cellSize = file.cellSize;
    } else {
        g_anim.cellSize = kRippleSize;
    }
    const int width = MonsterWidth(slot), height = MonsterHeight(slot);
    g_anim.px = SquareLeft(sx);
    // A taller monster reaches down from its square, so its lower-left pixel drops 32 per extra
    // row: y = 3 gives 133 at height 1 and 165 at height 2.
    g_anim.py = SquareBottom(sy) + (height - 1) * 32;
    if (mode == ANIM_WALK_X) {
        g_anim.direction = dx <= sx ? -1 : 1;
        g_anim.distance = std::abs(sx - dx) * 32 + 1;
    } else if (mode == ANIM_WALK_Y) {
        g_anim.direction = dy <= sy ? -1 : 1;
        g_anim.distance = std::abs(sy - dy) * 32 + 1;
    }
    // The line starts at the shooter's edge on the side it faces, half its size from the corner
    // pixel: 16 pixels for one square, 32 for two. The line stepper then holds the path that
    // NextAnimCell follows.
    if (mode == ANIM_MISSILE || mode == ANIM_RIPPLE) {
        const int tx = SquareLeft(dx), ty = SquareBottom(dy);
        switch (facing) {
        case 1: LineStepInit(g_anim.px, g_anim.py - height * 16, tx, ty); break;
        case 2: LineStepInit(g_anim.px + width * 16, g_anim.py, tx, ty); break;
        case 3: LineStepInit(g_anim.px, g_anim.py + height * 16, tx, ty); break;
        case 4: LineStepInit(g_anim.px - width * 16, g_anim.py, tx, ty); break;
        }
    }
    // A rate of 15 gives 66 ms per cell; zero or less counts as 1, which avoids a division by zero
    // and gives 1000 ms.
    SetTimerMs(&g_animTimer, static_cast<uint32_t>(1000 / (fps > 0 ? fps : 1)));
    // Must be set before the call below, which refuses to run while nothing is in progress.
    g_animBusy = 1;
    NextAnimCell();
}

// In the walks, facing is a flag: nonzero walks forward, 0 backs away. Forward with direction 1 on
// x gives 2 (right); backing with direction -1 gives 2 as well, so the figure still looks right
// while it moves left. In the other modes, a value other than 1, 2 or 4 becomes 3, the way the
// cells are stored.
int OrientedFacing(int mode, int facing, int direction) {
    switch (mode) {
    case ANIM_WALK_X: return (facing != 0) == (direction > 0) ? 2 : 4;
    case ANIM_WALK_Y: return (facing != 0) != (direction > 0) ? 1 : 3;
    default: return facing == 1 || facing == 2 || facing == 4 ? facing : 3;
    }
}

void OrientCell(std::span<uint8_t> cell, int n, int mode, int facing, int direction) {
    switch (OrientedFacing(mode, facing, direction)) {
    case 1: RotateCell180(cell, n); break;
    case 2: RotateCellClockwise(cell, n); break;
    case 4: RotateCellCounterClockwise(cell, n); break;
    }
}

void NextAnimCell() {
    if (!g_animBusy) {
        Message("ERROR: tried to process next anim cell while no animations in progress.");
        return;
    }
    const int slot = g_anim.slot;
    if (!IsSlotNumber(slot) || (g_anim.mode != ANIM_RIPPLE && !g_canSlots[slot].Loaded())) {
        g_animBusy = 0;
        return;
    }
    const CanSlot& file = g_canSlots[slot];
    const int n = g_anim.cellSize;
    if (g_currentScreen == SCR_BATTLE) {
        HideOverlays();
        switch (g_anim.mode) {
        case ANIM_MISSILE:
        case ANIM_RIPPLE: {
            // The old background goes back before the new one is saved; otherwise the missile's
            // own pixels would be saved as background and leave a trail.
            if (!g_anim.firstCell) PutBlockBack();
            int x = 0, y = 0;
            // A nonzero result means the line is finished. The background is already back, so
            // ending here leaves no missile on the screen.
            if (LineStepNext(&x, &y)) {
                g_animBusy = 0;
                ShowHoverAfterAnim();
                GiveOverlaysBack();
                return;
            }
            g_anim.firstCell = 0;
            g_anim.px = x;
            g_anim.py = y;
            SaveBlock();
            break;
        }
        case ANIM_EFFECT:
            // An effect stays on its spot, so one saved block serves all its frames.
            if (g_anim.firstCell) {
                SaveBlock();
                g_anim.firstCell = 0;
            } else {
                PutBlockBack();
            }
            break;
        default: RestoreScreenRect(g_anim.px - 1, g_anim.py + 2, n + 2, n + 2); break;
        }
        if (g_anim.mode == ANIM_RIPPLE) {
            ShowHoverAfterAnim();
            std::array<uint8_t, kRippleSize * kRippleSize> out{};
            RippleBlock(g_anim.px, g_anim.py, out);
            fg_move(g_anim.px, g_anim.py);
            fg_drwimage(out.data(), kRippleSize, kRippleSize);
            QueueClippedRect(g_anim.px, g_anim.px + kRippleSize - 1, g_anim.py - kRippleSize + 1,
                             g_anim.py);
        } else {
            // The turned copies made at load are the cell turned as OrientCell turns it.
            const std::span<const uint8_t> cell =
                file.TurnedCell(OrientedFacing(g_anim.mode, g_anim.facing, g_anim.direction),
                                file.FrameCell(g_anim.action, g_anim.frameOffset));
            if (g_anim.mode == ANIM_WALK_Y) g_anim.py += g_anim.direction;
            if (g_anim.mode == ANIM_WALK_X) g_anim.px += g_anim.direction;
            ShowHoverAfterAnim();
            if (!cell.empty()) {
                fg_move(g_anim.px, g_anim.py);
                fg_drwimage(cell.data(), n, n);
            }
            // The margin takes in the cell's previous position too, since a walk moves one pixel
            // per cell. After a step left, the old right edge lies at px + n, still inside.
            QueueClippedRect(g_anim.px - 1, g_anim.px + n + 2, g_anim.py - n, g_anim.py + 1);
        }
        GiveOverlaysBack();
    }
    // The counters advance even when another screen is up, so an action, a walk or an effect still
    // runs out there.
    switch (g_anim.mode) {
    case ANIM_IN_PLACE:
        if (++g_anim.frameOffset > g_anim.lastOffset) g_animBusy = 0;
        break;
    case ANIM_WALK_X:
    case ANIM_WALK_Y:
        // Backing plays the frames in reverse: with a last offset of 7 the order is 0, 7, 6 and so
        // on.
        if (g_anim.facing == 0) {
            if (--g_anim.frameOffset < 0) g_anim.frameOffset = g_anim.lastOffset;
        } else if (++g_anim.frameOffset > g_anim.lastOffset) {
            g_anim.frameOffset = 0;
        }
        if (--g_anim.distance < 1) g_animBusy = 0;
        break;
    case ANIM_MISSILE:
        if (++g_anim.frameOffset > g_anim.lastOffset) g_anim.frameOffset = 0;
        break;
    case ANIM_EFFECT:
        if (++g_anim.frameOffset > g_anim.lastOffset) {
            if (g_currentScreen == SCR_BATTLE) {
                // The flush in GiveOverlaysBack has already run for this cell, so clearing the
                // last frame needs its own.
                PutBlockBack();
                FlushBlitList();
            }
            g_animBusy = 0;
        }
        break;
    }
}

// Blocks until all frames are drawn, without the timer. Unlike StartAnimation, it also works on
// the arena's battle screen, and an unloaded file ends the program instead of showing a message.
void PlayCombatantAction(int x, int y, int action, int slot, int facing) {
    if (g_currentScreen != SCR_BATTLE && g_currentScreen != SCR_ARENA_BATTLE) return;
    if (!IsSlotNumber(slot) || !g_canSlots[slot].Loaded()) {
        FatalExit("Tried to play an anim which wasn't loaded.");
        return;
    }
    const CanSlot& file = g_canSlots[slot];
    if (!file.HasAction(action)) return;
    const int n = file.cellSize;
    const int left = x * 32 + 5;
    const int bottom = SquareBottom(y) + (CombatantHeight(slot) - 1) * 32;
    const bool chat = g_chatEntryOpen != 0;
    if (chat) HideChatEntry();
    for (int f = 0; f < file.lengths[action - 1]; ++f) {
        RestoreScreenRect(left - 1, bottom + 1, n + 2, n + 1);
        const std::span<const uint8_t> cell =
            file.TurnedCell(OrientedFacing(ANIM_IN_PLACE, facing, 0), file.FrameCell(action, f));
        if (!cell.empty()) {
            fg_move(left, bottom);
            fg_drwimage(cell.data(), n, n);
        }
        QueueClippedRect(left - 1, left + 2 + n, bottom - n, bottom);
        FlushBlitList();
    }
    if (chat) RestoreChatEntry();
}

// ---- Ripple ------------------------------------------------------------------------------------

const std::array<int, 32>& RippleTable() {
    static const std::array<int, 32> table = [] {
        std::array<int, 32> t{};
        // The factor is pi / 32, so the 32 rows span half a sine wave: row 0 gives 32, row 8 gives
        // 54, row 16 gives 64 and row 31 gives 35. No width falls below 32 or exceeds 64.
        for (int i = 0; i < 32; ++i)
            t[i] = static_cast<int>((std::sin(i * 0.0981747704375) + 1) * 32);
        return t;
    }();
    return table;
}

void ScaleRow(const uint8_t* source, uint8_t* target, int n, int m) {
    if (n == m) {
        std::memcpy(target, source, static_cast<size_t>(n));
    } else if (n < m) {
        // Stretching repeats source pixels: from 32 to 64, targets 4 and 5 both read source 2.
        for (int i = 0; i < m; ++i) target[i] = source[i * n / m];
    } else {
        // Shrinking lets the last source pixel win: from 4 to 2, pixels 1 and 3 remain.
        for (int i = 0; i < n; ++i) target[i * m / n] = source[i];
    }
}

// Crops or pads evenly: from 64 to 32 it skips 16 pixels on the left. When padding, it leaves the
// margins as they are, so the caller must clear the target first.
void CentreRow(const uint8_t* source, uint8_t* target, int n, int m) {
    if (n == m) {
        std::memcpy(target, source, static_cast<size_t>(n));
    } else if (n > m) {
        std::memcpy(target, source + (n - m) / 2, static_cast<size_t>(m));
    } else {
        std::memcpy(target + (m - n) / 2, source, static_cast<size_t>(n));
    }
}

void RippleBlock(int x, int y, std::span<uint8_t> out) {
    if (out.size() < static_cast<size_t>(kRippleSize * kRippleSize)) return;
    std::array<uint8_t, kRippleSize * kRippleSize> block{};
    fg_move(x, y);
    fg_getimage(block.data(), kRippleSize, kRippleSize);
    std::fill(out.begin(), out.end(), 0);
    const auto& t = RippleTable();
    // Holds the widest row RippleTable can give, 64; a larger amplitude there needs a larger
    // buffer here.
    std::array<uint8_t, 64> temp{};
    for (int i = 0; i < kRippleSize; ++i) {
        ScaleRow(&block[i * kRippleSize], temp.data(), kRippleSize, t[i]);
        CentreRow(temp.data(), &out[i * kRippleSize], t[i], kRippleSize);
    }
}
