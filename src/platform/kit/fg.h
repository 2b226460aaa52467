#pragma once
// The 2-D graphics kit: one 640 x 480 virtual buffer of 8-bit pixels, the drawing the client does
// into it, and the copy of regions of it to the display. Screen coordinates: x 0..639 to the
// right, y 0..479 downward. Images are placed by their lower-left pixel and stored bottom row
// first. Drawing primitives are clipped to the clip rectangle; image copies never write outside
// the buffer whatever they are given.

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// Device setup. The desktop has no DirectDraw: the calls keep only what their callers rely on.
int fg_ddsetup(int width, int height, int depth, int flags);
int fg_vbinit();
int fg_vballoc(int width, int height); // the buffer's handle (0), or -1 for another size
int fg_vbopen(int handle);             // 0 on success
int fg_vbclose();
void fg_vbfree(int handle);
void fg_vbfin();
int fg_setdc(void* dc);
int fg_logpal(int start, int count, const uint8_t* rgb); // a palette handle, never 0
int fg_realize(int palette);
int FgDirectDrawResult(); // 0: the kit is ready
void FgAttachDDPalette();
void FgSurfaceLock();
void FgSurfaceUnlock();

// State.
void fg_setcolor(int colour);
int fg_getcolor();
void fg_move(int x, int y);
void fg_moverel(int dx, int dy);
int fg_getxpos();
int fg_getypos();
void fg_setclip(int minx, int maxx, int miny, int maxy);
void fg_getclip(int* minx, int* maxx, int* miny, int* maxy);
// -1 left or bottom, 0 centre, 1 right or top. Read by the text output.
void fg_justify(int xjust, int yjust);
void fg_getjustify(int* xjust, int* yjust);

// Drawing in the current colour, clipped.
void fg_point(int x, int y);
int fg_getpixel(int x, int y); // 0 outside the buffer
void fg_draw(int x, int y);    // line from the graphics position, which moves there
void fg_drawrel(int dx, int dy);
void fg_rect(int minx, int maxx, int miny, int maxy); // filled, edges included
void fg_box(int minx, int maxx, int miny, int maxy);  // one-pixel outline
void fg_boxx(int minx, int maxx, int miny, int maxy); // outline XORed with the colour
void fg_circle(int radius);                           // centred on the graphics position
void fg_circlef(int radius);
// Filled polygon of n vertices given as x, y pairs; work may be null.
void fg_polyfill(const int* vertices, int* work, int n);
void fg_fillpage(); // whole buffer in the current colour
void fg_erase();    // whole buffer in colour 0
// Moves the region up by jump rows (down when negative). Type 0 wraps round inside the region;
// otherwise the region's pixels land jump rows away, over what lies there (a text window moves
// rows textTop..textBottom - 16 down onto textTop + 16..textBottom), and the rows of the region
// that nothing moved onto take the current colour.
void fg_scroll(int minx, int maxx, int miny, int maxy, int jump, int type);

// Images (bottom row first, lower-left pixel at the graphics position).
void fg_getimage(uint8_t* image, int width, int height);
void fg_putimage(const uint8_t* image, int width, int height); // opaque
void fg_drwimage(const uint8_t* image, int width, int height); // colour 0 transparent
void fg_clpimage(const uint8_t* image, int width, int height); // as drwimage, clipped
void fg_flpimage(const uint8_t* image, int width, int height); // mirrored, clipped
void fg_revimage(const uint8_t* image, int width, int height); // mirrored, unclipped
void fg_invert(uint8_t* image, int width, int height);         // reverses the row order

// Palette of the display, 8-bit R, G, B. A change shows at once.
void fg_setdacs(int start, int count, const uint8_t* rgb);
void fg_getdacs(int start, int count, uint8_t* rgb);
void fg_setrgb(int number, int red, int green, int blue);
void fg_getrgb(int number, int* red, int* green, int* blue);

// Text. The buffer's device context stands for the buffer itself; fg_print draws the first
// count bytes (all of them when count is negative) in the selected font and the current colour,
// placed against the graphics position by the justification, clipped. The graphics position
// does not move.
HDC FgSurfaceGetDC();
void FgSurfaceReleaseDC(HDC dc);
void FgSetTextDC(HDC dc);
void fg_logfont(HFONT font);
void fg_print(const char* text, int count);

// Pictures. Flags: 1 keep the current palette (else the picture's is set), 2 place the upper-left
// corner at the graphics position (else a PCX goes where its header says, a BMP to 0, 0), 4 and
// 8 are accepted and ignored. Results: 0 drawn, 1 not a picture the kit can show.
int fg_showpcx(const char* fileName, int flags);
int fg_showbmp(const char* fileName, int flags);

// Copies buffer region minx..maxx x miny..maxy to the display with its lower-left pixel at
// (x, y); it is on screen when this returns.
void fg_vbpaste(int minx, int maxx, int miny, int maxy, int x, int y);

namespace kit {

// The pixels of the virtual buffer, screen order, 640 bytes a row (for the text output).
std::span<uint8_t> BufferPixels();

// One row of n pixels between two separate images. The rows of cells, sprites and the rectangles
// they dirty (16 to 128 pixels) go as overlapping 16-byte moves: a library call for each, or the
// string move the compiler puts in its place when it knows the row is short, costs more than the
// row itself.
inline void CopyRow(uint8_t* dst, const uint8_t* src, size_t n) {
    if (n >= 16 && n <= 128) {
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(dst + i, src + i, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n < 8) {
        for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    } else {
        std::memcpy(dst, src, n);
    }
}

// In-memory picture display with the flags of fg_showpcx.
int ShowPcxImage(std::span<const uint8_t> data, int flags);
int ShowBmpImage(std::span<const uint8_t> data, int flags);

// Decoded 8-bit picture in screen order (top row first).
struct Picture {
    int width = 0, height = 0;
    int x = 0, y = 0; // the header's position (PCX); 0, 0 for BMP
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 768> palette{};
    int colours = 0; // palette entries the file gave
};
bool DecodePcxPicture(std::span<const uint8_t> data, Picture* out);
bool DecodeBmpPicture(std::span<const uint8_t> data, Picture* out);

// Back to the state at program start (buffer zeroed, colour 0, full clip, display cleared).
void ResetKit();

} // namespace kit
