// The game window of the desktop back end shows the display: what was pasted, through the live
// palette, scaled and centred; fades reach it step by step.
#include "platform/desktop/desktop.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/graphics/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

LRESULT GameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

struct Screenshot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // Packs the pixel as 0xRRGGBB from rows stored one after another without padding; x and y are
    // not checked.
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return (uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
    }
};

// Has the window written to a PPM file and reads it back. False means that the file was not
// written, has another format or holds fewer pixels than its header announces.
bool Take(Screenshot* shot) {
    const std::string path = std::string(MV_BINARY_DIR) + "/scratch/game_window.ppm";
    if (!desktop::SaveWindowScreenshot(path.c_str())) return false;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> shot->w >> shot->h >> max;
    // Eats the one whitespace byte after the header; left in, it would shift all colours by one
    // byte.
    in.get();
    shot->rgb.resize(static_cast<size_t>(shot->w) * shot->h * 3);
    in.read(reinterpret_cast<char*>(shot->rgb.data()), shot->rgb.size());
    return magic == "P6" && in.good();
}

TEST(GameWindow, ShowsPastesAndFadesScaledAndCentred) {
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    std::filesystem::create_directories(std::string(MV_BINARY_DIR) + "/scratch");
    WNDCLASS wc{};
    wc.lpfnWndProc = GameProc;
    wc.lpszClassName = "Morvandel";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window = CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);

    std::array<uint8_t, 768> palette{};
    palette[3 * 1] = 200, palette[3 * 1 + 1] = 100, palette[3 * 1 + 2] = 50;
    palette[3 * 2 + 2] = 255;
    fg_setdacs(0, 256, palette.data());
    fg_setcolor(1);
    fg_fillpage();
    fg_setcolor(2);
    fg_rect(600, 639, 440, 479); // the lower-right corner
    fg_vbpaste(0, 639, 0, 479, 0, 479);

    Screenshot shot;
    ASSERT_TRUE(Take(&shot));
    const kit::ViewMapping m = kit::ComputeViewMapping(shot.w, shot.h);
    // Reads the last column and first row of the block that display pixel (x, y) is scaled to:
    // with scale 2 and offsetX 10, x = 5 gives 10 + 10 + 1 = 21.
    auto at = [&](int x, int y) {
        return shot.At(m.offsetX + x * m.scale + m.scale - 1, m.offsetY + y * m.scale);
    };
    // Palette entry 1: 200, 100, 50 is C8, 64, 32 in hex.
    EXPECT_EQ(at(0, 0), 0xC86432u);
    EXPECT_EQ(at(599, 479), 0xC86432u);
    EXPECT_EQ(at(600, 440), 0x0000FFu);
    EXPECT_EQ(at(639, 479), 0x0000FFu);
    // Without a border at the left, the pixel before the picture would have a negative x.
    if (m.offsetX > 0) {
        EXPECT_EQ(shot.At(m.offsetX - 1, m.offsetY), 0u);
    }

    // Nothing is pasted again from here on, so the changes on screen come from the fades alone.
    FadeToBlack(1);
    ASSERT_TRUE(Take(&shot));
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(639, 479), 0u);
    FadeFromBlack(1, palette.data());
    ASSERT_TRUE(Take(&shot));
    EXPECT_EQ(at(0, 0), 0xC86432u);
    EXPECT_EQ(at(639, 479), 0x0000FFu);

    DestroyWindow(window);
    EXPECT_EQ(kit::GetDisplayBackend(), nullptr);
}

} // namespace
