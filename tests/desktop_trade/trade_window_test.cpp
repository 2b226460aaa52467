// The equipment screen with an item held and the tavern with its patrons on the real desktop
// back end under a real X display (Xvfb): a screenshot of the game window is compared, every
// pixel and exactly, with the image the client put on the display, through its palette.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/items.h"
#include "common/screens.h"
#include "desktop_shell/window_compare.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "platform/desktop/desktop.h"
#include "platform/kit/display.h"
#include "shell/client_fixture.h"
#include "toolkit/graphics/archive.h"
#include "town/chars/equipment.h"
#include "town/tavern/tavern.h"

namespace {

::testing::AssertionResult WindowShowsTheImage(const std::string& path) {
    smoketest::WindowCheck c;
    smoketest::CompareWindow(path, c);
    if (c.checked == 0) return ::testing::AssertionFailure() << "no screenshot";
    if (c.mismatched)
        return ::testing::AssertionFailure() << c.mismatched << " pixels; " << c.firstMismatch;
    return ::testing::AssertionSuccess();
}

TEST(DesktopTrade, EquipmentMidDragAndTavernWithPatronsOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    const std::string dir = std::string(MV_BINARY_DIR) + "/scratch/desktop_trade";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(assetgen::GenerateAll(dir));
    const auto oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    clienttest::InstallTheShell();
    ASSERT_EQ(OpenResourceArchives(), nullptr);
    HWND window = clienttest::OpenGameWindow();
    ASSERT_NE(window, nullptr);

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
