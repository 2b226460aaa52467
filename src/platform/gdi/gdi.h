#pragma once
// Fonts and text standing in for the Windows font calls: faces by name, height and weight,
// rendered in one palette index into any 8-bit buffer. Texts are Windows-1252 bytes.
//
// Metrics follow the Windows rules: a positive height is the cell height (ascent plus descent),
// a negative one the em height. The width of a text is exactly the sum of its characters'
// advances, so wraps that add single-character widths agree with what printing covers.

#include <cstdint>
#include <string_view>

struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint8_t DEFAULT_CHARSET = 1;

struct GdiFont;
using HFONT = GdiFont*;

// Identical descriptions give the same handle; fonts live until the process ends, so a caller
// that creates one per dialog leaks nothing. Null when no face could be loaded.
HFONT CreateFontIndirect(const LOGFONT* lf);
// Fonts are shared and kept; deleting one is a no-op.
inline bool DeleteObject(HFONT) { return true; }

// The extent of a text, as GetTextExtentPoint32 reports it: width and cell height.
struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct TEXTMETRIC {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
};

// The Windows forms take a device context; here the font is passed directly.
bool GetFontMetrics(HFONT font, TEXTMETRIC* metrics);
// The integer advance of one Windows-1252 byte.
int GetCharAdvance(HFONT font, unsigned char ch);
// Width of the first count bytes (count < 0: up to the terminating zero).
int GetTextWidthPx(HFONT font, const char* text, int count);
// Largest n <= count with the width of the first n bytes <= maxWidth.
int FitCharCount(HFONT font, const char* text, int count, int maxWidth);
// The file the face was loaded from (for tests and diagnostics).
std::string_view GetFontFile(HFONT font);

// An 8-bit target: rows of pitch bytes, top row first. Clip edges are inclusive.
struct TextTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = -1;
    int clipBottom = -1;
};

// Draws the first count bytes with the text cell's upper-left corner at (left, top): every
// covered glyph pixel becomes index, every other pixel stays. Nothing is drawn outside the cell
// (left .. left + width - 1, top .. top + height - 1) or outside the target's clip.
void DrawTextCell(HFONT font, const char* text, int count, int left, int top, uint8_t index,
                  const TextTarget& target);

// The same placed against (x, y) by justification, as the graphics kit's print does it:
// hjust -1 left edge at x, 0 centred on x, 1 right edge at x; vjust -1 the cell's last row on y,
// 0 centred on y, 1 the cell's first row on y.
void DrawTextJustified(HFONT font, const char* text, int count, int x, int y, int hjust, int vjust,
                       uint8_t index, const TextTarget& target);

// A face's design metrics, read without rendering, for layout in units that do not depend on a
// device (the rich edit control lays out in twips). The face is found as CreateFontIndirect finds
// it. Null when no face can be loaded; kept until the process ends.
struct FontDesign;
const FontDesign* GetFontDesign(std::string_view face, bool bold, bool italic);
// In font units: the em, the Windows ascent and descent, and a code point's advance (0 for
// control characters; a code point the face lacks gets the face's missing-glyph advance).
int DesignUnitsPerEm(const FontDesign* design);
int DesignAscent(const FontDesign* design);
int DesignDescent(const FontDesign* design);
int DesignAdvance(const FontDesign* design, char32_t c);

// The Unicode code point of a Windows-1252 byte (0 for the five unassigned bytes).
char32_t Cp1252ToUnicode(unsigned char ch);
