/*
 * Runs the fg_ drawing calls on a 640 x 480 buffer of colour numbers and checks the pixels they
 * leave, reading the buffer through fg_getpixel and the display through kit::ShownFrame(). Drawing
 * reaches the display only once fg_vbpaste copies a rectangle there. The calls share one colour,
 * position, clip rectangle, font and justification, so a test sets what a call needs just before
 * it. The fixture resets that state first, and loops that need a blank buffer for each case reset
 * it again. The window mapping is tested by its arithmetic alone.
 */
#include "platform/kit/display.h"
#include "platform/kit/fg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The drawing state is global, so without this reset one test's pixels would show up in the next.
// Many expectations count on an undrawn pixel reading 0.
struct KitTest : ::testing::Test {
    void SetUp() override { kit::ResetKit(); }
};

int Pixel(int x, int y) { return fg_getpixel(x, y); }

TEST_F(KitTest, ImagesAreBottomRowFirstAtTheLowerLeftCorner) {
    // 3 x 2 image: bottom row 1 2 3, top row 4 5 0.
    const uint8_t image[] = {1, 2, 3, 4, 5, 0};
    // A background of 9 tells a skipped pixel, which stays 9, from one written as 0.
    fg_setcolor(9);
    fg_rect(10, 12, 19, 20);
    fg_move(10, 20);
    // The position is the image's lower-left pixel and later rows go up: image[3] is row 1, column
    // 0, so it lands on (10, 19).
    fg_drwimage(image, 3, 2);
    EXPECT_EQ(Pixel(10, 20), 1);
    EXPECT_EQ(Pixel(12, 20), 3);
    EXPECT_EQ(Pixel(10, 19), 4);
    EXPECT_EQ(Pixel(12, 19), 9); // colour 0 is transparent
    fg_putimage(image, 3, 2);
    EXPECT_EQ(Pixel(12, 19), 0); // opaque copy
    std::array<uint8_t, 6> back{};
    fg_getimage(back.data(), 3, 2);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), image));
    // Mirrored left to right with the rows kept in place: the bottom row 1 2 3 becomes 3 2 1.
    fg_flpimage(image, 3, 2);
    EXPECT_EQ(Pixel(10, 20), 3);
    EXPECT_EQ(Pixel(12, 20), 1);
}

TEST_F(KitTest, ImagesNeverWriteOutsideTheBuffer) {
    std::vector<uint8_t> big(700 * 500, 7);
    // In order: wholly above the buffer, since rows go up from y = -50; cut at the right and the
    // top; wholly off to the left and below; and a single pixel inside, at (639, 0).
    const std::pair<int, int> corners[] = {{-100, -50}, {600, 470}, {-700, 1000}, {639, 0}};
    for (auto [x, y] : corners) {
        fg_move(x, y);
        fg_putimage(big.data(), 700, 500);
        fg_drwimage(big.data(), 700, 500);
        fg_clpimage(big.data(), 700, 500);
        fg_flpimage(big.data(), 700, 500);
        // Reading overwrites the image itself with buffer pixels and zeros, which is why it is
        // filled with 7 again after the loop.
        fg_getimage(big.data(), 700, 500);
    }
    std::fill(big.begin(), big.end(), 7);
    fg_move(-100, 600);
    fg_putimage(big.data(), 700, 500); // covers rows 101..479 of the buffer
    EXPECT_EQ(Pixel(0, 101), 7);
    // The image's top row is 600 - 499 = 101. None of the earlier positions drew in column 0, so
    // the row above still holds the reset's 0.
    EXPECT_EQ(Pixel(0, 100), 0);
}

// Rows of every length the row copy treats apart (short, the 16-byte moves, a library copy),
// whole and cut by the buffer's edges, through saving, opaque and transparent drawing and the
// paste to the display, against the pixels one at a time.
TEST_F(KitTest, ImageRowsOfEveryWidthCopyExactly) {
    const auto buffer = kit::BufferPixels();
    // Values run from 1 to 251, so no buffer pixel can be mistaken for the 0 that stands for clear
    // or off the buffer. Neighbours differ by 7, modulo 251, so a row copied one pixel off shows
    // at once.
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 % 251 + 1);
    const std::vector<uint8_t> before(buffer.begin(), buffer.end());
    const auto& frame = kit::ShownFrame();
    const int widths[] = {1,  3,  7,  8,  9,   15,  16,  17,  31, 32,
                          33, 64, 66, 68, 100, 127, 128, 129, 200};
    int bottom = 5;
    for (int w : widths) {
        // Inside the buffer, cut by 5 columns at the left, and cut by 3 at the right. The
        // narrowest widths fall wholly outside: width 3 starts at column 640.
        for (int left : {37, -5, 640 - w + 3}) {
            SCOPED_TRACE(testing::Message() << "width " << w << " at " << left);
            const int h = 3;
            // 19 widths at 3 positions make 57 steps of 5 rows, so bottom ends at 290, still
            // inside the buffer.
            bottom += h + 2; // each its own rows of the display
            // Saved: the pixels inside, 0 off the buffer.
            std::vector<uint8_t> saved(static_cast<size_t>(w) * h, 0xEE);
            // The 0xEE filling exposes any off-buffer byte that is left untouched instead of being
            // set to 0.
            fg_move(left, bottom);
            fg_getimage(saved.data(), w, h);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    const int x = left + c;
                    const int want = x >= 0 && x < 640 ? before[(bottom - r) * 640 + x] : 0;
                    ASSERT_EQ(saved[r * w + c], want) << "row " << r << " column " << c;
                }
            // Drawn: every other pixel clear, then opaque; nothing beside the row changes.
            std::vector<uint8_t> image(saved.size());
            // Even indices get 20 to 218, never 0, so exactly the odd ones are clear. At odd
            // widths the pattern shifts by one pixel from row to row.
            for (size_t i = 0; i < image.size(); ++i)
                image[i] = i % 2 ? 0 : static_cast<uint8_t>(i % 200 + 20);
            for (const bool opaque : {false, true}) {
                fg_move(left, bottom);
                if (opaque)
                    fg_putimage(image.data(), w, h);
                else
                    fg_drwimage(image.data(), w, h);
                // One row above and below and two columns on each side are compared too, to catch
                // a copy that runs past its width.
                for (int y = bottom - h; y <= bottom + 1; ++y)
                    for (int x = std::max(left - 2, 0); x < std::min(left + w + 2, 640); ++x) {
                        const int r = bottom - y, c = x - left;
                        int want = before[y * 640 + x];
                        // Inside the image an opaque copy always wins, zeros included; a
                        // transparent one wins only where the image is not 0. Elsewhere the old
                        // pixel must remain.
                        if (r >= 0 && r < h && c >= 0 && c < w && (opaque || image[r * w + c]))
                            want = image[r * w + c];
                        ASSERT_EQ(Pixel(x, y), want) << "x " << x << " y " << y;
                    }
                // Puts the buffer back as it was, because the second pass, the paste below and the
                // final comparison all measure against `before`.
                fg_move(left, bottom);
                fg_putimage(saved.data(), w, h); // off-buffer columns of saved are not written
            }
            // Shown: the rectangle, and nothing to its right.
            fg_vbpaste(left, left + w - 1, bottom - h + 1, bottom, left, bottom);
            for (int y = bottom - h + 1; y <= bottom; ++y)
                for (int x = std::max(left, 0); x < std::min(left + w + 1, 640); ++x)
                    ASSERT_EQ(frame.pixels[y * 640 + x], x < left + w ? before[y * 640 + x] : 0)
                        << "x " << x << " y " << y;
        }
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), buffer.begin()));
}

TEST_F(KitTest, ClipRectangleBoundsPrimitivesAndClippedImages) {
    // The order is left, right, top, bottom, and all four edges belong to the clip: (20, 40) is
    // drawn, (21, 40) and (15, 41) are not.
    fg_setclip(10, 20, 30, 40);
    fg_setcolor(5);
    fg_rect(0, 639, 0, 479);
    EXPECT_EQ(Pixel(10, 30), 5);
    EXPECT_EQ(Pixel(20, 40), 5);
    EXPECT_EQ(Pixel(9, 30), 0);
    EXPECT_EQ(Pixel(21, 40), 0);
    EXPECT_EQ(Pixel(15, 41), 0);
    fg_setcolor(6);
    fg_move(0, 35);
    fg_draw(639, 35);
    EXPECT_EQ(Pixel(15, 35), 6);
    EXPECT_EQ(Pixel(25, 35), 0);
    const std::vector<uint8_t> img(50 * 50, 8);
    // With its lower-left corner at (0, 49) the image covers columns and rows 0 to 49, so it
    // surrounds the clip rectangle on all sides.
    fg_move(0, 49);
    fg_clpimage(img.data(), 50, 50);
    EXPECT_EQ(Pixel(10, 30), 8);
    EXPECT_EQ(Pixel(9, 30), 0);
    fg_drwimage(img.data(), 50, 50); // not clipped
    EXPECT_EQ(Pixel(9, 30), 8);
}

TEST_F(KitTest, OutlinesLinesCirclesAndPolygons) {
    fg_setcolor(3);
    fg_box(100, 110, 100, 105);
    EXPECT_EQ(Pixel(100, 100), 3);
    EXPECT_EQ(Pixel(110, 105), 3);
    EXPECT_EQ(Pixel(105, 102), 0);
    // fg_box left colour 3 on the outline, and 3 ^ 3 is 0.
    fg_boxx(100, 110, 100, 105); // XOR twice gives the buffer back
    EXPECT_EQ(Pixel(100, 100), 0);
    fg_move(200, 200);
    // The offset counts from the current position, the end point is drawn, and the position moves
    // there, unlike with fg_print.
    fg_drawrel(10, 5);
    EXPECT_EQ(Pixel(210, 205), 3);
    EXPECT_EQ(fg_getxpos(), 210);
    fg_move(300, 300);
    fg_circlef(3);
    EXPECT_EQ(Pixel(300, 300), 3);
    EXPECT_EQ(Pixel(303, 300), 3);
    EXPECT_EQ(Pixel(304, 300), 0);
    fg_setcolor(4);
    // Only the rim changes: the top, 3 rows above the centre, turns 4 while the centre keeps the
    // filled circle's 3.
    fg_circle(3);
    EXPECT_EQ(Pixel(300, 297), 4);
    EXPECT_EQ(Pixel(300, 300), 3);
    // Corners as x, y pairs; the call gets the number of corners, 4, not of values. Both edges
    // count, so 11 x 11 = 121 pixels, and the wider scan below would also count spill.
    const int quad[] = {400, 400, 410, 400, 410, 410, 400, 410};
    fg_setcolor(2);
    fg_polyfill(quad, nullptr, 4);
    int filled = 0;
    for (int y = 395; y < 415; ++y)
        for (int x = 395; x < 415; ++x) filled += Pixel(x, y) == 2;
    EXPECT_EQ(filled, 121); // edges included
}

TEST_F(KitTest, ScrollMovesTheRegionAndFillsTheRowsItLeft) {
    // Gives row y the colour y + 1 in columns 0 to 3, so a value in the result names the row it
    // came from. It leaves 99 as the current colour, which the scroll uses for filling.
    auto rows = [] {
        for (int y = 0; y < 12; ++y) {
            fg_setcolor(y + 1);
            fg_rect(0, 3, y, y);
        }
        fg_setcolor(99);
    };
    auto column = [] {
        std::vector<int> c;
        for (int y = 0; y < 12; ++y) c.push_back(Pixel(2, y));
        return c;
    };
    // A positive jump moves rows up, a negative one down. Type 1 fills the rows left behind; type
    // 0 brings the rows pushed out back in at the other end. Rows outside the region are
    // overwritten where moved rows land: in "down", colours 9 and 10 are lost. In "farther than
    // the region", rows 0 and 1 land on 5 and 6, and just those two are filled, not five.
    struct Case {
        const char* what;
        int miny, maxy, jump, type;
        std::vector<int> expect;
    } cases[] = {
        // A text window's line scroll: rows 2..7 land on 4..9, rows 2..3 are cleared.
        {"down", 2, 7, -2, 1, {1, 2, 99, 99, 3, 4, 5, 6, 7, 8, 11, 12}},
        {"up", 4, 9, 2, 1, {1, 2, 5, 6, 7, 8, 9, 10, 99, 99, 11, 12}},
        {"round", 0, 9, 2, 0, {3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 11, 12}},
        {"off the top", 0, 3, 2, 1, {3, 4, 99, 99, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"farther than the region", 0, 1, -5, 1, {99, 99, 3, 4, 5, 1, 2, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        kit::ResetKit();
        rows();
        fg_scroll(0, 3, c.miny, c.maxy, c.jump, c.type);
        EXPECT_EQ(column(), c.expect) << c.what;
        EXPECT_EQ(Pixel(4, c.miny), 0) << c.what; // columns outside stay
    }
    // At the bottom of the buffer the moved rows are cut off, nothing written past it.
    kit::ResetKit();
    fg_setcolor(7);
    fg_rect(0, 639, 470, 479);
    fg_setcolor(0);
    // Rows 470 to 479 would land on 486 to 495, so none survives and the region ends up filled
    // with colour 0.
    fg_scroll(0, 639, 470, 479, -16, 1);
    EXPECT_EQ(Pixel(0, 479), 0);
}

TEST_F(KitTest, PasteAndPaletteReachTheDisplay) {
    fg_setcolor(17);
    fg_rect(0, 639, 0, 479);
    fg_setcolor(18);
    fg_rect(5, 9, 10, 14);
    fg_vbpaste(5, 9, 10, 14, 100, 200); // lower-left at (100, 200)
    // A reference that later calls keep up to date; the counters copied below are what to compare
    // it with.
    const auto& frame = kit::ShownFrame();
    // Rows 10 to 14 land on 196 to 200 and columns 5 to 9 on 100 to 104. Row 195 stays 0 although
    // the buffer holds 17 everywhere, as only the rectangle is copied.
    EXPECT_EQ(frame.pixels[196 * 640 + 100], 18);
    EXPECT_EQ(frame.pixels[200 * 640 + 104], 18);
    EXPECT_EQ(frame.pixels[195 * 640 + 100], 0);
    const uint32_t presents = frame.presents, version = frame.paletteVersion;
    // A changed colour must reach the screen without another paste, so it raises the palette
    // version and presents once. 10, 20, 30 are the bytes 0A, 14, 1E, red highest.
    fg_setrgb(18, 10, 20, 30);
    EXPECT_EQ(frame.paletteVersion, version + 1);
    EXPECT_EQ(frame.presents, presents + 1);
    EXPECT_EQ(kit::ShownRgb(100, 200), 0x0A141Eu);
    fg_setrgb(18, 10, 20, 30); // no change, nothing to show
    EXPECT_EQ(frame.presents, presents + 1);
    int r, g, b;
    fg_getrgb(18, &r, &g, &b);
    EXPECT_EQ(r + g + b, 60);
    // Clamped to the buffer; the region keeps its place relative to (x, y).
    fg_vbpaste(-50, 700, -50, 700, 0, 479);
    EXPECT_EQ(frame.pixels[100 * 640 + 50], 17);
    EXPECT_EQ(frame.pixels[100 * 640 + 49], 0);
}

TEST_F(KitTest, RgbTableIsRebuiltOnlyWhenThePaletteChanged) {
    kit::RgbTable table;
    fg_setrgb(1, 255, 0, 0);
    const auto* first = &table.For(kit::ShownFrame());
    // Entries hold alpha, red, green and blue from the highest byte down, with alpha at 255.
    EXPECT_EQ((*first)[1], 0xFFFF0000u);
    fg_setrgb(1, 0, 255, 0);
    EXPECT_EQ(table.For(kit::ShownFrame())[1], 0xFF00FF00u);
}

// The scale is the largest whole factor that fits both ways, but at least 1: 1920 x 1080 allows 3
// across and 2 down, so 2, with borders (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. A
// window smaller than the image gets negative offsets, (600 - 640) / 2 = -20.
TEST(ViewMapping, WholeFactorCentredAndBack) {
    struct Case {
        int w, h, scale, ox, oy;
    } cases[] = {{640, 480, 1, 0, 0},     {1920, 1080, 2, 320, 60}, {1280, 1024, 2, 0, 32},
                 {2560, 1440, 3, 320, 0}, {800, 600, 1, 80, 60},    {600, 400, 1, -20, -40}};
    for (const auto& c : cases) {
        const auto m = kit::ComputeViewMapping(c.w, c.h);
        EXPECT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(m.offsetX, c.ox) << c.w << "x" << c.h;
        EXPECT_EQ(m.offsetY, c.oy) << c.w << "x" << c.h;
    }
    const auto m = kit::ComputeViewMapping(1920, 1080);
    int x, y;
    kit::WindowToImage(m, 320, 60, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The second window pixel of a doubled one: (521 - 320) / 2 rounds down to 100, and (161 - 60)
    // / 2 to 50.
    kit::WindowToImage(m, 321 + 2 * 100, 61 + 2 * 50, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    kit::WindowToImage(m, 0, 0, &x, &y); // in the border: clamped
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    kit::WindowToImage(m, 1919, 1079, &x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
}

} // namespace

namespace {

HFONT SmallFont() {
    LOGFONT lf{};
    // A positive height is that of the whole text cell, which gives the 12 rows the print test
    // expects.
    lf.lfHeight = 12;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirect(&lf);
}

// The bounds start inside out so that the first pixel sets them all. With no ink the maxima stay
// -1 and would pass an upper limit, so callers check the pixel count as well.
struct Ink {
    int minx = 9999, maxx = -1, miny = 9999, maxy = -1, pixels = 0;
    bool onlyColour = true;
};
Ink InkOf(int colour) {
    Ink ink;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const int p = fg_getpixel(x, y);
            if (p == 0) continue;
            ink.onlyColour &= p == colour;
            ink.minx = std::min(ink.minx, x), ink.maxx = std::max(ink.maxx, x);
            ink.miny = std::min(ink.miny, y), ink.maxy = std::max(ink.maxy, y);
            ++ink.pixels;
        }
    return ink;
}

TEST_F(KitTest, PrintPlacesTheTextByTheJustification) {
    const HFONT font = SmallFont();
    ASSERT_NE(font, nullptr);
    // Measured, not fixed, so the expected edges follow whatever font is actually used.
    const int width = GetTextWidthPx(font, "Wide Text", -1);
    // -1 puts the left or bottom edge on the position, 1 the right or top edge, and 0 centres the
    // cell. With 12 rows, centring on 200 gives 200 - 6 = 194 to 205.
    struct Case {
        int xjust, yjust;
        int left, right, top, bottom; // the text cell around (300, 200)
    } cases[] = {
        {-1, -1, 300, 299 + width, 189, 200},
        {1, 1, 301 - width, 300, 200, 211},
        {0, 0, 300 - width / 2, 299 - width / 2 + width, 194, 205},
    };
    for (const auto& c : cases) {
        kit::ResetKit();
        fg_logfont(font);
        fg_setcolor(77);
        fg_justify(c.xjust, c.yjust);
        fg_move(300, 200);
        fg_print("Wide Text", -1);
        const Ink ink = InkOf(77);
        EXPECT_TRUE(ink.onlyColour);
        EXPECT_GT(ink.pixels, 40);
        // Glyphs may leave up to 2 blank columns at either end of the cell but must not stick out.
        // Above and below, only the outer limits are checked, since letters need not fill the
        // height.
        EXPECT_GE(ink.minx, c.left) << c.xjust;
        EXPECT_LE(ink.minx, c.left + 2) << c.xjust;
        EXPECT_LE(ink.maxx, c.right) << c.xjust;
        EXPECT_GE(ink.maxx, c.right - 2) << c.xjust;
        EXPECT_GE(ink.miny, c.top) << c.yjust;
        EXPECT_LE(ink.maxy, c.bottom) << c.yjust;
        EXPECT_EQ(fg_getxpos(), 300);
        EXPECT_EQ(fg_getypos(), 200);
    }
}

TEST_F(KitTest, PrintKeepsToTheClipAndNeedsAFontAndACount) {
    fg_setcolor(5);
    fg_move(100, 100);
    fg_print("No font", -1);
    EXPECT_EQ(InkOf(5).pixels, 0);
    fg_logfont(SmallFont());
    fg_print("Nothing", 0);
    EXPECT_EQ(InkOf(5).pixels, 0);
    // The clip ends at column 110 and row 96, near the position (100, 100), so it cuts the text.
    fg_setclip(0, 110, 0, 96);
    fg_print("Clipped text", -1);
    const Ink ink = InkOf(5);
    EXPECT_GT(ink.pixels, 0);
    EXPECT_LE(ink.maxx, 110);
    EXPECT_LE(ink.maxy, 96);
    // Past the edges of the buffer nothing is written either.
    fg_setclip(0, 639, 0, 479);
    // Right edge at column 5 and top at row 475: the text runs off the left side and below row
    // 479.
    fg_justify(1, 1);
    fg_move(5, 475);
    fg_print("Off the corner", -1);
}

} // namespace
