/*
 * Creates the interface fonts, prints and measures text, and draws grooves and bevels from lines
 * and polygons. Text takes one of two paths. WinPrintText acquires and releases a drawing context
 * for each call, while BeginTextMeasure holds one, with its font, until EndTextMeasure. In
 * between, MeasureText, FitTextChars and PrintTextRaw work with that kept font. The outline
 * functions taking explicit colours restore the current colour afterwards; DrawBevelFrame uses the
 * global frame colours and leaves the last one set.
 */
#include "toolkit/ui/text.h"

#include "common/screens.h"
#include "platform/kit/fg.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"

#include <cstring>

HFONT g_fontSmall = nullptr;
HFONT g_fontMedium = nullptr;
HFONT g_fontLarge = nullptr;

// ResetFrameColours repeats these values, so a new default has to be changed in both places. The
// outline functions ending in Default pass fixed numbers and do not follow changes here.
int32_t g_frameFaceColour = 252;
int32_t g_frameLightColour = 253;
int32_t g_frameShadowColour = 254;
int32_t g_frameAccentColour = 250;

namespace {

// The font of the kept measuring context; null outside BeginTextMeasure .. EndTextMeasure.
HFONT g_measureFont = nullptr;
HDC g_measureDC = nullptr;

// Never reads past a terminating zero, whatever count a caller passes.
int BoundedCount(const char* text, int count) {
    // "Hi" with a count of 10 gives 2 and "Hello" with 3 gives 3. Null text and a zero or negative
    // count give 0.
    if (!text || count <= 0) return 0;
    return static_cast<int>(strnlen(text, static_cast<size_t>(count)));
}

void Line(int x1, int y1, int x2, int y2) {
    fg_move(x1, y1);
    fg_draw(x2, y2);
}

void Quad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const int v[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    fg_polyfill(v, nullptr, 4);
}

} // namespace

void ResetFrameColours() {
    g_frameFaceColour = 252;
    g_frameLightColour = 253;
    g_frameShadowColour = 254;
    g_frameAccentColour = 250;
}

LOGFONT InterfaceFontDesc(int height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, "Arial", sizeof lf.lfFaceName - 1);
    return lf;
}

void CreateInterfaceFonts() {
    LOGFONT lf = InterfaceFontDesc(12);
    g_fontSmall = CreateFontIndirect(&lf);
    lf.lfHeight = 24;
    g_fontLarge = CreateFontIndirect(&lf);
    lf.lfHeight = 16;
    g_fontMedium = CreateFontIndirect(&lf);
}

void InitFontsAndTooltips() {
    ClearChatHistory();
    HideHoverRecord(SCR_TOWN_MAP);
    HideHoverRecord(SCR_ARENA_DISTRICT);
    CreateInterfaceFonts();
    ClearMessageQueue();
}

void WinPrintText(HFONT font, const char* text, int count) {
    const int n = BoundedCount(text, count);
    if (n == 0) return;
    const HDC dc = FgSurfaceGetDC();
    FgSetTextDC(dc);
    fg_logfont(font);
    fg_print(text, n);
    FgSurfaceReleaseDC(dc);
}

void PrintSmallText(int x, int y, int colour, const char* text) {
    fg_setcolor(colour);
    fg_move(x, y);
    // The text must not be null: strlen runs before WinPrintText makes its own null check.
    WinPrintText(g_fontSmall, text, static_cast<int>(std::strlen(text)));
}

void GetTextExtent(HFONT font, const char* text, int count, SIZE* size) {
    TEXTMETRIC tm;
    if (!size || !GetFontMetrics(font, &tm)) return;
    size->cx = GetTextWidthPx(font, text, BoundedCount(text, count));
    // The height comes from the font's metrics, not from the text, so an empty string still
    // reports a full line height.
    size->cy = tm.tmHeight;
}

int GetTextWidth(HFONT font, const char* text, int count) {
    if (!text) return 0;
    // A negative count is passed on as -1, because BoundedCount would turn it into 0.
    return GetTextWidthPx(font, text, count < 0 ? -1 : BoundedCount(text, count));
}

// The context and the lock stay held until EndTextMeasure undoes them in reverse order. One pair
// of globals records them, so these calls cannot be nested.
void BeginTextMeasure(HFONT font) {
    g_measureDC = FgSurfaceGetDC();
    FgSetTextDC(g_measureDC);
    FgSurfaceLock();
    fg_logfont(font);
    g_measureFont = font;
}

void EndTextMeasure() {
    if (!g_measureDC) return;
    FgSurfaceUnlock();
    FgSurfaceReleaseDC(g_measureDC);
    g_measureDC = nullptr;
    g_measureFont = nullptr;
}

void MeasureText(HFONT, const char* text, int count, SIZE* size) {
    // The font argument is ignored in favour of the one given to BeginTextMeasure. Outside a
    // context that font is null and size keeps its value.
    GetTextExtent(g_measureFont, text, count, size);
}

int FitTextChars(const char* text, int width) {
    if (!g_measureFont || !text) return 0;
    return FitCharCount(g_measureFont, text, -1, width);
}

void PrintTextRaw(HFONT, const char* text, int count) {
    const int n = BoundedCount(text, count);
    if (n == 0 || !g_measureFont) return;
    fg_logfont(g_measureFont);
    fg_print(text, n);
}

bool IsWordChar(int c) {
    // Anything not listed, such as a space, a hyphen or a letter outside ASCII, returns false.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '.':
    case ',':
    case '?':
    case '!':
    case '(':
    case ')':
    case '#':
    case '@':
    case '%':
    case '"':
    case '\'':
    case '$': return true;
    default: return false;
    }
}

// Draws three nested outlines and leaves the interior untouched. The outer one is light on the
// left and top, the inner one has the colours swapped, and together they read as a groove. With
// minx 10 and maxx 50 the outlines stand at columns 9 to 51, 10 to 50 and 11 to 49. Each fg_draw
// continues from the previous end point, so the order of the calls matters.
void DrawBevelBox(int minx, int maxx, int miny, int maxy, int light, int face, int shadow) {
    const int saved = fg_getcolor();
    FgSurfaceLock();
    fg_setcolor(face);
    fg_box(minx, maxx, miny, maxy);
    fg_setcolor(light);
    fg_move(minx - 1, maxy + 1);
    fg_draw(minx - 1, miny - 1);
    fg_draw(maxx + 1, miny - 1);
    fg_setcolor(shadow);
    fg_draw(maxx + 1, maxy + 1);
    fg_draw(minx - 1, maxy + 1);
    fg_setcolor(shadow);
    fg_move(minx + 1, maxy - 1);
    fg_draw(minx + 1, miny + 1);
    fg_draw(maxx - 1, miny + 1);
    fg_setcolor(light);
    fg_draw(maxx - 1, maxy - 1);
    fg_draw(minx + 1, maxy - 1);
    FgSurfaceUnlock();
    fg_setcolor(saved);
}

void DrawBevelBoxDefault(int minx, int maxx, int miny, int maxy) {
    DrawBevelBox(minx, maxx, miny, maxy, 253, 252, 254);
}

// The light line above and the shadow line below are one pixel shorter at each end: for x1 10, x2
// 50 and y 20 they cover columns 11 to 49 on rows 19 and 21.
void DrawHGroove(int x1, int x2, int y, int light, int face, int shadow) {
    const int saved = fg_getcolor();
    fg_setcolor(face);
    Line(x1, y, x2, y);
    fg_setcolor(light);
    Line(x1 + 1, y - 1, x2 - 1, y - 1);
    fg_setcolor(shadow);
    Line(x1 + 1, y + 1, x2 - 1, y + 1);
    fg_setcolor(saved);
}

void DrawHGrooveDefault(int x1, int x2, int y) { DrawHGroove(x1, x2, y, 253, 252, 254); }

void DrawVGroove(int y1, int y2, int x, int light, int face, int shadow) {
    const int saved = fg_getcolor();
    fg_setcolor(face);
    Line(x, y1, x, y2);
    fg_setcolor(light);
    Line(x - 1, y1 + 1, x - 1, y2 - 1);
    fg_setcolor(shadow);
    Line(x + 1, y1 + 1, x + 1, y2 - 1);
    fg_setcolor(saved);
}

void DrawVGrooveDefault(int y1, int y2, int x) { DrawVGroove(y1, y2, x, 253, 252, 254); }

// Builds a raised outer rim, a flat face and a sunken inner ring, from the outside in. For (211,
// 272, 217, 67) R is 428 and T is 205, and the inner ring encloses columns 221 to 418 and rows 214
// to 263.
void DrawBevelFrame(int L, int B, int W, int H) {
    const int R = L + W, T = B - H;
    // Outer vertices o1..o8 and inner i1..i8, as x, y.
    const int o1x = R, o1y = T + 1, o2x = R - 5, o2y = T + 3, o3x = R, o3y = B, o4x = R - 5,
              o4y = B - 3, o5x = L + 1, o5y = B, o6x = L + 5, o6y = B - 3, o7x = L + 1, o7y = T + 1,
              o8x = L + 5, o8y = T + 3;
    // Odd numbers are the outer corners of a ring and the next even number is the matching inner
    // corner: 1 top right, 3 bottom right, 5 bottom left, 7 top left.
    const int i1x = R - 7, i1y = T + 6, i2x = R - 10, i2y = T + 9, i3x = R - 7, i3y = B - 6,
              i4x = R - 10, i4y = B - 9, i5x = L + 7, i5y = B - 6, i6x = L + 10, i6y = B - 9,
              i7x = L + 7, i7y = T + 6, i8x = L + 10, i8y = T + 9;

    fg_setcolor(g_frameLightColour);
    Quad(o1x, o1y, o2x, o2y, o8x, o8y, o7x, o7y);
    Quad(o5x, o5y, o6x, o6y, o8x, o8y, o7x, o7y);
    fg_setcolor(g_frameShadowColour);
    Quad(o1x, o1y, o2x, o2y, o4x, o4y, o3x, o3y);
    Quad(o3x, o3y, o4x, o4y, o6x, o6y, o5x, o5y);
    fg_setcolor(g_frameAccentColour);
    fg_box(L, R, T, B);
    fg_setcolor(g_frameFaceColour);
    Line(L + 1, B - 1, L + 4, B - 4);
    Line(R - 4, T + 3, R - 1, T + 1);
    Line(L + 1, T + 1, L + 4, T + 4);
    Line(R - 4, B - 4, R - 1, B - 1);
    // The rim strips reach in to L + 5, but this fill starts at L + 3 and trims them. It must
    // therefore follow the rim and come before the inner ring, which it would erase.
    fg_rect(L + 3, R - 3, T + 3, B - 3);

    // Light and shadow are swapped against the outer rim, which makes this ring look sunk.
    fg_setcolor(g_frameShadowColour);
    Quad(i1x, i1y, i2x, i2y, i8x, i8y, i7x, i7y);
    Quad(i5x, i5y, i6x, i6y, i8x, i8y, i7x, i7y);
    fg_setcolor(g_frameLightColour);
    Quad(i1x, i1y, i2x, i2y, i4x, i4y, i3x, i3y);
    Quad(i3x, i3y, i4x, i4y, i6x, i6y, i5x, i5y);
    fg_setcolor(g_frameFaceColour);
    Line(i7x, i7y, i8x, i8y);
    Line(i5x, i5y, i6x, i6y);
    Line(i1x, i1y, i2x, i2y);
    Line(i3x, i3y, i4x, i4y);
    // A last thin outline along the ring's inner edge swaps the colours back, so the panel inside
    // appears raised again.
    fg_setcolor(g_frameLightColour);
    fg_move(i2x, i2y);
    fg_draw(i8x, i8y);
    fg_draw(i6x, i6y);
    fg_setcolor(g_frameShadowColour);
    fg_draw(i4x, i4y);
    fg_draw(i2x, i2y);
}
