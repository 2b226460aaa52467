// The compose and read windows: sending, deleting, files, printing, fonts, colours, alignment,
// the dialogs' hooks, and the address book.

#include <sys/stat.h>

#include "mail_fixture.h"
#include "platform/richedit/document.h"

namespace {

using namespace mailtest;

// Each test drives a letter window by clicks at fixed screen points and typed characters, then
// reads the outcome from globals such as g_sendBuffer, from the recorded message boxes and from
// the recorded print jobs.
class Letters : public MailTest {
protected:
    // Text goes in as WM_CHAR messages, so it passes through the control like a player's typing,
    // with "\r" starting a new paragraph. The handle returned is g_composeWindow and dies with the
    // window: after a send, IsWindow on it is false.
    HWND Compose(const std::string& text = "") {
        OpenComposeWindow();
        EXPECT_TRUE(ComposeWindowOpen());
        if (!text.empty()) Type(g_composeWindow, text);
        return g_composeWindow;
    }
    // Joins every recorded box as "text|caption;", so one comparison checks the wording and also
    // that no other box was shown. Boxes pile up until ClearMessageBoxes, which a test needs
    // before checking a second one.
    static std::string BoxTexts() {
        std::string out;
        for (const auto& box : headless::MessageBoxes()) out += box.text + "|" + box.caption + ";";
        return out;
    }
    // A letter of numbered lines, several pages long.
    static std::string NumberedLines(int lines) {
        std::string text;
        for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + "\r";
        return text;
    }
    // The choice is captured by value. Changing the caller's copy later has no effect until
    // AnswerPrint is called again.
    static void AnswerPrint(commdlg::PrintChoice choice) {
        commdlg::SetPrintAnswerer([choice](const commdlg::PrintRequest&) { return choice; });
    }
    // Reads only the newest recorded job, so at least one must exist before the call. A page
    // without text gives an empty string, which keeps the list as long as the job.
    static std::vector<std::string> PageHeads() {
        std::vector<std::string> out;
        for (const auto& page : printing::RecordedDocuments().back().pages)
            out.push_back(page.texts.empty() ? "" : page.texts.front().utf8);
        return out;
    }
};

// Follows a letter from typing to the bytes of message 0x59, then streams those bytes back in to
// show that nothing typed was lost.
TEST_F(Letters, SendingCutsRecipientAndSubjectAndSendsOurRtf) {
    // Taken before the window opens, so that the later comparison proves the panel was drawn.
    const auto before = Pixels(5, 420, 12, 462);
    HWND text = Compose("Dear Mira,\rsee you at dusk.");
    EXPECT_NE(Pixels(5, 420, 12, 462), before);
    EXPECT_EQ(GetFocus(), g_recipientEdit);
    // Both fields are typed past their limits: 25 characters against 19 kept, and 120 against 99.
    Type(g_recipientEdit, std::string(25, 'R'));
    Type(g_subjectEdit, std::string(120, 'S'));
    ComposeWindowClick(360, 420);
    EXPECT_FALSE(ComposeWindowOpen());
    EXPECT_FALSE(IsWindow(text));
    EXPECT_TRUE(MailProgressOpen());

    // The layout checked below: byte 0 the message number, 1 to 20 the recipient with its closing
    // zero, 21 the subject length, 23 the letter length, both low byte first. The subject starts
    // at 25 without a terminator, so the letter starts at 25 + 99 = 124.
    ASSERT_EQ(g_sendBuffer[0], 0x59);
    EXPECT_EQ(Sent(1, 20), std::string(19, 'R') + '\0');
    EXPECT_EQ(ReadU16LE(&g_sendBuffer[21]), 99);
    const int length = ReadU16LE(&g_sendBuffer[23]);
    EXPECT_EQ(length, g_letterLength);
    EXPECT_EQ(Sent(25, 99), std::string(99, 'S'));
    // Copied out of the send buffer by its stated length, so a wrong length would show up as a
    // missing closing brace.
    const std::string rtf = Sent(25 + 99, length);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("Dear Mira,"), std::string::npos);
    EXPECT_EQ(rtf.back(), '}');
    // The sent letter reads back as what was typed.
    OpenComposeWindow();
    Stream(g_composeWindow, rtf);
    EXPECT_EQ(richedit::TextUtf8(g_composeWindow), "Dear Mira,\nsee you at dusk.");
}

// A refused send must leave three things alone: the send buffer, the open window and the text in
// it.
TEST_F(Letters, ALetterTooLongForTheBufferIsNotSentAndTheWindowStays) {
    HWND text = Compose();
    // Ten thousand characters, each in its own colour run, make far more than 32,000 bytes.
    std::string rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    // Neighbours alternate between two colours, so no two can share a run. The space after \cf1 or
    // \cf2 only ends the control word and is not text, which is why 10,000 rounds give exactly
    // 10,000 characters.
    for (int i = 0; i < 10000; ++i) rtf += i % 2 ? "\\cf1 a" : "\\cf2 b";
    rtf += "}";
    EDITSTREAM stream;
    // Remembers how far the text has been handed over, since the control asks for it in pieces.
    struct Source {
        const std::string* text;
        size_t at = 0;
    } source{&rtf};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    // The lambda captures nothing, as it has to become a plain function pointer; its state comes
    // in through the cookie. Once the text is used up it reports zero bytes with a zero return,
    // which ends the stream without an error.
    stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD {
        auto* s = reinterpret_cast<Source*>(cookie);
        const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->text->size() - s->at);
        std::memcpy(buffer, s->text->data() + s->at, n);
        s->at += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    };
    SendMessage(text, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    ASSERT_EQ(GetWindowTextLength(text), 10000);
    SetWindowText(g_recipientEdit, "1002");
    ComposeWindowClick(360, 420);
    // SetUp fills the buffer with zeros, so a zero first byte means no message was begun.
    EXPECT_EQ(g_sendBuffer[0], 0);
    EXPECT_TRUE(ComposeWindowOpen());
    EXPECT_FALSE(MailProgressOpen());
    EXPECT_EQ(BoxTexts(), "This letter is too long to send. Please make it shorter.|Morvandel;");
    EXPECT_EQ(GetWindowTextLength(text), 10000);
}

// Clicks that hit no working button must change neither the window, the pixels nor the send
// buffer. The same is then asked of "Reply" in the read window.
TEST_F(Letters, ButtonsOutsideTheirPlacesAndReplyDoNothing) {
    Compose("x");
    const auto shown = Pixels(5, 420, 12, 462);
    ComposeWindowClick(300, 40);  // "Address Book"
    ComposeWindowClick(125, 420); // between Font and Save File
    ComposeWindowClick(30, 380);
    EXPECT_TRUE(ComposeWindowOpen());
    EXPECT_EQ(g_sendBuffer[0], 0);
    EXPECT_EQ(Pixels(5, 420, 12, 462), shown);
    ComposeWindowClick(300, 420); // Cancel puts the screen back
    EXPECT_FALSE(ComposeWindowOpen());
    EXPECT_EQ(GetFocus(), g_mainWindow);

    // The list comes first, so that letter 4 is known before its text arrives.
    Deliver(ListMessage({Letter(4, "News")}));
    Deliver(ReadMessage(4, kShortRtf));
    ASSERT_TRUE(ReadWindowOpen());
    EXPECT_TRUE(richedit::IsReadOnly(g_readWindow));
    // The closing \par reads back as the final "\n".
    EXPECT_EQ(richedit::TextUtf8(g_readWindow), "Dear friend.\n");
    ReadWindowClick(90, 420); // "Reply"
    EXPECT_TRUE(ReadWindowOpen());
    EXPECT_FALSE(ComposeWindowOpen());
    ReadWindowClick(300, 420); // Cancel
    EXPECT_FALSE(ReadWindowOpen());
}

// One file goes through a save, a load, a save that fails and a name that is refused. After each
// failure the bytes on disk must equal those of the first save.
TEST_F(Letters, SavedLettersLoadBackTheSameAndAFailedSaveKeepsTheOldFile) {
    HWND text = Compose();
    // Larger than one stream chunk, with formats and alignment.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24 ";
    for (int i = 0; i < 300; ++i)
        rtf += "Line \\b " + std::to_string(i) + "\\b0  \\cf1\\f1 red\\cf0\\f0\\par ";
    rtf += "\\qc centred\\par}";
    g_letterLength = 0;
    Stream(text, rtf);
    // A copy, not a pointer: the control's own document is replaced further down, and this one is
    // what the loaded letter is compared with.
    const richedit::Document written = *richedit::DocumentOf(text);
    ASSERT_GT(written.Length(), 3000u);

    std::vector<commdlg::FileRequest> requests;
    // The name is given without an extension, yet the file is expected as letter.RTF, so the
    // default extension has to be added on the way.
    commdlg::SetFileAnswerer([&](const commdlg::FileRequest& r) -> commdlg::FileAnswer {
        requests.push_back(r);
        return dir + "/letter";
    });
    ComposeWindowClick(150, 420); // Save File
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].defaultExtension, "RTF");
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].first, "Rich-Text File (*.RTF)");
    EXPECT_EQ(requests[0].filters[0].second, "*.RTF");
    const std::string saved = ReadFile("letter.RTF");
    ASSERT_GT(saved.size(), 4096u);
    EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u);
    // The new text is written beside the old file under this name; after a good save nothing of it
    // may remain.
    EXPECT_FALSE(std::filesystem::exists(dir + "/letter.RTF.saving"));

    // Without this change the comparison after the load would pass even if nothing had been
    // loaded.
    SetWindowText(text, "something else");
    ComposeWindowClick(230, 420); // Load File, the remembered name offered
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].save);
    EXPECT_EQ(requests[1].initialName, dir + "/letter.RTF");
    EXPECT_TRUE(*richedit::DocumentOf(text) == written);

    // The new file cannot be written beside the old one: the old one stays, the player is told.
    std::filesystem::create_directory(dir + "/letter.RTF.saving");
    // A directory now stands where the new file would be written, so it cannot be created. The
    // text is changed first, because an overwritten letter.RTF would otherwise look the same as
    // the old one.
    SetWindowText(text, "lost?");
    ComposeWindowClick(150, 420);
    EXPECT_EQ(ReadFile("letter.RTF"), saved);
    EXPECT_EQ(BoxTexts(), "The letter could not be saved; the file was left as it was.|Morvandel;");

    // A name longer than the remembered one holds is refused, not cut.
    headless::ClearMessageBoxes();
    // With the blocking directory gone, the next refusal can come only from the length of the
    // name.
    std::filesystem::remove(dir + "/letter.RTF.saving");
    commdlg::SetFileAnswerer([&](const commdlg::FileRequest&) -> commdlg::FileAnswer {
        return dir + "/" + std::string(300, 'n') + ".RTF";
    });
    ComposeWindowClick(150, 420);
    EXPECT_EQ(BoxTexts(), "That file name is too long.|Morvandel;");
    EXPECT_EQ(ReadFile("letter.RTF"), saved);
    // A load of a file that is not there loads nothing.
    commdlg::SetFileAnswerer(
        [&](const commdlg::FileRequest&) -> commdlg::FileAnswer { return std::nullopt; });
    // nullopt means the dialog gave no name, so the text set before the failed save must still be
    // in the window.
    ComposeWindowClick(230, 420);
    EXPECT_EQ(richedit::TextUtf8(text), "lost?");
}

// The save button sits at the same point as in the compose window. Here the answer already has an
// extension, and the file is found under exactly that name, in lower case.
TEST_F(Letters, TheReadWindowSavesItsLetter) {
    Deliver(ListMessage({Letter(4, "News")}));
    Deliver(ReadMessage(4, kShortRtf));
    ASSERT_TRUE(ReadWindowOpen());
    commdlg::SetFileAnswerer(
        [&](const commdlg::FileRequest&) -> commdlg::FileAnswer { return dir + "/news.rtf"; });
    ReadWindowClick(150, 420);
    const std::string saved = ReadFile("news.rtf");
    EXPECT_NE(saved.find("friend"), std::string::npos);
}

// Prints the whole letter once to learn the first line of each page, then describes each further
// job as a list of page numbers. This keeps the test free of the number of lines a page holds, as
// long as 130 lines fill three pages.
TEST_F(Letters, PrintingFollowsTheDialogsRangeCopiesAndCollation) {
    struct Case {
        const char* what;
        bool pageRange, collate;
        int from, to, copies;
        std::vector<int> pages; // the first line's number on each printed page
    };
    HWND text = Compose();
    SetWindowText(text, NumberedLines(130).c_str());
    // The recording printer's page holds a fixed number of lines; find the page heads once.
    AnswerPrint({});
    ComposeWindowClick(40, 420);
    const std::vector<std::string> whole = PageHeads();
    ASSERT_EQ(whole.size(), 3u) << "a three-page letter";
    // Pages count from 1 as in the print dialog, the vector from 0.
    const auto head = [&](int page) { return whole[static_cast<size_t>(page - 1)]; };
    // Two collated copies of three pages come out as 1 2 3 1 2 3, uncollated as 1 1 2 2 3 3. Where
    // pageRange is false, from and to are 0 and must be ignored.
    const Case cases[] = {
        {"range 2..3", true, false, 2, 3, 1, {2, 3}},
        {"collated", false, true, 0, 0, 2, {1, 2, 3, 1, 2, 3}},
        {"uncollated", false, false, 0, 0, 2, {1, 1, 2, 2, 3, 3}},
        {"range 1..2 collated", true, true, 1, 2, 2, {1, 2, 1, 2}},
        {"range 1..2 uncollated", true, false, 1, 2, 2, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commdlg::PrintChoice choice;
        choice.pageRange = c.pageRange;
        choice.collate = c.collate;
        choice.fromPage = c.from;
        choice.toPage = c.to;
        choice.copies = c.copies;
        AnswerPrint(choice);
        ComposeWindowClick(40, 420);
        std::vector<std::string> expected;
        for (int p : c.pages) expected.push_back(head(p));
        EXPECT_EQ(PageHeads(), expected);
    }
    // The letter's file name names the print job.
    EXPECT_EQ(printing::RecordedDocuments().back().name, "");
}

// Only the first start fails, so the same window can show both the error and a later job that
// works.
TEST_F(Letters, APrinterThatCannotStartTellsTheErrorAndKeepsNoPage) {
    HWND text = Compose("A short letter.");
    commdlg::PrintChoice choice;
    AnswerPrint(choice);
    // Empties the record so that the counts below, none and then one, cover this test's jobs
    // alone.
    printing::ClearRecordedDocuments();
    printing::FailNextStartDoc();
    ComposeWindowClick(40, 420);
    EXPECT_EQ(BoxTexts(), "An error occured while trying to print.|Morvandel;");
    EXPECT_EQ(headless::MessageBoxes().back().type & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_TRUE(printing::RecordedDocuments().empty());
    // The next try prints, under the remembered file's name, with the selection.
    std::snprintf(g_rtfFileName.data(), g_rtfFileName.size(), "%s", "/tmp/letters/friend.RTF");
    choice.selection = true;
    AnswerPrint(choice);
    // In "A short letter." positions 2 up to 7 hold "short", and with the selection chosen that
    // must be all that is printed. The job's name is the file name without its directories.
    SendMessage(text, EM_SETSEL, 2, 7);
    ComposeWindowClick(40, 420);
    ASSERT_EQ(printing::RecordedDocuments().size(), 1u);
    EXPECT_EQ(printing::RecordedDocuments().back().name, "friend.RTF");
    EXPECT_EQ(PageHeads(), std::vector<std::string>{"short"});
}

// The dialogs exist only while their answerer runs, so each is inspected from inside it and the
// findings are checked after the clicks.
TEST_F(Letters, TheDialogHooksCentreAndStripTheDialogs) {
    Compose("x");
    struct Seen {
        bool moveGone = false, helpGone = false, centred = false, controlOff = false;
    } print, file;
    // Fills a struct instead of returning one because ASSERT_NE needs a function that returns
    // void.
    const auto look = [](Seen& seen) {
        HWND d = commdlg::CurrentDialogWindow();
        ASSERT_NE(d, nullptr);
        const auto commands = MenuCommands(GetSystemMenu(d, FALSE));
        seen.moveGone = std::find(commands.begin(), commands.end(), SC_MOVE) == commands.end();
        seen.helpGone = (GetWindowLongPtr(d, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) == 0;
        RECT r{};
        GetWindowRect(d, &r);
        // The middle of the 640 by 480 screen is 320, 240. One pixel of slack allows for halving
        // odd sums.
        seen.centred = std::abs((r.left + r.right) / 2 - 320) <= 1 &&
                       std::abs((r.top + r.bottom) / 2 - 240) <= 1;
        // Stays false both when the dialog has no control 1025 and when it has one that is
        // enabled. For the file dialog either will do.
        HWND control = GetDlgItem(d, 1025);
        seen.controlOff = control != nullptr && !IsWindowEnabled(control);
    };
    commdlg::SetPrintAnswerer([&](const commdlg::PrintRequest& r) -> commdlg::PrintAnswer {
        look(print);
        EXPECT_EQ(r.flags & (PD_RETURNDC | PD_NOWARNING | PD_HIDEPRINTTOFILE),
                  PD_RETURNDC | PD_NOWARNING | PD_HIDEPRINTTOFILE);
        return std::nullopt;
    });
    commdlg::SetFileAnswerer([&](const commdlg::FileRequest&) -> commdlg::FileAnswer {
        look(file);
        return std::nullopt;
    });
    ComposeWindowClick(40, 420);
    ComposeWindowClick(230, 420);
    EXPECT_TRUE(print.moveGone && print.helpGone && print.centred && print.controlOff);
    EXPECT_TRUE(file.moveGone && file.helpGone && file.centred);
    EXPECT_FALSE(file.controlOff);
    // Help, right buttons and F1 are swallowed; other messages go on.
    HWND d = g_mainWindow;
    // A result of 1 stops the dialog from handling the message, 0 lets it through. The two
    // WM_KEYDOWN calls differ only in the key, so F1 must be told apart by wParam.
    EXPECT_EQ(CommonDialogHook(d, WM_HELP, 0, 0), 1u);
    EXPECT_EQ(CommonDialogHook(d, WM_RBUTTONUP, 0, 0), 1u);
    EXPECT_EQ(CommonDialogHook(d, WM_KEYDOWN, VK_F1, 0), 1u);
    EXPECT_EQ(CommonDialogHook(d, WM_KEYDOWN, VK_RETURN, 0), 0u);
    EXPECT_EQ(CommonDialogHook(d, WM_LBUTTONUP, 0, 0), 0u);
}

// The three kinds of formatting reach differently far: colour here to the next typed character,
// alignment to whole paragraphs, the font to the selected characters.
TEST_F(Letters, ColoursAlignmentAndFontsGoToTheSelectionOrWhatIsTypedNext) {
    HWND text = Compose("Plain words\rsecond line");
    // A swatch with no selection colours what is typed next.
    ComposeWindowClick(35 + 30 * 2 + 5, 390); // red
    EXPECT_EQ(GetFocus(), text);
    Type(text, "!");
    const richedit::Document* d = richedit::DocumentOf(text);
    // The "!" was typed at the end, so it is the last character. Character 0 must keep its
    // automatic colour, which shows the swatch did not repaint the old text.
    const richedit::CharFormat& typed = d->FormatAt(d->Length() - 1);
    EXPECT_FALSE(typed.autoColour);
    EXPECT_EQ(typed.colour, RGB(255, 0, 0));
    EXPECT_TRUE(d->FormatAt(0).autoColour);
    // Alignment goes to every paragraph the selection touches.
    SendMessage(text, EM_SETSEL, 0, 0);
    ComposeWindowClick(345, 390);
    EXPECT_EQ(richedit::DocumentOf(text)->ParagraphAlign(0), richedit::Align::Centre);
    EXPECT_EQ(richedit::DocumentOf(text)->ParagraphAlign(1), richedit::Align::Left);
    ComposeWindowClick(380, 390);
    EXPECT_EQ(richedit::DocumentOf(text)->ParagraphAlign(0), richedit::Align::Right);
    ComposeWindowClick(310, 390);
    EXPECT_EQ(richedit::DocumentOf(text)->ParagraphAlign(0), richedit::Align::Left);
    // The font dialog starts from the selection's font and sets face, size, bold and italic.
    SendMessage(text, EM_SETSEL, 0, 5);
    commdlg::FontRequest asked;
    commdlg::SetFontAnswerer([&](const commdlg::FontRequest& r) -> commdlg::FontAnswer {
        asked = r;
        // The size is in tenths of a point: 180 is 18 points, and at 20 twips a point that gives
        // the 360 expected below.
        return commdlg::FontChoice{"Liberation Serif", 180, true, true};
    });
    ComposeWindowClick(90, 420);
    EXPECT_STREQ(asked.initial.lfFaceName, "Arial");
    // 10 * 96 / 72 is 13.3, cut to 13; the minus sign marks a character height rather than a cell
    // height.
    EXPECT_EQ(asked.initial.lfHeight, -13); // 10 points at 96 pixels an inch
    EXPECT_EQ(asked.initial.lfWeight, 400);
    EXPECT_EQ(asked.flags & CF_SCALABLEONLY, CF_SCALABLEONLY);
    d = richedit::DocumentOf(text);
    EXPECT_EQ(d->FormatAt(0).face, "Liberation Serif");
    EXPECT_EQ(d->FormatAt(0).sizeTwips, 360);
    EXPECT_TRUE(d->FormatAt(0).bold);
    EXPECT_TRUE(d->FormatAt(0).italic);
    EXPECT_EQ(d->FormatAt(5).face, "Arial");
    EXPECT_EQ(GetFocus(), text);
}

// Feeds the parser from memory case by case, then checks once that the file itself is found and
// read.
TEST_F(Letters, TheAddressBookReadsItsSectionOnly) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // Names and mailboxes are cut at 19 characters. "Ann" comes before any section and is skipped,
    // "Cid" belongs to another one, and a second [Addresses] adds to the first, which gives Bob
    // and Dee. The header must stand alone on its line, and a last line without a line end still
    // counts.
    const Case cases[] = {
        {"any case, CR LF",
         "[ADDRESSES]\r\nMira\t1002\r\nThorn\t1003\r\n",
         {{"Mira", "1002"}, {"Thorn", "1003"}}},
        {"blanks around", "   [addresses]   \n   Mira   \t1002\t more\n", {{"Mira", "1002"}}},
        {"19-character cuts",
         "[Addresses]\n" + std::string(25, 'N') + "\t" + std::string(25, '9'),
         {{std::string(19, 'N'), std::string(19, '9')}}},
        {"other sections",
         "Ann\t1\n[Addresses]\nBob\t2\n[Other]\nCid\t3\n[Addresses]\nDee\t4\n",
         {{"Bob", "2"}, {"Dee", "4"}}},
        {"a section line that is more", "[Addresses] old\nBob\t2\n", {}},
        {"no tab", "[Addresses]\nLonely\n", {{"Lonely", ""}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_addressBook.clear();
        ReadAddressBook(c.text.data(), c.text.size());
        std::vector<std::pair<std::string, std::string>> got;
        // Reads at most the 20 bytes looked at, so an entry lacking its closing zero would show as
        // a wrong name instead of running on into other memory.
        for (const AddressEntry& e : g_addressBook)
            got.emplace_back(std::string(e.name.data(), strnlen(e.name.data(), 20)),
                             std::string(e.mailbox.data(), strnlen(e.mailbox.data(), 20)));
        EXPECT_EQ(got, c.entries);
    }
    // From the start directory's file, in any case of its name.
    g_addressBook.clear();
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // AddressBook looks for it.
    std::ofstream(dir + "/address.txt") << "[Addresses]\r\nMira\t1002\r\n";
    // Leaves only the lower-case name, so on a file system that minds case the search itself must
    // ignore it.
    std::filesystem::remove(dir + "/ADDRESS.TXT");
    AddressBook();
    ASSERT_EQ(g_addressBook.size(), 1u);
    EXPECT_STREQ(g_addressBook[0].mailbox.data(), "1002");
}

} // namespace
