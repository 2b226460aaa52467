// The map comment editor: its keys, its limits, Keep, Erase and Cancel on new and existing
// comments, the colour swatches, a long text from the file, the caret on the virtual clock and
// the picture of the box.
#include "toolkit/ui/golden.h"
#include "viewer_fixture.h"

#include <vector>

namespace {

// One key: a typed character, or an edit key with character 0.
struct Key {
    int ch, key;
};
// Backspace goes as character 8, unlike the other edit keys, which send character 0 and a key
// value. The word moves use negative values, as does the -1 by which these tests cancel the
// editor.
constexpr Key kHome{0, 71}, kEnd{0, 79}, kLeft{0, 75}, kRight{0, 77}, kDelete{0, 83},
    kWordLeft{0, -2}, kWordRight{0, -3}, kBackspace{8, 0};

std::vector<Key> Chars(const std::string& text) {
    std::vector<Key> keys;
    // The cast keeps a character above 127 positive where char is signed.
    for (char c : text) keys.push_back({static_cast<unsigned char>(c), 0});
    return keys;
}

// Joins the parts in order, so typed text and edit keys can be mixed: a braced {kHome} is a part
// with one key.
std::vector<Key> Keys(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> keys;
    for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
    return keys;
}

class CommentEditorTest : public ViewerTest {
protected:
    // The viewer is opened last, once the level has been explored and entered.
    void SetUp() override {
        ViewerTest::SetUp();
        Explore({0});
        Enter(0);
        Open();
    }
    static void Press(const std::vector<Key>& keys) {
        for (const Key& k : keys) MapCommentEditorKey(k.ch, k.key);
    }
    // The click must hit a free spot of the map. The ASSERT leaves only this helper, so the
    // calling test carries on after a failure.
    static void NewComment(int x = 100, int y = 100) {
        Click(x, y);
        ASSERT_EQ(g_commentEditorOpen, 1);
    }
    // Clicks on the editor's buttons and swatches.
    static void Keep() { MapViewerClick(350, 215); }
    static void Erase() { MapViewerClick(270, 215); }
    // The swatches are 30 pixels apart: number 2 is clicked at x 125.
    static void Swatch(int i) { MapViewerClick(65 + 30 * i, 210); }
    static int TextWidth(const std::string& text) {
        return GetTextWidth(g_fontSmall, text.c_str(), static_cast<int>(text.size()));
    }
};

TEST_F(CommentEditorTest, KeysEditTheTextAtTheCaret) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::string text;
        int caret;
    };
    // The word moves stop at spaces. "one two three" has them at 3 and 7 and is 13 long, so from
    // the end the caret goes to 7, 3 and 0, and from the start to 3, 7 and 13. A space is refused
    // while the caret is at 0, so no text begins with one.
    const Case cases[] = {
        {"typing", Chars("abc"), "abc", 3},
        {"inserting at the start", Keys({Chars("abc"), {kHome}, Chars("x")}), "xabc", 1},
        {"inserting in the middle", Keys({Chars("ac"), {kLeft}, Chars("b")}), "abc", 2},
        {"a leading space", Chars(" "), "", 0},
        {"a space before the first character", Keys({Chars("a"), {kHome}, Chars(" ")}), "a", 0},
        {"a space after it", Chars("a b"), "a b", 3},
        {"backspace on nothing", {kBackspace}, "", 0},
        {"backspace at the start", Keys({Chars("ab"), {kHome, kBackspace}}), "ab", 0},
        {"backspace at the end", Keys({Chars("abc"), {kBackspace}}), "ab", 2},
        {"backspace inside", Keys({Chars("abc"), {kLeft, kBackspace}}), "ac", 1},
        {"delete at the end", Keys({Chars("abc"), {kDelete}}), "abc", 3},
        {"delete at the start", Keys({Chars("abc"), {kHome, kDelete}}), "bc", 0},
        {"delete on nothing", {kDelete, kBackspace}, "", 0},
        {"left stops at the start", Keys({Chars("ab"), {kLeft, kLeft, kLeft}}), "ab", 0},
        {"right stops at the end", Keys({Chars("ab"), {kHome, kRight, kRight, kRight}}), "ab", 2},
        {"end", Keys({Chars("abc"), {kHome, kEnd}}), "abc", 3},
        {"word left to the space", Keys({Chars("one two three"), {kWordLeft}}), "one two three", 7},
        {"word left twice", Keys({Chars("one two three"), {kWordLeft, kWordLeft}}), "one two three",
         3},
        {"word left to the start",
         Keys({Chars("one two three"), {kWordLeft, kWordLeft, kWordLeft}}), "one two three", 0},
        {"word right to the space", Keys({Chars("one two three"), {kHome, kWordRight}}),
         "one two three", 3},
        {"word right on", Keys({Chars("one two three"), {kHome, kWordRight, kWordRight}}),
         "one two three", 7},
        {"word right to the end",
         Keys({Chars("one two three"), {kHome, kWordRight, kWordRight, kWordRight}}),
         "one two three", 13},
        {"characters outside 32..126", {{127, 0}, {200, 0}, {9, 0}, {27, 0}}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewComment();
        Press(c.keys);
        EXPECT_EQ(EditorText(), c.text);
        EXPECT_EQ(g_commentEditor.caret, c.caret);
        // The text must stay closed by a zero at its length after each edit, also after one that
        // shortens it.
        EXPECT_EQ(g_commentEditor.text[static_cast<size_t>(g_commentEditor.length)], '\0');
        // Cancels, so the next case starts with an empty box. If it stayed open, the next click
        // would go to the editor instead of the map.
        MapCommentEditorKey(0, -1);
        ASSERT_EQ(g_commentEditorOpen, 0);
    }
    EXPECT_EQ(g_mapComments.count, 0);
}

TEST_F(CommentEditorTest, TheTextStopsGrowingAt355Pixels) {
    NewComment();
    Press(Chars(std::string(100, 'W')));
    const std::string text = EditorText();
    ASSERT_LT(text.size(), 100u);
    // The width is tested before a character goes in, so the last one may pass the limit. If a W
    // were 10 wide, 35 of them would make 350, the next would still be taken to reach 360, and
    // then typing would stop.
    EXPECT_GE(TextWidth(text), 355);
    EXPECT_LT(TextWidth(text.substr(0, text.size() - 1)), 355);
    // Shorter again, it takes one more.
    Press({kBackspace});
    Press(Chars("i"));
    EXPECT_EQ(EditorText(), text.substr(0, text.size() - 1) + "i");
}

// A text of the file may be far longer than the editor's 200 characters; the editor takes the
// first 200, takes no more, and keeping it keeps those.
TEST_F(CommentEditorTest, ALongTextFromTheFileIsCutTo200) {
    ShutMapViewer();
    std::string text;
    // The letters run on in a cycle of 26, so a text cut at the wrong place would end in a
    // different letter.
    for (int i = 0; i < 700; ++i) text += static_cast<char>('a' + i % 26);
    std::vector<assetgen::CommentDesc> file(1);
    file[0] = {g_charMapId, kViewerModule, 0, 1, 30, 30, 40, 100, text};
    WriteBytes(kCommentFileName, assetgen::BuildCommentFileBytes(file));
    // Without this, opening the viewer would go on with the comments in memory and never read the
    // file just written.
    g_mapComments.loaded = false;
    g_currentScreen = SCR_DUNGEON;
    Open();
    // The table holds all 700 characters; the cut is the editor's and not the reader's.
    ASSERT_EQ(std::string(g_mapComments.Text(0)), text);
    // The label stands at 40, 100. Its text is hit a few pixels to the right of that point and
    // above it, as in the other tests that open an existing comment.
    EditMapCommentAt(45, 95);
    ASSERT_EQ(g_commentEditorOpen, 1);
    EXPECT_EQ(EditorText(), text.substr(0, 200));
    EXPECT_EQ(g_commentEditor.caret, 200);
    // At the limit a character is refused both at the end and at the start, so nothing is pushed
    // out of the text to make room.
    Press(Chars("x"));
    Press({kHome});
    Press(Chars("y"));
    EXPECT_EQ(EditorText(), text.substr(0, 200));
    Press({kEnd, kBackspace});
    EXPECT_EQ(EditorText(), text.substr(0, 199));
    Keep();
    EXPECT_EQ(std::string(g_mapComments.Text(0)), text.substr(0, 199));
}

TEST_F(CommentEditorTest, KeepEraseAndCancel) {
    struct Case {
        const char* what;
        bool existing;
        std::vector<Key> keys;
        int close; // 0 Esc, 1 Keep, 2 Erase, 3 Enter
        // Each case starts with one old comment in the table, so 0 means it was deleted, 1 that
        // nothing was added and 2 that a new one was.
        int count;
        std::string text;
    };
    const Case cases[] = {
        {"keep a changed text", true, Keys({{kEnd}, Chars(" here")}), 1, 1, "Old text here"},
        {"enter keeps too", true, Chars("!"), 3, 1, "Old text!"},
        {"keep an emptied text deletes", true, Keys({{kHome}, std::vector<Key>(8, kDelete)}), 1, 0,
         ""},
        {"erase deletes", true, {}, 2, 0, ""},
        {"cancel leaves it", true, Chars(" gone"), 0, 1, "Old text"},
        {"keep adds a new one", false, Chars("New"), 1, 2, "New"},
        {"keep without a text adds nothing", false, {}, 1, 1, ""},
        {"erase adds nothing", false, Chars("New"), 2, 1, ""},
        {"cancel adds nothing", false, Chars("New"), 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the case before has left, so the counts do not depend on the order of the
        // cases.
        g_mapComments.count = 0;
        ASSERT_EQ(AddMapComment(0, 3, 300, 300, 310, 330, "Old text"), 1);
        RedrawMapViewerComments();
        if (c.existing) {
            EditMapCommentAt(315, 325);
        } else {
            NewComment(60, 60);
        }
        ASSERT_EQ(g_commentEditorOpen, 1);
        // An existing comment opens with the caret at its end, which is why a lone "!" gives "Old
        // text!". The eight deletes in the table match the eight characters of "Old text".
        Press(c.keys);
        switch (c.close) {
        case 0: MapCommentEditorKey(0, -1); break;
        case 1: Keep(); break;
        case 2: Erase(); break;
        case 3: MapCommentEditorKey(13, 0); break;
        }
        EXPECT_EQ(g_commentEditorOpen, 0);
        ASSERT_EQ(g_mapComments.count, c.count);
        if (!c.text.empty()) {
            // A new comment goes to the end of the table, so the last record is the one that was
            // edited or added.
            EXPECT_EQ(std::string(g_mapComments.Text(c.count - 1)), c.text);
        }
        // The comments on the screen are the table's: the old one's anchor dot.
        EXPECT_EQ(Px(300, 300) == 251, c.count >= 1);
    }
}

TEST_F(CommentEditorTest, CancelPutsBackTheScreenUnderTheBox) {
    ASSERT_EQ(AddMapComment(0, 3, 200, 200, 210, 190, "Under the box"), 1);
    RedrawMapViewerComments();
    std::vector<uint8_t> before(kit::BufferPixels().begin(), kit::BufferPixels().end());
    // The label at 210, 190 lies under the box while the new comment begins outside it, so
    // cancelling has to restore both places.
    NewComment(300, 400);
    // Makes sure that the box was drawn at all; without this the comparison after the cancel would
    // prove nothing.
    EXPECT_NE(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), before);
    Press(Chars("Gone"));
    MapCommentEditorKey(0, -1);
    EXPECT_EQ(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), before);
    EXPECT_EQ(kit::ShownFrame().pixels[190 * 640 + 215], Px(215, 190));
}

TEST_F(CommentEditorTest, SwatchesChooseTheColourAndAnEditedLabelEndsBeforeTheEdge) {
    NewComment(100, 100);
    Swatch(2);
    EXPECT_EQ(g_commentEditor.colour, 2);
    EXPECT_EQ(Px(120 + 5, 215), 52); // the chosen swatch's blue
    Press(Chars("Blue"));
    Keep();
    ASSERT_EQ(g_mapComments.count, 1);
    EXPECT_EQ(g_mapComments.ColourIndex(0), 2);
    EXPECT_EQ(MapCommentPaletteColour(2), 52);
    // A label near the right edge that grows is moved left to end before x 461.
    g_mapComments.SetLabelPosition(0, 420, 150);
    EditMapCommentAt(422, 145);
    ASSERT_EQ(g_commentEditorOpen, 1);
    // An existing comment opens with its own colour and not with a default.
    EXPECT_EQ(g_commentEditor.colour, 2);
    Swatch(4);
    Press(Chars(" and a longer text"));
    Keep();
    EXPECT_EQ(g_mapComments.ColourIndex(0), 4);
    // The label's end is fixed and its start follows from the width: one 150 wide would start at
    // 310. The height must not change.
    EXPECT_EQ(g_mapComments.Record(0)->labelX + MapCommentLabelWidth(0), 460);
    EXPECT_EQ(g_mapComments.Record(0)->labelY, 150);
}

// The caret shows at once and then hides and shows every 500 ms of the process clock.
TEST_F(CommentEditorTest, TheCaretBlinksOnTheVirtualClock) {
    NewComment();
    Press(Chars("ab"));
    // The text starts at x 60 in the box, and the caret stands right behind the last character.
    const int x = 60 + TextWidth("ab");
    ASSERT_EQ(g_commentEditor.caretX, x);
    EXPECT_EQ(Px(x, 170), 255);
    EXPECT_EQ(Shown(x, 170), 255);
    BlinkMapCommentCaret(); // arms the timer
    headless::AdvanceClock(499);
    BlinkMapCommentCaret();
    EXPECT_EQ(Px(x, 170), 255);
    // One more millisecond completes the 500; at 499 the caret had to be still there.
    headless::AdvanceClock(1);
    BlinkMapCommentCaret();
    EXPECT_EQ(Px(x, 170), 0);
    EXPECT_EQ(Shown(x, 170), 0);
    // With the clock standing still this call must not bring the caret back early; that takes a
    // further 500 ms.
    BlinkMapCommentCaret();
    headless::AdvanceClock(500);
    BlinkMapCommentCaret();
    // The caret is a column that includes y 166 and y 173 and ends before y 174.
    EXPECT_EQ(Px(x, 173), 255);
    EXPECT_EQ(Px(x, 166), 255);
    EXPECT_NE(Px(x, 174), 255);
    // A key moves it with the text.
    Press({kLeft});
    EXPECT_EQ(g_commentEditor.caretX, 60 + TextWidth("a"));
    EXPECT_EQ(Px(60 + TextWidth("a"), 170), 255);
    // Closed, it blinks no more.
    MapCommentEditorKey(0, -1);
    const std::vector<uint8_t> after(kit::BufferPixels().begin(), kit::BufferPixels().end());
    // Four periods pass, and a caret still running would have changed the picture by then.
    headless::AdvanceClock(2000);
    BlinkMapCommentCaret();
    EXPECT_EQ(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), after);
}

// When the window comes back to the front the screen is drawn anew, and the box with it.
TEST_F(CommentEditorTest, TheBoxStaysWhenTheScreenIsDrawnAgain) {
    NewComment(100, 300);
    Press(Chars("ab"));
    DrawScreen(SCR_MAP_VIEWER);
    EXPECT_EQ(Px(30, 130), 250); // the frame's outline
    EXPECT_EQ(Px(60 + TextWidth("ab"), 170), 255);
    // The text and the caret have outlived the redraw, so typing goes on where it stopped.
    Press(Chars("c"));
    EXPECT_EQ(EditorText(), "abc");
    MapCommentEditorKey(0, -1);
    // Cancelling must leave exactly the picture that a full redraw gives, with nothing of the box
    // remaining.
    const std::vector<uint8_t> closed(kit::BufferPixels().begin(), kit::BufferPixels().end());
    DrawScreen(SCR_MAP_VIEWER);
    EXPECT_EQ(std::vector<uint8_t>(kit::BufferPixels().begin(), kit::BufferPixels().end()), closed);
}

TEST_F(CommentEditorTest, ThePictureOfTheBox) {
    NewComment(100, 300);
    Press(Chars("Stairs down, mind the pit"));
    // Moves the caret to 21, the space before "pit", so the picture shows it inside the text. The
    // clock is not moved, so the caret is in its visible phase.
    Press({kWordLeft});
    Swatch(1);
    // The area runs from x 30 to 450 and from y 130 to 250. A wanted change in how the box is
    // drawn needs the stored picture changed with it.
    CompareGolden("tests/world/viewer/golden/comment_editor.txt",
                  CaptureGolden(30, 450, 130, 250, ViewerSymbol));
}

} // namespace
