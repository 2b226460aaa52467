// The message dialog: what it makes of a caller's description, its wrap, the list with an empty
// text, the button's release, the drag and what closing it mid-drag leaves behind.
#include "platform/headless/headless.h"
#include "screen_pixels.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Default handling is enough here: the owner window exists so that the dialog's button messages
// have a queue to land in, where Posted() looks for them.
LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Tests share the globals g_messageDialog, g_defaultDialogDesc and g_dialogLines, so one dialog is
// open at a time and it is closed before the next one is created.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        kit::ResetKit();
        ClearMouseRegions();
        CreateInterfaceFonts();
        // The description has to be reset for every test, because tests edit it and the dialog's
        // constructor writes into it as well.
        SetDefaultDialogDesc();
        // SetUp runs once per test, but registering the same class name a second time in a process
        // fails, hence the static flag.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = "DialogOwner";
            RegisterClass(&wc);
            registered = true;
        }
        owner = CreateWindowEx(0, "DialogOwner", "owner", WS_POPUP, 0, 0, 640, 480, nullptr,
                               nullptr, nullptr, nullptr);
    }
    // Runs even when an ASSERT leaves a test early, and also after tests that have closed the
    // dialog themselves, so closing must tolerate there being none.
    void TearDown() override { CloseMessageDialog(); }

    // The 0 after the text says that it is the message itself; TextFromAFile passes 1 there to
    // have it taken as a path.
    void Open(const char* text) {
        g_messageDialog = new MessageDialog(&g_defaultDialogDesc, text, 0, owner, 0);
        g_messageDialog->Draw();
    }
    // Goes straight to the region dispatcher instead of the message queue, so the effect of a
    // click is complete when this returns.
    static void Send(UINT message, int x, int y) {
        DispatchMouseRegions(nullptr, message, 0,
                             MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // Drains the button messages and returns their wParam values, the button's index. Since they
    // are removed, a call reports just what was posted since the previous one.
    std::vector<WPARAM> Posted() {
        std::vector<WPARAM> out;
        MSG msg;
        while (PeekMessage(&msg, owner, WM_DIALOG_BUTTON, WM_DIALOG_BUTTON, PM_REMOVE))
            out.push_back(msg.wParam);
        return out;
    }
    static std::vector<std::string> Lines(const DialogLineStore& store) {
        std::vector<std::string> out;
        for (int i = 0; i < store.count; ++i) out.emplace_back(store.lines[i].get());
        return out;
    }
    HWND owner = nullptr;
};

// The constructor corrects the caller's own description, not a private copy, which is why the
// checks read g_defaultDialogDesc after opening: two buttons become one and text colour 3 becomes
// 255.
TEST_F(Dialog, OneOkButtonWhateverTheCallerAsked) {
    g_defaultDialogDesc.buttonCount = 2;
    g_defaultDialogDesc.labels[1] = "Cancel";
    g_defaultDialogDesc.textColour = 3;
    Open("Hello");
    EXPECT_EQ(g_messageDialog->ButtonCount(), 1);
    EXPECT_EQ(g_defaultDialogDesc.buttonCount, 1);
    EXPECT_STREQ(g_defaultDialogDesc.labels[0], "OK");
    EXPECT_EQ(g_defaultDialogDesc.textColour, 255);
    EXPECT_EQ(g_defaultDialogDesc.faceColour, 252);
    EXPECT_EQ(g_defaultDialogDesc.lightColour, 254);
    EXPECT_EQ(g_defaultDialogDesc.darkColour, 253);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetFontMetrics(g_defaultDialogDesc.font, &tm));
    EXPECT_EQ(tm.tmHeight, 14);
    // The default rectangle: a title bar of the text height + 28, four whole rows of 18.
    EXPECT_EQ(g_messageDialog->TitleBarHeight(), 42);
    EXPECT_EQ(g_messageDialog->List().Rows(), 4);
    EXPECT_EQ(g_messageDialog->List().BarLeft() - 10 - g_messageDialog->List().TextLeft(), 278);
    // The button is centred in the row below the list.
    const FrameBox& ok = g_messageDialog->Button(0);
    // The default dialog spans columns 50 to 400, so its centre is (50 + 400) / 2 = 225; the
    // tolerance allows for rounding when the button is placed.
    EXPECT_NEAR((ok.Left() + ok.Right()) / 2.0, 225, 1);
    EXPECT_GT(ok.Top(), 204);
    EXPECT_LT(ok.Bottom(), 243);
}

TEST_F(Dialog, WrapTable) {
    // The LOGFONT is static because the lambda returns its address, which must outlive the call.
    // WrapText is not handed this font, so its own measurements must agree with it for the table
    // to hold.
    const HFONT font = CreateFontIndirect([] {
        static LOGFONT lf{};
        lf.lfHeight = 14;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        std::strcpy(lf.lfFaceName, "Arial");
        return &lf;
    }());
    auto width = [&](const std::string& s) {
        return GetTextWidthPx(font, s.c_str(), static_cast<int>(s.size()));
    };
    struct Case {
        std::string text;
        // The wrap width, given as a number of leading characters of the text and turned into
        // pixels below, so the table holds no pixel widths. For "two words" and 6 it is the width
        // of "two wo".
        int fits;
        std::vector<std::string> lines;
    };
    const std::string w15(15, 'b'), w16(16, 'b');
    const Case cases[] = {
        // A word of at most 15 characters moves whole; a longer one is cut with a hyphen.
        {"aa " + w15, 16, {"aa ", w15}},
        {"aa " + w16, 16, {"aa " + std::string(12, 'b') + "-", "bbbb"}},
        // One word from the line start: cut when it has at least 8 characters.
        {std::string(10, 'c'), 6, {"ccccc-", "ccccc"}},
        {"ccccccc", 6, {"cccccc", "c"}},
        // Ending exactly at the width leaves no empty line; an empty text has none.
        {"exact fit", 9, {"exact fit"}},
        {"two words", 6, {"two ", "words"}},
        {"", 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DialogLineStore store;
        // The 8 and 15 are the limits the table tests: the shortest lone word that is cut with a
        // hyphen, and the longest word that moves whole.
        MessageDialog::WrapText(c.text.c_str(), width(c.text.substr(0, c.fits)), 1, 8, 15, store);
        EXPECT_EQ(Lines(store), c.lines);
    }
    // A text longer than the store keeps its first 200 lines.
    std::string many;
    for (int i = 0; i < 300; ++i) many += "word ";
    DialogLineStore store;
    // The width holds exactly one "word ", so the 300 words would need 300 lines.
    MessageDialog::WrapText(many.c_str(), width("word "), 1, 8, 15, store);
    EXPECT_EQ(store.count, 200);
}

TEST_F(Dialog, EmptyTextHasNoLinesAndTheThumbAtTheTop) {
    Open("");
    EXPECT_EQ(g_dialogLines.count, 0);
    DialogTextList& list = g_messageDialog->List();
    EXPECT_EQ(list.ThumbY(), list.TrackTop());
    // Scrolling an empty list changes nothing.
    list.ScrollBy(1);
    list.ScrollBy(-1);
    EXPECT_EQ(list.TopLine(), 0);
    // No text pixels in the list.
    const int x1 = list.TextLeft(), x2 = list.BarLeft() - 10, y1 = list.TextTop();
    // Covers the four visible rows of 18; 252 is the face colour, so one glyph pixel is enough to
    // fail.
    for (int y = y1; y < y1 + 4 * 18; ++y)
        for (int x = x1; x < x2; ++x) ASSERT_EQ(Px(x, y), 252);
}

TEST_F(Dialog, ScrollStopsAtTheFirstAndLastLine) {
    std::string text;
    // The long run of blanks widens each entry so that the text wraps to more lines than the four
    // in view. The exact count depends on the font, so it is read back from the store.
    for (int i = 0; i < 12; ++i)
        text += "line" + std::to_string(i) + "                              ";
    Open(text.c_str());
    DialogTextList& list = g_messageDialog->List();
    const int count = g_dialogLines.count;
    ASSERT_GT(count, 4);
    const int barX = list.BarLeft() + 12;
    Send(WM_LBUTTONDOWN, barX, list.UpTop() + 5);
    Send(WM_LBUTTONUP, barX, list.UpTop() + 5);
    EXPECT_EQ(list.TopLine(), 0);
    // Reaching the last line takes count - 1 clicks; the four extra ones must be stopped by the
    // limit.
    for (int i = 0; i < count + 3; ++i) {
        Send(WM_LBUTTONDOWN, barX, list.DownBottom() - 5);
        Send(WM_LBUTTONUP, barX, list.DownBottom() - 5);
    }
    // Scrolling ends with the last line at the top of the list, not with the last full page.
    EXPECT_EQ(list.TopLine(), count - 1);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(Dialog, ButtonPostsOnlyOnAReleaseOverIt) {
    Open("Your letter was sent.");
    const FrameBox& ok = g_messageDialog->Button(0);
    const int cx = (ok.Left() + ok.Right()) / 2, cy = (ok.Top() + ok.Bottom()) / 2;
    Send(WM_LBUTTONDOWN, cx, cy);
    Send(WM_LBUTTONUP, ok.Right() + 5, cy);
    EXPECT_TRUE(Posted().empty());
    Send(WM_LBUTTONDOWN, cx, cy);
    Send(WM_LBUTTONUP, cx, cy);
    EXPECT_EQ(Posted(), std::vector<WPARAM>{0});
    // A press outside the dialog does nothing.
    Send(WM_LBUTTONDOWN, 20, 20);
    // This release is over the button, but its press was not, so nothing may be posted: both
    // halves of the click are needed.
    Send(WM_LBUTTONUP, cx, cy);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(Dialog, DragMovesTheDialogAndRestoresTheOldPlace) {
    FillScreen(0);
    // Neighbouring stripes differ in colour, so a background put back at the wrong column shows up
    // in the comparison.
    for (int x = 0; x < 640; x += 7) {
        fg_setcolor(x % 200);
        fg_rect(x, x + 6, 0, 479);
    }
    const std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    Open("Moving");
    // Press on the strip above the list and let go 100 right, 60 down.
    Send(WM_LBUTTONDOWN, 120, 60);
    EXPECT_TRUE(g_messageDialog->Dragging());
    RECT clip;
    GetClipCursor(&clip);
    // The pointer is confined so that the dialog cannot leave the screen. Held at x 120 with the
    // left edge at 50, it may go left to 70, which puts that edge on column 0; to the right it may
    // go to 120 + 239 = 359, which puts the right edge, 400, on 639. RECT's right is exclusive,
    // hence the - 1.
    EXPECT_EQ(clip.left, 120 - 50);
    EXPECT_EQ(clip.right - 1, 120 + 639 - 400);
    Send(WM_MOUSEMOVE, 220, 120);
    Send(WM_LBUTTONUP, 220, 120);
    EXPECT_FALSE(g_messageDialog->Dragging());
    // The dialog moves by the pointer's travel: 50 + 100 = 150 and 50 + 60 = 110.
    EXPECT_EQ(g_messageDialog->X1(), 150);
    EXPECT_EQ(g_messageDialog->Y1(), 110);
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.right, 639);
    // The strip left of the new place shows the old background again.
    for (int y = 50; y < 110; ++y)
        for (int x = 50; x < 150; ++x) ASSERT_EQ(Px(x, y), before[y * 640 + x]) << x << "," << y;
    // Closing it puts back everything.
    CloseMessageDialog();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), kit::BufferPixels().begin()));
}

TEST_F(Dialog, ClosingMidDragReleasesThePointer) {
    Open("Enter pressed while dragging");
    Send(WM_LBUTTONDOWN, 120, 60);
    Send(WM_MOUSEMOVE, 150, 90);
    // No button release was sent, so closing itself has to end the drag and give back the normal
    // pointer limits, the same as after an ordinary release.
    CloseMessageDialog();
    RECT clip;
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(clip.right, 639);
    EXPECT_EQ(clip.bottom, 479);

    // The same during a thumb drag of the list.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line                                         ";
    Open(text.c_str());
    DialogTextList& list = g_messageDialog->List();
    Send(WM_LBUTTONDOWN, list.BarLeft() + 12, list.ThumbY() + 10);
    ASSERT_TRUE(list.ThumbDragging());
    GetClipCursor(&clip);
    // A clip one column wide lets the pointer move only up and down while it holds the thumb.
    EXPECT_EQ(clip.right - clip.left, 1);
    Send(WM_MOUSEMOVE, list.BarLeft() + 12, list.TrackTop() + list.TrackLength() - 1);
    EXPECT_GT(list.TopLine(), 0);
    CloseMessageDialog();
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.right, 639);
}

} // namespace

namespace {

TEST_F(Dialog, TextFromAFile) {
    const std::string path = std::string(MV_BINARY_DIR) + "/dialog_text_test.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Written without a line break, and closed before the dialog opens it so that the text has
        // reached the file.
        std::fputs("Welcome to Morvandel, traveller.", f);
        std::fclose(f);
    }
    g_messageDialog = new MessageDialog(&g_defaultDialogDesc, path.c_str(), 1, owner, 0);
    // The store is filled by the constructor, so no Draw is needed before reading it.
    EXPECT_EQ(g_dialogLines.count, 1);
    EXPECT_STREQ(g_dialogLines.lines[0].get(), "Welcome to Morvandel, traveller.");
    CloseMessageDialog();
    // A missing file opens an empty dialog.
    g_messageDialog = new MessageDialog(&g_defaultDialogDesc, "no/such/file.txt", 1, owner, 0);
    // Zero also shows that the line of the previous dialog does not linger in the shared store.
    EXPECT_EQ(g_dialogLines.count, 0);
    std::remove(path.c_str());
}

} // namespace
