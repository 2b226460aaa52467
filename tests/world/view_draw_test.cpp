// Drawing the first-person view: where it lands, its palette, the skip after a picture, the chat
// entry over it, and the colours a view of each wall set shows.
#include "common/screens.h"
#include "platform/kit/display.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/screen_pixels.h"
#include "toolkit/ui/text.h"
#include "view_fixture.h"

#include <algorithm>
#include <vector>

namespace {

class ViewDraw : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Load3DTileSet(-1);
        OpenFloor();
        FillScreen(7);
    }
};

TEST_F(ViewDraw, TheViewFillsItsAreaAndNothingElse) {
    Draw3DView(0);
    // The picture: columns 233..526, rows 7..280; the column and the row beyond it are cleared.
    for (int y = 6; y <= 280; ++y) EXPECT_EQ(Px(527, y), 0) << y;
    for (int x = 233; x <= 527; ++x) EXPECT_EQ(Px(x, 6), 0) << x;
    for (int y = 0; y < 480; ++y) {
        EXPECT_EQ(Px(232, y), 7);
        EXPECT_EQ(Px(528, y), 7);
    }
    for (int x = 0; x < 640; ++x) {
        EXPECT_EQ(Px(x, 5), 7);
        EXPECT_EQ(Px(x, 281), 7);
    }
    // The composed picture went to the kit bottom row first.
    for (int y = 7; y <= 280; ++y)
        for (int x = 233; x <= 526; x += 31)
            ASSERT_EQ(Px(x, y), g_viewBuffer[static_cast<size_t>(280 - y) * kViewWidth + x - 233]);
    EXPECT_EQ(kit::ShownFrame().pixels[100 * 640 + 300], 0); // flush 0: not on the display
    Draw3DView(1);
    EXPECT_EQ(kit::ShownFrame().pixels[100 * 640 + 300], Px(300, 100));
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(ViewDraw, TheViewPaletteIsInstalledWhenTheDisplayLacksIt) {
    for (int i = 0; i < 768; ++i) g_viewPalette[i] = static_cast<uint8_t>(255 - i % 251);
    Draw3DView(0);
    uint8_t shown[768];
    fg_getdacs(0, 256, shown);
    EXPECT_FALSE(std::equal(shown, shown + 768, g_viewPalette.begin()));
    g_viewPaletteSet = 0;
    Draw3DView(0);
    fg_getdacs(0, 256, shown);
    EXPECT_TRUE(std::equal(shown, shown + 768, g_viewPalette.begin()));
    EXPECT_EQ(g_viewPaletteSet, 1);
}

TEST_F(ViewDraw, APictureInTheViewSkipsOneDrawing) {
    g_skipNextView = 1;
    Draw3DView(1);
    EXPECT_EQ(Px(300, 100), 7);
    EXPECT_EQ(g_skipNextView, 0);
    Draw3DView(1);
    EXPECT_NE(Px(300, 100), 7);
}

TEST_F(ViewDraw, SlotsBehindAWallAreMarkedHidden) {
    MapCell(g_levelMap, 12, 12)[0] = 1; // the wall in front
    Draw3DView(0);
    for (int s : {4, 5, 8, 9, 10, 13, 14, 15, 20}) EXPECT_EQ(g_wallSlotVisible[s], 0) << s;
    for (int s : {0, 1, 2, 3, 6}) EXPECT_EQ(g_wallSlotVisible[s], 1) << s;
    for (int s : {4, 7, 11}) EXPECT_EQ(g_squareSlotVisible[s], 0) << s;
    EXPECT_EQ(g_squareSlotVisible[0], 1);
}

TEST_F(ViewDraw, TheChatEntryStaysOverTheView) {
    CreateInterfaceFonts();
    Draw3DView(0);
    OpenChatEntry('h', 0);
    ASSERT_TRUE(ChatEntryIsOpen());
    std::vector<uint8_t> entry;
    for (int y = 53; y <= 144; ++y)
        for (int x = 233; x <= 262; ++x) entry.push_back(Px(x, y));
    g_dungeonX = 5; // another view under it
    Draw3DView(0);
    std::vector<uint8_t> after;
    for (int y = 53; y <= 144; ++y)
        for (int x = 233; x <= 262; ++x) after.push_back(Px(x, y));
    EXPECT_EQ(after, entry);
    EXPECT_EQ(g_chatEntryHidden, 0);
    CloseChatEntry();
}

TEST_F(ViewDraw, WithoutTilesTheProgramEnds) {
    Free3DTileSet();
    Draw3DView(0);
    EXPECT_STREQ(g_exitMessage, "Tried to Display 3D tile from null buffer.");
}

TEST_F(ViewDraw, EveryWallSetShowsItsOwnColoursOnly) {
    // A view with a piece of every kind: walls, a door, floors, lava, water, a pit.
    for (int y = 9; y <= 12; ++y) MapCell(g_levelMap, 11, y)[1] = 1;
    MapCell(g_levelMap, 13, 10)[1] = 2;
    MapCell(g_levelMap, 12, 8)[0] = 1;
    MapCell(g_levelMap, 12, 11)[2] = 3;
    MapCell(g_levelMap, 13, 10)[2] = 4;
    MapCell(g_levelMap, 12, 9)[2] = 5;
    std::vector<std::vector<uint8_t>> views;
    for (int set : {-1, 0, 1, 2}) {
        g_wallSet = static_cast<int16_t>(set);
        Load3DTileSet(set);
        g_workPalette.fill(0);
        ApplyWallSetPalette();
        g_viewPaletteSet = 0;
        Draw3DView(1);
        std::vector<uint8_t> view;
        for (int y = 7; y <= 280; ++y)
            for (int x = 233; x <= 526; ++x) {
                const uint8_t p = Px(x, y);
                ASSERT_TRUE(p >= 70 && p <= 209)
                    << set << ": " << int(p) << " at " << x << "," << y;
                // A range taken from the wrong tile would be magenta.
                ASSERT_NE(kit::ShownRgb(x, y), 0xFF00FFu) << set << " at " << x << "," << y;
                view.push_back(p);
            }
        views.push_back(view);
    }
    for (size_t a = 0; a < views.size(); ++a)
        for (size_t b = a + 1; b < views.size(); ++b) EXPECT_NE(views[a], views[b]);
    EXPECT_EQ(g_exitMessage, nullptr);
}

} // namespace
