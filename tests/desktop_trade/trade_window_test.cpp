// The equipment screen with an item held and the tavern with its patrons on the real desktop
// back end under a real X display (Xvfb): a screenshot of the game window is compared, every
// pixel and exactly, with the image the client put on the display, through its palette.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/items.h"
#include "common/screens.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "platform/desktop/desktop.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "shell/host_message_owners.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "town/chars/equipment.h"
#include "town/tavern/tavern.h"

namespace {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

bool ReadPpm(const std::string& path, Screenshot& out) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    f >> magic >> out.width >> out.height >> maxval;
    f.get();
    if (magic != "P6" || maxval != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    f.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    return static_cast<bool>(f);
}

// Every window pixel against the shown image's pixel under it at the whole-factor scale,
// through the live palette; black in the borders.
::testing::AssertionResult WindowShowsTheImage(const std::string& path) {
    Screenshot shot;
    if (!desktop::SaveWindowScreenshot(path.c_str()) || !ReadPpm(path, shot))
        return ::testing::AssertionFailure() << "no screenshot";
    const kit::ViewMapping m = kit::ComputeViewMapping(shot.width, shot.height);
    const kit::DisplayFrame& frame = kit::ShownFrame();
    auto rgbOf = [&](uint8_t index) {
        const uint8_t* c = &frame.palette[index * 3];
        return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    };
    long mismatched = 0;
    std::string first;
    for (int wy = 0; wy < shot.height; ++wy)
        for (int wx = 0; wx < shot.width; ++wx) {
            uint32_t want = 0;
            if (wx >= m.offsetX && wy >= m.offsetY) {
                const int x = (wx - m.offsetX) / m.scale, y = (wy - m.offsetY) / m.scale;
                if (x < kit::kScreenWidth && y < kit::kScreenHeight)
                    want = rgbOf(frame.pixels[y * kit::kScreenWidth + x]);
            }
            if (shot.At(wx, wy) != want && mismatched++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "window (%d, %d) is %06X, the image says %06X", wx,
                              wy, shot.At(wx, wy), want);
                first = text;
            }
        }
    if (mismatched) return ::testing::AssertionFailure() << mismatched << " pixels; " << first;
    return ::testing::AssertionSuccess();
}

LRESULT GameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return MainWndProc(w, m, wp, lp); }

TEST(DesktopTrade, EquipmentMidDragAndTavernWithPatronsOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    const std::string dir = std::string(MV_BINARY_DIR) + "/scratch/desktop_trade";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(assetgen::GenerateAll(dir));
    const auto oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    GetCurrentDirectory(260, g_startDirectory.data());
    InstallProgramCalls();
    RegisterHostMessageOwners();
    ASSERT_EQ(OpenResourceArchives(), nullptr);

    WNDCLASS wc{};
    wc.lpfnWndProc = GameProc;
    wc.lpszClassName = "Morvandel";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window = CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0, 640, 480,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_mainWindow = window;
    ShowWindow(window, SW_SHOW);
    fg_vbinit();
    g_screenBuffer = fg_vballoc(640, 480);
    fg_vbopen(g_screenBuffer);
    fg_setclip(0, 639, 0, 479);
    InitFontsAndTooltips();
    SetDefaultDialogDesc();
    g_initDone = 1;
    g_appActive = 1;
    g_screenShown = 1;

    for (int slot = 0; slot < kItemSlotCount; ++slot) ClearItemSlot(ItemSlotPtr(&g_ownChar, slot));
    g_ownChar.health = 25;
    g_ownChar.maxHealth = 40;
    g_ownChar.essence = 9;
    g_ownChar.maxEssence = 12;
    const int items[][3] = {{3, 0, 0}, {0, 43, 0}, {9, 26, 0}, {17, 20, 8}, {18, 38, 0}};
    for (const auto& i : items) {
        ItemSlot* s = ItemSlotPtr(&g_ownChar, i[0]);
        s->itemId = static_cast<int16_t>(i[1]);
        s->itemKind = FindItem(i[1])->kind;
        s->uses = static_cast<int16_t>(i[2]);
    }

    // The equipment screen with the armour lifted from the pack and held over the chat box.
    g_currentScreen = SCR_TRAINING_GROUND;
    SwitchScreen(SCR_EQUIPMENT);
    ASSERT_EQ(g_currentScreen, SCR_EQUIPMENT);
    EquipMouseDown(40, 120);
    ASSERT_EQ(g_dragging, 1);
    EquipMouseMove(200, 300);
    // The held armour is in the shown image, over the chat box.
    int held = 0;
    for (int y = g_dragY - 55; y <= g_dragY; ++y)
        for (int x = g_dragX; x < g_dragX + 48; ++x) {
            const uint8_t v = kit::ShownFrame().pixels[y * 640 + x];
            held += v >= 100 && v < 200;
        }
    EXPECT_GT(held, 200);
    EXPECT_TRUE(WindowShowsTheImage(dir + "/equipment.ppm"));
    EquipMouseUp(200, 300);
    LeaveEquipScreen();

    // The Golden Skull with four patrons.
    std::vector<uint8_t> entry(778, 0);
    entry[0] = 0x1B;
    entry[1] = 1;
    entry[3] = 26;
    for (int s = 0; s < 26; ++s) entry[3 + 21 + 29 * s] = entry[3 + 22 + 29 * s] = 0xFF;
    const struct {
        int seat, index, charClass;
        const char* name;
    } patrons[] = {
        {0, 1, 0, "Aldric"}, {3, 20, 4, "Brannoc"}, {13, 21, 2, "Pip"}, {22, 22, 5, "Sela"}};
    for (const auto& p : patrons) {
        uint8_t* seat = &entry[3 + 21 + 29 * p.seat];
        seat[0] = static_cast<uint8_t>(p.index);
        seat[1] = 0;
        seat[2] = static_cast<uint8_t>(p.charClass);
        std::memcpy(seat + 12, p.name, std::strlen(p.name));
    }
    g_pendingScreenSwitch = 1;
    g_pendingScreen = SCR_TAVERN;
    DispatchHostMessage(entry.data(), static_cast<int>(entry.size()));
    ASSERT_EQ(g_currentScreen, SCR_TAVERN);
    EXPECT_TRUE(g_patronLabels[13].drawn);
    EXPECT_TRUE(WindowShowsTheImage(dir + "/tavern.ppm"));

    DestroyWindow(window);
    CloseResourceArchives();
    std::filesystem::current_path(oldCwd);
}

} // namespace
