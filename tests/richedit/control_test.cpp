/*
 * Drives the rich edit and plain edit controls through window messages and queued key presses,
 * then reads text, selection, formats and focus back to check them. The fixture makes a main
 * window and loads the control library before each test, and its key helpers drain the queue so
 * that a check sees the finished result. Streaming goes through EDITSTREAM callbacks whose cookie
 * points to a local object. Within a test the steps build on each other, so a check can depend on
 * the caret and text left by the lines above it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/richedit/document.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/rtf.h"
#include "richedit/letters.h"

namespace {

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = letters::MakeMainWindow();
        library_ = LoadLibrary("RICHED32.DLL");
        ASSERT_NE(library_, nullptr);
    }
    // Gives back the reference taken in SetUp, so a test that frees library_ itself must load it
    // again and store the new handle before it ends.
    void TearDown() override { FreeLibrary(library_); }

    HWND RichEdit(DWORD extraStyle = 0, int width = 352, int height = 285) {
        HWND h = CreateWindowEx(WS_EX_CLIENTEDGE, "RICHEDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                    WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL |
                                    extraStyle,
                                35, 90, width, height, main_, nullptr, nullptr, nullptr);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void; on
        // failure the caller goes on with a null handle.
        EXPECT_NE(h, nullptr);
        return h;
    }
    HWND Edit() {
        return CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "",
                              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 138, 34, 147, 25,
                              main_, nullptr, nullptr, nullptr);
    }

    // Keys as the player presses them, through the queue and TranslateMessage.
    void Type(const std::string& text) {
        // The whole text is queued first and dispatched in one go. The cast keeps bytes above 0x7F
        // positive: where char is signed, 0xE9 would otherwise go on as -23 instead of 233.
        for (char ch : text) {
            if (ch == '\n')
                headless::KeyPress(VK_RETURN);
            else
                headless::TypeChar(static_cast<unsigned char>(ch));
        }
        headless::DispatchPending();
    }
    // Each key is taken before the next one changes the keyboard's state.
    static void Step(void (*action)(UINT), UINT vk) {
        action(vk);
        headless::DispatchPending();
    }
    // Modifiers go down before the key and come up after it, so the control sees them held while
    // it handles the key.
    void Press(UINT vk, bool shift = false, bool ctrl = false) {
        if (shift) Step([](UINT k) { headless::KeyDown(k); }, VK_SHIFT);
        if (ctrl) Step([](UINT k) { headless::KeyDown(k); }, VK_CONTROL);
        Step([](UINT k) { headless::KeyPress(k); }, vk);
        if (ctrl) Step(headless::KeyUp, VK_CONTROL);
        if (shift) Step(headless::KeyUp, VK_SHIFT);
    }
    // Takes a capital letter, since the virtual key code of a letter key is its capital's ASCII
    // code; 'a' (0x61) would be a numpad key.
    void Control(char letter) { Press(static_cast<UINT>(letter), false, true); }

    HWND main_ = nullptr;
    HMODULE library_ = nullptr;
};

// The callback accepts each offer in full by setting *pcb to cb and returns 0 to go on. The cookie
// can point to the local string because SendMessage returns only when streaming is over.
std::string StreamOutRtf(HWND control) {
    std::string out;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
    es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD {
        reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buffer),
                                                       static_cast<std::size_t>(cb));
        *pcb = cb;
        return 0;
    };
    SendMessage(control, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es));
    return out;
}

// State of one EM_STREAMIN: pos moves on with each callback and is not rewound, so a second stream
// needs a new Source. A small chunk makes the reader cope with tokens split between callbacks.
struct Source {
    std::string bytes;
    std::size_t pos = 0;
    std::size_t chunk = 4096;
};

LRESULT StreamIn(HWND control, Source& source, WPARAM flags = SF_RTF) {
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD {
        auto* s = reinterpret_cast<Source*>(cookie);
        // The smallest of the room offered, the chunk and what is left. 11 bytes at chunk 3 go out
        // as 3, 3, 3 and 2; after that n is 0, which tells the control that the data has ended.
        const std::size_t n =
            std::min({static_cast<std::size_t>(cb), s->chunk, s->bytes.size() - s->pos});
        std::memcpy(buffer, s->bytes.data() + s->pos, n);
        s->pos += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    };
    return SendMessage(control, EM_STREAMIN, flags, reinterpret_cast<LPARAM>(&es));
}

} // namespace

TEST_F(ControlTest, ClassesComeWithTheLibraryAndTheSystem) {
    FreeLibrary(library_);
    EXPECT_EQ(
        CreateWindowEx(0, "RICHEDIT", "", WS_CHILD, 0, 0, 10, 10, main_, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(LoadLibrary("OTHER.DLL"), nullptr);
    library_ = LoadLibrary("riched32.dll");
    EXPECT_NE(library_, nullptr);
    EXPECT_NE(RichEdit(), nullptr);
    EXPECT_NE(Edit(), nullptr) << "EDIT needs no library";
    const UINT rtf = RegisterClipboardFormat("Rich Text Format");
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("Rich Text Format"), rtf);
    EXPECT_NE(RegisterClipboardFormat("Other"), rtf);
}

TEST_F(ControlTest, MulDivRoundsAndRefusesZero) {
    // Halves round away from zero: 5*3/2 is 7.5 and gives 8, -7.5 gives -8, while 200*96/-1440 is
    // -13.33 and gives -13. A zero divisor gives -1, and so does a result that does not fit an
    // int: 0x40000000*8/2 is 2^32.
    struct Case {
        int a, b, c, expected;
    } cases[] = {{240, 96, -1440, -16},   {200, 96, -1440, -13}, {5, 3, 2, 8},
                 {-5, 3, 2, -8},          {7, 1, 0, -1},         {0x40000000, 8, 2, -1},
                 {4800, 1440, 600, 11520}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(ControlTest, TypingEditingKeysAndTheSelection) {
    HWND re = RichEdit();
    SetFocus(re);
    Type("Hello world\nsecond");
    EXPECT_EQ(richedit::TextUtf8(re), "Hello world\nsecond");
    EXPECT_TRUE(SendMessage(re, EM_GETMODIFY, 0, 0));
    Press(VK_BACK);
    EXPECT_EQ(richedit::TextUtf8(re), "Hello world\nsecon");
    Press(VK_HOME);
    // A paragraph break counts as one position: "Hello world" fills 0 to 10, the break is 11, and
    // the second line starts at 12.
    EXPECT_EQ(richedit::CaretOf(re), 12);
    Press(VK_END, true);
    EXPECT_EQ(richedit::SelectionOf(re).cpMin, 12);
    EXPECT_EQ(richedit::SelectionOf(re).cpMax, 17);
    Type("Hello");
    EXPECT_EQ(richedit::TextUtf8(re), "Hello world\nHello");
    Press(VK_UP);
    EXPECT_EQ(richedit::CaretOf(re), 5) << "up keeps the column";
    Press(VK_RIGHT, true, true);
    EXPECT_EQ(richedit::SelectionOf(re).cpMax, 6);
    Press(VK_DELETE);
    EXPECT_EQ(richedit::TextUtf8(re), "Helloworld\nHello");
    Control('A');
    EXPECT_EQ(richedit::SelectionOf(re).cpMax, 16);
    Control('C');
    // Ctrl+End drops the selection first; otherwise the paste would replace the whole text instead
    // of adding to its end.
    Press(VK_END, false, true);
    Control('V');
    EXPECT_EQ(richedit::TextUtf8(re), "Helloworld\nHelloHelloworld\nHello");
    Press(VK_LEFT);
    // The caret is at 31 of 32, so this selects position 30, the second l of the last Hello, and
    // the cut leaves Helo with the caret after Hel.
    Press(VK_LEFT, true);
    Control('X');
    EXPECT_EQ(richedit::TextUtf8(re), "Helloworld\nHelloHelloworld\nHelo");
    Type("\t\xe9");
    EXPECT_EQ(richedit::TextUtf8(re), "Helloworld\nHelloHelloworld\nHel\t\xc3\xa9o");
}

TEST_F(ControlTest, DownWalksWrappedLines) {
    HWND re = RichEdit(0, 120, 200);
    SetFocus(re);
    Type("one two three four five six seven eight nine ten");
    Press(VK_HOME, false, true);
    LONG last = 0;
    int steps = 0;
    // Each Down must move the caret forward until one leaves it where it is; steps then holds the
    // number of moves. The limit of 10 ends the loop if the caret does not settle.
    for (; steps < 10; ++steps) {
        Press(VK_DOWN);
        if (richedit::CaretOf(re) == last) break;
        EXPECT_GT(richedit::CaretOf(re), last);
        last = richedit::CaretOf(re);
    }
    EXPECT_GE(steps, 2) << "a 120-pixel control wraps this line several times";
    EXPECT_EQ(last, 48) << "the last Down reaches the end";
}

TEST_F(ControlTest, ReadOnlyTakesNoEdits) {
    HWND re = RichEdit(ES_READONLY);
    SetWindowText(re, "fixed");
    SetFocus(re);
    Type("x");
    Press(VK_BACK);
    Press(VK_DELETE);
    EXPECT_EQ(richedit::TextUtf8(re), "fixed");
    Control('A');
    Control('C');
    EXPECT_EQ(richedit::ClipboardText(), U"fixed") << "copying still works";
}

TEST_F(ControlTest, TheEditControlIsOneLineAndCutsAtItsBuffer) {
    HWND to = Edit();
    SetFocus(to);
    Type("abcdefghijklmnopqrstuvwxy\nz");
    char buffer[20];
    // 19 characters and the terminating zero fill the 20 bytes. The full length is 26, a to z,
    // because Return adds nothing to a one-line control.
    EXPECT_EQ(GetWindowText(to, buffer, 20), 19);
    EXPECT_STREQ(buffer, "abcdefghijklmnopqrs");
    EXPECT_EQ(GetWindowTextLength(to), 26);
    SetWindowText(to, "line\r\nbreak");
    EXPECT_EQ(richedit::TextUtf8(to), "linebreak");
}

TEST_F(ControlTest, TheLimitBoundsTypingPastingAndStreams) {
    HWND re = RichEdit();
    SendMessage(re, EM_EXLIMITTEXT, 0, 10);
    SetFocus(re);
    Type("0123456789abc");
    EXPECT_EQ(richedit::TextUtf8(re), "0123456789");
    Control('A');
    Control('C');
    // Right collapses the selection to its end, so the paste finds all 10 places used. With 8 to
    // 10 selected, the next paste gains two places and puts in "01", the first two characters
    // copied.
    Press(VK_RIGHT);
    Control('V');
    EXPECT_EQ(richedit::TextUtf8(re), "0123456789") << "no room, nothing pasted";
    SendMessage(re, EM_SETSEL, 8, 10);
    Control('V');
    EXPECT_EQ(richedit::TextUtf8(re), "0123456701") << "the selection's room only";

    Source source{"{\\rtf1 " + std::string(50, 'x') + "\\par more}", 0, 7};
    // The result counts the characters kept, 10 of the 50, not the bytes read. Streaming replaces
    // the old text and clears the modified flag that the typing had set.
    EXPECT_EQ(StreamIn(re, source), 10);
    EXPECT_EQ(richedit::TextUtf8(re), std::string(10, 'x'));
    EXPECT_FALSE(SendMessage(re, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlTest, StreamsMoveLettersInChunksBothWays) {
    HWND re = RichEdit();
    const richedit::Document letter =
        letters::Build({{U"Dear friend,\r", letters::Bold()},
                        {std::u32string(6000, U'a') + U"\r", letters::Coloured(RGB(255, 0, 0))},
                        {U"yours", letters::Italic()}},
                       {richedit::Align::Centre, richedit::Align::Left, richedit::Align::Right});
    const std::string rtf = richedit::WriteRtf(letter);
    for (std::size_t chunk : {1u, 2u, 7u, 4096u}) {
        SCOPED_TRACE(chunk);
        Source in{rtf, 0, chunk};
        EXPECT_EQ(StreamIn(re, in), static_cast<LRESULT>(letter.Length()));
        EXPECT_TRUE(*richedit::DocumentOf(re) == letter);
        // A writer that takes only `chunk` bytes of each offer.
        struct Sink {
            std::string bytes;
            std::size_t chunk;
        } sink{{}, chunk};
        EDITSTREAM es;
        es.dwCookie = reinterpret_cast<DWORD_PTR>(&sink);
        es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD {
            auto* s = reinterpret_cast<Sink*>(cookie);
            // Taking less than cb is no error: the control must offer the rest again, and the
            // total it returns must still be the full size.
            const auto n = std::min<std::size_t>(static_cast<std::size_t>(cb), s->chunk);
            s->bytes.append(reinterpret_cast<char*>(buffer), n);
            *pcb = static_cast<LONG>(n);
            return 0;
        };
        EXPECT_EQ(SendMessage(re, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es)),
                  static_cast<LRESULT>(rtf.size()));
        EXPECT_EQ(sink.bytes, rtf);
    }
    // A writer that stops keeps what it took before.
    int calls = 0;
    EDITSTREAM stop;
    stop.dwCookie = reinterpret_cast<DWORD_PTR>(&calls);
    stop.pfnCallback = [](DWORD_PTR cookie, LPBYTE, LONG cb, LONG* pcb) -> DWORD {
        int& n = *reinterpret_cast<int*>(cookie);
        // The second call refuses with 7. The message then returns the 4096 bytes of the first
        // offer and puts the callback's code in dwError.
        if (++n > 1) return 7;
        *pcb = cb;
        return 0;
    };
    EXPECT_EQ(SendMessage(re, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stop)), 4096);
    EXPECT_EQ(stop.dwError, 7u);
    // Chunks of 3 cut between \r and \n, and the pair must still become one break: 5 + 1 + 4 = 10
    // characters.
    Source text{"plain\r\ntext", 0, 3};
    EXPECT_EQ(StreamIn(re, text, SF_TEXT), 10);
    EXPECT_EQ(richedit::TextUtf8(re), "plain\ntext");
}

TEST_F(ControlTest, FormatsOfTheSelectionAndOfWhatIsTypedNext) {
    HWND re = RichEdit();
    SetFocus(re);
    Type("plain ");
    CHARFORMAT red;
    red.dwMask = CFM_COLOR;
    red.crTextColor = RGB(255, 0, 0);
    SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&red));
    Type("red");
    const richedit::Document& d = *richedit::DocumentOf(re);
    EXPECT_TRUE(d.FormatAt(0).autoColour);
    EXPECT_FALSE(d.FormatAt(6).autoColour) << "no selection: the colour is for what is typed next";
    EXPECT_EQ(d.FormatAt(8).colour, RGB(255, 0, 0));

    SendMessage(re, EM_SETSEL, 0, 9);
    CHARFORMAT mixed;
    SendMessage(re, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&mixed));
    // Colour differs within 0 to 9, so its mask bit comes back cleared; bold is the same
    // throughout and stays set. The height of 200 twips is 10 points.
    EXPECT_EQ(mixed.dwMask & CFM_COLOR, 0u);
    EXPECT_NE(mixed.dwMask & CFM_BOLD, 0u);
    EXPECT_EQ(mixed.yHeight, 200);
    EXPECT_STREQ(mixed.szFaceName, "Arial");

    CHARFORMAT font;
    // The mask names the fields that count. Italic is in it but not in dwEffects, which switches
    // italic off, whereas the colour is not in the mask and is left alone.
    font.dwMask = CFM_SIZE | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_OFFSET;
    font.yHeight = 240;
    std::strcpy(font.szFaceName, "Times New Roman");
    font.dwEffects = CFE_BOLD;
    font.yOffset = 0;
    SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&font));
    CHARFORMAT after;
    SendMessage(re, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&after));
    EXPECT_NE(after.dwMask & CFM_FACE, 0u);
    EXPECT_STREQ(after.szFaceName, "Times New Roman");
    EXPECT_TRUE(after.dwEffects & CFE_BOLD);
    EXPECT_EQ(after.yHeight, 240);

    PARAFORMAT centre;
    centre.dwMask = PFM_ALIGNMENT;
    centre.wAlignment = PFA_CENTER;
    SendMessage(re, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&centre));
    EXPECT_EQ(richedit::DocumentOf(re)->ParagraphAlign(0), richedit::Align::Centre);
    const std::string rtf = StreamOutRtf(re);
    EXPECT_NE(rtf.find("\\qc"), std::string::npos);
    EXPECT_NE(rtf.find("Times New Roman"), std::string::npos);
}

TEST_F(ControlTest, ADestroyedFocusedChildGivesTheFocusBack) {
    HWND to = Edit();
    HWND re = RichEdit();
    SetFocus(to);
    DestroyWindow(to);
    EXPECT_EQ(GetFocus(), main_);
    SetFocus(re);
    DestroyWindow(re);
    EXPECT_EQ(GetFocus(), main_);
    headless::KeyPress('A');
    MSG m;
    // The filter skips other messages in the queue. A key message carries the window that has the
    // focus, so m.hwnd shows where the focus went.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, main_) << "keys reach the main window again";
    HWND other = RichEdit();
    SetFocus(main_);
    DestroyWindow(other);
    EXPECT_EQ(GetFocus(), main_);
}
