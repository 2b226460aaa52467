/*
 * Draws in software into one 640 x 480 buffer of palette indices and copies parts of it to the
 * display. Colour, position, clip, justification and font are globals that one call sets and later
 * drawing calls read. Drawing stays unseen until fg_vbpaste hands a rectangle to the display code,
 * whereas palette calls go there directly and take effect at once. Picture files are read whole,
 * decoded, and then drawn into the same buffer.
 */
#include "platform/kit/fg.h"

#include "platform/kit/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using kit::kScreenHeight;
using kit::kScreenWidth;

namespace {

// Row 0 is the top, so y grows downwards; images passed to PutImage have their bottom row first
// instead.
std::array<uint8_t, kit::kScreenPixels> g_buffer{};
int g_colour = 0;
int g_posX = 0, g_posY = 0;
// Inclusive bounds that stay inside the buffer, because fg_setclip clamps them. Plot, Span and
// fg_rect rely on this and make no other bounds check.
int g_clipMinX = 0, g_clipMaxX = kScreenWidth - 1, g_clipMinY = 0, g_clipMaxY = kScreenHeight - 1;
int g_justX = -1, g_justY = -1;
// Looked at by fg_vbpaste alone; drawing into a closed buffer still works.
bool g_bufferOpen = true;
HFONT g_textFont = nullptr;
// The one device context the buffer hands out; only its address matters.
uint8_t g_bufferDC = 0;

bool InBuffer(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }
bool InClip(int x, int y) {
    return x >= g_clipMinX && x <= g_clipMaxX && y >= g_clipMinY && y <= g_clipMaxY;
}
uint8_t Colour() { return static_cast<uint8_t>(g_colour); }

void Plot(int x, int y) {
    if (InClip(x, y)) g_buffer[y * kScreenWidth + x] = Colour();
}

// A row of w bytes in c. The short rows of squares and wall bars go as a few overlapping word
// stores: a library call for each would cost more than the row.
void FillRow(uint8_t* p, uint8_t c, int w) {
    if (w > 64) {
        std::memset(p, c, static_cast<size_t>(w));
    } else if (w >= 8) {
        const uint64_t pattern = 0x0101010101010101ull * c;
        // The last store ends exactly at the row's end and may overlap the one before. For w = 20
        // the stores start at 0, 8 and 12; for w = 8 the loop does nothing and the last store
        // covers the row.
        for (int i = 0; i + 8 < w; i += 8) std::memcpy(p + i, &pattern, 8);
        std::memcpy(p + w - 8, &pattern, 8);
    } else if (w >= 4) {
        const uint32_t pattern = 0x01010101u * c;
        std::memcpy(p, &pattern, 4);
        std::memcpy(p + w - 4, &pattern, 4);
    } else {
        for (int i = 0; i < w; ++i) p[i] = c;
    }
}

// A clipped horizontal run in the current colour.
void Span(int x1, int x2, int y) {
    if (y < g_clipMinY || y > g_clipMaxY) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max(x1, g_clipMinX);
    x2 = std::min(x2, g_clipMaxX);
    if (x1 > x2) return;
    FillRow(&g_buffer[y * kScreenWidth + x1], Colour(), x2 - x1 + 1);
}

// Bresenham's line with both ends included, clipped pixel by pixel. From (0,0) to (4,2) it plots
// (0,0), (1,1), (2,1), (3,2) and (4,2).
void Line(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(x0, y0);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

enum class Blit { Opaque, Transparent, Clipped, Mirrored, MirroredClipped };

// The current position is the image's lower-left corner. Only the two clipped modes respect the
// clip region; the others are bounded by the screen. Colour 0 is transparent in every mode but
// Opaque.
void PutImage(const uint8_t* image, int width, int height, Blit mode) {
    if (!image || width <= 0 || height <= 0) return;
    const bool clip = mode == Blit::Clipped || mode == Blit::MirroredClipped;
    const bool mirror = mode == Blit::Mirrored || mode == Blit::MirroredClipped;
    const int minx = clip ? g_clipMinX : 0, maxx = clip ? g_clipMaxX : kScreenWidth - 1;
    const int miny = clip ? g_clipMinY : 0, maxy = clip ? g_clipMaxY : kScreenHeight - 1;
    // The columns c of the image that land inside, the same on every row.
    int c0 = 0, c1 = width - 1;
    if (mirror) {
        // x = posX + width - 1 - c
        c0 = std::max(c0, g_posX + width - 1 - maxx);
        // With posX -3 and width 10, column c lands at x = 6 - c, so c1 drops to 6 and columns 7
        // to 9 fall off the left edge.
        c1 = std::min(c1, g_posX + width - 1 - minx);
    } else {
        // With posX -3 the first three columns are off the screen, so c0 is 3.
        c0 = std::max(c0, minx - g_posX);
        c1 = std::min(c1, maxx - g_posX);
    }
    if (c0 > c1) return;
    for (int r = 0; r < height; ++r) {
        // Row 0 goes at the position and later rows go above it.
        const int y = g_posY - r;
        if (y < miny || y > maxy) continue;
        const uint8_t* src = image + static_cast<size_t>(r) * width;
        uint8_t* dst = &g_buffer[y * kScreenWidth];
        if (mirror) {
            for (int c = c0; c <= c1; ++c) {
                const uint8_t v = src[c];
                if (v != 0) dst[g_posX + width - 1 - c] = v;
            }
        } else if (mode == Blit::Opaque) {
            kit::CopyRow(dst + g_posX + c0, src + c0, static_cast<size_t>(c1 - c0 + 1));
        } else {
            uint8_t* out = dst + g_posX;
            // Stores to every pixel; where the source is 0 it puts back what was there.
            for (int c = c0; c <= c1; ++c) out[c] = src[c] != 0 ? src[c] : out[c];
        }
    }
}

// Draws a decoded picture opaque with its upper-left corner at (left, top).
void PutPicture(const kit::Picture& pic, int left, int top) {
    // Rows run from the top down here, unlike in PutImage, and the clip region is ignored.
    for (int r = 0; r < pic.height; ++r) {
        const int y = top + r;
        if (y < 0 || y >= kScreenHeight) continue;
        const int x1 = std::max(left, 0), x2 = std::min(left + pic.width - 1, kScreenWidth - 1);
        if (x1 > x2) continue;
        std::memcpy(&g_buffer[y * kScreenWidth + x1],
                    &pic.pixels[static_cast<size_t>(r) * pic.width + (x1 - left)], x2 - x1 + 1);
    }
}

int ShowPicture(const kit::Picture& pic, int flags) {
    // Bit 1 of flags keeps the current palette; bit 2 puts the upper-left corner at the current
    // position instead of the picture's own. The new palette shows at once, while the pixels wait
    // for a paste.
    if (!(flags & 1) && pic.colours > 0) kit::DisplaySetPalette(0, pic.colours, pic.palette.data());
    if (flags & 2) {
        PutPicture(pic, g_posX, g_posY);
    } else {
        PutPicture(pic, pic.x, pic.y);
    }
    return 0;
}

bool ReadWholeFile(const char* fileName, std::vector<uint8_t>* out) {
    if (!fileName) return false;
    FILE* f = std::fopen(fileName, "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t n;
    // Reads until nothing more comes. An empty file still returns true, leaving the decoder to
    // judge the empty data.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out->insert(out->end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

} // namespace

// The buffer is static and the palette goes through the display code, so this call and others like
// it below have nothing to do and give fixed results.
int fg_ddsetup(int, int, int, int) { return 0; }
int fg_vbinit() { return 0; }
// There is a single buffer of fixed size, known by handle 0; a request for another size fails with
// -1.
int fg_vballoc(int width, int height) {
    return width == kScreenWidth && height == kScreenHeight ? 0 : -1;
}
int fg_vbopen(int handle) {
    if (handle != 0) return -1;
    g_bufferOpen = true;
    return 0;
}
int fg_vbclose() {
    g_bufferOpen = false;
    return 0;
}
void fg_vbfree(int) {}
void fg_vbfin() {}
int fg_setdc(void*) { return 0; }
int fg_logpal(int, int, const uint8_t*) { return 1; }
int fg_realize(int) { return 0; }
int FgDirectDrawResult() { return 0; }
void FgAttachDDPalette() {}
void FgSurfaceLock() {}
void FgSurfaceUnlock() {}

void fg_setcolor(int colour) { g_colour = colour & 0xFF; }
int fg_getcolor() { return g_colour; }
void fg_move(int x, int y) { g_posX = x, g_posY = y; }
void fg_moverel(int dx, int dy) { g_posX += dx, g_posY += dy; }
int fg_getxpos() { return g_posX; }
int fg_getypos() { return g_posY; }

void fg_setclip(int minx, int maxx, int miny, int maxy) {
    // Bounds are clamped but not swapped, so a minimum above its maximum makes an empty region in
    // which nothing is plotted.
    g_clipMinX = std::clamp(minx, 0, kScreenWidth - 1);
    g_clipMaxX = std::clamp(maxx, 0, kScreenWidth - 1);
    g_clipMinY = std::clamp(miny, 0, kScreenHeight - 1);
    g_clipMaxY = std::clamp(maxy, 0, kScreenHeight - 1);
}

void fg_getclip(int* minx, int* maxx, int* miny, int* maxy) {
    if (minx) *minx = g_clipMinX;
    if (maxx) *maxx = g_clipMaxX;
    if (miny) *miny = g_clipMinY;
    if (maxy) *maxy = g_clipMaxY;
}

void fg_justify(int xjust, int yjust) {
    g_justX = std::clamp(xjust, -1, 1);
    g_justY = std::clamp(yjust, -1, 1);
}

void fg_getjustify(int* xjust, int* yjust) {
    if (xjust) *xjust = g_justX;
    if (yjust) *yjust = g_justY;
}

void fg_point(int x, int y) { Plot(x, y); }

// Ignores the clip region. Outside the buffer it gives 0, which cannot be told from a pixel of
// colour 0.
int fg_getpixel(int x, int y) { return InBuffer(x, y) ? g_buffer[y * kScreenWidth + x] : 0; }

void fg_draw(int x, int y) {
    Line(g_posX, g_posY, x, y);
    // The position moves to the end point, so successive calls draw a connected line.
    g_posX = x, g_posY = y;
}

void fg_drawrel(int dx, int dy) { fg_draw(g_posX + dx, g_posY + dy); }

void fg_rect(int minx, int maxx, int miny, int maxy) {
    if (minx > maxx) std::swap(minx, maxx);
    if (miny > maxy) std::swap(miny, maxy);
    const int x1 = std::max(minx, g_clipMinX), x2 = std::min(maxx, g_clipMaxX);
    const int y1 = std::max(miny, g_clipMinY), y2 = std::min(maxy, g_clipMaxY);
    if (x1 > x2 || y1 > y2) return;
    const uint8_t c = Colour();
    uint8_t* p = &g_buffer[y1 * kScreenWidth + x1];
    const int w = x2 - x1 + 1;
    // Upright wall bars are drawn a column at a time.
    if (w == 1) {
        for (int y = y1; y <= y2; ++y, p += kScreenWidth) *p = c;
        return;
    }
    for (int y = y1; y <= y2; ++y, p += kScreenWidth) FillRow(p, c, w);
}

void fg_box(int minx, int maxx, int miny, int maxy) {
    Span(minx, maxx, miny);
    Span(minx, maxx, maxy);
    // Starts and ends one row inside, as the two spans already cover the corners; min and max let
    // the rows come in either order.
    for (int y = std::min(miny, maxy) + 1; y < std::max(miny, maxy); ++y) {
        Plot(minx, y);
        Plot(maxx, y);
    }
}

// Combines the colour into the pixels by XOR, so drawing the same box twice restores them. Each
// pixel must therefore be touched just once, which is why the tests skip the second side of a box
// one pixel high or wide.
void fg_boxx(int minx, int maxx, int miny, int maxy) {
    if (minx > maxx) std::swap(minx, maxx);
    if (miny > maxy) std::swap(miny, maxy);
    auto x = [](int px, int py) {
        if (InClip(px, py)) g_buffer[py * kScreenWidth + px] ^= Colour();
    };
    for (int px = minx; px <= maxx; ++px) {
        x(px, miny);
        if (maxy != miny) x(px, maxy);
    }
    for (int py = miny + 1; py < maxy; ++py) {
        x(minx, py);
        if (maxx != minx) x(maxx, py);
    }
}

void fg_circle(int radius) {
    if (radius < 0) return;
    const int cx = g_posX, cy = g_posY;
    // Walks one eighth of the circle, from (radius, 0) to the diagonal, and mirrors each point
    // eight ways. For radius 3 it visits (3,0), (3,1) and (2,2); radius 0 plots the centre alone.
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        const int pts[8][2] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                               {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : pts) Plot(cx + p[0], cy + p[1]);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

// Takes the same steps as fg_circle, so the disc's edge matches that outline. Spans may cover a
// row more than once, which does no harm with a solid colour.
void fg_circlef(int radius) {
    if (radius < 0) return;
    const int cx = g_posX, cy = g_posY;
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        Span(cx - x, cx + x, cy + y);
        Span(cx - x, cx + x, cy - y);
        Span(cx - y, cx + y, cy + x);
        Span(cx - y, cx + y, cy - x);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

// The vertices are x, y pairs and the last joins the first. The second parameter is ignored.
void fg_polyfill(const int* vertices, int*, int n) {
    if (!vertices || n <= 0) return;
    int miny = vertices[1], maxy = vertices[1];
    for (int i = 1; i < n; ++i) {
        miny = std::min(miny, vertices[2 * i + 1]);
        maxy = std::max(maxy, vertices[2 * i + 1]);
    }
    miny = std::max(miny, g_clipMinY);
    maxy = std::min(maxy, g_clipMaxY);
    std::vector<int> xs;
    // Even-odd spans sampled at the middle of each row, then the outline, so that the edges
    // themselves belong to the polygon.
    for (int y = miny; y <= maxy; ++y) {
        xs.clear();
        // Vertices have whole coordinates, so none lies on the sampling line and each row is
        // crossed an even number of times, giving full pairs for the spans.
        const double sy = y + 0.5;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double x0 = vertices[2 * i], y0 = vertices[2 * i + 1];
            const double x1 = vertices[2 * j], y1 = vertices[2 * j + 1];
            // Skips edges that do not cross this row, horizontal ones among them, so the division
            // below never has a zero divisor.
            if ((y0 <= sy) == (y1 <= sy)) continue;
            // The edge from (0,0) to (10,10) crosses row 2 at 2.5, which rounds to 3.
            xs.push_back(static_cast<int>(x0 + (sy - y0) * (x1 - x0) / (y1 - y0) + 0.5));
        }
        std::sort(xs.begin(), xs.end());
        // Each pair bounds an inside run; a concave shape with four crossings gets two spans and
        // keeps its gap.
        for (size_t k = 0; k + 1 < xs.size(); k += 2) Span(xs[k], xs[k + 1], y);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Line(vertices[2 * i], vertices[2 * i + 1], vertices[2 * j], vertices[2 * j + 1]);
    }
}

void fg_fillpage() { g_buffer.fill(Colour()); }
void fg_erase() { g_buffer.fill(0); }

void fg_scroll(int minx, int maxx, int miny, int maxy, int jump, int type) {
    if (minx > maxx) std::swap(minx, maxx);
    if (miny > maxy) std::swap(miny, maxy);
    minx = std::max(minx, 0), maxx = std::min(maxx, kScreenWidth - 1);
    miny = std::max(miny, 0), maxy = std::min(maxy, kScreenHeight - 1);
    if (minx > maxx || miny > maxy || jump == 0) return;
    const int h = maxy - miny + 1, w = maxx - minx + 1;
    // The region is copied out first, so rows can be written back in any order without overwriting
    // one still to be read.
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        std::memcpy(&rows[static_cast<size_t>(r) * w], &g_buffer[(miny + r) * kScreenWidth + minx],
                    w);
    auto row = [](int y, int x) { return &g_buffer[y * kScreenWidth + x]; };
    if (type == 0) {
        // Round within the region.
        for (int r = 0; r < h; ++r) {
            // The second remainder makes negative jumps work: with h = 10, jump = -3 and r = 0,
            // the row comes from 7. A positive jump moves the content up.
            const int from = (((r + jump) % h) + h) % h;
            std::memcpy(row(miny + r, minx), &rows[static_cast<size_t>(from) * w], w);
        }
        return;
    }
    // The region itself moves, onto whatever lies there; the rows it leaves take the colour.
    for (int y = miny; y <= maxy; ++y) {
        // Finds rows that nothing moves into. With region 100 to 109 and jump 3, the content goes
        // to 97 to 106, and rows 107 to 109 are filled.
        const int from = y + jump;
        if (from < miny || from > maxy) std::memset(row(y, minx), Colour(), w);
    }
    for (int r = 0; r < h; ++r) {
        const int y = miny + r - jump;
        // Rows moved off the screen are dropped; those that leave the region but stay on screen
        // overwrite what is there.
        if (y >= 0 && y < kScreenHeight)
            std::memcpy(row(y, minx), &rows[static_cast<size_t>(r) * w], w);
    }
}

// Reads from the current position upwards, the order PutImage writes in, so fg_putimage at the
// same position restores the area. The clip region plays no part.
void fg_getimage(uint8_t* image, int width, int height) {
    if (!image || width <= 0 || height <= 0) return;
    // The columns inside the buffer; the rest of a row reads as 0.
    const int c0 = std::clamp(-g_posX, 0, width), c1 = std::clamp(kScreenWidth - g_posX, c0, width);
    for (int r = 0; r < height; ++r) {
        const int y = g_posY - r;
        uint8_t* dst = image + static_cast<size_t>(r) * width;
        if (y < 0 || y >= kScreenHeight || c0 == c1) {
            std::memset(dst, 0, static_cast<size_t>(width));
            continue;
        }
        if (c0 > 0) std::memset(dst, 0, static_cast<size_t>(c0));
        kit::CopyRow(dst + c0, &g_buffer[y * kScreenWidth + g_posX + c0],
                     static_cast<size_t>(c1 - c0));
        if (c1 < width) std::memset(dst + c1, 0, static_cast<size_t>(width - c1));
    }
}

void fg_putimage(const uint8_t* image, int width, int height) {
    PutImage(image, width, height, Blit::Opaque);
}
void fg_drwimage(const uint8_t* image, int width, int height) {
    PutImage(image, width, height, Blit::Transparent);
}
void fg_clpimage(const uint8_t* image, int width, int height) {
    PutImage(image, width, height, Blit::Clipped);
}
// Mirrored within the clip region; fg_revimage mirrors too but is bounded by the screen alone.
void fg_flpimage(const uint8_t* image, int width, int height) {
    PutImage(image, width, height, Blit::MirroredClipped);
}
void fg_revimage(const uint8_t* image, int width, int height) {
    PutImage(image, width, height, Blit::Mirrored);
}

// Swaps rows in place, turning a top-first image into the bottom-first order PutImage expects, or
// back. With an odd height the middle row stays put.
void fg_invert(uint8_t* image, int width, int height) {
    if (!image || width <= 0 || height <= 1) return;
    std::vector<uint8_t> row(width);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = image + static_cast<size_t>(top) * width;
        uint8_t* b = image + static_cast<size_t>(bottom) * width;
        std::memcpy(row.data(), a, width);
        std::memcpy(a, b, width);
        std::memcpy(b, row.data(), width);
    }
}

void fg_setdacs(int start, int count, const uint8_t* rgb) {
    kit::DisplaySetPalette(start, count, rgb);
}
void fg_getdacs(int start, int count, uint8_t* rgb) { kit::DisplayGetPalette(start, count, rgb); }

void fg_setrgb(int number, int red, int green, int blue) {
    // Only the low 8 bits of each component are kept, so 256 becomes 0.
    const uint8_t rgb[3] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                            static_cast<uint8_t>(blue)};
    kit::DisplaySetPalette(number, 1, rgb);
}

void fg_getrgb(int number, int* red, int* green, int* blue) {
    // Stays zero when number is outside 0 to 255, so such a colour reads as black.
    uint8_t rgb[3] = {0, 0, 0};
    kit::DisplayGetPalette(number, 1, rgb);
    if (red) *red = rgb[0];
    if (green) *green = rgb[1];
    if (blue) *blue = rgb[2];
}

HDC FgSurfaceGetDC() { return reinterpret_cast<HDC>(&g_bufferDC); }
void FgSurfaceReleaseDC(HDC) {}
void FgSetTextDC(HDC) {}
void fg_logfont(HFONT font) { g_textFont = font; }

void fg_print(const char* text, int count) {
    // Without a font from fg_logfont no text is drawn.
    if (!text || !g_textFont || count == 0) return;
    TextTarget target{g_buffer.data(), kScreenWidth, kScreenWidth, kScreenHeight,
                      g_clipMinX,      g_clipMinY,   g_clipMaxX,   g_clipMaxY};
    DrawTextJustified(g_textFont, text, count, g_posX, g_posY, g_justX, g_justY, Colour(), target);
}

// Returns 0 on success and 1 when the file cannot be opened or decoded.
int fg_showpcx(const char* fileName, int flags) {
    std::vector<uint8_t> data;
    if (!ReadWholeFile(fileName, &data)) return 1;
    return kit::ShowPcxImage(data, flags);
}

int fg_showbmp(const char* fileName, int flags) {
    std::vector<uint8_t> data;
    if (!ReadWholeFile(fileName, &data)) return 1;
    return kit::ShowBmpImage(data, flags);
}

void fg_vbpaste(int minx, int maxx, int miny, int maxy, int x, int y) {
    if (!g_bufferOpen || minx > maxx || miny > maxy) return;
    // The y given is the screen row of the rectangle's bottom, while the display wants its top:
    // rows 0 to 479 pasted at y = 479 start at 0.
    kit::DisplayCopyRows(g_buffer, kScreenWidth, minx, maxx, miny, maxy, x, y - (maxy - miny));
}

namespace kit {

// A live view of the buffer, not a copy: what is written through it shows at the next paste.
std::span<uint8_t> BufferPixels() { return g_buffer; }

int ShowPcxImage(std::span<const uint8_t> data, int flags) {
    Picture pic;
    if (!DecodePcxPicture(data, &pic)) return 1;
    return ShowPicture(pic, flags);
}

int ShowBmpImage(std::span<const uint8_t> data, int flags) {
    Picture pic;
    if (!DecodeBmpPicture(data, &pic)) return 1;
    return ShowPicture(pic, flags);
}

// Puts drawing state, buffer and shown frame back to their starting values; the display back end
// stays set.
void ResetKit() {
    g_buffer.fill(0);
    g_colour = 0;
    g_posX = g_posY = 0;
    g_clipMinX = 0, g_clipMaxX = kScreenWidth - 1, g_clipMinY = 0, g_clipMaxY = kScreenHeight - 1;
    g_justX = g_justY = -1;
    g_bufferOpen = true;
    g_textFont = nullptr;
    ResetDisplay();
}

} // namespace kit
