#pragma once
// What the player sees: the 8-bit image last pasted from the virtual buffer and the live
// palette. A back end (the GTK window, or nothing when headless) is told after every change and
// must show it before returning, because fades and waits block the client's thread.

#include <array>
#include <cstdint>
#include <span>

namespace kit {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

struct Rect {
    int minx = 0, maxx = -1, miny = 0, maxy = -1; // inclusive; empty when max < min
    bool Empty() const { return maxx < minx || maxy < miny; }
};

struct DisplayFrame {
    std::array<uint8_t, kScreenPixels> pixels{}; // screen order: row 0 at the top
    std::array<uint8_t, 768> palette{};          // 8-bit R, G, B
    uint32_t paletteVersion = 0;                 // bumped whenever the palette changes
    uint32_t presents = 0;                       // how many times the back end was told
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // The pixels in `changed` (or, after a palette change, all of them) must reach the screen
    // before this returns.
    virtual void Present(const DisplayFrame& frame, const Rect& changed) = 0;
};

// Null means headless: the frame is kept and counted, and shown nowhere.
void SetDisplayBackend(DisplayBackend* backend);
DisplayBackend* GetDisplayBackend();

const DisplayFrame& ShownFrame();
// The 24-bit colour the player sees at (x, y), as 0xRRGGBB.
uint32_t ShownRgb(int x, int y);
void ResetDisplay();

// Called by the kit.
void DisplayCopyRows(std::span<const uint8_t> source, int sourceWidth, int sminx, int smaxx,
                     int sminy, int smaxy, int dx, int dtop);
void DisplaySetPalette(int start, int count, const uint8_t* rgb);
void DisplayGetPalette(int start, int count, uint8_t* rgb);

// A 256-entry table of 0xFFRRGGBB values, rebuilt only when the palette's version moved.
class RgbTable {
public:
    const std::array<uint32_t, 256>& For(const DisplayFrame& frame);

private:
    std::array<uint32_t, 256> table_{};
    uint32_t version_ = 0;
    bool valid_ = false;
};

// The pixels of r as 0xFFRRGGBB through the live palette, into a 32-bit image of the whole
// screen with `stride` pixels a row (what a window back end paints from).
void ConvertToRgb(const DisplayFrame& frame, const Rect& r, RgbTable& table, uint32_t* image,
                  int stride);

// How the 640 x 480 image sits in a window: a whole scale factor (at least 1), centred.
struct ViewMapping {
    int scale = 1;
    int offsetX = 0, offsetY = 0; // window pixel of image pixel (0, 0)
};
ViewMapping ComputeViewMapping(int windowWidth, int windowHeight);
// A window point back to image pixels, clamped to 0..639 x 0..479.
void WindowToImage(const ViewMapping& mapping, int wx, int wy, int* x, int* y);

} // namespace kit
