#pragma once
// 8-bit pictures made from code, and their PCX and BMP files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Image8 {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // top row first
    std::array<uint8_t, 768> palette{};

    Image8() = default;
    Image8(int w, int h, uint8_t fill = 0);
    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    void SetColour(int index, int r, int g, int b);
    // Entries first..last blend from one colour to the other.
    void Ramp(int first, int last, int r0, int g0, int b0, int r1, int g1, int b1);

    // Drawing, clipped to the picture.
    void Point(int x, int y, uint8_t c);
    void Fill(int x1, int y1, int x2, int y2, uint8_t c); // corners inclusive
    void Frame(int x1, int y1, int x2, int y2, uint8_t c);
    void Line(int x0, int y0, int x1, int y1, uint8_t c);
    void Disc(int cx, int cy, int r, uint8_t c);
    void Triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c);
    // Rows y1..y2 take colours from..to of a ramp, top to bottom.
    void VerticalGradient(int y1, int y2, int from, int to);
    // A deterministic speckle of colours base..base+spread-1 (grass, stone).
    void Texture(int x1, int y1, int x2, int y2, int base, int spread, uint32_t seed);
    // Block capitals 5 x 7 cells of `scale` pixels: letters, digits, space and a few marks.
    void Text(int x, int y, const std::string& text, int scale, uint8_t c);
};

// Version 5, RLE, one 8-bit plane, bytes per line equal to the width, 256-colour palette.
std::vector<uint8_t> WritePcx(const Image8& image, int xmin = 0, int ymin = 0);
// Uncompressed 8-bit BMP, bottom-up, 256-entry colour table.
std::vector<uint8_t> WriteBmp(const Image8& image);

} // namespace assetgen
