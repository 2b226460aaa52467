// Hover labels: where the box goes, what it draws and copies, what it puts back, the long texts
// that must stay on screen and inside the saved block, and suspend/resume around other drawing.
#include "toolkit/ui/hover_label.h"

#include <gtest/gtest.h>

#include <string>

#include "chat_support.h"
#include "toolkit/ui/text.h"

namespace {

using chattest::Grab;
using chattest::Shown;

const std::string kLong(150, 'W');

// Rows 100..399: spot 0 left of column 300, spot 1 right of it; spot 2 below row 400.
int HitTest(int x, int y) {
    if (y >= 400) return 2;
    if (y < 100) return -1;
    return x < 300 ? 0 : 1;
}
const char* Label(int index) {
    if (index == 0) return "Black Smith";
    if (index == 1) return "Exit Portal";
    return kLong.c_str();
}

struct HoverLabels : ::testing::Test {
    std::vector<uint8_t> original;
    void SetUp() override {
        chattest::ResetToolkit(SCR_BLACK_SMITH);
        chattest::FillPattern();
        original = Grab(0, 639, 0, 479);
        SetHoverLabelPair(g_smithHover, HitTest, Label);
    }
    bool BufferIsOriginal() { return Grab(0, 639, 0, 479) == original; }
    // The box of the record against its edges: fill inside, light left and top, dark right and
    // bottom, and white text somewhere.
    void ExpectBoxDrawn(const HoverLabel& r) {
        const int top = r.y - (r.height - 1), right = r.x + r.width - 1;
        EXPECT_EQ(fg_getpixel(r.x, r.y - 5), 253);
        EXPECT_EQ(fg_getpixel(r.x + 3, top), 253);
        EXPECT_EQ(fg_getpixel(right, r.y - 5), 254);
        EXPECT_EQ(fg_getpixel(r.x + 3, r.y), 254);
        EXPECT_EQ(fg_getpixel(r.x + 1, top + 1), 252);
        EXPECT_GT(chattest::CountColour(r.x, right, top, r.y, 255), 10);
        // The display shows the same.
        EXPECT_EQ(Shown(r.x + 3, r.y), 254);
        EXPECT_EQ(Shown(r.x + 3, top), 253);
    }
};

TEST(HoverPlacement, BoxStaysBesideThePointerAndOnScreen) {
    struct Case {
        int mx, my, width, height, screen;
        int x, y;
    };
    const Case cases[] = {
        {100, 200, 60, 13, SCR_BLACK_SMITH, 120, 189},
        {630, 200, 60, 13, SCR_BLACK_SMITH, 579, 189}, // against the right edge
        {100, 5, 60, 13, SCR_BLACK_SMITH, 120, 15},    // bottom row 15 at the top
        {100, 479, 60, 13, SCR_BLACK_SMITH, 120, 468},
        {390, 100, 60, 13, SCR_BATTLE, 337, 89}, // beside the battle grid
        {390, 309, 60, 13, SCR_BATTLE, 337, 298},
        {390, 310, 60, 13, SCR_BATTLE, 410, 299}, // below it the whole width
        {100, 5, 60, 27, SCR_PIGEON_COOP, 120, 29},
        {100, 200, 60, 27, SCR_PIGEON_COOP, 120, 175},
        {100, 479, 60, 27, SCR_PIGEON_COOP, 120, 454},
        {500, 200, 639, 13, SCR_BLACK_SMITH, 0, 189}, // the widest box starts at column 0
    };
    for (const Case& c : cases) {
        const HoverPlace p = PlaceHoverBox(c.mx, c.my, c.width, c.height, c.screen);
        EXPECT_EQ(p.x, c.x) << c.mx << "," << c.my << " on " << c.screen;
        EXPECT_EQ(p.y, c.y) << c.mx << "," << c.my << " on " << c.screen;
    }
    EXPECT_EQ(HoverMaxBoxWidth(13), 639);
    EXPECT_EQ(HoverMaxBoxWidth(27), 12800 / 27);
}

TEST_F(HoverLabels, DrawsMovesBetweenSpotsAndPutsTheBackgroundBack) {
    UpdateHoverLabel(150, 150, &g_smithHover);
    const HoverLabel& r = g_smithHover;
    ASSERT_TRUE(r.visible);
    EXPECT_EQ(g_hoverLabel, &g_smithHover);
    EXPECT_EQ(r.x, 170);
    EXPECT_EQ(r.y, 139);
    EXPECT_EQ(r.height, 13);
    ExpectBoxDrawn(r);
    const int firstWidth = r.width;

    // The same point again draws and copies nothing.
    const uint32_t presents = kit::ShownFrame().presents;
    UpdateHoverLabel(150, 150, &g_smithHover);
    EXPECT_EQ(kit::ShownFrame().presents, presents);

    // To the next spot: the old place is put back on the display too.
    UpdateHoverLabel(350, 150, &g_smithHover);
    EXPECT_EQ(r.x, 370);
    EXPECT_NE(r.width, 0);
    ExpectBoxDrawn(r);
    for (int x = 170; x < 170 + firstWidth; ++x) {
        EXPECT_EQ(fg_getpixel(x, 139), original[139 * 640 + x]) << x;
        EXPECT_EQ(Shown(x, 139), original[139 * 640 + x]) << x;
    }

    // Off every spot: hidden, and the buffer is as it was.
    UpdateHoverLabel(350, 50, &g_smithHover);
    EXPECT_FALSE(r.visible);
    EXPECT_TRUE(BufferIsOriginal());
    EXPECT_EQ(Shown(373, 139), original[139 * 640 + 373]);
}

TEST_F(HoverLabels, RightEdgeAndLongTextStayOnScreenAndInsideTheSavedBlock) {
    UpdateHoverLabel(630, 150, &g_smithHover);
    const HoverLabel& r = g_smithHover;
    EXPECT_EQ(r.x, 639 - r.width);
    ExpectBoxDrawn(r);

    // 150 wide letters would make a box over 1,600 columns wide.
    UpdateHoverLabel(630, 450, &g_smithHover);
    EXPECT_TRUE(r.visible);
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, 639);
    EXPECT_LE(r.width * r.height, kHoverBackgroundBytes);
    ExpectBoxDrawn(r);
    EraseHoverLabel();
    EXPECT_FALSE(r.visible);
    EXPECT_TRUE(BufferIsOriginal());
}

TEST_F(HoverLabels, InactiveApplicationDrawsNothing) {
    g_appActive = 0;
    UpdateHoverLabel(150, 150, &g_smithHover);
    EXPECT_FALSE(g_smithHover.visible);
    EXPECT_EQ(g_hoverLabel, &g_smithHover);
    EXPECT_TRUE(BufferIsOriginal());
}

TEST_F(HoverLabels, ResumedLabelSitsOnTheNewDrawingAndErasingLeavesIt) {
    UpdateHoverLabel(150, 150, &g_smithHover);
    const HoverLabel& r = g_smithHover;
    const int top = r.y - 12, right = r.x + r.width - 1;
    const auto label = Grab(r.x, right, top, r.y);

    SuspendHoverLabel();
    EXPECT_TRUE(HoverSuspended());
    EXPECT_TRUE(BufferIsOriginal());
    SuspendHoverLabel(); // a second suspend does nothing
    fg_setcolor(7);
    fg_rect(100, 400, 100, 200);
    ResumeHoverLabel();
    EXPECT_FALSE(HoverSuspended());
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(Grab(r.x, right, top, r.y), label);
    ResumeHoverLabel(); // nothing open: nothing happens
    EXPECT_EQ(Grab(r.x, right, top, r.y), label);

    EraseHoverLabel();
    EXPECT_EQ(chattest::CountColour(r.x, right, top, r.y, 7), r.width * 13);
}

// The pigeon coop's letter tips: two lines, the subject another player's text.
bool g_emptySender = false;
int LetterAt(int x, int /*y*/) { return x < 320 ? 4 : -1; }
void FormatTip(int letter) {
    ASSERT_EQ(letter, 4);
    std::snprintf(g_letterTipSubject.data(), g_letterTipSubject.size(), "%s",
                  std::string(100, 'W').c_str());
    if (!g_emptySender)
        std::snprintf(g_letterTipSender.data(), g_letterTipSender.size(), "From Ann");
}
int CoopHit(int, int y) { return y >= 100 ? 0 : -1; }
const char* CoopLabel(int) { return "Mailbox"; }

TEST_F(HoverLabels, LetterTipIsClippedToTheSavedBlockAndAnEmptySenderHidesIt) {
    g_currentScreen = SCR_PIGEON_COOP;
    SetHoverLabelPair(g_coopHover, CoopHit, CoopLabel);
    SetLetterTipFunctions(LetterAt, FormatTip);
    const HoverLabel& r = g_coopHover;

    UpdateMailHoverLabel(300, 200, &g_coopHover);
    ASSERT_TRUE(r.visible);
    EXPECT_EQ(r.height, 27);
    EXPECT_LE(r.width, kHoverBackgroundBytes / 27);
    EXPECT_GE(r.x, 0);
    EXPECT_EQ(r.y, 175);
    ExpectBoxDrawn(r);

    // No letter there: hidden and put back.
    UpdateMailHoverLabel(400, 200, &g_coopHover);
    EXPECT_FALSE(r.visible);
    EXPECT_TRUE(BufferIsOriginal());

    g_emptySender = true;
    UpdateMailHoverLabel(301, 200, &g_coopHover);
    EXPECT_FALSE(r.visible);
    EXPECT_TRUE(BufferIsOriginal());
    g_emptySender = false;

    // Outside the letter area the coop's one-line labels apply.
    UpdateMailHoverLabel(300, 200, &g_coopHover);
    UpdateMailHoverLabel(300, 50, &g_coopHover);
    EXPECT_FALSE(r.visible);
    EXPECT_TRUE(BufferIsOriginal());
}

} // namespace
