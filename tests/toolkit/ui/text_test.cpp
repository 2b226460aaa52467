// The interface fonts, the text functions over the kit and the groove and bevel outlines.
#include "screen_pixels.h"
#include "toolkit/ui/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetKit();
        CreateInterfaceFonts();
    }
};

TEST_F(Text, InterfaceFontsAreBoldArialCells) {
    struct Case {
        HFONT* font;
        int cell, ascent, descent;
    } cases[] = {{&g_fontSmall, 12, 10, 2}, {&g_fontMedium, 16, 13, 3}, {&g_fontLarge, 24, 19, 5}};
    for (const auto& c : cases) {
        ASSERT_NE(*c.font, nullptr);
        EXPECT_NE(GetFontFile(*c.font).find("liberation2/LiberationSans-Bold.ttf"),
                  std::string_view::npos);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetFontMetrics(*c.font, &tm));
        EXPECT_EQ(tm.tmHeight, c.cell);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        SIZE size;
        GetTextExtent(*c.font, "Wij", 3, &size);
        EXPECT_EQ(size.cy, c.cell);
        EXPECT_EQ(size.cx, GetCharAdvance(*c.font, 'W') + GetCharAdvance(*c.font, 'i') +
                               GetCharAdvance(*c.font, 'j'));
    }
}

TEST_F(Text, MeasuringAgreesWithThePrintedAdvance) {
    const char text[] = "You can't buy Plate Mail because you don't have enough gold.";
    EXPECT_EQ(GetTextWidth(g_fontSmall, text, -1), GetTextWidthPx(g_fontSmall, text, -1));
    EXPECT_EQ(GetTextWidth(g_fontSmall, "", -1), 0);
    // A count past the end stops at the terminating zero.
    EXPECT_EQ(GetTextWidth(g_fontSmall, "abc", 50), GetTextWidth(g_fontSmall, "abc", -1));

    BeginTextMeasure(g_fontMedium);
    int sum = 0;
    for (int i = 0; text[i]; ++i) {
        SIZE one;
        MeasureText(nullptr, text + i, 1, &one);
        sum += one.cx;
    }
    SIZE all;
    MeasureText(nullptr, text, static_cast<int>(std::strlen(text)), &all);
    EXPECT_EQ(all.cx, sum);
    const int fit = FitTextChars(text, 200);
    SIZE part;
    MeasureText(nullptr, text, fit, &part);
    EXPECT_LE(part.cx, 200);
    MeasureText(nullptr, text, fit + 1, &part);
    EXPECT_GT(part.cx, 200);
    EndTextMeasure();
    // Without the kept context the fit is reported as failed.
    EXPECT_EQ(FitTextChars(text, 200), 0);

    // The printed text spans exactly its measured width at most.
    FillScreen(0);
    fg_setcolor(9);
    fg_move(10, 100);
    WinPrintText(g_fontMedium, text, static_cast<int>(std::strlen(text)));
    auto b = Bounds(0);
    EXPECT_GE(b[0], 10);
    EXPECT_LT(b[1], 10 + GetTextWidth(g_fontMedium, text, -1));
    EXPECT_LE(b[3], 100);
    EXPECT_GT(b[2], 100 - 16);
}

TEST_F(Text, PrintingWritesOnlyTheCurrentIndex) {
    for (HFONT font : {g_fontSmall, g_fontMedium, g_fontLarge}) {
        FillScreen(3);
        fg_setcolor(77);
        fg_justify(0, -1);
        fg_move(320, 200);
        WinPrintText(font, "Morvandel \xe9\x80", 12);
        fg_justify(-1, -1);
        int printed = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint8_t p = Px(x, y);
                ASSERT_TRUE(p == 3 || p == 77) << x << "," << y;
                printed += p == 77;
            }
        EXPECT_GT(printed, 30);
        // Centred on x: the text's extent straddles it.
        auto b = Bounds(3);
        EXPECT_LT(b[0], 320);
        EXPECT_GT(b[1], 320);
    }
    // A count of 0 prints nothing and the position stays.
    FillScreen(3);
    fg_move(50, 60);
    WinPrintText(g_fontSmall, "text", 0);
    EXPECT_EQ(Bounds(3)[1], -1);
    EXPECT_EQ(fg_getxpos(), 50);
    EXPECT_EQ(fg_getypos(), 60);
}

TEST_F(Text, RawPrintUsesTheKeptFont) {
    FillScreen(0);
    fg_setcolor(5);
    fg_move(10, 100);
    BeginTextMeasure(g_fontLarge);
    PrintTextRaw(g_fontSmall, "HHHH", 4);
    EndTextMeasure();
    auto b = Bounds(0);
    // Cap height of the 24-pixel font, not the 12-pixel one.
    EXPECT_GT(b[3] - b[2], 12);
}

TEST(WordChars, Table) {
    for (int c = 0; c < 256; ++c) {
        const bool word = std::isalnum(c) && c < 128 ? true : std::strchr(".,?!()#@%\"'$", c) && c;
        EXPECT_EQ(IsWordChar(c), word) << c;
    }
}

TEST_F(Text, BevelFrameCoversItsRectangle) {
    FillScreen(0);
    DrawBevelFrame(61, 144, 200, 90);
    auto b = Bounds(0);
    EXPECT_EQ(b, (std::array<int, 4>{61, 261, 54, 144}));
    // Accent outline, raised outer bands, sunken inner bands around a face field.
    EXPECT_EQ(Px(61, 100), 250);
    EXPECT_EQ(Px(261, 100), 250);
    EXPECT_EQ(Px(150, 54), 250);
    EXPECT_EQ(Px(62, 100), 253);  // outer left: light
    EXPECT_EQ(Px(150, 56), 253);  // outer top: light
    EXPECT_EQ(Px(259, 100), 254); // outer right: shadow
    EXPECT_EQ(Px(150, 142), 254); // outer bottom: shadow
    EXPECT_EQ(Px(69, 100), 254);  // inner left: shadow
    EXPECT_EQ(Px(150, 61), 254);  // inner top: shadow
    EXPECT_EQ(Px(253, 100), 253); // inner right: light
    EXPECT_EQ(Px(150, 137), 253); // inner bottom: light
    for (int y = 64; y <= 134; ++y)
        for (int x = 72; x <= 250; ++x) ASSERT_EQ(Px(x, y), 252) << x << "," << y;
    EXPECT_EQ(fg_getcolor(), 254);
}

TEST_F(Text, GroovesAndBevelBox) {
    FillScreen(0);
    fg_setcolor(40);
    fg_rect(100, 200, 100, 150);
    fg_setcolor(7);
    DrawBevelBoxDefault(100, 200, 100, 150);
    EXPECT_EQ(Bounds(0), (std::array<int, 4>{99, 201, 99, 151}));
    EXPECT_EQ(Px(99, 120), 253);  // outside left: light
    EXPECT_EQ(Px(150, 99), 253);  // outside top
    EXPECT_EQ(Px(201, 120), 254); // outside right: shadow
    EXPECT_EQ(Px(150, 151), 254);
    EXPECT_EQ(Px(100, 120), 252); // the rectangle itself: face
    EXPECT_EQ(Px(101, 120), 254); // inside left: shadow
    EXPECT_EQ(Px(199, 120), 253); // inside right: light
    EXPECT_EQ(Px(150, 125), 40);  // the fill stays
    EXPECT_EQ(fg_getcolor(), 7);

    FillScreen(0);
    fg_setcolor(7);
    DrawHGrooveDefault(10, 20, 30);
    EXPECT_EQ(Bounds(0), (std::array<int, 4>{10, 20, 29, 31}));
    EXPECT_EQ(Px(10, 30), 252);
    EXPECT_EQ(Px(11, 29), 253);
    EXPECT_EQ(Px(19, 31), 254);
    EXPECT_EQ(Px(10, 29), 0);
    FillScreen(0);
    fg_setcolor(7);
    DrawVGrooveDefault(10, 20, 30);
    EXPECT_EQ(Bounds(0), (std::array<int, 4>{29, 31, 10, 20}));
    EXPECT_EQ(Px(29, 11), 253);
    EXPECT_EQ(Px(31, 19), 254);
    EXPECT_EQ(fg_getcolor(), 7);
}

} // namespace
