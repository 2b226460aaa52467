// The text window: its wrap, the shared 200-line store, the view and its lock, the scroll bar
// presses with their repeat, and the thumb drag's pointer confinement.
#include "platform/headless/headless.h"
#include "screen_pixels.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TextWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        kit::ResetKit();
        ClearMouseRegions();
        CreateInterfaceFonts();
        g_textWindowPress = TextWindowPress{};
    }
    void TearDown() override { window.reset(); }

    // The chat box of the tavern: 17 rows.
    void Make(int x1 = 398, int x2 = 633, int y1 = 5, int y2 = 303) {
        window = std::make_unique<TextWindow>(x1, x2, y1, y2);
    }
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (int i = 0; i < g_textLines.count; ++i)
            out.emplace_back(g_textLines.entries[static_cast<size_t>(i)].text.get());
        return out;
    }
    static int Width(const std::string& s) {
        return GetTextWidthPx(g_textWindowFont, s.c_str(), static_cast<int>(s.size()));
    }
    void Send(UINT message, int x, int y) {
        DispatchMouseRegions(nullptr, message, 0,
                             MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    std::unique_ptr<TextWindow> window;
};

TEST_F(TextWindowTest, GeometryOfA298PixelWindow) {
    Make();
    EXPECT_EQ(window->VisibleRows(), 17);
    EXPECT_EQ(window->FirstVisible(), -17);
    EXPECT_EQ(window->ScrollLeft(), 609);
    EXPECT_EQ(window->ScrollRight(), 632);
    EXPECT_EQ(window->TrackTop(), 30);
    EXPECT_EQ(window->TrackBottom(), 303 - 23 - 26);
    // The first line of an empty store shows in the bottom row.
    window->Draw();
    window->AddText("Hello", 255);
    EXPECT_EQ(window->FirstVisible(), -16);
    int minY = 480, maxY = -1;
    for (int y = 5; y <= 303; ++y)
        for (int x = 407; x < 600; ++x)
            if (Px(x, y) == 255) minY = std::min(minY, y), maxY = std::max(maxY, y);
    EXPECT_LE(maxY, window->RowBaseline(16));
    EXPECT_GT(minY, window->RowBaseline(15));
    // Sized from another height.
    window.reset();
    Make(266, 635, 293, 475);
    EXPECT_EQ(window->VisibleRows(), (182 - 12) / 16);
}

TEST_F(TextWindowTest, WrapTable) {
    Make();
    struct Case {
        const char* text;
        int fits; // characters that fit the width, counted from the start
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // A word of 9 to 11 characters after a break is split in half when that fits.
        {"aaaa bbbbbbbbb", 12, {"aaaa bbbb-", "bbbbb"}},
        {"aaaa bbbbbbbbbb", 12, {"aaaa bbbbb-", "bbbbb"}},
        {"aaaa bbbbbbbbbbb", 12, {"aaaa bbbbb-", "bbbbbb"}},
        // ... otherwise it moves (the line keeps its break) and splits on its own line.
        {"aaaa bbbbbbbbbb", 7, {"aaaa ", "bbbbb-", "bbbbb"}},
        // Eight characters or fewer always move.
        {"aaaa bbbbbbbb", 12, {"aaaa ", "bbbbbbbb"}},
        // Twelve or more are cut one before the edge with a hyphen.
        {"aaaa bbbbbbbbbbbb", 12, {"aaaa bbbbbb-", "bbbbbb"}},
        // One word from the line start: half when under 12, else cut at the edge.
        {"abcdefghij", 7, {"abcde-", "fghij"}},
        {"aaaaaaaaaaaaaaaa", 7, {"aaaaaa-", "aaaaa-", "aaaaa"}},
        // A hyphen is a break: the line ends right behind it.
        {"well-known", 7, {"well-", "known"}},
        // A word that ends at the edge stays; blanks at a line start are dropped.
        {"abc def", 3, {"abc", "def"}},
        {"exactly", 7, {"exactly"}},
        {"", 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_textLines = TextLineStore{};
        const std::string t = c.text;
        // The widths of a prefix of the text (the 'a's and 'b's of the word in the table have
        // the same widths whatever the line).
        const int width = Width(t.substr(0, static_cast<size_t>(c.fits)));
        window->WrapText(c.text, width, 1, 8, 12, 255);
        EXPECT_EQ(Lines(), c.lines);
    }
    // Without hyphenation the half-split words move instead.
    g_textLines = TextLineStore{};
    window->WrapText("aaaa bbbbbbbbbb", Width("aaaa bbbbbbb"), 0, 8, 12, 255);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaa ", "bbbbbbbbbb"}));
    // A width narrower than one character still moves on, one character a line.
    g_textLines = TextLineStore{};
    window->WrapText("WW", 1, 1, 8, 12, 255);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"W", "W"}));
}

TEST_F(TextWindowTest, StoreDropsTheOldestOfTwoHundredAndOne) {
    Make();
    for (int i = 0; i < 200; ++i) window->AddTextQuiet(("line " + std::to_string(i)).c_str(), 255);
    EXPECT_EQ(g_textLines.count, 200);
    EXPECT_EQ(window->FirstVisible(), 183);
    window->AddTextQuiet("line 200", 7);
    EXPECT_EQ(g_textLines.count, 200);
    EXPECT_EQ(window->FirstVisible(), 183);
    EXPECT_STREQ(g_textLines.entries[0].text.get(), "line 1");
    EXPECT_STREQ(g_textLines.entries[199].text.get(), "line 200");
    EXPECT_EQ(g_textLines.entries[199].colour, 7);
}

TEST_F(TextWindowTest, LockKeepsTheViewAndReleaseJumpsToTheEnd) {
    Make();
    window->Draw();
    for (int i = 0; i < 40; ++i) window->AddText(("line " + std::to_string(i)).c_str(), 255);
    EXPECT_EQ(window->FirstVisible(), 23);
    // A right press on the text area does nothing; on the scroll column it locks.
    Send(WM_RBUTTONDOWN, 450, 100);
    EXPECT_FALSE(window->Held());
    Send(WM_RBUTTONDOWN, 620, 100);
    EXPECT_TRUE(window->Held());
    window->PageUp();
    EXPECT_EQ(window->FirstVisible(), 6);
    for (int i = 0; i < 5; ++i) window->AddText("more", 255);
    EXPECT_EQ(window->FirstVisible(), 6);
    Send(WM_RBUTTONDOWN, 620, 100);
    EXPECT_FALSE(window->Held());
    EXPECT_EQ(window->FirstVisible(), 45 - 17);
}

TEST_F(TextWindowTest, PagesStopAtTheEnds) {
    Make();
    for (int i = 0; i < 30; ++i) window->AddTextQuiet("x", 255);
    window->Draw();
    EXPECT_EQ(window->FirstVisible(), 13);
    window->PageDown();
    EXPECT_EQ(window->FirstVisible(), 13);
    window->ScrollDownLine();
    EXPECT_EQ(window->FirstVisible(), 13);
    window->ScrollUpLine();
    window->ScrollUpLine();
    window->PageUp();
    EXPECT_EQ(window->FirstVisible(), 0);
    window->ScrollUpLine();
    EXPECT_EQ(window->FirstVisible(), 0);
    window->PageDown();
    EXPECT_EQ(window->FirstVisible(), 13);
}

TEST_F(TextWindowTest, HeldArrowRepeatsAfterHalfASecond) {
    Make();
    for (int i = 0; i < 60; ++i) window->AddTextQuiet("x", 255);
    window->Draw();
    const int start = window->FirstVisible();
    Send(WM_LBUTTONDOWN, 620, window->UpTop() + 10);
    EXPECT_EQ(window->FirstVisible(), start - 1);
    TextWindowRepeatTick(window.get());
    headless::AdvanceClock(499);
    TextWindowRepeatTick(window.get());
    EXPECT_EQ(window->FirstVisible(), start - 1);
    headless::AdvanceClock(2);
    TextWindowRepeatTick(window.get());
    EXPECT_EQ(window->FirstVisible(), start - 2);
    headless::AdvanceClock(62);
    TextWindowRepeatTick(window.get());
    EXPECT_EQ(window->FirstVisible(), start - 2);
    headless::AdvanceClock(1);
    TextWindowRepeatTick(window.get());
    EXPECT_EQ(window->FirstVisible(), start - 3);
    Send(WM_LBUTTONUP, 620, window->UpTop() + 10);
    headless::AdvanceClock(1000);
    TextWindowRepeatTick(window.get());
    EXPECT_EQ(window->FirstVisible(), start - 3);
}

TEST_F(TextWindowTest, ThumbDragConfinesThePointerUntilReleaseOrDelete) {
    Make();
    for (int i = 0; i < 100; ++i) window->AddTextQuiet("x", 255);
    window->Draw();
    const int thumbY = window->TrackTop() + window->ThumbPos() + 12;
    Send(WM_LBUTTONDOWN, 620, thumbY);
    RECT clip;
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 620);
    EXPECT_EQ(clip.right, 621);
    EXPECT_EQ(clip.top, window->TrackTop());
    // Dragging to the top of the track shows the first lines.
    Send(WM_MOUSEMOVE, 620, window->TrackTop());
    EXPECT_EQ(window->ThumbPos(), 1);
    EXPECT_EQ(window->FirstVisible(),
              1 * (100 - 17 + 1) / (window->TrackBottom() - window->TrackTop()));
    Send(WM_LBUTTONUP, 620, window->TrackTop());
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.right, 639);

    // Deleted in the middle of a drag, the window lets the pointer go.
    Send(WM_LBUTTONDOWN, 620, window->TrackTop() + window->ThumbPos() + 12);
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right, 621);
    window.reset();
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 1);
    EXPECT_EQ(clip.right, 639);
    EXPECT_EQ(g_textLines.count, 0);
}

TEST_F(TextWindowTest, PadlockShowsTheLock) {
    FillScreen(5);
    DrawLockGlyph(1, 100, 100);
    auto closed = Bounds(5);
    EXPECT_EQ(closed, (std::array<int, 4>{97, 103, 95, 107}));
    EXPECT_EQ(Px(100, 102), 252); // keyhole
    FillScreen(5);
    DrawLockGlyph(0, 100, 100);
    EXPECT_EQ(Bounds(5), (std::array<int, 4>{97, 103, 92, 107}));
    EXPECT_EQ(Px(97, 99), 5); // open: the shackle's left foot is lifted
    EXPECT_EQ(Px(103, 99), 0);
}

} // namespace

namespace {

// Scrolling by one line moves the drawn pixels; the result must be what a full redraw shows.
TEST_F(TextWindowTest, LineScrollMatchesARedraw) {
    Make();
    for (int i = 0; i < 40; ++i)
        window->AddTextQuiet(("Line number " + std::to_string(i) + " of the log").c_str(),
                             i % 2 ? 255 : 253);
    window->Draw();
    auto textArea = [&] {
        std::vector<uint8_t> out;
        for (int y = window->TextTop(); y <= window->RowBaseline(16) + 3; ++y)
            for (int x = window->TextLeft() - 1; x <= window->TextRight(); ++x)
                out.push_back(Px(x, y));
        return out;
    };
    window->ScrollUpLine();
    window->ScrollUpLine();
    window->ScrollDownLine();
    const auto scrolled = textArea();
    const int first = window->FirstVisible();
    // The same view drawn from scratch: page to the top, then down to the same line.
    window->PageUp();
    window->PageUp();
    while (window->FirstVisible() < first) window->ScrollDownLine();
    window->Draw();
    EXPECT_EQ(window->FirstVisible(), first);
    EXPECT_EQ(scrolled, textArea());
}

} // namespace
