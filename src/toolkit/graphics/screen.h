#pragma once
// What the client adds around the graphics kit: the working palette and its fades, the saved
// copy of the screen, the shared scratch block, the PCX decoders for transparent pictures, the
// dirty-rectangle list, the input flush after a screen change and the Windows cursor count.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

// The kit's only virtual buffer, allocated by the shell.
extern int32_t g_screenBuffer;
// Set by the chat entry while its pop-up is up; the blit list keeps clear of it.
extern int32_t g_chatEntryOpen;

// The palette of the current screen, 8-bit R, G, B; entries 244..255 are the interface colours.
extern std::array<uint8_t, 768> g_workPalette;
// A copy of the whole buffer in the kit's image order (first 640 bytes: screen row 479).
extern std::array<uint8_t, 640 * 480> g_savedScreen;

// One shared heap block, null when free; its holder releases it with FreeScratchBuffer.
extern uint8_t* g_scratchBuffer;
constexpr int kScratchScreenSize = 307200;
constexpr int kScratchBattleSize = 500000;
// Frees any held block and allocates size zeroed bytes; returns g_scratchBuffer.
uint8_t* AllocScratchBuffer(int size);
void FreeScratchBuffer();
int ScratchBufferSize();

void InstallUiColors();
// All black, as the start leaves the display.
extern const std::array<uint8_t, 768> g_blackPalette;
// Entries first..first+count-1 of a 256-entry RGB palette whose red, green and blue are all 255
// become 254, 254, 254: index 255 is the interface's white, and a picture's white must not
// change with it. Entries outside 0..255 are never touched.
void ClampPaletteWhite(int first, int count, uint8_t* palette);
// Each fade blocks until it is done.
void FadeToBlack(int duration);
void FadeFromBlack(int duration, const uint8_t* palette);
void FadeToGrey(int duration);

// Draws a PCX entry with its lower-left corner at the graphics position, colour 0 transparent.
void FileBlit(const char* name, int32_t archive);
// Decodes a PCX entry into out (width x height of its header, bottom row first), leaving zero
// pixels unwritten. Nothing happens when the entry is missing, short, or larger than out.
void DecodePcxEntry(const char* name, std::span<uint8_t> out, int32_t archive);
// Run-length decoding of the data after the 128-byte header into width x height pixels, top row
// first, zero pixels skipped. A run that does not fit the rest of a row starts the next row; a
// run wider than a row ends decoding.
void DecodePcxTransparent(std::span<const uint8_t> image, std::span<uint8_t> out, int width,
                          int height);
// Plain decoding of the whole image, zero pixels written too, runs regardless of rows; output
// stops at the end of out.
void DecodePcx(std::span<const uint8_t> image, std::span<uint8_t> out);
// xmax - xmin and ymax - ymin of the header (without the +1); 0 for a stream too short.
int PcxWidth(std::span<const uint8_t> image);
int PcxHeight(std::span<const uint8_t> image);

void SaveScreen();
// Puts back from g_savedScreen columns x..x+width-1, rows y-height+1..y.
void RestoreScreenRect(int x, int y, int width, int height);
// Columns x1..x2-1, rows y1+1..y2.
void RestoreScreenBox(int x1, int x2, int y1, int y2);
// The same on a 640 x 480 buffer of the caller's.
void GrabScreen(uint8_t* buffer);
void PutScreenRect(int x, int y, int width, int height, const uint8_t* buffer);
void PutScreenBox(int x1, int x2, int y1, int y2, const uint8_t* buffer);

struct BlitRect {
    int32_t minx, maxx, miny, maxy;
};
constexpr int kMaxBlitRects = 210;
extern std::array<BlitRect, kMaxBlitRects> g_blitList;
extern int g_blitCount;
void QueueBlitRect(int minx, int maxx, int miny, int maxy);
void QueueClippedRect(int minx, int maxx, int miny, int maxy);
void FlushBlitList();

// Drops the clicks and keys that queued up (during a fade); moves are kept, and so are
// releases that would end a press someone still holds.
void FlushInputMessages();
void FlushMouseButtonMessages();
void FlushKeyboardMessages();

void ShowWinCursor();
void HideWinCursor();

// Text in g_fontSmall, first in colour 0 one pixel down and right, then in the colour.
void PrintShadowText(const char* text, int colour, int x, int y);
