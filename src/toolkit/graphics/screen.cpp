/*
 * Moves pictures, palettes and rectangles between archive entries, memory, the 640 x 480 buffer
 * and the display. PCX entries that are drawn or handed out for the kit are decoded top row first
 * and then turned to its bottom-first order. Changed areas are queued by QueueBlitRect or
 * QueueClippedRect and reach the display when FlushBlitList pastes them together with the cursor.
 * The fades rewrite the display's palette step by step and block the caller until they finish. The
 * saved screen, scratch buffer, work palette and blit list are shared and have no lock.
 */
#include "toolkit/graphics/screen.h"

#include "common/program.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"

#include <algorithm>
#include <cstring>
#include <vector>

int32_t g_screenBuffer = 0;
int32_t g_chatEntryOpen = 0;
std::array<uint8_t, 768> g_workPalette{};
std::array<uint8_t, 640 * 480> g_savedScreen{};
uint8_t* g_scratchBuffer = nullptr;
std::array<BlitRect, kMaxBlitRects> g_blitList{};
int g_blitCount = 0;

namespace {

constexpr int kW = 640, kH = 480;

std::unique_ptr<uint8_t[]> g_scratchOwner;
int g_scratchSize = 0;

// Red, green and blue for palette entries 244 to 255, in that order.
constexpr uint8_t kUiColours[12][3] = {
    {74, 180, 168}, {184, 61, 88}, {195, 58, 21}, {20, 193, 62},   {211, 170, 93}, {189, 115, 57},
    {0, 0, 0},      {252, 232, 0}, {144, 64, 28}, {228, 168, 100}, {96, 36, 8},    {255, 255, 255}};

// Waits until stepMs have passed since the previous step.
void WaitStep(uint32_t* last, uint32_t stepMs) {
    if (stepMs == 0) return;
    for (;;) {
        const uint32_t now = GetTickCount();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const uint32_t elapsed = now - *last;
        if (elapsed >= stepMs) {
            *last = now;
            return;
        }
        Sleep(stepMs - elapsed);
    }
}

uint16_t U16(std::span<const uint8_t> d, size_t at) { return d[at] | (d[at + 1] << 8); }

struct PcxSize {
    int width = 0, height = 0;
};

// The picture size of a header, or 0 x 0 when it is empty, inverted or larger than the screen.
PcxSize PictureSize(std::span<const uint8_t> image) {
    if (image.size() < 128) return {};
    const int xmin = U16(image, 4), ymin = U16(image, 6), xmax = U16(image, 8),
              ymax = U16(image, 10);
    if (xmax < xmin || ymax < ymin) return {};
    // Both edges belong to the picture, so 0 and 639 give a width of 640.
    const int w = xmax - xmin + 1, h = ymax - ymin + 1;
    if (w > kW || h > kH) return {};
    return {w, h};
}

// A copy of the rectangle with lower-left (x, y) from a kit-order screen image into the staging
// buffer, and from there into the virtual buffer. Parts outside the screen are left out.
void PutFromScreenImage(int x, int y, int width, int height, const uint8_t* screen) {
    if (!screen || width <= 0 || height <= 0) return;
    // The far edges come from the unclipped x and y, so a cut on one side does not shift the rest:
    // x -5 with width 20 leaves columns 0..14. Source and target share coordinates, so the source
    // needs no offset.
    int left = std::max(x, 0), right = std::min(x + width - 1, kW - 1);
    int bottom = std::min(y, kH - 1), top = std::max(y - height + 1, 0);
    if (left > right || top > bottom) return;
    const int w = right - left + 1;
    // The copy's rows straight into the buffer's (screen order there, bottom first here).
    const std::span<uint8_t> buffer = kit::BufferPixels();
    for (int row = top; row <= bottom; ++row)
        kit::CopyRow(&buffer[static_cast<size_t>(row) * kW + left],
                     &screen[(kH - 1 - row) * kW + left], static_cast<size_t>(w));
}

} // namespace

// Frees the previous buffer first, so pointers from an earlier call are dead even when size is 0
// or less. The new memory starts as zeros.
uint8_t* AllocScratchBuffer(int size) {
    FreeScratchBuffer();
    if (size <= 0) return nullptr;
    g_scratchOwner = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    g_scratchSize = size;
    g_scratchBuffer = g_scratchOwner.get();
    return g_scratchBuffer;
}

void FreeScratchBuffer() {
    g_scratchOwner.reset();
    g_scratchSize = 0;
    g_scratchBuffer = nullptr;
}

int ScratchBufferSize() { return g_scratchBuffer ? g_scratchSize : 0; }

const std::array<uint8_t, 768> g_blackPalette{};

void ClampPaletteWhite(int first, int count, uint8_t* palette) {
    // The end below is taken from the unclamped first: -2 with a count of 5 covers entries 0..2.
    const int begin = std::max(first, 0);
    const int end = std::min(first + std::max(count, 0), 256);
    for (int i = begin; i < end; ++i) {
        uint8_t* e = palette + i * 3;
        if (e[0] == 255 && e[1] == 255 && e[2] == 255) e[0] = e[1] = e[2] = 254;
    }
}

void InstallUiColors() {
    for (int i = 0; i < 12; ++i) std::memcpy(&g_workPalette[(244 + i) * 3], kUiColours[i], 3);
}

void FadeToBlack(int duration) {
    std::array<uint8_t, 768> start{}, step{};
    fg_getdacs(0, 256, start.data());
    // Each unit of duration is 60 ms spread over 200 steps: 100 gives 30 ms a step and 6 seconds
    // in all. Below 4 the division gives 0 and the steps run without waiting.
    const uint32_t stepMs = static_cast<uint32_t>(std::max(duration, 0)) * 60 / 200;
    uint32_t last = GetTickCount();
    for (uint32_t i = 1; i <= 200; ++i) {
        // f reaches exactly 4096 at step 200, which makes the last palette fully black. At step
        // 100 it is 2048, so a component of 200 is lowered by 100. The largest product, 255 * 4096
        // * 4096, still fits in 32 bits.
        const uint32_t f = static_cast<uint32_t>((uint64_t{i} << 24) / 819200);
        for (int k = 0; k < 768; ++k) {
            const uint32_t b = start[k];
            step[k] = static_cast<uint8_t>(b - ((b * 4096u * f) >> 24));
        }
        fg_setdacs(0, 256, step.data());
        WaitStep(&last, stepMs);
    }
}

void FadeFromBlack(int duration, const uint8_t* palette) {
    if (!palette) return;
    std::array<uint8_t, 768> target{}, step{};
    std::memcpy(target.data(), palette, 768);
    const uint32_t stepMs = static_cast<uint32_t>(std::max(duration, 0)) * 60 / 200;
    uint32_t last = GetTickCount();
    for (uint32_t i = 1; i <= 200; ++i) {
        // The scale of FadeToBlack applied to the target: at step 50 f is 1024 and a component of
        // 80 shows as 20, while step 200 gives the target itself.
        const uint32_t f = static_cast<uint32_t>((uint64_t{i} << 24) / 819200);
        for (int k = 0; k < 768; ++k) step[k] = static_cast<uint8_t>((target[k] * 4096u * f) >> 24);
        fg_setdacs(0, 256, step.data());
        WaitStep(&last, stepMs);
    }
}

void FadeToGrey(int duration) {
    std::array<uint8_t, 768> start{}, grey{}, diff{}, step{};
    fg_getdacs(0, 256, start.data());
    for (int e = 0; e < 256; ++e) {
        const int g = (start[e * 3] + start[e * 3 + 1] + start[e * 3 + 2]) / 3;
        for (int c = 0; c < 3; ++c) {
            grey[e * 3 + c] = static_cast<uint8_t>(g);
            // Kept without a sign to fit a byte; comparing grey with start supplies the direction
            // later.
            diff[e * 3 + c] = static_cast<uint8_t>(std::abs(g - start[e * 3 + c]));
        }
    }
    const uint32_t stepMs = static_cast<uint32_t>(std::max(duration, 0)) * 8;
    uint32_t last = GetTickCount();
    for (uint32_t i = 1; i <= 100; ++i) {
        // h reaches 4096 at step 100. At step 50 it is 2048, and an entry of 200, 100, 30, whose
        // grey is 110, stands at 155, 105, 70.
        const uint32_t h = static_cast<uint32_t>((uint64_t{i} << 24) / 409600);
        for (int k = 0; k < 768; ++k) {
            const uint8_t moved = static_cast<uint8_t>((diff[k] * h / 4096) % 256);
            if (grey[k] > start[k]) {
                step[k] = static_cast<uint8_t>(start[k] + moved);
            } else if (grey[k] < start[k]) {
                step[k] = static_cast<uint8_t>(start[k] - moved);
            } else {
                step[k] = grey[k];
            }
        }
        fg_setdacs(0, 256, step.data());
        WaitStep(&last, stepMs);
    }
    fg_setdacs(0, 256, grey.data());
}

// Pixels of value 0 are skipped, so out keeps what it held there; a caller that wants them to be 0
// has to clear it first.
void DecodePcxTransparent(std::span<const uint8_t> image, std::span<uint8_t> out, int width,
                          int height) {
    if (width <= 0 || height <= 0 || image.size() <= 128) return;
    const size_t total = static_cast<size_t>(width) * height;
    if (out.size() < total) return;
    // Rows padded to an even length are read at their stored length, the padding dropped.
    const int lineBytes = std::max<int>(width, std::min<int>(U16(image, 66), width + 1));
    size_t at = 128;
    int row = 0, col = 0;
    while (row < height && at < image.size()) {
        const uint8_t b = image[at];
        if (b >= 0xC0) {
            const int count = b & 0x3F;
            // A run longer than a whole row would fit in no row, so it ends the decoding; pixels
            // written so far stay.
            if (at + 1 >= image.size() || count > lineBytes) return;
            if (col + count > lineBytes) {
                // The input position has not moved, so the same run is read again at column 0,
                // where it fits.
                ++row, col = 0; // the run starts the next row
                continue;
            }
            const uint8_t v = image[at + 1];
            at += 2;
            for (int k = 0; k < count; ++k, ++col)
                if (v != 0 && col < width) out[static_cast<size_t>(row) * width + col] = v;
        } else {
            ++at;
            if (b != 0 && col < width) out[static_cast<size_t>(row) * width + col] = b;
            ++col;
        }
        if (col >= lineBytes) ++row, col = 0;
    }
}

// Unlike DecodePcxTransparent this writes zeros too and does not track rows, so a run may cross a
// row end. Writing stops at the end of out, even in the middle of a run.
void DecodePcx(std::span<const uint8_t> image, std::span<uint8_t> out) {
    if (image.size() < 128) return;
    const size_t last = static_cast<size_t>(PcxWidth(image)) * PcxHeight(image);
    size_t at = 128, index = 0;
    while (index <= last && index < out.size() && at < image.size()) {
        const uint8_t b = image[at++];
        if (b >= 0xC0) {
            if (at >= image.size()) return;
            const uint8_t v = image[at++];
            for (int k = 0; k < b - 0xC0 && index < out.size(); ++k) out[index++] = v;
        } else {
            out[index++] = b;
        }
    }
}

// The distance between the two edges, so 0 and 639 give 639 where PictureSize gives 640. An
// inverted or truncated header gives 0.
int PcxWidth(std::span<const uint8_t> image) {
    if (image.size() < 128) return 0;
    return std::max(0, U16(image, 8) - U16(image, 4));
}

int PcxHeight(std::span<const uint8_t> image) {
    if (image.size() < 128) return 0;
    return std::max(0, U16(image, 10) - U16(image, 6));
}

// Draws at the kit's current position, which the caller sets beforehand. A failure ends the game,
// whereas DecodePcxEntry just returns and leaves out as it was.
void FileBlit(const char* name, int32_t archive) {
    const int32_t size = GetResourceSize(name, archive);
    // Error codes are negative, so a missing entry ends up here too.
    if (size < 128) {
        QuitGameWith("File Blit - file size too small.");
        return;
    }
    std::vector<uint8_t> data;
    if (LoadResource(name, &data, archive) != RES_OK) {
        QuitGameWith("File Blit - can't read file.");
        return;
    }
    const PcxSize s = PictureSize(data);
    if (s.width == 0) {
        QuitGameWith("File Blit - can't read file.");
        return;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(s.width + 1) * (s.height + 1), 0);
    DecodePcxTransparent(data, pixels, s.width, s.height);
    fg_invert(pixels.data(), s.width, s.height);
    fg_drwimage(pixels.data(), s.width, s.height);
}

void DecodePcxEntry(const char* name, std::span<uint8_t> out, int32_t archive) {
    if (GetResourceSize(name, archive) < 128) return;
    std::vector<uint8_t> data;
    if (LoadResource(name, &data, archive) != RES_OK) return;
    const PcxSize s = PictureSize(data);
    if (s.width == 0 || static_cast<size_t>(s.width) * s.height > out.size()) return;
    // Decoded top row first into the caller's pixels, then turned for the kit.
    DecodePcxTransparent(data, out, s.width, s.height);
    fg_invert(out.data(), s.width, s.height);
}

void SaveScreen() {
    fg_move(0, kH - 1);
    fg_getimage(g_savedScreen.data(), kW, kH);
}

void RestoreScreenRect(int x, int y, int width, int height) {
    PutFromScreenImage(x, y, width, height, g_savedScreen.data());
}

void RestoreScreenBox(int x1, int x2, int y1, int y2) {
    // x2 and y1 lie outside the copy: 10, 20, 30, 40 restores columns 10..19 and rows 31..40.
    RestoreScreenRect(x1, y2, x2 - x1, y2 - y1);
}

// The buffer must hold 307200 bytes, one per pixel; PutScreenRect takes the same bottom-first
// layout.
void GrabScreen(uint8_t* buffer) {
    if (!buffer) return;
    fg_move(0, kH - 1);
    fg_getimage(buffer, kW, kH);
}

void PutScreenRect(int x, int y, int width, int height, const uint8_t* buffer) {
    PutFromScreenImage(x, y, width, height, buffer);
}

void PutScreenBox(int x1, int x2, int y1, int y2, const uint8_t* buffer) {
    PutScreenRect(x1, y2, x2 - x1, y2 - y1, buffer);
}

void QueueBlitRect(int minx, int maxx, int miny, int maxy) {
    if (g_blitCount < kMaxBlitRects) {
        g_blitList[g_blitCount++] = BlitRect{minx, maxx, miny, maxy};
        return;
    }
    if (!g_exitMessage) QuitGameWith("Blit list exceded maximums.");
}

void QueueClippedRect(int minx, int maxx, int miny, int maxy) {
    minx = std::clamp(minx, 0, kW - 1);
    maxx = std::clamp(maxx, 0, kW - 1);
    miny = std::clamp(miny, 0, kH - 1);
    maxy = std::clamp(maxy, 0, kH - 1);
    // Needs at least two columns and two rows. This also drops areas off the screen, as clamping
    // 700..800 makes both edges 639.
    if (maxx - minx < 1 || maxy - miny < 1) return;
    if (!g_chatEntryOpen) {
        QueueBlitRect(minx, maxx, miny, maxy);
        return;
    }
    // The chat entry pop-up covers x 61..262, y 53..144.
    auto inside = [](int x, int y) { return x >= 61 && x <= 262 && y >= 53 && y <= 144; };
    const bool tl = inside(minx, miny), tr = inside(maxx, miny);
    const bool bl = inside(minx, maxy), br = inside(maxx, maxy);
    // The corners under the pop-up decide how the rectangle is cut; with all four there, nothing
    // is queued.
    const int n = tl + tr + bl + br;
    if (n == 0) {
        QueueBlitRect(minx, maxx, miny, maxy);
    } else if (n == 4) {
        return;
    } else if (n == 1) {
        if (tr) {
            // For columns 20..100 and rows 100..200 the left strip is 20..60 at full height, and
            // the rest, 61..100, starts below the pop-up at row 145.
            QueueBlitRect(minx, 60, miny, maxy);
            QueueBlitRect(61, maxx, 145, maxy);
        } else if (tl) {
            QueueBlitRect(262, maxx, miny, maxy);
            QueueBlitRect(minx, 262, 145, maxy);
        } else if (bl) {
            QueueBlitRect(262, maxx, miny, maxy);
            QueueBlitRect(minx, 262, miny, 53);
        } else {
            QueueBlitRect(minx, 60, miny, maxy);
            QueueBlitRect(61, maxx, miny, 53);
        }
    } else if (n == 2 && tr && br) {
        QueueBlitRect(minx, 60, miny, maxy);
    } else if (n == 2 && tl && tr) {
        QueueBlitRect(minx, maxx, 145, maxy);
    } else if (n == 2 && tl && bl) {
        QueueBlitRect(262, maxx, miny, maxy);
    } else if (n == 2 && bl && br) {
        QueueBlitRect(minx, maxx, miny, 53);
    } else {
        // An upright rectangle does not get here: two opposite corners inside, or three, would
        // mean that all four are.
        QuitGame();
    }
}

void FlushBlitList() {
    if (g_blitCount == 0) return;
    // One bracket serves the whole list, so the cursor is drawn into the buffer once and not for
    // each rectangle.
    BeginCursorOverlay();
    for (int i = 0; i < g_blitCount; ++i) {
        const BlitRect& r = g_blitList[i];
        fg_vbpaste(r.minx, r.maxx, r.miny, r.maxy, r.minx, r.maxy);
    }
    EndCursorOverlay();
    g_blitCount = 0;
}

void FlushMouseButtonMessages() {
    MSG msg;
    // Equal filter bounds take out one kind of message and leave others, such as mouse moves, in
    // the queue.
    while (PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
    }
    while (PeekMessage(&msg, nullptr, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE)) {
    }
    // A release ends a press a mouse region holds (a drag): it stays queued for that region.
    // Other releases go, so that a click made during a fade does not land on the new screen.
    if (!MouseRegionHoldsPress(0))
        while (PeekMessage(&msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
        }
    if (!MouseRegionHoldsPress(1))
        while (PeekMessage(&msg, nullptr, WM_RBUTTONUP, WM_RBUTTONUP, PM_REMOVE)) {
        }
}

void FlushKeyboardMessages() {
    // Key releases stay: the window keeps the Control key's state from them.
    MSG msg;
    for (UINT m = WM_KEYFIRST; m <= WM_KEYLAST; ++m) {
        if (m == WM_KEYUP || m == WM_SYSKEYUP) continue;
        while (PeekMessage(&msg, nullptr, m, m, PM_REMOVE)) {
        }
    }
}

void FlushInputMessages() {
    FlushMouseButtonMessages();
    FlushKeyboardMessages();
}

void ShowWinCursor() {
    // Windows keeps a display count and shows the pointer from 0 up. It is brought to exactly 0
    // whatever earlier calls left: from 3 it goes to 4 and then down. HideWinCursor settles on -1
    // in the same way.
    int count = ShowCursor(TRUE);
    while (count < 0) count = ShowCursor(TRUE);
    while (count > 0) count = ShowCursor(FALSE);
}

void HideWinCursor() {
    int count = ShowCursor(FALSE);
    while (count > -1) count = ShowCursor(FALSE);
    while (count < -1) count = ShowCursor(TRUE);
}

void PrintShadowText(const char* text, int colour, int x, int y) {
    if (!text) return;
    const int count = static_cast<int>(std::strlen(text));
    // The shadow goes first, one pixel right and down, so that the text lands on top of it.
    fg_setcolor(0);
    fg_move(x + 1, y + 1);
    WinPrintText(g_fontSmall, text, count);
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(g_fontSmall, text, count);
}
