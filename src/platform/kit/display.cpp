/*
 * Keeps the one global frame the player sees, 8-bit pixels plus palette, and reports each change
 * to an optional back end. DisplayCopyRows clips and copies pixels, DisplaySetPalette replaces
 * colours, and both end in Tell, which counts the change and calls the back end before returning.
 * The palette version ties this to painting: ConvertToRgb turns indices into 32-bit colours
 * through an RgbTable that is rebuilt when the version differs. The view mapping functions place
 * the image in a window and take window points back.
 */
#include "platform/kit/display.h"

#include "platform/kit/fg.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kit {
namespace {

DisplayFrame g_frame;
// Not owned: whoever sets it must keep it alive until another pointer, or null, takes its place.
DisplayBackend* g_backend = nullptr;

void Tell(const Rect& changed) {
    ++g_frame.presents;
    if (g_backend) g_backend->Present(g_frame, changed);
}

// Rounds down for negative a too, with b above 0: -3 by 2 gives -2, where plain division gives -1.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

void SetDisplayBackend(DisplayBackend* backend) { g_backend = backend; }
DisplayBackend* GetDisplayBackend() { return g_backend; }
const DisplayFrame& ShownFrame() { return g_frame; }

uint32_t ShownRgb(int x, int y) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
    const uint8_t* p = &g_frame.palette[g_frame.pixels[y * kScreenWidth + x] * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void ResetDisplay() {
    const uint32_t version = g_frame.paletteVersion + 1;
    g_frame = DisplayFrame{};
    g_frame.paletteVersion = version; // cached tables must not take the fresh palette for old
}

void DisplayCopyRows(std::span<const uint8_t> source, int sourceWidth, int sminx, int smaxx,
                     int sminy, int smaxy, int dx, int dtop) {
    if (sourceWidth <= 0) return;
    const int sourceHeight = static_cast<int>(source.size() / sourceWidth);
    // Clip the source to itself, moving the destination with it.
    if (sminx < 0) dx -= sminx, sminx = 0;
    // With sminy -3 and dtop 10, dtop becomes 13, so source row 0 still lands where it would have.
    if (sminy < 0) dtop -= sminy, sminy = 0;
    smaxx = std::min(smaxx, sourceWidth - 1);
    smaxy = std::min(smaxy, sourceHeight - 1);
    // Then the destination to the screen.
    if (dx < 0) sminx -= dx, dx = 0;
    if (dtop < 0) sminy -= dtop, dtop = 0;
    // Uses sminx and dx as the left clip left them, so it must follow it. With sminx 0 and dx 600,
    // smaxx is at most 39; with dx 640 or more the range turns empty and the next test returns.
    smaxx = std::min(smaxx, sminx + (kScreenWidth - 1 - dx));
    smaxy = std::min(smaxy, sminy + (kScreenHeight - 1 - dtop));
    if (smaxx < sminx || smaxy < sminy) return;
    const int w = smaxx - sminx + 1;
    for (int row = sminy; row <= smaxy; ++row) {
        CopyRow(&g_frame.pixels[(dtop + row - sminy) * kScreenWidth + dx],
                &source[row * sourceWidth + sminx], static_cast<size_t>(w));
    }
    Tell(Rect{dx, dx + w - 1, dtop, dtop + smaxy - sminy});
}

void DisplaySetPalette(int start, int count, const uint8_t* rgb) {
    if (!rgb || start < 0 || start >= 256 || count <= 0) return;
    count = std::min(count, 256 - start);
    // Setting the same colours again costs no table rebuild and no full repaint.
    if (std::memcmp(&g_frame.palette[start * 3], rgb, count * 3) == 0) return;
    std::memcpy(&g_frame.palette[start * 3], rgb, count * 3);
    // Must come before Tell, as the back end may convert pixels during Present and would otherwise
    // use the old table.
    ++g_frame.paletteVersion;
    Tell(Rect{0, kScreenWidth - 1, 0, kScreenHeight - 1});
}

void DisplayGetPalette(int start, int count, uint8_t* rgb) {
    // Bad arguments leave the caller's bytes untouched; fg_getrgb counts on this for its zeros.
    if (!rgb || start < 0 || start >= 256 || count <= 0) return;
    count = std::min(count, 256 - start);
    std::memcpy(rgb, &g_frame.palette[start * 3], count * 3);
}

const std::array<uint32_t, 256>& RgbTable::For(const DisplayFrame& frame) {
    // valid_ is needed because a new table and a new frame both start at version 0. Only versions
    // are compared, so a table should serve a single frame.
    if (!valid_ || version_ != frame.paletteVersion) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = &frame.palette[i * 3];
            table_[i] = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
        version_ = frame.paletteVersion;
        valid_ = true;
    }
    return table_;
}

void ConvertToRgb(const DisplayFrame& frame, const Rect& r, RgbTable& table, uint32_t* image,
                  int stride) {
    if (!image || r.Empty()) return;
    const auto& rgb = table.For(frame);
    const int minx = std::max(r.minx, 0), maxx = std::min(r.maxx, kScreenWidth - 1);
    const int miny = std::max(r.miny, 0), maxy = std::min(r.maxy, kScreenHeight - 1);
    for (int y = miny; y <= maxy; ++y) {
        const uint8_t* src = &frame.pixels[y * kScreenWidth];
        uint32_t* dst = image + static_cast<ptrdiff_t>(y) * stride;
        int x = minx;
        // Eight indices per load: a fade recolours the whole screen at every step.
        for (; x + 8 <= maxx + 1; x += 8) {
            uint64_t w;
            std::memcpy(&w, src + x, 8);
            // The lowest byte is taken first, which is pixel x on a little-endian machine.
            for (int k = 0; k < 8; ++k, w >>= 8) dst[x + k] = rgb[w & 0xFF];
        }
        for (; x <= maxx; ++x) dst[x] = rgb[src[x]];
    }
}

ViewMapping ComputeViewMapping(int windowWidth, int windowHeight) {
    ViewMapping m;
    // A 1400 x 1000 window gives scale 2 and offsets 60 and 20. A 600 x 400 one would give 0, so
    // the scale is held at 1 and the offsets become -20 and -40, cutting both sides equally.
    m.scale = std::max(1, std::min(windowWidth / kScreenWidth, windowHeight / kScreenHeight));
    m.offsetX = (windowWidth - kScreenWidth * m.scale) / 2;
    m.offsetY = (windowHeight - kScreenHeight * m.scale) / 2;
    return m;
}

void WindowToImage(const ViewMapping& mapping, int wx, int wy, int* x, int* y) {
    const int scale = std::max(1, mapping.scale);
    const int ix = FloorDiv(wx - mapping.offsetX, scale);
    const int iy = FloorDiv(wy - mapping.offsetY, scale);
    if (x) *x = std::clamp(ix, 0, kScreenWidth - 1);
    if (y) *y = std::clamp(iy, 0, kScreenHeight - 1);
}

} // namespace kit
