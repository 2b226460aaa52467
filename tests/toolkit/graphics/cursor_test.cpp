/*
 * Exercises the software mouse cursor and the mouse regions. The cursor tests compare two
 * surfaces: fg_getpixel reads the drawing buffer, while Shown reads what was last put on the
 * display, and the cursor should appear on the display without staying in the buffer. CursorTest
 * needs the headless platform and the kit set up before the cursor is initialised. The region
 * tests skip the platform and hand messages straight to DispatchMouseRegions, with Record noting
 * the slot and state that were in force during the callback.
 */
#include "common/program.h"
#include "fixture.h"
#include "lib/assets.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"

namespace {

// Reads the display and not the buffer, with rows of 640 pixels from the top. Coordinates are not
// checked.
int Shown(int x, int y) { return kit::ShownFrame().pixels[y * 640 + x]; }

struct CursorTest : ::testing::Test {
    int32_t archive = 0;
    void SetUp() override {
        headless::Install();
        kit::ResetKit();
        // The hook takes over a position only while the application is active.
        g_appActive = 1;
        const std::string dir = ScratchDir();
        assetgen::AssetSet set;
        assetgen::AddGraphicsAssets(set);
        set.Archive("GEN.RES").WriteFile(dir + "/GEN.RES");
        archive = OpenResourceFile((dir + "/GEN.RES").c_str());
        ASSERT_NE(archive, 0);
        // A buffer that is not blank, so that a leftover cursor would show.
        for (int y = 0; y < 480; ++y) {
            // Rows get the colours 1 to 200, so row 0 is 1, row 32 is 33 and row 200 is 1 again.
            // None of them is 250 or 255, the cursor's own colours, or the 222 used near the edge.
            fg_setcolor(1 + y % 200);
            fg_rect(0, 639, y, y);
        }
        // Makes display and buffer equal at the start, so a later difference comes from the test.
        // The cursor is initialised only afterwards, which lets a test check that loading it left
        // the buffer intact.
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        InitMouseCursor(archive, nullptr);
    }
    void TearDown() override { ShutdownMouseCursor(); }
};

TEST_F(CursorTest, LoadsThePictureAndLeavesTheBufferAsItWas) {
    EXPECT_EQ(fg_getpixel(0, 0), 1);
    // Row 32 was painted with 1 + 32 = 33, so loading the 32-pixel-wide picture left no trace
    // here.
    EXPECT_EQ(fg_getpixel(31, 32), 33);
    // The image is 32 pixels wide with its rows stored bottom first, so the picture's row r,
    // counted from 1, is stored row 32 - r. Stored row 29 is therefore row 3.
    const auto& img = MouseCursorImage();
    // Kit order: the last stored row is the picture's row 1, the arrow's tip.
    EXPECT_EQ(img[31 * 32 + 0], 250);
    EXPECT_EQ(img[31 * 32 + 1], 0);
    EXPECT_EQ(img[30 * 32 + 1], 250);
    EXPECT_EQ(img[29 * 32 + 1], 255);
    EXPECT_EQ(img[0], 0); // the row below the picture is transparent
}

TEST_F(CursorTest, MovesAreDrawnOnTheDisplayOnly) {
    const std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    ShowMouseCursor(1);
    headless::MouseMove(100, 100); // through the hook
    // The picture's row 1 appears one line below the mouse position: the tip is at y 101 for a
    // mouse at 100, and row 3 is at 103. The line at 100 itself keeps its background.
    EXPECT_EQ(Shown(100, 101), 250);
    EXPECT_EQ(Shown(101, 103), 255);
    EXPECT_EQ(Shown(100, 100), fg_getpixel(100, 100));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), kit::BufferPixels().begin()));
    int x, y;
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);

    // The count of presents shows whether anything reached the display, even if the pixels would
    // have come out the same.
    const uint32_t presents = kit::ShownFrame().presents;
    MoveMouseCursor(100, 100); // same place: nothing drawn
    EXPECT_EQ(kit::ShownFrame().presents, presents);

    MoveMouseCursor(300, 300); // the old place is repainted from the buffer
    EXPECT_EQ(Shown(101, 103), fg_getpixel(101, 103));
    EXPECT_EQ(Shown(301, 303), 255);

    // Hiding repaints the cursor's place from the buffer, just as a move does for the old place.
    ShowMouseCursor(0);
    EXPECT_EQ(Shown(301, 303), fg_getpixel(301, 303));
    EXPECT_FALSE(IsMouseCursorShown());
}

TEST_F(CursorTest, NearTheRightEdgeTheCursorIsClippedAndTheBlocksStartAt608) {
    ShowMouseCursor(1);
    // Colour 222 goes into the buffer only. Where it turns up on the display, the cursor's paste
    // has covered that column, so it measures the extent of the paste.
    fg_setcolor(222);
    fg_rect(600, 639, 200, 240); // not on the display yet
    MoveMouseCursor(630, 200);
    EXPECT_EQ(Shown(630, 201), 250);
    // From x 630 only ten of the 32 columns fit. The last one, 639, must still be drawn.
    EXPECT_EQ(Shown(639, 211), 255);
    EXPECT_EQ(Shown(607, 220), 222); // the paste starts one column left of 608
    // Column 606 still shows the row colour from the setup, 1 + 220 % 200 = 21, so the paste did
    // not reach it.
    EXPECT_NE(Shown(606, 220), 222);
    EXPECT_EQ(fg_getpixel(639, 210), 222); // the buffer got its block back
}

TEST_F(CursorTest, OverlayShowsTheCursorInAPasteAndLeavesTheBufferIdentical) {
    ShowMouseCursor(1);
    MoveMouseCursor(200, 150);
    const std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    // The buffer is changed after the cursor was placed, so the overlay has to save what is there
    // now and not what lay under the cursor when it moved.
    fg_setcolor(5);
    fg_fillpage();
    const std::vector<uint8_t> filled(kit::BufferPixels().begin(), kit::BufferPixels().end());
    // The overlay puts the cursor into the buffer, the paste carries it to the display, and the
    // end call restores the buffer. A paste outside the pair would not show the cursor.
    BeginCursorOverlay();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    EndCursorOverlay();
    EXPECT_TRUE(std::equal(filled.begin(), filled.end(), kit::BufferPixels().begin()));
    EXPECT_EQ(Shown(201, 153), 255);
    EXPECT_EQ(Shown(0, 0), 5);
    // Clipped at the corner too.
    MoveMouseCursor(639, 479);
    BeginCursorOverlay();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    EndCursorOverlay();
    EXPECT_TRUE(std::equal(filled.begin(), filled.end(), kit::BufferPixels().begin()));
    (void)before;
}

TEST_F(CursorTest, NoOverlayBeforeThePositionIsKnown) {
    ShowMouseCursor(1);
    const std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    // The cursor is on, but no move has come in yet. The begin call must draw nothing, and the end
    // call must not restore a block that was not saved.
    BeginCursorOverlay();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), kit::BufferPixels().begin()));
    EndCursorOverlay();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), kit::BufferPixels().begin()));
}

TEST_F(CursorTest, HookSwallowsMovesUnlessPassThroughIsOn) {
    MOUSEHOOKSTRUCT event;
    event.pt = {50, 60};
    // A result other than 0 from a mouse hook keeps the message from the window, so the 1 means
    // the move was swallowed.
    EXPECT_EQ(MouseHookProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&event)), 1);
    SetMouseMovePassThrough(1);
    // The place differs from the first event, so the position read below can only come from the
    // move that was passed on.
    event.pt = {51, 60};
    EXPECT_EQ(MouseHookProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&event)), 0);
    EXPECT_EQ(MouseHookProc(HC_ACTION, WM_LBUTTONDOWN, reinterpret_cast<LPARAM>(&event)), 0);
    int x, y;
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 51);
    EXPECT_EQ(y, 60);
    // While the application is inactive the position is not taken.
    g_appActive = 0;
    event.pt = {70, 80};
    MouseHookProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&event));
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 51);
}

// ---- Mouse regions ----

struct Call {
    // The value of g_activeMouseRegion while the callback ran.
    int slot;
    UINT message;
    intptr_t state;
};
// Global because a region's callback is a plain function without an argument for the test's own
// data.
std::vector<Call> g_calls;

// Reads the active slot and its state inside the callback, since both are reset once the dispatch
// returns.
LRESULT Record(HWND, UINT message, WPARAM, LPARAM) {
    g_calls.push_back({g_activeMouseRegion, message, GetMouseRegionState()});
    return 0;
}

// The region table is global too, so slots registered by an earlier test are cleared first; the
// tests rely on numbering from 0.
struct RegionTest : ::testing::Test {
    void SetUp() override {
        ClearMouseRegions();
        g_calls.clear();
    }
    // Packs the position as a window message carries it, x in the low word and y in the high word.
    // The result is 1 when a region took the message and 0 otherwise.
    int Send(UINT message, int x, int y) {
        return DispatchMouseRegions(nullptr, message, 0, MAKELPARAM(x, y));
    }
};

TEST_F(RegionTest, DispatchTable) {
    // The bounds are given as first and last x, then first and last y.
    const int a = RegisterMouseRegion(10, 50, 10, 50, 3, Record);   // slot 0
    const int b = RegisterMouseRegion(40, 100, 40, 100, 3, Record); // slot 1, overlaps a
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    SetMouseRegionState(a, 111);
    SetMouseRegionState(b, 222);
    // The steps form one sequence, because a press is remembered until its release. After the
    // press at (20, 20) a move at (300, 300) reaches no region, yet the release there still goes
    // to slot 0; a second release finds no press and is not delivered.
    struct Step {
        UINT message;
        int x, y;
        int result;
        int slot; // who got it, -1 none
    } steps[] = {
        {WM_MOUSEMOVE, 10, 10, 1, 0},      {WM_MOUSEMOVE, 50, 50, 1, 0}, // edges included
        {WM_MOUSEMOVE, 45, 45, 1, 0},                                    // lower slot wins
        {WM_MOUSEMOVE, 60, 60, 1, 1},      {WM_MOUSEMOVE, 200, 200, 0, -1},
        {WM_LBUTTONDOWN, 20, 20, 1, 0},    {WM_MOUSEMOVE, 300, 300, 0, -1},
        {WM_LBUTTONUP, 300, 300, 1, 0}, // the release goes to the press's region
        {WM_LBUTTONUP, 20, 20, 0, -1},  // no press held any more
        {WM_RBUTTONDOWN, 90, 90, 1, 1},    {WM_RBUTTONUP, 0, 0, 1, 1},
        {WM_RBUTTONUP, 90, 90, 0, -1},     {WM_LBUTTONDBLCLK, 20, 20, 0, -1},
        {WM_LBUTTONDOWN, 200, 200, 0, -1},
    };
    for (const auto& s : steps) {
        // Cleared for the step, so the count below covers this message alone.
        g_calls.clear();
        EXPECT_EQ(Send(s.message, s.x, s.y), s.result)
            << std::hex << s.message << std::dec << " " << s.x;
        if (s.slot < 0) {
            EXPECT_TRUE(g_calls.empty());
        } else {
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].slot, s.slot);
            EXPECT_EQ(g_calls[0].message, s.message);
            // The state must be that of the region called, although the callback asks for it
            // without naming a slot.
            EXPECT_EQ(g_calls[0].state, s.slot == 0 ? 111 : 222);
        }
        EXPECT_EQ(g_activeMouseRegion, -1);
    }
    // Outside a callback no region is active and the state reads as 0.
    EXPECT_EQ(GetMouseRegionState(), 0);
}

TEST_F(RegionTest, TwentySlotsMovingAndFreeing) {
    // Slot i covers the single pixel (i, 0), so a position identifies exactly one slot.
    for (int i = 0; i < kMaxMouseRegions; ++i)
        EXPECT_EQ(RegisterMouseRegion(i, i, 0, 0, 3, Record), i);
    // With the table full, registration returns -1 and changes no slot.
    EXPECT_EQ(RegisterMouseRegion(0, 10, 0, 10, 3, Record), -1);
    UnregisterMouseRegion(7);
    EXPECT_EQ(Send(WM_MOUSEMOVE, 7, 0), 0);
    // Slot 7 is the only free one, so the new region must take it over.
    EXPECT_EQ(RegisterMouseRegion(500, 600, 0, 10, 3, Record), 7);
    MoveMouseRegion(7, 1000, 1001, 0, 0);
    EXPECT_EQ(Send(WM_MOUSEMOVE, 1000, 0), 1);
    // Out-of-range slots are ignored.
    UnregisterMouseRegion(-1);
    // The slots are 0 to 19, which makes 20 the first index past the end.
    UnregisterMouseRegion(20);
    MoveMouseRegion(25, 0, 0, 0, 0);
    SetMouseRegionState(99, 1);
}

TEST_F(RegionTest, ACallbackMayUnregisterItsOwnRegion) {
    // Static, so that the lambda can use it without a capture; only a lambda without captures
    // converts to a plain function pointer. It is set before the first message is sent.
    static int slot;
    slot = RegisterMouseRegion(0, 10, 0, 10, 3, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        UnregisterMouseRegion(slot);
        return 0;
    });
    // The message counts as handled even though its region is gone when the callback returns.
    EXPECT_EQ(Send(WM_LBUTTONDOWN, 5, 5), 1);
    EXPECT_EQ(g_mouseRegions[slot].inUse, 0);
    // The press was held by the freed slot, so its release must not be sent there any more.
    EXPECT_EQ(Send(WM_LBUTTONUP, 5, 5), 0);
}

} // namespace
