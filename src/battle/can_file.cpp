// Animation files, the shared palette manager and the line stepper.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/battle_shared.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"

// Turns animation files into cells that can be drawn as they are, with the colours of every slot
// sharing one 256-entry palette. LoadCanFile reads an archive entry and passes it to LoadCanImage,
// which checks it, maps its colours to palette entries, rewrites its pixels to match and keeps
// three turned copies. Each record of a slot's colour map counts as one user of its palette entry
// until UnloadCanSlot gives it back. InitSharedPalette has to run before the first load, because
// it sets the reserved entries and restarts the counts. The line stepper at the end is independent
// of this and hands out a straight line point by point.
std::array<CanSlot, kCombatantSlots> g_canSlots;
// All counts start at 0, so even entry 0 looks free until InitSharedPalette has reserved it.
std::array<SharedPaletteEntry, 256> g_sharedPalette{};

namespace {

// There is a single walk: a new LineStepInit drops the one in progress.
LineStepper g_missileLine;

// Little-endian, with no bounds check: the caller has to know that both bytes are there.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Header fields.
constexpr size_t kWidthAt = 44, kHeightAt = 46, kPaletteAt = 48, kPaletteCountAt = 52,
                 kLengthsAt = 53, kFramesAt = 57, kCellsAt = 61, kCellCountAt = 65, kFlagsAt = 69;

// Where the frames of each action start in the frame table, summed in 16 bits.
std::array<uint16_t, kCanActions> SequenceStarts(std::span<const uint8_t> image) {
    // Lengths 4, 6, 2 give starts 0, 4, 10. The length of an action whose flag is 0 still counts,
    // because its frames keep their place in the table. The lengths table must already be known to
    // lie inside the image.
    std::array<uint16_t, kCanActions> starts{};
    const uint32_t at = U32(image, kLengthsAt);
    for (int a = 1; a < kCanActions; ++a)
        starts[a] = static_cast<uint16_t>(starts[a - 1] + U16(image, at + 2 * (a - 1)));
    return starts;
}

// The sum is taken in 64 bits, so a 32-bit offset near its maximum cannot wrap round to a small
// number and pass.
bool Inside(uint64_t offset, uint64_t bytes, size_t size) { return offset + bytes <= size; }

bool IsReserved(int index) { return g_sharedPalette[index].refCount == kPaletteReserved; }

} // namespace

bool CanSlot::HasAction(int action) const {
    return Loaded() && action >= 1 && action <= kCanActions && hasAction[action - 1] != 0 &&
           lengths[action - 1] > 0;
}

int CanSlot::FrameCell(int action, int offset) const {
    if (!HasAction(action) || offset < 0 || offset >= lengths[action - 1]) return -1;
    // sequenceStart counts frames of two bytes each, hence the doubling: start 4 and offset 1 read
    // the bytes at frameOffset + 10.
    const size_t at = frameOffset + 2 * (static_cast<size_t>(sequenceStart[action - 1]) + offset);
    if (at + 2 > image.size()) return -1;
    const int cell = static_cast<int16_t>(image[at] | (image[at + 1] << 8));
    return cell >= 0 && cell < cellCount ? cell : -1;
}

std::span<uint8_t> CanSlot::Cell(int cell) {
    if (cell < 0 || cell >= cellCount) return {};
    return std::span<uint8_t>(image).subspan(cellOffset + static_cast<size_t>(cell) * CellBytes(),
                                             static_cast<size_t>(CellBytes()));
}

std::span<const uint8_t> CanSlot::Cell(int cell) const {
    // The cast only reuses the range check and the arithmetic; the result is a read-only span
    // again.
    return const_cast<CanSlot*>(this)->Cell(cell);
}

std::span<const uint8_t> CanSlot::TurnedCell(int facing, int cell) const {
    if (cell < 0 || cell >= cellCount) return {};
    const std::vector<uint8_t>* copy = nullptr;
    switch (facing) {
    case 1: copy = &north; break;
    case 2: copy = &east; break;
    case 4: copy = &west; break;
    // Facing 3, and any value outside 1 to 4, gets the unturned cell.
    default: return Cell(cell);
    }
    // The copies hold nothing but cells, so cellOffset, which is a position in the file image, is
    // not added here.
    const size_t at = static_cast<size_t>(cell) * CellBytes();
    if (at + CellBytes() > copy->size()) return {};
    return std::span<const uint8_t>(*copy).subspan(at, static_cast<size_t>(CellBytes()));
}

bool CheckCanImage(std::span<const uint8_t> image) {
    const size_t size = image.size();
    // Comes first because the fixed header fields are read without checks; the last of them, eight
    // action flags from byte 69, ends exactly at 77.
    if (size < static_cast<size_t>(kCanHeaderSize)) return false;
    const int width = U16(image, kWidthAt), height = U16(image, kHeightAt);
    if (width != height || width < 1 || width > kCanMaxCell) return false;
    if (!Inside(U32(image, kPaletteAt), uint64_t{image[kPaletteCountAt]} * 4, size)) return false;
    const uint32_t lengthsAt = U32(image, kLengthsAt);
    // SequenceStarts below reads this table unchecked, so the test has to precede it.
    if (!Inside(lengthsAt, 2 * kCanActions, size)) return false;
    const uint32_t cellsAt = U32(image, kCellsAt);
    const int cellCount = U16(image, kCellCountAt);
    if (!Inside(cellsAt, uint64_t{static_cast<uint32_t>(cellCount)} * width * height, size))
        return false;
    const uint32_t framesAt = U32(image, kFramesAt);
    const auto starts = SequenceStarts(image);
    for (int a = 0; a < kCanActions; ++a) {
        const uint16_t length = U16(image, lengthsAt + 2 * a);
        // The same two conditions make HasAction refuse the action, so its frames are never looked
        // up and need no check.
        if (image[kFlagsAt + a] == 0 || length == 0) continue;
        if (!Inside(framesAt, 2 * (uint64_t{starts[a]} + length), size)) return false;
        for (int f = 0; f < length; ++f) {
            // Frame numbers are signed: 0xFFFF reads as -1 and fails the file.
            const int cell = static_cast<int16_t>(U16(image, framesAt + 2 * (starts[a] + f)));
            if (cell < 0 || cell >= cellCount) return false;
        }
    }
    return true;
}

bool LoadCanImage(std::vector<uint8_t> image, int slot) {
    if (!IsSlotNumber(slot)) return false;
    // Whatever the slot held goes first, with its palette entries and its copies.
    UnloadCanSlot(slot);
    if (!CheckCanImage(image)) {
        ShowGameMessage(kBadCanText, 255);
        return false;
    }
    CanSlot& s = g_canSlots[slot];
    s = CanSlot{};
    s.cellSize = U16(image, kWidthAt);
    s.cellCount = U16(image, kCellCountAt);
    s.cellOffset = U32(image, kCellsAt);
    s.frameOffset = U32(image, kFramesAt);
    const uint32_t lengthsAt = U32(image, kLengthsAt);
    for (int a = 0; a < kCanActions; ++a) {
        s.lengths[a] = U16(image, lengthsAt + 2 * a);
        s.hasAction[a] = image[kFlagsAt + a];
    }
    s.sequenceStart = SequenceStarts(image);
    // The header fields are read before this, since the move empties the local image.
    // BuildCanColourMap comes after it, because it reads the palette records from the slot's own
    // image and does nothing for a slot without one.
    s.image = std::move(image);
    g_combatantPresent[slot] = 1;
    BuildCanColourMap(slot);
    SetCanSlotColours(slot);
    const size_t cellBytes = static_cast<size_t>(s.cellCount) * s.CellBytes();
    std::span<uint8_t> cells = std::span<uint8_t>(s.image).subspan(s.cellOffset, cellBytes);
    // Works in place and may run only once per load: a second pass would take screen indices for
    // file indices. It precedes the copies so that they inherit the screen indices.
    RecolourCanCells(cells, slot);
    s.north.assign(cells.begin(), cells.end());
    s.east = s.north;
    s.west = s.north;
    // Each cell is turned on its own within the block; its position stays the same in all three
    // copies.
    for (int c = 0; c < s.cellCount; ++c) {
        const size_t at = static_cast<size_t>(c) * s.CellBytes();
        RotateCell180(std::span<uint8_t>(s.north).subspan(at, s.CellBytes()), s.cellSize);
        RotateCellClockwise(std::span<uint8_t>(s.east).subspan(at, s.CellBytes()), s.cellSize);
        RotateCellCounterClockwise(std::span<uint8_t>(s.west).subspan(at, s.CellBytes()),
                                   s.cellSize);
    }
    return true;
}

void LoadCanFile(const char* name, int slot) {
    if (!IsSlotNumber(slot)) return;
    // Done before the read, so a failure below leaves the slot empty instead of showing the former
    // file.
    UnloadCanSlot(slot);
    const int32_t size = GetResourceSize(name, g_animsArchive);
    std::vector<uint8_t> image;
    // A short or failed read is no file either.
    if (size < 1 || LoadResource(name, &image, g_animsArchive) != RES_OK ||
        image.size() != static_cast<size_t>(size)) {
        ShowGameMessage(kBadCanText, 255);
        return;
    }
    LoadCanImage(std::move(image), slot);
}

void UnloadCanSlot(int slot) {
    if (!IsSlotNumber(slot)) return;
    CanSlot& s = g_canSlots[slot];
    if (g_combatantPresent[slot] && s.Loaded()) {
        for (const CanColourMapEntry& e : s.colourMap) {
            const int index = e.screenIndex & 0xFF;
            // Undoes the increments of BuildCanColourMap, one per record, so two records sharing
            // an entry give it back twice. The test for 0 matters because 0 minus 1 wraps to
            // kPaletteReserved and would lock the entry.
            if (!IsReserved(index) && g_sharedPalette[index].refCount > 0)
                --g_sharedPalette[index].refCount;
        }
    }
    s = CanSlot{};
    g_combatantPresent[slot] = 0;
}

// ---- Shared palette ----------------------------------------------------------------------------

bool ColoursEqual(const SharedPaletteEntry& a, const SharedPaletteEntry& b) {
    // File colours are multiples of 4, so two of them match only when identical. The tolerance of
    // 1 for red and green and 2 for blue takes effect against colours read from the screen.
    return std::abs(a.red - b.red) < 2 && std::abs(a.green - b.green) < 2 &&
           std::abs(a.blue - b.blue) < 3;
}

int FindPaletteColour(int r, int g, int b) {
    const SharedPaletteEntry want{static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                  static_cast<uint8_t>(b), 0};
    // Entry 0 is never offered as a match. Reserved entries are, so a file can use a screen colour
    // without taking an entry.
    for (int i = 1; i < 256; ++i)
        if (g_sharedPalette[i].refCount != 0 && ColoursEqual(g_sharedPalette[i], want)) return i;
    return -1;
}

int FindFreePaletteEntry() {
    for (int i = 0; i < 256; ++i)
        if (g_sharedPalette[i].refCount == 0) return i;
    return -1;
}

int FindNearestPaletteColour(int r, int g, int b) {
    int best = 255;
    double bestDistance = -1;
    for (int i = 1; i < 256; ++i) {
        const SharedPaletteEntry& e = g_sharedPalette[i];
        if (e.refCount == 0) continue;
        const double dr = e.red - r, dg = e.green - g, db = e.blue - b;
        const double d = std::sqrt(dr * dr + dg * dg + db * db);
        // The strict comparison keeps the lowest index on a tie; 255 is returned only if no entry
        // from 1 up is in use or it is itself the nearest.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void BuildCanColourMap(int slot) {
    if (!IsSlotNumber(slot)) return;
    CanSlot& s = g_canSlots[slot];
    s.colourMap.clear();
    if (!s.Loaded()) return;
    const uint32_t at = U32(s.image, kPaletteAt);
    const int count = s.image[kPaletteCountAt];
    for (int i = 0; i < count; ++i) {
        const uint8_t* record = &s.image[at + 4 * static_cast<size_t>(i)];
        // Records hold 6-bit red, blue, green, in that order.
        const int r = (record[1] * 4) & 0xFF, b = (record[2] * 4) & 0xFF,
                  g = (record[3] * 4) & 0xFF;
        int screen = FindPaletteColour(r, g, b);
        uint16_t nearest = 0;
        if (screen < 0) {
            // The entry found still has count 0; the increment at the end of the loop is what
            // claims it before the next record searches.
            screen = FindFreePaletteEntry();
            if (screen >= 0) {
                g_sharedPalette[screen].red = static_cast<uint8_t>(r);
                g_sharedPalette[screen].green = static_cast<uint8_t>(g);
                g_sharedPalette[screen].blue = static_cast<uint8_t>(b);
            } else {
                screen = FindNearestPaletteColour(r, g, b);
                nearest = 2;
            }
        }
        s.colourMap.push_back({record[0], static_cast<int16_t>(screen), nearest});
        // Incrementing a reserved count would wrap it to 0 and make the entry look free.
        if (!IsReserved(screen)) ++g_sharedPalette[screen].refCount;
    }
}

void RecolourCanCells(std::span<uint8_t> cells, int slot) {
    if (!IsSlotNumber(slot)) return;
    // Pixel values without a record in the map become 0.
    std::array<uint8_t, 256> table{};
    for (const CanColourMapEntry& e : g_canSlots[slot].colourMap)
        table[e.fileIndex & 0xFF] = static_cast<uint8_t>(e.screenIndex & 0xFF);
    // Set after the map, so pixels of 255 stay 255 even if a record names that index.
    table[255] = 255;
    for (uint8_t& p : cells) p = table[p];
}

void SetCanSlotColours(int slot) {
    if (!IsSlotNumber(slot)) return;
    for (const CanColourMapEntry& e : g_canSlots[slot].colourMap) {
        const int index = e.screenIndex & 0xFF;
        // Reserved entries belong to the screen, so their colours are left as they are.
        if (IsReserved(index)) continue;
        const SharedPaletteEntry& c = g_sharedPalette[index];
        fg_setrgb(index, c.red, c.green, c.blue);
    }
}

void CopyCanSlotColours(int slot) {
    if (!IsSlotNumber(slot)) return;
    for (const CanColourMapEntry& e : g_canSlots[slot].colourMap) {
        const int index = e.screenIndex & 0xFF;
        if (IsReserved(index)) continue;
        const SharedPaletteEntry& c = g_sharedPalette[index];
        // Only fills the work palette, three bytes per index; entry 10 starts at byte 30.
        g_workPalette[index * 3] = c.red;
        g_workPalette[index * 3 + 1] = c.green;
        g_workPalette[index * 3 + 2] = c.blue;
    }
}

void SetAllCanColours() {
    for (int slot = 0; slot < kCombatantSlots; ++slot)
        if (g_combatantPresent[slot]) CopyCanSlotColours(slot);
}

void InitSharedPalette(int scanScreen) {
    for (SharedPaletteEntry& e : g_sharedPalette) e = {0, 0, 0, 0};
    g_sharedPalette[0].refCount = kPaletteReserved;
    g_sharedPalette[255] = {255, 255, 255, kPaletteReserved};
    // The maps belong to slots unloaded before; their counts start again here.
    for (CanSlot& s : g_canSlots) s.colourMap.clear();
    const auto reserve = [](int index) {
        int r = 0, g = 0, b = 0;
        fg_getrgb(index, &r, &g, &b);
        g_sharedPalette[index] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                  static_cast<uint8_t>(b), kPaletteReserved};
    };
    if (!scanScreen) {
        // Leaves 1 to 130 for the animation files.
        for (int i = 131; i < 256; ++i) reserve(i);
        return;
    }
    std::array<bool, 256> used{};
    for (uint8_t p : kit::BufferPixels()) used[p] = true;
    // Indices 122 to 243 are reserved only if a pixel uses them, so the unused ones join 1 to 121
    // as free entries. 255 keeps the white set above.
    for (int i = 122; i < 255; ++i)
        if (used[i] || i >= 244) reserve(i);
}

// ---- Lines -------------------------------------------------------------------------------------

void LineStepper::Init(int fromX, int fromY, int toX, int toY) {
    x = fromX;
    y = fromY;
    x1 = toX;
    y1 = toY;
    dx = std::abs(toX - fromX);
    dy = std::abs(toY - fromY);
    error = 0;
    // The longer axis advances by one on every step; a tie goes to y. Equal end points give mode
    // 3, which yields that one point and then stops.
    if (dx > dy) {
        mode = toX < fromX ? 0 : 2;
        sx = toX < fromX ? -1 : 1;
        sy = toY > fromY ? 1 : toY < fromY ? -1 : 0;
    } else {
        mode = toY < fromY ? 1 : 3;
        sy = toY < fromY ? -1 : 1;
        sx = toX > fromX ? 1 : toX < fromX ? -1 : 0;
    }
}

int LineStepper::Next(int* outX, int* outY) {
    const bool alongX = mode == 0 || mode == 2;
    const bool passed = (mode == 0 && x < x1) || (mode == 2 && x > x1) || (mode == 1 && y < y1) ||
                        (mode == 3 && y > y1);
    if (passed) return 1;
    const int major = alongX ? dx : dy;
    // From (0, 0) to (4, 2) the error grows by 2 a step and reaches 4 before the third and fifth
    // points, giving (0, 0), (1, 0), (2, 1), (3, 1), (4, 2). One subtraction is enough, since the
    // shorter axis never exceeds the longer.
    if (error >= major && major > 0) {
        error -= major;
        if (alongX)
            y += sy;
        else
            x += sx;
    }
    *outX = x;
    *outY = y;
    // Moves on after the point is handed out, so the next call finds the line passed only once the
    // end itself has been returned.
    if (alongX) {
        x += sx;
        error += dy;
    } else {
        y += sy;
        error += dx;
    }
    return 0;
}

void LineStepInit(int x0, int y0, int x1, int y1) { g_missileLine.Init(x0, y0, x1, y1); }
int LineStepNext(int* x, int* y) { return g_missileLine.Next(x, y); }
