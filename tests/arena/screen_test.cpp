// The arena screen as the join answer builds it: the background, the view's tiles, the own
// figure, the panels, the clock, the chat box; and its redraw when the window is active again.
#include "arena_fixture.h"
#include "shell/main_window.h"

namespace {

using namespace arenatest;

class ScreenTest : public ArenaTest {
protected:
    // The view's tile (x, y) as shown, against a bitmap (bottom row first).
    static int SameAsBitmap(int x, int y, const std::array<uint8_t, 1024>& bitmap) {
        const int left = x * 32 - g_arenaScroll.x + 5, bottom = (y + 1) * 32 - g_arenaScroll.y + 5;
        int same = 0;
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c)
                same += Shown(left + c, bottom - r) == bitmap[static_cast<size_t>(r * 32 + c)];
        return same;
    }
};

TEST_F(ScreenTest, TheJoinBuildsTheArenaScreen) {
    const Bytes block = BlockBytes(0, 0, [](int x, int y) {
        if (y == 0) return 17;
        if (x == 0) return 22;
        if (x >= 7 && x <= 10 && y >= 7 && y <= 10) return 1 + 4 * (y - 7) + (x - 7);
        if (x >= 2 && x <= 3 && y >= 8 && y <= 9) return 43 + 2 * (y - 8) + (x - 2);
        return 55;
    });
    Join(5, 5, 3, 3, block);
    ASSERT_EQ(g_currentScreen, SCR_ARENA_BATTLE);
    Frames(200);
    Shot("join");
    // The display shows the working palette with the animations' colours in it.
    EXPECT_EQ(kit::ShownFrame().palette, g_workPalette);
    // Tiles: a wall, a lava piece, a gate quarter, the floor's grid.
    EXPECT_EQ(SameAsBitmap(3, 0, g_arenaTileBitmaps[17]), 1024);
    EXPECT_EQ(SameAsBitmap(8, 8, g_arenaTileBitmaps[1 + 4 * 1 + 1]), 1024);
    EXPECT_EQ(SameAsBitmap(3, 9, g_arenaTileBitmaps[46]), 1024);
    EXPECT_EQ(SameAsBitmap(9, 3, g_arenaTileBitmaps[0]), 1024);
    // Beyond the map's top edge, black.
    EXPECT_EQ(Shown(200, 6), 0);
    // The own figure in the middle of the view: its frame in the Air team's white, its cell.
    int figure = 0, frame = 0;
    for (int y = 181; y <= 212; ++y)
        for (int x = 181; x <= 212; ++x) {
            figure += Shown(x, y) >= 1 && Shown(x, y) <= 130;
            frame += Shown(x, y) == 255;
        }
    EXPECT_GT(figure, 50);
    EXPECT_GT(frame, 50);
    // The panels: the own and the three gates' faces, the clock, the two text lines.
    for (auto [x, y] : {std::pair{60, 397}, {150, 438}, {240, 397}, {240, 438}})
        EXPECT_EQ(Shown(x, y), 237) << x << "," << y;
    int clock = 0, target = 0, attack = 0;
    for (int y = 437; y <= 473; ++y)
        for (int x = 5; x <= 95; ++x) clock += Shown(x, y) == 251;
    for (int y = 314; y <= 328; ++y)
        for (int x = 407; x <= 551; ++x) target += Shown(x, y) == 251;
    for (int y = 457; y <= 471; ++y)
        for (int x = 408; x <= 552; ++x) attack += Shown(x, y) == 251;
    EXPECT_GT(clock, 40);
    EXPECT_GT(target, 60) << "\"Messages Go To: ALL\"";
    EXPECT_GT(attack, 60) << "the attack type";
    ASSERT_NE(g_textWindow, nullptr);
    EXPECT_EQ(g_textWindow->TextLeft() >= 398, true);
    // The background is the saved screen, under the view's black.
    EXPECT_EQ(g_savedScreen[static_cast<size_t>((479 - 200) * 640 + 200)], 0);
    EXPECT_NE(g_savedScreen[static_cast<size_t>((479 - 2) * 640 + 2)], 0);
}

TEST_F(ScreenTest, BecomingActiveAgainRedrawsTheStatusAndTheWholeView) {
    Join(5, 5, 3, 3, PlainBlock(0, 0, 55));
    Frames(100);
    MainWndProc(nullptr, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(g_appActive, 0);
    // Meanwhile the display lost its colours, and the view and the panels their pixels.
    static const std::array<uint8_t, 768> kBlack{};
    fg_setdacs(0, 256, kBlack.data());
    fg_setcolor(9);
    fg_rect(5, 389, 5, 389);
    fg_rect(5, 281, 396, 473);
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    MainWndProc(nullptr, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(g_arenaRedrawView, 1);
    Frames(40);
    EXPECT_EQ(g_arenaRedrawView, 0);
    int stale = 0;
    for (int y = 5; y <= 389; ++y)
        for (int x = 5; x <= 389; ++x) stale += Shown(x, y) == 9;
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(Buffer(60, 397), 237) << "the own panel drawn again, for the repaint to show";
    EXPECT_EQ(kit::ShownFrame().palette, g_workPalette);
}

// The window's keys reach the arena only on its screen.
TEST_F(ScreenTest, TheWindowsKeysReachTheArena) {
    auto key = [](UINT vk) {
        MainWndProc(nullptr, WM_KEYDOWN, vk, 0);
        MainWndProc(nullptr, WM_KEYUP, vk, 0);
    };
    Join();
    ASSERT_EQ(g_currentScreen, SCR_ARENA_BATTLE);
    g_messageTarget = 0;
    key(VK_NEXT);
    EXPECT_EQ(g_messageTarget, 1);
    key(VK_NUMPAD3);
    EXPECT_EQ(g_messageTarget, 2);
    g_arenaLabelMode = 0;
    key(VK_TAB);
    EXPECT_EQ(g_arenaLabelMode, 1);
    ItemSlot* weapon = ItemSlotPtr(&g_ownChar, 3);
    weapon->itemId = 1;
    weapon->itemKind = 0; // a sword: thrust, chop, bash ...
    g_attackType = 2;
    g_lastWeaponKind = 0;
    key(VK_DECIMAL);
    const int afterDecimal = g_attackType;
    EXPECT_NE(afterDecimal, 2);
    key(VK_DELETE);
    EXPECT_NE(g_attackType, afterDecimal);
    // Elsewhere the same keys reach nothing of the arena.
    g_currentScreen = SCR_TOWN_MAP;
    key(VK_TAB);
    key(VK_NEXT);
    EXPECT_EQ(g_arenaLabelMode, 1);
    EXPECT_EQ(g_messageTarget, 2);
}

} // namespace
