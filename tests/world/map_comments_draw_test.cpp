// Drawing and hit-testing the comments of one map.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/fg.h"
#include "toolkit/ui/text.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"
#include "world/viewer/map_comments_draw.h"

namespace {

uint8_t Px(int x, int y) { return kit::BufferPixels()[size_t(y) * 640 + x]; }

int CountInBox(int minx, int maxx, int miny, int maxy, uint8_t colour) {
    int n = 0;
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) n += Px(x, y) == colour;
    return n;
}

class MapCommentDraw : public ::testing::Test {
protected:
    void SetUp() override {
        kit::ResetKit();
        CreateInterfaceFonts();
        fg_setcolor(100);
        fg_fillpage();
        g_mapComments.count = 0;
        g_charMapId = 5;
        g_gameModule.header.moduleId = 7;
    }
};

TEST_F(MapCommentDraw, LeadersUnderLabelsOnlyForTheCurrentMap) {
    // 0: anchor left of and below the label; 1: anchor below the label, within its width; 2:
    // another character's; 3: another map's.
    ASSERT_EQ(AddMapComment(2, 1, 40, 200, 100, 150, "Stairs"), 1);
    const int w = MapCommentLabelWidth(0);
    ASSERT_GT(w, 10);
    const int w1 = GetTextWidth(g_fontSmall, "Trap here", -1);
    const int middle = 300 + w1 / 2;
    ASSERT_EQ(AddMapComment(2, 4, middle, 290, 300, 250, "Trap here"), 1);
    ASSERT_EQ(AddMapComment(2, 4, 400, 400, 400, 420, "Gone"), 1);
    g_mapComments.records[2].charId = 6;
    ASSERT_EQ(AddMapComment(3, 4, 400, 50, 400, 70, "Elsewhere"), 1);
    DrawMapComments(2, 0);

    // The anchor dot and its outline.
    EXPECT_EQ(Px(40, 200), 251);
    EXPECT_EQ(Px(43, 200), 0);
    // The leader runs to the label's lower-left corner (100, 150): its middle is on it.
    EXPECT_EQ(Px(70, 175), 251);
    // The label in colour 51 with its shadow in 0, within the box.
    SIZE size;
    GetTextExtent(g_fontSmall, "Stairs", 6, &size);
    EXPECT_GT(CountInBox(100, 100 + w, 150 - size.cy, 150, 51), 5);
    EXPECT_GT(CountInBox(101, 101 + w, 151 - size.cy, 151, 0), 5);
    // Within the box's width the leader meets the box's middle: straight up to its bottom edge.
    EXPECT_EQ(MapCommentLabelWidth(1), w1);
    for (int y = 252; y < 287; y += 5) EXPECT_EQ(Px(middle, y), 251) << y;
    EXPECT_EQ(Px(middle - 2, 270), 100);
    EXPECT_GT(CountInBox(300, 300 + w1, 250 - size.cy, 250, 255), 5);
    // Other characters' and maps' comments are not drawn.
    EXPECT_EQ(Px(400, 400), 100);
    EXPECT_EQ(Px(400, 50), 100);
}

TEST_F(MapCommentDraw, EveryLabelLiesOverEveryLeader) {
    // The first comment's label sits across the second one's leader.
    ASSERT_EQ(AddMapComment(2, 4, 300, 100, 50, 185, "WWWWWW"), 1);
    std::vector<int> label;
    DrawMapComments(2, 0);
    for (int y = 160; y <= 190; ++y)
        for (int x = 50; x <= 120; ++x)
            if (Px(x, y) == 255) label.push_back(y * 640 + x);
    ASSERT_GT(label.size(), 20u);
    fg_setcolor(100);
    fg_fillpage();
    ASSERT_EQ(AddMapComment(2, 1, 20, 200, 130, 150, "Far"), 1);
    DrawMapComments(2, 0);
    int crossed = 0;
    for (int y = 160; y <= 190; ++y)
        for (int x = 50; x <= 120; ++x) crossed += Px(x, y) == 251;
    EXPECT_GT(crossed, 0); // the leader does pass through the label's area
    for (int at : label) EXPECT_EQ(Px(at % 640, at / 640), 255) << at;
}

TEST_F(MapCommentDraw, HitTestPicksTheFirstLabelInTableOrder) {
    ASSERT_EQ(AddMapComment(2, 0, 0, 0, 100, 100, "First label"), 1);
    ASSERT_EQ(AddMapComment(2, 0, 0, 0, 110, 105, "Second label"), 1);
    ASSERT_EQ(AddMapComment(2, 0, 0, 0, 300, 300, "Another"), 1);
    g_mapComments.records[2].charId = 99;
    SIZE size;
    GetTextExtent(g_fontSmall, "First label", 11, &size);
    const int w = MapCommentLabelWidth(0);
    EXPECT_EQ(FindMapCommentAt(2, 115, 100), 0); // in both: the earlier wins
    EXPECT_EQ(FindMapCommentAt(2, 100 + w + 2, 104), 1);
    EXPECT_EQ(FindMapCommentAt(2, 100, 100 - size.cy), 0); // edges belong to the box
    EXPECT_EQ(FindMapCommentAt(2, 100 + w, 100), 0);
    EXPECT_EQ(FindMapCommentAt(2, 99, 100), -1);
    EXPECT_EQ(FindMapCommentAt(2, 100, 101 + 5), -1);
    EXPECT_EQ(FindMapCommentAt(3, 115, 100), -1);
    EXPECT_EQ(FindMapCommentAt(2, 305, 298), -1); // another character's
}

} // namespace
