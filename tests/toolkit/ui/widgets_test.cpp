// The frame box, bevel panel and push button, the arrow glyph and the plain buttons.
#include "screen_pixels.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/widgets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetKit();
        CreateInterfaceFonts();
        FillScreen(0);
    }
};

PushButtonDesc ScrollButton(int l, int r, int t, int b, int arrow) {
    return {{{l, r, t, b, 252, 0}, 254, 253, 0, 0, 2}, kLabelArrow, 0, 0, nullptr, arrow, nullptr};
}

TEST_F(Widgets, BevelInsetAndRingColours) {
    // The text window's scroll button: border 0, outer ring 2, no gap or inner ring.
    PushButtonDesc d = ScrollButton(100, 123, 50, 72, kArrowUp);
    PushButton button;
    button.Create(&d);
    EXPECT_EQ(button.GetBorderWidth(), 0);
    EXPECT_FALSE(button.IsDrawn());
    button.Paint(0);
    EXPECT_TRUE(button.IsDrawn());
    EXPECT_EQ(button.GetBorderWidth(), 2);
    EXPECT_EQ(button.InnerLeft(), 102);
    EXPECT_EQ(button.InnerBottom(), 70);
    button.Paint(1);
    EXPECT_EQ(button.GetBorderWidth(), 2);
    // Pressed: dark on the left and top, light on the right and bottom; corners in the fill.
    EXPECT_EQ(Px(100, 60), 254);
    EXPECT_EQ(Px(110, 51), 254);
    EXPECT_EQ(Px(123, 60), 253);
    EXPECT_EQ(Px(110, 72), 253);
    EXPECT_EQ(Px(100, 50), 252);
    EXPECT_EQ(Px(122, 71), 252);
    button.Paint(0);
    EXPECT_EQ(Px(100, 60), 253);
    EXPECT_EQ(Px(123, 60), 254);
    EXPECT_TRUE(button.Contains(123, 72));
    EXPECT_FALSE(button.Contains(124, 72));

    // A frame with a border, a gap and an inner ring adds them all up.
    BevelPanelDesc p{{10, 60, 10, 60, 7, 2}, 254, 253, 1, 3, 2};
    BevelPanel panel;
    panel.Create(&p);
    panel.Paint(0);
    EXPECT_EQ(panel.GetBorderWidth(), 2 + 2 + 3 + 1);
    EXPECT_EQ(Px(10, 30), 0); // black border
    EXPECT_EQ(Px(11, 30), 0);
    EXPECT_EQ(Px(12, 30), 253); // outer ring, released: light left
    EXPECT_EQ(Px(16, 30), 7);   // the gap in the fill
    EXPECT_EQ(Px(17, 30), 254); // inner ring the other way round
    EXPECT_EQ(Px(53, 30), 253);
}

// The row widths of the glyph drawn in a box of w x h, in drawing order of the box's rows (for
// up and down) or columns (left and right).
std::vector<int> GlyphProfile(int w, int h, int direction) {
    FillScreen(0);
    PushButton::DrawArrowGlyph(200, 200 + w - 1, 100, 100 + h - 1, direction, 9);
    std::vector<int> profile;
    const bool rows = direction == kArrowUp || direction == kArrowDown;
    for (int i = 0; i < (rows ? h : w); ++i) {
        int n = 0;
        for (int j = 0; j < (rows ? w : h); ++j)
            n += (rows ? Px(200 + j, 100 + i) : Px(200 + i, 100 + j)) == 9;
        if (n) profile.push_back(n);
    }
    auto b = Bounds(0);
    EXPECT_GE(b[0], 200);
    EXPECT_LE(b[1], 200 + w - 1);
    EXPECT_GE(b[2], 100);
    EXPECT_LE(b[3], 100 + h - 1);
    return profile;
}

TEST_F(Widgets, ArrowGlyphInFourDirections) {
    std::vector<int> up17, down17;
    for (int i = 0; i < 9; ++i) up17.push_back(1 + 2 * i);
    down17.assign(up17.rbegin(), up17.rend());
    EXPECT_EQ(GlyphProfile(18, 17, kArrowUp), up17);
    EXPECT_EQ(GlyphProfile(18, 17, kArrowDown), down17);
    EXPECT_EQ(GlyphProfile(17, 18, kArrowLeft), up17);
    EXPECT_EQ(GlyphProfile(17, 18, kArrowRight), down17);
    std::vector<int> up15;
    for (int i = 0; i < 8; ++i) up15.push_back(1 + 2 * i);
    EXPECT_EQ(GlyphProfile(16, 16, kArrowUp), up15);
    // A flat box narrows the base until the rows fit.
    const auto flat = GlyphProfile(40, 6, kArrowUp);
    EXPECT_LE(flat.size(), 6u);
    EXPECT_EQ(flat.front(), 1);
}

TEST_F(Widgets, TextLabelsCentredAndShadowed) {
    PushButtonDesc d{{{100, 200, 100, 140, 252, 1}, 254, 253, 0, 0, 2},
                     kLabelShadowText,
                     255,
                     0,
                     g_fontMedium,
                     0,
                     "OK"};
    PushButton b;
    b.Create(&d);
    b.Paint(0);
    int white = 0, minx = 999, maxx = -1;
    for (int y = 100; y <= 140; ++y)
        for (int x = 100; x <= 200; ++x)
            if (Px(x, y) == 255) ++white, minx = std::min(minx, x), maxx = std::max(maxx, x);
    EXPECT_GT(white, 10);
    EXPECT_NEAR((minx + maxx) / 2.0, 150, 2);
    int hj, vj;
    fg_getjustify(&hj, &vj);
    EXPECT_EQ(hj, -1);
    EXPECT_EQ(vj, -1);
    // Pressed, the label moves one pixel right and down.
    std::vector<uint8_t> released(kit::BufferPixels().begin(), kit::BufferPixels().end());
    b.Paint(1);
    int moved = 0, same = 0;
    for (int y = 110; y <= 130; ++y)
        for (int x = 110; x <= 190; ++x)
            if (released[y * 640 + x] == 255) {
                ++(Px(x + 1, y + 1) == 255 ? moved : same);
            }
    EXPECT_EQ(moved, white);

    // An empty label leaves only the panel.
    FillScreen(0);
    PushButtonDesc e = d;
    e.text = "";
    PushButton empty;
    empty.Create(&e);
    empty.Paint(0);
    for (int y = 105; y <= 135; ++y)
        for (int x = 105; x <= 195; ++x) ASSERT_EQ(Px(x, y), 252);
}

TEST_F(Widgets, PlainButtons) {
    DrawButton("Done", 50, 60, 80);
    EXPECT_EQ(Bounds(0), (std::array<int, 4>{50, 140, 60, 83}));
    EXPECT_EQ(Px(50, 70), 253);
    EXPECT_EQ(Px(51, 70), 253);
    EXPECT_EQ(Px(140, 70), 254);
    EXPECT_EQ(Px(95, 83), 254);
    int hj, vj;
    fg_getjustify(&hj, &vj);
    EXPECT_EQ(hj, -1);
    EXPECT_EQ(vj, -1);
    // Text in white over its black shadow, centred on x + 5 + width / 2.
    int minx = 999, maxx = -1;
    for (int y = 60; y <= 83; ++y)
        for (int x = 50; x <= 140; ++x)
            if (Px(x, y) == 255) minx = std::min(minx, x), maxx = std::max(maxx, x);
    EXPECT_NEAR((minx + maxx) / 2.0, 95, 2);

    FillScreen(0);
    DrawTextButton("Send", 10, 10);
    const int w = GetTextWidth(g_fontMedium, "Send", -1);
    EXPECT_EQ(Bounds(0), (std::array<int, 4>{10, 20 + w, 10, 35}));
    EXPECT_EQ(Px(12, 12), 0); // not filled
}

} // namespace
