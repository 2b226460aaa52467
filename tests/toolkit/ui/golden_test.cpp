// Pixel-exact pictures of the toolkit with the real fonts: a bevelled frame with a button and a
// line in each font, and a small text window (tests/toolkit/ui/golden/, see golden.h).
#include "golden.h"
#include "platform/headless/headless.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/ui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// One character per palette index used by the pictures, so the files read as pictures.
char Symbol(uint8_t index) {
    switch (index) {
    case 0: return '.';
    case 5: return ' ';
    case 250: return 'a';
    case 251: return 'w';
    case 252: return 'f';
    case 253: return 'l';
    case 254: return 's';
    case 255: return '#';
    case 100: return 'g';
    case 160: return 'r';
    default: return '?';
    }
}

std::string Capture(int x1, int x2, int y1, int y2) {
    return CaptureGolden(x1, x2, y1, y2, Symbol);
}

void Compare(const std::string& name, const std::string& picture) {
    CompareGolden("tests/toolkit/ui/golden/" + name + ".txt", picture);
}

// A pixel whose place and colour follow from the drawing rules alone, beside the pictures: a
// picture only catches a change, these catch a departure from the rules.
struct Pin {
    int x, y;
    uint8_t colour;
    const char* rule;
};

void ExpectPins(std::initializer_list<Pin> pins) {
    for (const Pin& p : pins)
        EXPECT_EQ(int(Px(p.x, p.y)), int(p.colour)) << p.rule << " at " << p.x << "," << p.y;
}

class Golden : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        kit::ResetKit();
        ClearMouseRegions();
        CreateInterfaceFonts();
        FillScreen(5);
    }
};

TEST_F(Golden, FrameButtonAndTextInEachFont) {
    DrawBevelFrame(10, 139, 200, 129);
    DrawButton("OK", 140, 20, 50);
    LOGFONT lf{};
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = 15;
    const HFONT window = CreateFontIndirect(&lf);
    lf.lfHeight = 14;
    const HFONT dialog = CreateFontIndirect(&lf);
    const struct {
        HFONT font;
        int y, colour;
        const char* text;
    } lines[] = {{g_fontSmall, 60, 255, "Small: Gold 12%"},
                 {g_fontMedium, 78, 100, "Medium Wg"},
                 {g_fontLarge, 102, 160, "Large Qj"},
                 {window, 118, 255, "Window: caf\xe9 \x80"},
                 {dialog, 132, 0, "Dialog: (ok)?"}};
    for (const auto& l : lines) {
        fg_setcolor(l.colour);
        fg_move(22, l.y);
        WinPrintText(l.font, l.text, static_cast<int>(std::strlen(l.text)));
    }
    // The frame covers 10..210 x 10..139: a raised outer bevel, a face band, a sunken inner
    // bevel edged light on top and left, shadow on the right and bottom.
    ExpectPins({
        {10, 70, 250, "accent outline, left"},
        {110, 10, 250, "accent outline, top"},
        {210, 70, 250, "accent outline, right"},
        {110, 139, 250, "accent outline, bottom"},
        {110, 11, 253, "outer top band"},
        {110, 12, 253, "outer top band"},
        {11, 70, 253, "outer left band"},
        {12, 70, 253, "outer left band"},
        {209, 70, 254, "outer right band"},
        {208, 70, 254, "outer right band"},
        {110, 138, 254, "outer bottom band"},
        {110, 137, 254, "outer bottom band"},
        {110, 14, 252, "face band, top"},
        {110, 135, 252, "face band, bottom"},
        {110, 17, 254, "inner top band"},
        {18, 70, 254, "inner left band"},
        {202, 70, 253, "inner right band"},
        {110, 132, 253, "inner bottom band"},
        {110, 19, 253, "field edge, top"},
        {20, 70, 253, "field edge, left"},
        {200, 70, 254, "field edge, right"},
        {110, 130, 254, "field edge, bottom"},
        {190, 70, 252, "field"},
    });
    // The button covers 140..200 x 20..43: two outlines, light then shadow over the corners
    // where they meet, on the face.
    ExpectPins({
        {140, 30, 253, "button outer left"},
        {170, 20, 253, "button outer top"},
        {200, 30, 254, "button outer right"},
        {170, 43, 254, "button outer bottom"},
        {140, 20, 253, "button top-left"},
        {200, 20, 254, "button top-right"},
        {140, 43, 254, "button bottom-left"},
        {141, 30, 253, "button inner left"},
        {170, 21, 253, "button inner top"},
        {199, 30, 254, "button inner right"},
        {170, 42, 254, "button inner bottom"},
        {150, 25, 252, "button face"},
    });
    // Its label: centred on x 145 + 50 / 2, its cell ending on row 40, the black copy one pixel
    // right and down under it.
    int minX = 640, maxX = -1, maxY = -1, shadowMaxX = -1, shadowMaxY = -1;
    for (int y = 22; y <= 41; ++y)
        for (int x = 143; x <= 197; ++x) {
            if (Px(x, y) == 255) {
                minX = std::min(minX, x), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
                EXPECT_TRUE(Px(x + 1, y + 1) == 255 || Px(x + 1, y + 1) == 0) << x << "," << y;
            }
            if (Px(x, y) == 0)
                shadowMaxX = std::max(shadowMaxX, x), shadowMaxY = std::max(shadowMaxY, y);
        }
    ASSERT_GE(maxX, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 170, 1.5);
    EXPECT_LE(maxY, 40);
    EXPECT_EQ(shadowMaxX, maxX + 1);
    EXPECT_EQ(shadowMaxY, maxY + 1);
    Compare("frame_button_text", Capture(8, 212, 8, 141));
}

TEST_F(Golden, SmallTextWindow) {
    TextWindow window(20, 180, 20, 130);
    window.AddTextQuiet("The Barkeep gives you your drink.", 253);
    window.AddTextQuiet("Ziz: hello-there everybody", 251);
    window.Draw();
    window.HoldScroll();
    // The scroll column is 156..179; with every line in view the thumb lies at the bottom of its
    // track, 45 + 36, and the closed padlock sits on it at x 156 + 23 / 2, y 45 + 12 + 36.
    ExpectPins({
        {167, 82, 253, "thumb bevel, top"},
        {159, 90, 253, "thumb bevel, left"},
        {176, 90, 254, "thumb bevel, right"},
        {167, 104, 254, "thumb bevel, bottom"},
        {164, 93, 0, "padlock body"},
        {170, 93, 0, "padlock body"},
        {164, 100, 0, "padlock body"},
        {170, 100, 0, "padlock body"},
        {167, 99, 0, "padlock body"},
        {167, 95, 252, "keyhole"},
        {166, 96, 252, "keyhole"},
        {168, 96, 252, "keyhole"},
        {167, 97, 252, "keyhole"},
        {167, 98, 252, "keyhole"},
        {164, 92, 0, "shackle, closed"},
        {165, 91, 0, "shackle, closed"},
        {170, 92, 0, "shackle, closed"},
        {169, 91, 0, "shackle, closed"},
        {165, 90, 0, "shackle"},
        {169, 90, 0, "shackle"},
        {165, 89, 0, "shackle"},
        {169, 89, 0, "shackle"},
        {166, 88, 0, "shackle top"},
        {168, 88, 0, "shackle top"},
        {167, 91, 252, "inside the shackle"},
        {167, 90, 252, "inside the shackle"},
        {167, 87, 252, "above the shackle"},
        {164, 89, 252, "beside the shackle"},
    });
    Compare("text_window", Capture(18, 182, 18, 132));
}

} // namespace
