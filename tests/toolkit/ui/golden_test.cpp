// Pixel-exact pictures of the toolkit with the real fonts: a bevelled frame with a button and a
// line in each font, and a small text window (tests/toolkit/ui/golden/, see golden.h).
#include "golden.h"
#include "platform/headless/headless.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/ui/widgets.h"

#include <gtest/gtest.h>

#include <cstring>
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
    Compare("frame_button_text", Capture(8, 212, 8, 141));
}

TEST_F(Golden, SmallTextWindow) {
    TextWindow window(20, 180, 20, 130);
    window.AddTextQuiet("The Barkeep gives you your drink.", 253);
    window.AddTextQuiet("Ziz: hello-there everybody", 251);
    window.Draw();
    window.HoldScroll();
    Compare("text_window", Capture(18, 182, 18, 132));
}

} // namespace
