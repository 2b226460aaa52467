/*
 * Animates pointer pictures over the page, each in its own square whose background is saved before
 * drawing and put back before the next frame. ResetPointerMarkers and LoadPointerFrames must run
 * first; then StartPointerMarker, AnimatePointerMarkers and StopPointerMarker drive each marker
 * through its active flag. The learn and sell markers exclude each other and also draw a line to
 * the chosen row. HidePointerMarkers and ShowPointerMarkers lift the active markers off the page
 * and set them down again.
 */
#include "town/shops/pointer_markers.h"

#include <cstdio>

#include "battle/battle.h"
#include "common/program.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "town/shops/spell_shop.h"

std::array<PointerMarker, kPointerMarkers> g_pointerMarkers{};
// Holds the files still packed as PCX; they are decoded anew for each drawing.
std::array<std::vector<uint8_t>, kPointerFrames> g_pointerFrames{};

namespace {

// Markers must stay square, because the quarter turns are made in place with a single side length.
constexpr int kSize = 50;
constexpr int kPeriodMs = 45;

struct MarkerPlace {
    int x, y, quarterTurns, firstFrame;
};
// Position, clockwise quarter turns and first frame. The differing first frames keep the markers
// out of step.
constexpr MarkerPlace kPlaces[kPointerMarkers] = {
    {103, 113, 3, 0},  {103, 280, 1, 9},  {492, 113, 3, 3},
    {492, 280, 1, 15}, {294, 170, 2, 22}, {294, 250, 0, 29},
};

// The leader lines join the chosen row to its button; the book is put back over them.
constexpr int kLearnLineStart = 273, kSellLineEnd = 371;

// The area is placed by its lower-left corner (x, y + height).
void SaveBackground(PointerMarker& m) {
    m.background.resize(static_cast<size_t>(m.width) * m.height);
    fg_move(m.x, m.y + m.height);
    fg_getimage(m.background.data(), m.width, m.height);
}

void PutBackground(const PointerMarker& m) {
    // Empty before the first save and after a stop, when there is nothing to put back.
    if (m.background.empty()) return;
    fg_move(m.x, m.y + m.height);
    fg_putimage(m.background.data(), m.width, m.height);
}

void DrawFrame(int n, int frame) {
    const PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
    const std::vector<uint8_t> cell = TurnedPointerFrame(n, frame);
    fg_move(m.x, m.y + m.height);
    // Colour 0 is transparent in this call, so the saved background shows around the pointer.
    fg_drwimage(cell.data(), m.width, m.height);
}

void PasteMarker(const PointerMarker& m) {
    // The square lies above its lower-left corner: y 113 with height 50 covers rows 114 to 163.
    PasteToDisplay(m.x, m.x + m.width - 1, m.y + 1, m.y + m.height);
}

} // namespace

void ResetPointerMarkers() {
    for (int n = 0; n < kPointerMarkers; ++n) {
        PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
        const MarkerPlace& p = kPlaces[n];
        // Discards the saved background without putting it back, so stop active markers before a
        // reset.
        m = PointerMarker{};
        m.x = p.x;
        m.y = p.y;
        m.width = m.height = kSize;
        m.quarterTurns = p.quarterTurns;
        m.frameCount = kPointerFrames;
        m.frame = p.firstFrame;
        m.periodMs = kPeriodMs;
    }
}

void PointerFrameName(int frame, char (&name)[13]) {
    std::snprintf(name, sizeof name, "PNTR0000.PCX");
    // Only the last two digits vary: frame 29 gives PNTR0029.PCX, which with its terminator fills
    // the 13 characters.
    name[6] = static_cast<char>('0' + frame / 10 % 10);
    name[7] = static_cast<char>('0' + frame % 10);
}

void LoadPointerFrames() {
    for (int f = 0; f < kPointerFrames; ++f) {
        char name[13];
        PointerFrameName(f, name);
        const int32_t size = GetResourceSize(name, g_gen2Archive);
        if (size < 1) {
            QuitGameWith("Can't get filesize for ptr");
            return;
        }
        std::vector<uint8_t>& block = g_pointerFrames[static_cast<size_t>(f)];
        block.assign(static_cast<size_t>(size), 0);
        // A failed read leaves an empty block and loading goes on, whereas a missing size ends the
        // game.
        if (ReadResource(name, block.data(), g_gen2Archive) != RES_OK) block.clear();
    }
}

void FreePointerFrames() {
    for (std::vector<uint8_t>& block : g_pointerFrames) {
        block.clear();
        block.shrink_to_fit();
    }
}

std::vector<uint8_t> TurnedPointerFrame(int n, int frame) {
    const PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
    std::vector<uint8_t> cell(static_cast<size_t>(m.width) * m.height, 0);
    // An out-of-range frame returns a cell of zeros, which draws nothing.
    if (frame < 0 || frame >= kPointerFrames) return cell;
    DecodePcx(g_pointerFrames[static_cast<size_t>(frame)], cell);
    // The picture's top row comes first; the kit's image order starts at the bottom.
    fg_invert(cell.data(), m.width, m.height);
    // Turning comes after the flip, since flipping a turned picture would mirror it differently.
    // Three clockwise turns amount to one counter-clockwise.
    for (int t = 0; t < m.quarterTurns; ++t) RotateCellClockwise(cell, m.width);
    return cell;
}

void StartPointerMarker(int n) {
    if (n < 0 || n >= kPointerMarkers) return;
    PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
    // A second start would save the pointer's own picture as its background.
    if (m.active) return;
    SetTimerMs(&m.timer, static_cast<uint32_t>(m.periodMs));
    m.active = 1;
    const int lineY = m.y + m.height / 2;
    if (n == MARKER_LEARN) {
        StopPointerMarker(MARKER_SELL);
        fg_setcolor(251);
        fg_move(kLearnLineStart, lineY);
        fg_draw(m.x + 5, lineY);
        PasteToDisplay(kLearnLineStart, m.x + 5, lineY, lineY);
    } else if (n == MARKER_SELL) {
        StopPointerMarker(MARKER_LEARN);
        fg_setcolor(251);
        fg_move(m.x + m.width - 5, lineY);
        fg_draw(kSellLineEnd, lineY);
        PasteToDisplay(m.x + m.width - 5, kSellLineEnd, lineY, lineY);
    }
    // Saved after the line is drawn, so the part of the line inside the square survives each
    // frame.
    SaveBackground(m);
}

void StopPointerMarker(int n) {
    if (n < 0 || n >= kPointerMarkers) return;
    PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
    if (!m.active) return;
    // This brings back the line's end as well, so the book must be put over the line afterwards.
    PutBackground(m);
    m.active = 0;
    const int lineY = m.y + m.height / 2;
    int lineLeft = -1, lineRight = -1;
    // The book goes back over the line alone: a column more would take a pixel of the list's
    // prices (right-aligned at 272) or names (from 372) with it.
    if (n == MARKER_LEARN) {
        lineLeft = kLearnLineStart, lineRight = m.x + 6;
    } else if (n == MARKER_SELL) {
        lineLeft = m.x + m.width - 5, lineRight = kSellLineEnd;
    }
    if (lineLeft >= 0 && !g_spellShopPicture.empty())
        PutScreenBox(lineLeft, lineRight + 1, lineY - 2, lineY, g_spellShopPicture.data());
    m.background.clear();
    PasteMarker(m);
    if (lineLeft >= 0) PasteToDisplay(lineLeft, lineRight, lineY - 1, lineY);
}

void AnimatePointerMarkers() {
    for (int n = 0; n < kPointerMarkers; ++n) {
        PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
        if (!m.active || !TimerElapsed(&m.timer)) continue;
        // Without this, the transparent frames would pile up on one another.
        PutBackground(m);
        DrawFrame(n, m.frame);
        PasteMarker(m);
        // The field names the next frame to draw, not the one on screen.
        m.frame = (m.frame + 1) % m.frameCount;
    }
}

void HidePointerMarkers() {
    // The markers stay active and nothing is pasted; this only clears the page.
    for (const PointerMarker& m : g_pointerMarkers)
        if (m.active) PutBackground(m);
}

void ShowPointerMarkers() {
    for (int n = 0; n < kPointerMarkers; ++n) {
        PointerMarker& m = g_pointerMarkers[static_cast<size_t>(n)];
        if (!m.active) continue;
        // Saved afresh, because the page may have changed while the markers were hidden.
        SaveBackground(m);
        // Repeats the frame last shown, one before the next; adding the count first turns frame 0
        // into the last frame instead of -1.
        DrawFrame(n, (m.frame + m.frameCount - 1) % m.frameCount);
    }
}
