/*
 * Checks the screen drawing layer against the headless platform, by comparing exact palettes,
 * pixels, queued rectangles and window messages with worked-out values. The fixture resets the kit
 * and the globals that tests share, then attaches a display backend that records palette changes,
 * so a fade can be examined step by step. Drawing tests paint the buffer through the fg calls,
 * save or queue a part of it, and read back either the buffer or the shown frame. The input tests
 * instead post headless mouse and key events and look at what remains in the message queue.
 */
#include "common/program.h"
#include "fixture.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"

#include <cstring>
#include <vector>

namespace {

// Keeps every palette the display was given.
struct PaletteRecorder : kit::DisplayBackend {
    std::vector<std::array<uint8_t, 768>> palettes;
    uint32_t lastVersion = 0;
    void Present(const kit::DisplayFrame& frame, const kit::Rect&) override {
        // Only a new version adds an entry, so presents that merely update pixels do not disturb
        // the count, and the size of the list can be read as the number of fade steps.
        if (frame.paletteVersion != lastVersion) palettes.push_back(frame.palette);
        lastVersion = frame.paletteVersion;
    }
};

struct ScreenTest : ::testing::Test {
    PaletteRecorder recorder;
    void SetUp() override {
        headless::Install();
        kit::ResetKit();
        g_exitMessage = nullptr;
        g_chatEntryOpen = 0;
        g_blitCount = 0;
        // Taken after the kit reset and before the recorder is attached, so the palette already on
        // display is not recorded as a change.
        recorder.lastVersion = kit::ShownFrame().paletteVersion;
        kit::SetDisplayBackend(&recorder);
    }
    // The recorder is a member of the fixture and dies with it, so the display must let go of the
    // pointer first.
    void TearDown() override { kit::SetDisplayBackend(nullptr); }
};

std::array<uint8_t, 768> Filled(uint8_t v) {
    std::array<uint8_t, 768> p;
    p.fill(v);
    return p;
}

TEST_F(ScreenTest, InstallUiColorsWritesOnlyTheInterfaceEntries) {
    for (int i = 0; i < 768; ++i) g_workPalette[i] = static_cast<uint8_t>(i * 7);
    const auto before = g_workPalette;
    InstallUiColors();
    // The interface colours are entries 244 to 255, three bytes each, so the first 732 of the 768
    // bytes must stay as they were.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 244 * 3, g_workPalette.begin()));
    const uint8_t expect[12][3] = {{74, 180, 168}, {184, 61, 88},   {195, 58, 21}, {20, 193, 62},
                                   {211, 170, 93}, {189, 115, 57},  {0, 0, 0},     {252, 232, 0},
                                   {144, 64, 28},  {228, 168, 100}, {96, 36, 8},   {255, 255, 255}};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(0, std::memcmp(&g_workPalette[(244 + i) * 3], expect[i], 3)) << 244 + i;
    EXPECT_TRUE(recorder.palettes.empty()); // the display is not touched
}

TEST_F(ScreenTest, FadesTakeTheirStepsAndEndExactlyOnTheTarget) {
    auto target = Filled(255);
    target[0] = 200;
    target[1] = 1;
    // There are 200 steps, and step n has the level 4096 * n / 200, cut to a whole number. Step
    // 100 gives 2048, and 200 * 2048 / 4096 = 100. Step 1 gives 20, and 255 * 20 / 4096 is cut to
    // 1. The last step reaches 4096, which returns the target without rounding loss.
    FadeFromBlack(1, target.data());
    ASSERT_EQ(recorder.palettes.size(), 200u);
    EXPECT_EQ(recorder.palettes.back(), target);
    EXPECT_EQ(recorder.palettes[99][0], 100); // 200 x 4096 x 2048 / 2^24
    EXPECT_EQ(recorder.palettes[0][2], 1);    // 255 x 4096 x 20 / 2^24

    recorder.palettes.clear();
    // Starts from the palette the first fade left behind, so entry values of 200 and 255 are
    // expected again. The first step takes 255 down by 1 to 254, and the hundredth takes 200 down
    // to 100.
    FadeToBlack(2);
    ASSERT_EQ(recorder.palettes.size(), 200u);
    EXPECT_EQ(recorder.palettes.back(), Filled(0));
    EXPECT_EQ(recorder.palettes[0][2], 254);
    EXPECT_EQ(recorder.palettes[99][0], 100);
}

TEST_F(ScreenTest, FadeToGreyEndsOnTheGreyOfEachEntry) {
    std::array<uint8_t, 768> start{};
    for (int e = 0; e < 256; ++e) {
        start[e * 3] = 255;
        start[e * 3 + 1] = static_cast<uint8_t>(e);
        start[e * 3 + 2] = 0;
    }
    // Entry 0 has the mean (30 + 60 + 90) / 3 = 60, so one component rises, one stays and one
    // falls during the fade.
    start[0] = 30, start[1] = 60, start[2] = 90;
    fg_setdacs(0, 256, start.data());
    recorder.palettes.clear();
    FadeToGrey(1);
    ASSERT_EQ(recorder.palettes.size(), 100u);
    // Index 49 is the fiftieth of 100 steps, halfway: 30 has moved to 45 and 90 to 75 on the way
    // to 60.
    const auto& mid = recorder.palettes[49];
    EXPECT_EQ(mid[0], 45);
    EXPECT_EQ(mid[1], 60);
    EXPECT_EQ(mid[2], 75);
    const auto& end = kit::ShownFrame().palette;
    EXPECT_EQ(end[0], 60);
    EXPECT_EQ(end[1], 60);
    EXPECT_EQ(end[2], 60);
    for (int e = 1; e < 256; ++e) {
        const int g = (255 + e) / 3;
        ASSERT_EQ(end[e * 3], g);
        ASSERT_EQ(end[e * 3 + 1], g);
        ASSERT_EQ(end[e * 3 + 2], g);
    }
}

TEST_F(ScreenTest, SlowFadesWaitOnTheClock) {
    const uint64_t start = headless::NowMs();
    FadeToBlack(5); // 1 ms a step
    // 200 steps have 199 gaps between them, so the bound holds whether or not the fade also waits
    // after its last step. The grey fade's 99 gaps of 24 ms are counted the same way.
    EXPECT_GE(headless::NowMs() - start, 199u);
    const uint64_t grey = headless::NowMs();
    FadeToGrey(3); // 24 ms a step
    EXPECT_GE(headless::NowMs() - grey, 99u * 24);
}

TEST_F(ScreenTest, RestoreScreenBoxPutsBackColumnsAndRowsWithoutTheFarEdges) {
    fg_setcolor(7);
    fg_fillpage();
    SaveScreen();
    EXPECT_EQ(g_savedScreen[0], 7);
    fg_erase();
    RestoreScreenBox(100, 200, 50, 80);
    int restored = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The box is given as minx, maxx, miny, maxy, but column 200 and row 50 are left out:
            // the right and top edges are exclusive, the left and bottom ones inclusive.
            const bool inside = x >= 100 && x <= 199 && y >= 51 && y <= 80;
            ASSERT_EQ(fg_getpixel(x, y), inside ? 7 : 0) << x << "," << y;
            restored += inside;
        }
    EXPECT_EQ(restored, 100 * 30);
    // Outside the screen nothing is read or written.
    RestoreScreenRect(-50, 600, 800, 900);
    // This rectangle reaches past the screen on all sides, so after clipping it restores
    // everything, including the corner that the box above left erased.
    EXPECT_EQ(fg_getpixel(0, 0), 7);
    PutScreenRect(0, 479, 640, 480, nullptr);
}

// A cell's rectangle put back column for column, whatever its width and where the left edge
// cuts it.
TEST_F(ScreenTest, RestoredRectanglesOfEveryWidthArePixelExact) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The colours run from 1 to 250 and never hit 0, the erased colour, so a pixel that
            // was not restored cannot pass for a restored one. Neighbouring columns differ too,
            // which shows a copy shifted by one.
            fg_setcolor((x * 3 + y * 5) % 250 + 1);
            fg_point(x, y);
        }
    SaveScreen();
    for (const int w : {5, 12, 16, 17, 34, 66, 102, 128, 130}) {
        // The left edges cover a rectangle cut by three columns, one flush with the left side, one
        // at an odd column and one flush with the right side.
        for (const int left : {-3, 0, 41, 640 - w}) {
            fg_erase();
            // The second argument is the bottom row and the rectangle extends upwards: height 9 at
            // row 300 covers rows 292 to 300. The check below also looks at rows just outside.
            RestoreScreenRect(left, 300, w, 9);
            for (int y = 290; y <= 301; ++y)
                for (int x = 0; x < 640; ++x) {
                    const bool inside = x >= left && x < left + w && y > 300 - 9 && y <= 300;
                    ASSERT_EQ(fg_getpixel(x, y), inside ? (x * 3 + y * 5) % 250 + 1 : 0)
                        << "width " << w << " at " << left << ": " << x << "," << y;
                }
        }
    }
}

TEST_F(ScreenTest, SavedScreenIsInTheKitsImageOrder) {
    fg_setcolor(3);
    fg_point(5, 479);
    fg_setcolor(4);
    fg_point(6, 0);
    SaveScreen();
    // The image starts with the bottom row, so the pixel at (5, 479) is at index 5 and one in row
    // 0 lies in the last 640 bytes.
    EXPECT_EQ(g_savedScreen[5], 3);
    EXPECT_EQ(g_savedScreen[479 * 640 + 6], 4);
    std::vector<uint8_t> own(640 * 480);
    GrabScreen(own.data());
    fg_erase();
    // Since the right and top edges are exclusive, the whole screen needs 640 and -1 here; 639 and
    // 0 would lose a column and a row.
    PutScreenBox(0, 640, -1, 479, own.data());
    EXPECT_EQ(fg_getpixel(5, 479), 3);
    EXPECT_EQ(fg_getpixel(6, 0), 4);
}

TEST_F(ScreenTest, ScratchBufferHasOneHolder) {
    EXPECT_EQ(g_scratchBuffer, nullptr);
    AllocScratchBuffer(kScratchScreenSize);
    ASSERT_NE(g_scratchBuffer, nullptr);
    g_scratchBuffer[kScratchScreenSize - 1] = 1;
    // Asking again without freeing replaces the buffer and its recorded size. Writing the last
    // byte after each request touches the full length asked for.
    AllocScratchBuffer(kScratchBattleSize);
    EXPECT_EQ(ScratchBufferSize(), kScratchBattleSize);
    g_scratchBuffer[kScratchBattleSize - 1] = 1;
    FreeScratchBuffer();
    EXPECT_EQ(g_scratchBuffer, nullptr);
    EXPECT_EQ(ScratchBufferSize(), 0);
}

TEST_F(ScreenTest, QueueClippedRectClampsAndDropsThinRectangles) {
    struct Case {
        int minx, maxx, miny, maxy;
        int count;
        BlitRect first;
    } cases[] = {
        {-20, 700, 10, 10, 0, {}},
        {0, 700, -5, 600, 1, {0, 639, 0, 479}},
        {10, 11, 10, 11, 1, {10, 11, 10, 11}},
        {10, 10, 10, 20, 0, {}},
        {700, 800, 0, 100, 0, {}},
    };
    for (const auto& c : cases) {
        g_blitCount = 0;
        // Coordinates are inclusive and clamped to 0..639 and 0..479 before the size test. A
        // rectangle needs maxx > minx and maxy > miny: 10..11 is kept, 10..10 is dropped, and
        // 700..800 collapses to nothing after clamping.
        QueueClippedRect(c.minx, c.maxx, c.miny, c.maxy);
        ASSERT_EQ(g_blitCount, c.count) << c.minx << " " << c.maxx;
        // A dropped rectangle leaves the list slot unwritten, so its contents mean nothing when
        // the count is 0.
        if (c.count) {
            EXPECT_EQ(g_blitList[0].minx, c.first.minx);
            EXPECT_EQ(g_blitList[0].maxx, c.first.maxx);
            EXPECT_EQ(g_blitList[0].miny, c.first.miny);
            EXPECT_EQ(g_blitList[0].maxy, c.first.maxy);
        }
    }
}

TEST_F(ScreenTest, QueueClippedRectKeepsClearOfTheOpenChatEntry) {
    // The pop-up covers x 61..262, y 53..144.
    g_chatEntryOpen = 1;
    // The corners inside the pop-up decide the split. With one inside, the first piece is the
    // full-height strip beside the pop-up and the second is what lies above or below it: 100..300
    // by 100..200 becomes 262..300 by 100..200, then 100..262 by 145..200. With two inside, one
    // piece remains, and with four, none. A rectangle surrounding the pop-up has no corner inside
    // and is queued whole.
    struct Case {
        const char* what;
        BlitRect in;
        std::vector<BlitRect> out;
    } cases[] = {
        {"no corner inside", {300, 400, 0, 100}, {{300, 400, 0, 100}}},
        {"around the pop-up", {0, 639, 0, 479}, {{0, 639, 0, 479}}},
        {"top-left", {100, 300, 100, 200}, {{262, 300, 100, 200}, {100, 262, 145, 200}}},
        {"top-right", {0, 100, 100, 200}, {{0, 60, 100, 200}, {61, 100, 145, 200}}},
        {"bottom-left", {100, 300, 0, 100}, {{262, 300, 0, 100}, {100, 262, 0, 53}}},
        {"bottom-right", {0, 100, 0, 100}, {{0, 60, 0, 100}, {61, 100, 0, 53}}},
        {"both right", {0, 100, 60, 100}, {{0, 60, 60, 100}}},
        {"both top", {100, 200, 100, 300}, {{100, 200, 145, 300}}},
        {"both left", {100, 300, 60, 100}, {{262, 300, 60, 100}}},
        {"both bottom", {100, 200, 0, 100}, {{100, 200, 0, 53}}},
        {"inside", {100, 200, 60, 100}, {}},
        {"the pop-up itself", {61, 262, 53, 144}, {}},
    };
    for (const auto& c : cases) {
        g_blitCount = 0;
        QueueClippedRect(c.in.minx, c.in.maxx, c.in.miny, c.in.maxy);
        ASSERT_EQ(g_blitCount, static_cast<int>(c.out.size())) << c.what;
        for (size_t i = 0; i < c.out.size(); ++i) {
            const BlitRect& r = g_blitList[i];
            EXPECT_EQ((std::array{r.minx, r.maxx, r.miny, r.maxy}),
                      (std::array{c.out[i].minx, c.out[i].maxx, c.out[i].miny, c.out[i].maxy}))
                << c.what << " #" << i;
        }
    }
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(ScreenTest, The211thRectangleEndsTheProgramOnce) {
    // The fixture does not reset this counter, so the test compares against its value at the
    // start.
    const int quits = g_quitGameCount;
    for (int i = 0; i < kMaxBlitRects; ++i) QueueBlitRect(i, i + 1, 0, 1);
    EXPECT_EQ(g_exitMessage, nullptr);
    QueueBlitRect(0, 1, 0, 1);
    ASSERT_NE(g_exitMessage, nullptr);
    EXPECT_STREQ(g_exitMessage, "Blit list exceded maximums.");
    EXPECT_EQ(g_quitGameCount, quits + 1);
    // The rectangle that did not fit is not stored, so the count stays within the list.
    EXPECT_EQ(g_blitCount, kMaxBlitRects);
    // An exit already under way is not started again.
    QueueBlitRect(0, 1, 0, 1);
    EXPECT_EQ(g_quitGameCount, quits + 1);
}

TEST_F(ScreenTest, FlushBlitListPastesEachRectangleInPlace) {
    fg_setcolor(9);
    fg_fillpage();
    QueueBlitRect(10, 20, 30, 40);
    QueueBlitRect(600, 639, 470, 479);
    FlushBlitList();
    EXPECT_EQ(g_blitCount, 0);
    const auto& px = kit::ShownFrame().pixels;
    // Both edges of a queued rectangle are pasted: row 40 arrives and row 41 does not. The shown
    // frame has its top row first, unlike the saved screen.
    EXPECT_EQ(px[30 * 640 + 10], 9);
    EXPECT_EQ(px[40 * 640 + 20], 9);
    EXPECT_EQ(px[41 * 640 + 20], 0);
    EXPECT_EQ(px[479 * 640 + 639], 9);
    EXPECT_EQ(px[0], 0);
}

TEST_F(ScreenTest, FlushInputMessagesDropsClicksAndKeysButKeepsMovesAndReleases) {
    headless::MouseMove(10, 10);
    headless::Click(20, 20);
    headless::MouseDown(30, 30, true);
    headless::MouseUp(30, 30, true);
    headless::KeyDown(VK_CONTROL);
    headless::KeyPress('A', 'a');
    headless::KeyUp(VK_CONTROL);
    FlushInputMessages();
    std::vector<UINT> left;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg.message);
    // No region holds a mouse button here, so the button releases go along with the presses. The
    // two key releases left are those of A and Control.
    for (UINT m : left) {
        EXPECT_TRUE(m == WM_MOUSEMOVE || m == WM_KEYUP || m == WM_SYSKEYUP) << std::hex << m;
    }
    EXPECT_NE(std::find(left.begin(), left.end(), WM_MOUSEMOVE), left.end());
    EXPECT_EQ(std::count(left.begin(), left.end(), WM_KEYUP), 2);
}

TEST_F(ScreenTest, ReleaseOfAPressARegionHoldsSurvivesTheFlush) {
    ClearMouseRegions();
    const int slot = RegisterMouseRegion(0, 100, 0, 100, 3, nullptr);
    ASSERT_EQ(slot, 0);
    // The press is dispatched directly and not posted, so the region already holds the left button
    // when the queue is flushed. Its release must survive even at (300, 300), outside the region,
    // while the right button's press and release are dropped.
    DispatchMouseRegions(nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 50));
    headless::MouseUp(300, 300);
    headless::MouseDown(300, 300, true);
    headless::MouseUp(300, 300, true);
    FlushInputMessages();
    MSG msg;
    std::vector<UINT> left;
    // The filter range takes in the left and right button messages but not mouse moves, which the
    // flush keeps and which would upset the comparison.
    while (PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_RBUTTONUP, PM_REMOVE))
        left.push_back(msg.message);
    EXPECT_EQ(left, std::vector<UINT>{WM_LBUTTONUP});
}

TEST_F(ScreenTest, PrintShadowTextDrawsABlackShadowOneDownAndRight) {
    CreateInterfaceFonts();
    fg_setcolor(9);
    fg_fillpage();
    PrintShadowText("Select A Purchase:", 251, 100, 100);
    int text = 0, shadow = 0;
    // The outermost pixels are skipped so that the diagonal neighbours read below stay on the
    // screen.
    for (int y = 1; y < 479; ++y)
        for (int x = 1; x < 639; ++x) {
            const int p = fg_getpixel(x, y);
            if (p == 251) {
                ++text;
                const int below = fg_getpixel(x + 1, y + 1);
                ASSERT_TRUE(below == 0 || below == 251) << x << "," << y;
                ASSERT_GE(x, 100);
                ASSERT_LE(y, 100);
            } else if (p == 0) {
                ++shadow;
                ASSERT_EQ(fg_getpixel(x - 1, y - 1), 251) << x << "," << y;
            } else {
                ASSERT_EQ(p, 9);
            }
        }
    // Without these minimums the loop would also pass if no text had been drawn at all.
    EXPECT_GT(text, 50);
    EXPECT_GT(shadow, 10);
    EXPECT_EQ(fg_getcolor(), 251);
}

TEST_F(ScreenTest, WindowsCursorCountIsSetNotCounted) {
    HideWinCursor();
    HideWinCursor();
    HideWinCursor();
    // Windows shows the cursor while its display count is 0 or more. Three hides must leave -1 and
    // not -3, so that a single show is enough to bring the cursor back.
    EXPECT_EQ(headless::CursorDisplayCount(), -1);
    ShowWinCursor();
    EXPECT_EQ(headless::CursorDisplayCount(), 0);
    EXPECT_TRUE(headless::CursorVisible());
    ShowWinCursor();
    EXPECT_EQ(headless::CursorDisplayCount(), 0);
    HideWinCursor();
    EXPECT_FALSE(headless::CursorVisible());
}

} // namespace
