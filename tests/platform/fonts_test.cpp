// The font layer with the real Liberation faces: Windows cell sizing, integer advances that add
// up to the measured width, and monochrome printing in one palette index.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A positive height asks for a cell of that many pixels, a negative one for an em size. The
// structure starts zeroed, so copying at most one byte less than the field holds always leaves the
// face name terminated.
HFONT MakeFont(int height, int weight, const char* face = "Arial") {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

// An 8-bit picture with one byte per pixel, stored row by row without padding. Target hands out a
// pointer into px, so the Buffer has to outlive the target. The last four values are the clip
// rectangle with inclusive edges, hence w - 1 and h - 1.
struct Buffer {
    int w, h;
    std::vector<uint8_t> px;
    Buffer(int w_, int h_, uint8_t fill) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_, fill) {}
    TextTarget Target() { return {px.data(), w, w, h, 0, 0, w - 1, h - 1}; }
    uint8_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// The interface fonts, the text window's and the dialog's: cell height, ascent, descent.
struct FontCase {
    int height, weight;
    const char* file;
    int cell, ascent, descent;
};
// In every row ascent and descent add up to the cell height, which equals the height asked for.
const FontCase kFonts[] = {
    {12, FW_BOLD, "LiberationSans-Bold.ttf", 12, 10, 2},
    {16, FW_BOLD, "LiberationSans-Bold.ttf", 16, 13, 3},
    {24, FW_BOLD, "LiberationSans-Bold.ttf", 24, 19, 5},
    {15, FW_NORMAL, "LiberationSans-Regular.ttf", 15, 12, 3},
    {14, FW_NORMAL, "LiberationSans-Regular.ttf", 14, 11, 3},
};

TEST(Fonts, InterfaceFontSizes) {
    for (const auto& c : kFonts) {
        SCOPED_TRACE(c.height);
        HFONT f = MakeFont(c.height, c.weight);
        ASSERT_NE(f, nullptr);
        // Only the file name is looked for, because the directory the fonts live in depends on the
        // system.
        EXPECT_NE(GetFontFile(f).find(c.file), std::string_view::npos) << GetFontFile(f);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetFontMetrics(f, &tm));
        EXPECT_EQ(tm.tmHeight, c.cell);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
    }
}

// For an em of 11 pixels the ascent is 1854 * 11 / 2048 = 9.96, rounded to 10, and the descent 434
// * 11 / 2048 = 2.33, rounded to 2. The cell is therefore 12 high, taller than the number passed
// in.
TEST(Fonts, NegativeHeightIsTheEmSize) {
    HFONT f = MakeFont(-11, FW_BOLD);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetFontMetrics(f, &tm));
    // Liberation Sans: win ascent 1854, win descent 434 per 2048 units.
    EXPECT_EQ(tm.tmAscent, std::lround(1854 * 11 / 2048.0));
    EXPECT_EQ(tm.tmDescent, std::lround(434 * 11 / 2048.0));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
}

TEST(Fonts, AdvancesFollowTheArialWidths) {
    // Advance widths of Arial (and so of Liberation Sans) in units of 2048 per em.
    struct Adv {
        char ch;
        int bold, regular;
    };
    const Adv adv[] = {{'a', 1139, 1139}, {'W', 1933, 1933}, {'i', 569, 455},
                       {'m', 1821, 1706}, {' ', 569, 569},   {'0', 1139, 1139}};
    for (const auto& c : kFonts) {
        HFONT f = MakeFont(c.height, c.weight);
        // A positive height covers ascent plus descent, 1854 + 434 = 2288 units, so the em is
        // smaller than the cell: 12 pixels give 10.74, rounded to 11.
        double ppem = std::round(c.height * 2048.0 / 2288.0);
        for (const auto& a : adv) {
            double linear = (c.weight == FW_BOLD ? a.bold : a.regular) * ppem / 2048.0;
            // Hinting moves advances to whole pixels, so they may stray from the linear width by
            // up to 1.5. At em 11 an 'a' is 1139 * 11 / 2048 = 6.12 wide and its advance is 6.
            EXPECT_LE(std::abs(GetCharAdvance(f, a.ch) - linear), 1.5)
                << c.height << " '" << a.ch << "'";
        }
    }
    // The exact hinted widths the layouts are built on.
    HFONT small = MakeFont(12, FW_BOLD);
    EXPECT_EQ(GetCharAdvance(small, 'a'), 6);
    EXPECT_EQ(GetCharAdvance(small, ' '), 3);
    EXPECT_EQ(GetCharAdvance(small, '-'), 4);
    HFONT medium = MakeFont(16, FW_BOLD);
    EXPECT_EQ(GetCharAdvance(medium, 'W'), 13);
}

// Layout code adds up advances by itself, so the measured width of every prefix must be exactly
// that sum, with no kerning between letters. A length of -1 means up to the NUL.
TEST(Fonts, WidthIsTheSumOfAdvances) {
    const char text[] = "Weapon: Long Sword of \x80 Fire, 12% (\xe9t\xe9) -- ok!";
    for (const auto& c : kFonts) {
        HFONT f = MakeFont(c.height, c.weight);
        int sum = 0;
        for (int i = 0; text[i]; ++i) {
            // Plain char may be signed, and without the cast the bytes 0x80 and 0xE9 would be
            // passed as negative numbers.
            sum += GetCharAdvance(f, static_cast<unsigned char>(text[i]));
            EXPECT_EQ(GetTextWidthPx(f, text, i + 1), sum);
        }
        EXPECT_EQ(GetTextWidthPx(f, text, -1), sum);
        EXPECT_EQ(GetTextWidthPx(f, "", -1), 0);
        // The fit count agrees with the summed widths, at and around each boundary.
        for (int w : {0, 1, sum / 3, sum / 2, sum - 1, sum, sum + 5}) {
            // The count is the longest prefix that fits: n characters are no wider than w, and one
            // more would be. At w = sum the whole text fits and there is no next character, which
            // is why the second check is conditional.
            int n = FitCharCount(f, text, -1, w);
            EXPECT_LE(GetTextWidthPx(f, text, n), w);
            if (n < static_cast<int>(std::strlen(text))) {
                EXPECT_GT(GetTextWidthPx(f, text, n + 1), w);
            }
        }
    }
}

TEST(Fonts, Windows1252BytesMapToTheirGlyphs) {
    EXPECT_EQ(Cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x92), U'\u2019');
    EXPECT_EQ(Cp1252ToUnicode(0xE9), U'\u00E9');
    // 0x81 has no character in code page 1252; zero marks that, and the advance below is zero to
    // match.
    EXPECT_EQ(Cp1252ToUnicode(0x81), 0u);
    HFONT f = MakeFont(12, FW_BOLD);
    EXPECT_GT(GetCharAdvance(f, 0x80), 0);
    EXPECT_GT(GetCharAdvance(f, 0xE9), 0);
    // Unassigned and control bytes take no room and draw nothing.
    EXPECT_EQ(GetCharAdvance(f, 0x81), 0);
    EXPECT_EQ(GetCharAdvance(f, '\n'), 0);
}

// Equal descriptions share one handle, and the case of the face name doesn't count, while a
// different weight gives another font.
TEST(Fonts, SameDescriptionSameHandle) {
    EXPECT_EQ(MakeFont(14, FW_NORMAL), MakeFont(14, FW_NORMAL));
    EXPECT_EQ(MakeFont(14, FW_NORMAL, "arial"), MakeFont(14, FW_NORMAL));
    EXPECT_NE(MakeFont(14, FW_NORMAL), MakeFont(14, FW_BOLD));
}

TEST(Fonts, PrintingWritesOnlyGlyphPixelsInsideTheCell) {
    const char text[] = "Qjgy|\xc5\xc7_W@";
    for (const auto& c : kFonts) {
        SCOPED_TRACE(c.height);
        HFONT f = MakeFont(c.height, c.weight);
        int w = GetTextWidthPx(f, text, -1);
        const int left = 20, top = 10;
        // The same text is drawn on backgrounds 7 and 9. A blended edge pixel would be neither
        // background nor 200, and a glyph shape that depended on the background would differ
        // between the two.
        Buffer a(200, 60, 7), b(200, 60, 9);
        DrawTextCell(f, text, -1, left, top, 200, a.Target());
        DrawTextCell(f, text, -1, left, top, 200, b.Target());
        int covered = 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                uint8_t p = a.At(x, y);
                ASSERT_TRUE(p == 7 || p == 200);
                // Coverage does not depend on what was underneath.
                ASSERT_EQ(p == 200, b.At(x, y) == 200);
                if (p == 200) {
                    ++covered;
                    // Ink has to stay within the measured width and the cell height, so that
                    // neighbouring text and lines are not touched.
                    ASSERT_GE(x, left);
                    ASSERT_LT(x, left + w);
                    ASSERT_GE(y, top);
                    ASSERT_LT(y, top + c.cell);
                }
            }
        // An empty picture would pass every check in the loop, so some ink is required.
        EXPECT_GT(covered, 20);
    }
}

// For both axes the anchor is the point 50, 30. Horizontally -1 starts the text there, 0 centres
// it and 1 ends it there; vertically -1 puts the cell above the point and 1 below it.
TEST(Fonts, JustificationPlacesTheCell) {
    HFONT f = MakeFont(12, FW_BOLD);
    const char text[] = "HH";
    int w = GetTextWidthPx(f, text, -1);
    // Gives the box of inked pixels as left, right, top, bottom, inclusive. If nothing is drawn
    // the start values 999 and -1 remain, and the checks on them fail.
    auto bounds = [&](int hj, int vj) {
        Buffer buf(100, 60, 0);
        DrawTextJustified(f, text, -1, 50, 30, hj, vj, 1, buf.Target());
        int minx = 999, maxx = -1, miny = 999, maxy = -1;
        for (int y = 0; y < buf.h; ++y)
            for (int x = 0; x < buf.w; ++x)
                if (buf.At(x, y)) {
                    minx = std::min(minx, x), maxx = std::max(maxx, x);
                    miny = std::min(miny, y), maxy = std::max(maxy, y);
                }
        return std::array<int, 4>{minx, maxx, miny, maxy};
    };
    // The cell's last row is y = 30 and the descent takes two rows, 29 and 30, so the lowest ink
    // of an 'H' is at 28.
    auto lb = bounds(-1, -1);
    // 'H' sits on the baseline: descent rows stay empty below it.
    EXPECT_EQ(lb[3], 30 - 2);
    EXPECT_GE(lb[0], 50);
    EXPECT_LT(lb[1], 50 + w);
    auto rt = bounds(1, 1);
    EXPECT_LE(rt[1], 50);
    EXPECT_GE(rt[2], 30);
    auto cc = bounds(0, 0);
    // The ink is not exactly centred in its advance, so its middle may be up to two pixels off.
    EXPECT_NEAR((cc[0] + cc[1]) / 2.0, 50, 2);
}

TEST(Fonts, ClipAndBufferEdgesBoundPrinting) {
    HFONT f = MakeFont(24, FW_BOLD);
    // The 24-pixel cell is taller than this 20-row buffer, so the text overhangs vertically
    // wherever it is placed.
    Buffer buf(40, 20, 0);
    TextTarget t = buf.Target();
    // Text hanging off every edge of a small buffer.
    for (int x : {-30, -5, 10, 35})
        for (int y : {-15, 5, 18}) DrawTextCell(f, "MMMMgg", -1, x, y, 3, t);
    // A clip rectangle keeps the rest untouched.
    Buffer clip(40, 20, 0);
    TextTarget ct = clip.Target();
    // Both edges are inclusive, so this leaves a window of 10 by 10 pixels for text that would
    // cover far more.
    ct.clipLeft = 10, ct.clipRight = 19, ct.clipTop = 5, ct.clipBottom = 14;
    DrawTextCell(f, "MMMM", -1, 0, 0, 3, ct);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            if (clip.At(x, y)) {
                EXPECT_TRUE(x >= 10 && x <= 19 && y >= 5 && y <= 14) << x << "," << y;
            }
}

} // namespace
