// Under a real X display (Xvfb): a paste and a palette fade reach the window before the calls
// return, with no main-loop iteration in between.
#include "platform/desktop/gtk_display.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"

#include <gtest/gtest.h>

namespace {

struct GtkDisplayTest : ::testing::Test {
    void SetUp() override {
        if (!desktop::InitGtk()) GTEST_SKIP() << "no display";
        kit::ResetKit();
    }
};

TEST_F(GtkDisplayTest, PasteAndFadeReachTheWindowScaledAndCentred) {
    // 1280 x 1000: scale 2, image at (0, 20).
    desktop::DisplayWindow window(1280, 1000, "display test");
    ASSERT_TRUE(window.WaitMapped(5000));
    const kit::ViewMapping m = window.Display().Mapping();
    if (m.scale != 2) GTEST_SKIP() << "the window manager gave another size";
    kit::SetDisplayBackend(&window.Display());

    std::array<uint8_t, 768> palette{};
    palette[3 * 1] = 200, palette[3 * 1 + 1] = 100, palette[3 * 1 + 2] = 50;
    palette[3 * 2 + 2] = 255;
    fg_setdacs(0, 256, palette.data());
    fg_setcolor(1);
    fg_fillpage();
    fg_setcolor(2);
    fg_rect(100, 109, 200, 209);
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    auto at = [&](int x, int y) {
        return window.ReadPixel(m.offsetX + x * m.scale, m.offsetY + y * m.scale);
    };
    EXPECT_EQ(at(0, 0), 0xC86432u);
    EXPECT_EQ(at(100, 200), 0x0000FFu);
    EXPECT_EQ(window.ReadPixel(m.offsetX + 109 * 2 + 1, m.offsetY + 209 * 2 + 1), 0x0000FFu);
    EXPECT_EQ(at(110, 200), 0xC86432u);
    EXPECT_EQ(window.ReadPixel(m.offsetX, m.offsetY - 1), 0u); // the border

    // A palette change recolours at once.
    palette[3 * 1] = 10, palette[3 * 1 + 1] = 20, palette[3 * 1 + 2] = 30;
    fg_setdacs(0, 256, palette.data());
    EXPECT_EQ(at(0, 0), 0x0A141Eu);
    FadeToBlack(1);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(105, 205), 0u);
    FadeFromBlack(1, palette.data());
    EXPECT_EQ(at(0, 0), 0x0A141Eu);
    EXPECT_EQ(at(105, 205), 0x0000FFu);

    // A small rectangle, as the character list's flames paste theirs: with nothing over the
    // image it goes to the window as a shared-memory image, scaled, and only it changes.
    fg_setcolor(1);
    fg_rect(300, 360, 100, 174);
    fg_vbpaste(300, 360, 100, 174, 300, 174);
    EXPECT_TRUE(window.Display().PresentedThroughSharedMemory());
    EXPECT_EQ(at(300, 100), 0x0A141Eu);
    EXPECT_EQ(window.ReadPixel(m.offsetX + 360 * 2 + 1, m.offsetY + 174 * 2 + 1), 0x0A141Eu);
    EXPECT_EQ(at(361, 174), 0x0A141Eu); // the page's colour 1 from before
    fg_setcolor(2);
    fg_rect(301, 301, 101, 101);
    fg_vbpaste(301, 301, 101, 101, 301, 101);
    EXPECT_EQ(at(301, 101), 0x0000FFu);
    EXPECT_EQ(at(302, 101), 0x0A141Eu);
    EXPECT_EQ(at(105, 205), 0x0000FFu);
    kit::SetDisplayBackend(nullptr);
}

} // namespace
