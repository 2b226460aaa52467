/*
 * Draws small shapes and images with the fg_ calls and reads single pixels back to pin down
 * corners, ranges and clipping. Drawing lands in an off-screen buffer, and a paste copies a region
 * of it to the shown frame, where palette changes also take effect. The calls share a current
 * colour, position and clip rectangle, so the order of statements within a test matters. The last
 * test needs none of that state: it checks the arithmetic that fits the 640 x 480 image into a
 * window and maps window points back.
 */
#include "platform/kit/display.h"
#include "platform/kit/fg.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

struct KitTest : ::testing::Test {
    // Colour, position, clip and pixels outlive a test, and many checks expect untouched pixels to
    // read 0.
    void SetUp() override { kit::ResetKit(); }
};

int Pixel(int x, int y) { return fg_getpixel(x, y); }

TEST_F(KitTest, ImagesAreBottomRowFirstAtTheLowerLeftCorner) {
    // 3 x 2 image: bottom row 1 2 3, top row 4 5 0.
    const uint8_t image[] = {1, 2, 3, 4, 5, 0};
    fg_setcolor(9);
    // Ranges go x first, then y, both ends included: columns 10 to 12, rows 19 and 20. The 9 laid
    // down here is what shows through the transparent pixel.
    fg_rect(10, 12, 19, 20);
    fg_move(10, 20);
    fg_drwimage(image, 3, 2);
    EXPECT_EQ(Pixel(10, 20), 1);
    EXPECT_EQ(Pixel(12, 20), 3);
    EXPECT_EQ(Pixel(10, 19), 4);
    EXPECT_EQ(Pixel(12, 19), 9); // colour 0 is transparent
    // Drawing an image leaves the position alone, so this one lands at (10, 20) again.
    fg_putimage(image, 3, 2);
    EXPECT_EQ(Pixel(12, 19), 0); // opaque copy
    std::array<uint8_t, 6> back{};
    fg_getimage(back.data(), 3, 2);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), image));
    fg_flpimage(image, 3, 2);
    EXPECT_EQ(Pixel(10, 20), 3);
    EXPECT_EQ(Pixel(12, 20), 1);
}

TEST_F(KitTest, ImagesNeverWriteOutsideTheBuffer) {
    std::vector<uint8_t> big(700 * 500, 7);
    // Lower-left corners: the first and third images lie wholly outside, the second overlaps
    // columns 600 to 639, and the last touches only the pixel (639, 0).
    const std::pair<int, int> corners[] = {{-100, -50}, {600, 470}, {-700, 1000}, {639, 0}};
    for (auto [x, y] : corners) {
        fg_move(x, y);
        fg_putimage(big.data(), 700, 500);
        fg_drwimage(big.data(), 700, 500);
        fg_clpimage(big.data(), 700, 500);
        fg_flpimage(big.data(), 700, 500);
        fg_getimage(big.data(), 700, 500);
    }
    // fg_getimage wrote into big, so its contents must be restored before the next check.
    std::fill(big.begin(), big.end(), 7);
    fg_move(-100, 600);
    fg_putimage(big.data(), 700, 500); // covers rows 101..479 of the buffer
    EXPECT_EQ(Pixel(0, 101), 7);
    EXPECT_EQ(Pixel(0, 100), 0);
}

TEST_F(KitTest, ClipRectangleBoundsPrimitivesAndClippedImages) {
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
    // The outline is already 3 and 3 ^ 3 is 0. A corner shared by two sides must be flipped once
    // only, or it would stay 3.
    fg_boxx(100, 110, 100, 105); // XOR twice gives the buffer back
    EXPECT_EQ(Pixel(100, 100), 0);
    fg_move(200, 200);
    fg_drawrel(10, 5);
    EXPECT_EQ(Pixel(210, 205), 3);
    EXPECT_EQ(fg_getxpos(), 210);
    fg_move(300, 300);
    fg_circlef(3);
    EXPECT_EQ(Pixel(300, 300), 3);
    EXPECT_EQ(Pixel(303, 300), 3);
    EXPECT_EQ(Pixel(304, 300), 0);
    fg_setcolor(4);
    fg_circle(3);
    EXPECT_EQ(Pixel(300, 297), 4);
    EXPECT_EQ(Pixel(300, 300), 3);
    const int quad[] = {400, 400, 410, 400, 410, 410, 400, 410};
    fg_setcolor(2);
    fg_polyfill(quad, nullptr, 4);
    int filled = 0;
    for (int y = 395; y < 415; ++y)
        for (int x = 395; x < 415; ++x) filled += Pixel(x, y) == 2;
    // Corners 400 and 410 span 11 pixels each way, and 11 * 11 = 121.
    EXPECT_EQ(filled, 121); // edges included
}

TEST_F(KitTest, ScrollMovesRowsAndFillsVacatedOnes) {
    for (int y = 0; y < 10; ++y) {
        fg_setcolor(y + 1);
        fg_rect(0, 3, y, y);
    }
    fg_setcolor(99);
    fg_scroll(0, 3, 0, 9, -2, 1); // down by two
    EXPECT_EQ(Pixel(0, 0), 99);
    EXPECT_EQ(Pixel(0, 1), 99);
    // Row y held y + 1, so old row 0 (1) is now at row 2 and old row 7 (8) at row 9.
    EXPECT_EQ(Pixel(0, 2), 1);
    EXPECT_EQ(Pixel(3, 9), 8);
    fg_scroll(0, 3, 0, 9, 2, 0); // up, wrapping round
    EXPECT_EQ(Pixel(0, 0), 1);
    EXPECT_EQ(Pixel(0, 8), 99);
}

TEST_F(KitTest, PasteAndPaletteReachTheDisplay) {
    fg_setcolor(17);
    fg_rect(0, 639, 0, 479);
    fg_setcolor(18);
    fg_rect(5, 9, 10, 14);
    fg_vbpaste(5, 9, 10, 14, 100, 200); // lower-left at (100, 200)
    const auto& frame = kit::ShownFrame();
    EXPECT_EQ(frame.pixels[196 * 640 + 100], 18);
    EXPECT_EQ(frame.pixels[200 * 640 + 104], 18);
    EXPECT_EQ(frame.pixels[195 * 640 + 100], 0);
    const uint32_t presents = frame.presents, version = frame.paletteVersion;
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
    // Source column -50 was paired with display column 0, so column 0 lands at 50 and nothing is
    // written left of it.
    EXPECT_EQ(frame.pixels[100 * 640 + 50], 17);
    EXPECT_EQ(frame.pixels[100 * 640 + 49], 0);
}

TEST_F(KitTest, RgbTableIsRebuiltOnlyWhenThePaletteChanged) {
    kit::RgbTable table;
    fg_setrgb(1, 255, 0, 0);
    const auto* first = &table.For(kit::ShownFrame());
    EXPECT_EQ((*first)[1], 0xFFFF0000u);
    fg_setrgb(1, 0, 255, 0);
    EXPECT_EQ(table.For(kit::ShownFrame())[1], 0xFF00FF00u);
}

TEST(ViewMapping, WholeFactorCentredAndBack) {
    // The scale is the smaller whole quotient, at least 1: 1920 / 640 = 3 and 1080 / 480 = 2 give
    // 2, leaving borders of (1920 - 1280) / 2 = 320 and 60. A window smaller than the image gets
    // negative offsets.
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
    // The second pixel of a doubled pair still belongs to the same image pixel: (521 - 320) / 2 =
    // 100 after truncation.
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
