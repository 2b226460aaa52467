// Printing through EM_FORMATRANGE and EM_DISPLAYBAND onto the recording printer, the way the letter
// windows print: the pages a test sees here are the pages the desktop sends to a printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/headless/headless.h"
#include "platform/richedit/richedit.h"
#include "richedit/letters.h"
#include "richedit/print_letter.h"

namespace {

// Prints a control's text onto the recording printer. The text goes in first, by Fill or
// SetWindowText; Dialog then makes the job settings with a device context, and Print uses that
// context up. The recorded documents are kept outside the fixture, so SetUp clears them, and tests
// rely on that when they count documents or take index 0.
class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = letters::MakeMainWindow();
        LoadLibrary("RICHED32.DLL");
        control_ = CreateWindowEx(0, "RICHEDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 35, 90,
                                  352, 285, main_, nullptr, nullptr, nullptr);
        SendMessage(control_, EM_EXLIMITTEXT, 0, 20000);
        printing::ClearRecordedDocuments();
    }

    // A letter of numbered lines "Line 1" ...
    void Fill(int lines) {
        std::string text;
        // The last line gets no break, so no empty paragraph follows it and 130 lines give 130
        // texts.
        for (int i = 1; i <= lines; ++i)
            text += "Line " + std::to_string(i) + (i < lines ? "\r\n" : "");
        SetWindowText(control_, text.c_str());
    }

    // PrintControl deletes the device context on success and on failure alike, so each PRINTDLG
    // from Dialog serves one call.
    bool Print(const PRINTDLG& pd) {
        return letters::PrintControl(main_, control_, pd, "letter.rtf");
    }

    PRINTDLG Dialog(DWORD flags, int copies = 1, int from = 0, int to = 0) {
        PRINTDLG pd;
        // PD_RETURNDEFAULT gets the default printer's context without showing a dialog; the flags
        // set afterwards stand for the user's choices. The page numbers count only together with
        // PD_PAGENUMS.
        pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
        EXPECT_TRUE(PrintDlg(&pd));
        pd.Flags = flags | PD_RETURNDC;
        pd.nCopies = static_cast<WORD>(copies);
        pd.nFromPage = static_cast<WORD>(from);
        pd.nToPage = static_cast<WORD>(to);
        return pd;
    }

    // The first line's text on each recorded page.
    static std::vector<std::string> PageHeads() {
        std::vector<std::string> out;
        // Looks at the last document, so one must have been recorded. A page without text gives an
        // empty string, which keeps the number of pages right.
        for (const auto& page : printing::RecordedDocuments().back().pages)
            out.push_back(page.texts.empty() ? "" : page.texts.front().utf8);
        return out;
    }

    HWND main_ = nullptr;
    HWND control_ = nullptr;
};

} // namespace

TEST_F(PagesTest, AThreePageLetterBreaksWhereTheNextLineWouldNotFit) {
    Fill(130);
    ASSERT_TRUE(Print(Dialog(0)));
    ASSERT_EQ(printing::RecordedDocuments().size(), 1u);
    const auto& doc = printing::RecordedDocuments()[0];
    EXPECT_EQ(doc.name, "letter.rtf");
    EXPECT_EQ(doc.printer.name, "Recording Printer");
    ASSERT_EQ(doc.pages.size(), 3u);
    // Every line once, in order, each page inside its margins.
    const int dpi = doc.printer.dpiY;
    // The margins PrintControl uses, turned into printer dots: 1440 twips are one inch, so top
    // equals dpi. The left margin of 1080 twips would be 450 dots at 600 dpi.
    const int top = MulDiv(1440, dpi, 1440), bottom = doc.printer.printableHeight - top;
    int expected = 1;
    for (const auto& page : doc.pages) {
        int previous = 0;
        for (const auto& text : page.texts) {
            EXPECT_EQ(text.utf8, "Line " + std::to_string(expected++));
            EXPECT_GT(text.y, previous);
            EXPECT_GT(text.y, top);
            EXPECT_LE(text.y, bottom);
            EXPECT_EQ(text.x, MulDiv(1080, doc.printer.dpiX, 1440));
            previous = text.y;
        }
    }
    EXPECT_EQ(expected, 131);
    // Full pages: one more line (a line's height below the last baseline) would pass the margin.
    const int lineHeight = doc.pages[0].texts[1].y - doc.pages[0].texts[0].y;
    // Just the two full pages, as the third may end anywhere. With a line height of 100, the last
    // baseline must lie less than 150 above the bottom margin.
    for (int p = 0; p < 2; ++p)
        EXPECT_GT(doc.pages[p].texts.back().y + lineHeight, bottom - lineHeight / 2);
    EXPECT_EQ(doc.pages[0].texts.size(), doc.pages[1].texts.size());
    EXPECT_LT(doc.pages[2].texts.size(), doc.pages[0].texts.size());
}

TEST_F(PagesTest, RangesCopiesAndTheSelection) {
    Fill(130);
    // Heads of the three pages as printed whole.
    ASSERT_TRUE(Print(Dialog(0)));
    // Where pages break depends on the font's measures, so the expected heads come from a plain
    // print of the same text.
    const std::vector<std::string> heads = PageHeads();
    ASSERT_EQ(heads.size(), 3u);
    const std::string p1 = heads[0], p2 = heads[1], p3 = heads[2];
    struct Case {
        const char* name;
        DWORD flags;
        int copies, from, to;
        std::vector<std::string> pages;
    };
    const std::vector<Case> cases = {
        {"range 2..3", PD_PAGENUMS, 1, 2, 3, {p2, p3}},
        {"range 2..2", PD_PAGENUMS, 1, 2, 2, {p2}},
        {"two collated copies", PD_COLLATE, 2, 0, 0, {p1, p2, p3, p1, p2, p3}},
        {"two uncollated copies", 0, 2, 0, 0, {p1, p1, p2, p2, p3, p3}},
        {"collated copies of 1..2", PD_COLLATE | PD_PAGENUMS, 2, 1, 2, {p1, p2, p1, p2}},
        {"uncollated copies of 1..2", PD_PAGENUMS, 2, 1, 2, {p1, p1, p2, p2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a range, PrintControl still measures the pages before it, since each page's start
        // comes from the one before, and leaves them undrawn.
        ASSERT_TRUE(Print(Dialog(c.flags, c.copies, c.from, c.to)));
        EXPECT_EQ(PageHeads(), c.pages);
    }
    // The selection: lines 3 to 5 only, from the top of the page.
    const LONG start = 14; // "Line 3" (paragraph breaks count one)
    SendMessage(control_, EM_SETSEL, start, start + 20);
    ASSERT_TRUE(Print(Dialog(PD_SELECTION)));
    const auto& doc = printing::RecordedDocuments().back();
    ASSERT_EQ(doc.pages.size(), 1u);
    std::vector<std::string> texts;
    for (const auto& t : doc.pages[0].texts) texts.push_back(t.utf8);
    EXPECT_EQ(texts, (std::vector<std::string>{"Line 3", "Line 4", "Line 5"}));
}

TEST_F(PagesTest, StylesAndAlignmentReachThePage) {
    SetWindowText(control_, "left\r\nright red");
    SendMessage(control_, EM_SETSEL, 5, -1);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_RIGHT;
    SendMessage(control_, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    // "left" and its break take 0 to 4 and "right " takes 5 to 10, so "red" is 11 to 13. Its own
    // format makes it a separate text on the page.
    SendMessage(control_, EM_SETSEL, 11, 14);
    CHARFORMAT cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(255, 0, 0);
    SendMessage(control_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    ASSERT_TRUE(Print(Dialog(0)));
    const auto& page = printing::RecordedDocuments().back().pages.at(0);
    ASSERT_EQ(page.texts.size(), 3u);
    EXPECT_EQ(page.texts[0].utf8, "left");
    EXPECT_EQ(page.texts[1].utf8, "right ");
    EXPECT_EQ(page.texts[2].utf8, "red");
    EXPECT_TRUE(page.texts[2].style.bold);
    EXPECT_FALSE(page.texts[2].style.autoColour);
    EXPECT_EQ(page.texts[2].style.colour, RGB(255, 0, 0));
    // 1080 twips at 600 dpi are 450 dots in from the right. The tolerance of 2 below leaves room
    // for rounding to dots.
    const int rightEdge =
        printing::RecordedDocuments().back().printer.printableWidth - MulDiv(1080, 600, 1440);
    EXPECT_NEAR(page.texts[2].x + page.texts[2].width, rightEdge, 2);
    EXPECT_EQ(page.texts[1].y, page.texts[2].y);
}

TEST_F(PagesTest, AFailingStartDocPrintsNothingAndSaysSo) {
    Fill(10);
    // Affects one StartDoc: the same print succeeds when it is tried again below.
    printing::FailNextStartDoc();
    headless::ClearMessageBoxes();
    EXPECT_FALSE(Print(Dialog(0)));
    EXPECT_TRUE(printing::RecordedDocuments().empty());
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "An error occured while trying to print.");
    // The next document prints again.
    EXPECT_TRUE(Print(Dialog(0)));
    EXPECT_EQ(printing::RecordedDocuments().size(), 1u);
}

TEST_F(PagesTest, AnEmptyLetterAndALongWordStillEnd) {
    SetWindowText(control_, "");
    ASSERT_TRUE(Print(Dialog(0)));
    // With no characters PrintControl's page loop does not run, so the document is recorded
    // without pages.
    EXPECT_TRUE(printing::RecordedDocuments().back().pages.empty());
    SetWindowText(control_, std::string(3000, 'W').c_str());
    ASSERT_TRUE(Print(Dialog(0)));
    std::size_t chars = 0;
    for (const auto& page : printing::RecordedDocuments().back().pages)
        for (const auto& t : page.texts) chars += t.utf8.size();
    EXPECT_EQ(chars, 3000u) << "a word wider than the page breaks inside itself";
    // A page measured before the text changed is not drawn.
    FORMATRANGE fr;
    fr.rc = RECT{0, 0, 5000, 5000};
    // A cpMax of -1 means up to the end. FALSE measures without drawing, and the new text then
    // makes that measurement void, so EM_DISPLAYBAND must refuse.
    fr.chrg = CHARRANGE{0, -1};
    SendMessage(control_, EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr));
    SetWindowText(control_, "x");
    EXPECT_FALSE(SendMessage(control_, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&fr.rc)));
}
