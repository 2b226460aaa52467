#include "image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace assetgen {
namespace {

// 5 x 7 capitals: each glyph is seven rows of five bits, high bit on the left.
struct Glyph {
    char ch;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
};

void AppendU16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(x & 0xFF);
    v.push_back(x >> 8);
}
void AppendU32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}

} // namespace

Image8::Image8(int w, int h, uint8_t fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

void Image8::SetColour(int index, int r, int g, int b) {
    if (index < 0 || index > 255) return;
    palette[index * 3] = static_cast<uint8_t>(r);
    palette[index * 3 + 1] = static_cast<uint8_t>(g);
    palette[index * 3 + 2] = static_cast<uint8_t>(b);
}

void Image8::Ramp(int first, int last, int r0, int g0, int b0, int r1, int g1, int b1) {
    const int n = std::max(1, last - first);
    for (int i = first; i <= last; ++i) {
        const int t = i - first;
        SetColour(i, r0 + (r1 - r0) * t / n, g0 + (g1 - g0) * t / n, b0 + (b1 - b0) * t / n);
    }
}

void Image8::Point(int x, int y, uint8_t c) {
    if (x >= 0 && x < width && y >= 0 && y < height) At(x, y) = c;
}

void Image8::Fill(int x1, int y1, int x2, int y2, uint8_t c) {
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, width - 1), y2 = std::min(y2, height - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) At(x, y) = c;
}

void Image8::Frame(int x1, int y1, int x2, int y2, uint8_t c) {
    Line(x1, y1, x2, y1, c);
    Line(x2, y1, x2, y2, c);
    Line(x2, y2, x1, y2, c);
    Line(x1, y2, x1, y1, c);
}

void Image8::Line(int x0, int y0, int x1, int y1, uint8_t c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Point(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void Image8::Disc(int cx, int cy, int r, uint8_t c) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) Point(cx + x, cy + y, c);
}

void Image8::Triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c) {
    const int minx = std::min({x0, x1, x2}), maxx = std::max({x0, x1, x2});
    const int miny = std::min({y0, y1, y2}), maxy = std::max({y0, y1, y2});
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) {
            const int a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y),
                      d = edge(x2, y2, x0, y0, x, y);
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) Point(x, y, c);
        }
}

void Image8::VerticalGradient(int y1, int y2, int from, int to) {
    const int n = std::max(1, y2 - y1);
    for (int y = y1; y <= y2; ++y)
        Fill(0, y, width - 1, y, static_cast<uint8_t>(from + (to - from) * (y - y1) / n));
}

void Image8::Texture(int x1, int y1, int x2, int y2, int base, int spread, uint32_t seed) {
    uint32_t s = seed * 2654435761u + 1;
    for (int y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x) {
            s ^= s << 13, s ^= s >> 17, s ^= s << 5;
            At(x, y) = static_cast<uint8_t>(base + (s >> 8) % std::max(1, spread));
        }
}

void Image8::Text(int x, int y, const std::string& text, int scale, uint8_t c) {
    for (char ch : text) {
        const char up = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
        for (const Glyph& g : kGlyphs) {
            if (g.ch != up) continue;
            for (int r = 0; r < 7; ++r)
                for (int b = 0; b < 5; ++b)
                    if (g.rows[r] & (0x10 >> b))
                        Fill(x + b * scale, y + r * scale, x + b * scale + scale - 1,
                             y + r * scale + scale - 1, c);
        }
        x += 6 * scale;
    }
}

std::vector<uint8_t> WritePcx(const Image8& image, int xmin, int ymin) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    auto put16 = [&](size_t at, int v) {
        out[at] = v & 0xFF;
        out[at + 1] = (v >> 8) & 0xFF;
    };
    put16(4, xmin);
    put16(6, ymin);
    put16(8, xmin + image.width - 1);
    put16(10, ymin + image.height - 1);
    put16(12, 72);
    put16(14, 72);
    std::memcpy(&out[16], image.palette.data(), 48);
    out[65] = 1;
    put16(66, image.width);
    put16(68, 1);
    for (int y = 0; y < image.height; ++y) {
        int x = 0;
        while (x < image.width) {
            const uint8_t v = image.At(x, y);
            int run = 1;
            while (x + run < image.width && run < 63 && image.At(x + run, y) == v) ++run;
            if (run > 1 || v >= 0xC0) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
            }
            out.push_back(v);
            x += run;
        }
    }
    out.push_back(0x0C);
    out.insert(out.end(), image.palette.begin(), image.palette.end());
    return out;
}

std::vector<uint8_t> WriteBmp(const Image8& image) {
    const uint32_t stride = (static_cast<uint32_t>(image.width) + 3) & ~3u;
    const uint32_t pixelsAt = 14 + 40 + 256 * 4;
    const uint32_t fileSize = pixelsAt + stride * image.height;
    std::vector<uint8_t> out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    AppendU32(out, fileSize);
    AppendU32(out, 0);
    AppendU32(out, pixelsAt);
    AppendU32(out, 40);
    AppendU32(out, image.width);
    AppendU32(out, image.height);
    AppendU16(out, 1);
    AppendU16(out, 8);
    AppendU32(out, 0);
    AppendU32(out, stride * image.height);
    AppendU32(out, 2835);
    AppendU32(out, 2835);
    AppendU32(out, 256);
    AppendU32(out, 0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(image.palette[i * 3 + 2]);
        out.push_back(image.palette[i * 3 + 1]);
        out.push_back(image.palette[i * 3]);
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t at = out.size();
        out.insert(out.end(), image.pixels.begin() + static_cast<size_t>(y) * image.width,
                   image.pixels.begin() + static_cast<size_t>(y + 1) * image.width);
        out.resize(at + stride, 0);
    }
    return out;
}

} // namespace assetgen
