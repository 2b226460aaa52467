// The letter windows' controls, dialogs and printing on the desktop back end under Xvfb.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "desktop_shell/desktop_pump.h"
#include "platform/commdlg/commdlg.h"
#include "platform/desktop/desktop.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/richedit/richedit.h"
#include "platform/win/files.h"
#include "platform/win/win.h"
#include "richedit/print_letter.h"

namespace {

namespace fs = std::filesystem;

// Hands each message to DefWindowProc: the main window only has to exist as parent, focus holder
// and dialog owner, and these tests drive the controls and dialogs directly.
LRESULT GameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Runs the command through the shell and gathers its standard output. The exit status is dropped
// and a failed popen gives an empty string, so callers judge the result by searching the text.
std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t n;
        // fread returns 0 at end of file, which ends the loop. The bytes are appended by count, so
        // the buffer needs no terminator.
        while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0)
            out.append(buffer.data(), n);
        ::pclose(p);
    }
    return out;
}

class DesktopLetters : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body, but TearDown still runs. That is why it checks
        // library_ for null, and dir_ is still an empty path then.
        if (!desktop::Install()) GTEST_SKIP() << "no display";
        WNDCLASS wc{};
        wc.lpfnWndProc = GameProc;
        wc.lpszClassName = "Morvandel";
        RegisterClass(&wc);
        main_ = CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0, 640, 480,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main_, nullptr);
        ShowWindow(main_, SW_SHOW);
        std::array<uint8_t, 768> palette{};
        // Each palette entry takes three bytes, so colour 7 lies in bytes 21 to 23. With all three
        // at 90 it is a grey, and the page filled with it is pasted whole so that the window has
        // an image behind the controls.
        palette[3 * 7] = palette[3 * 7 + 1] = palette[3 * 7 + 2] = 90;
        fg_setdacs(0, 256, palette.data());
        fg_setcolor(7);
        fg_fillpage();
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        // Loaded before a test creates a "RICHEDIT" control, since in Win32 that window class
        // comes with this library.
        library_ = LoadLibrary("RICHED32.DLL");
        // The process id in the name keeps test runs that go on at the same time out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("mv-desktop-letters-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The probes capture locals of the test body by reference. They are taken out here so that
        // no later dialog calls one whose locals are gone.
        desktop::SetFileDialogProbe(nullptr);
        desktop::SetPrintDialogProbe(nullptr);
        desktop::SetFontDialogProbe(nullptr);
        if (library_) FreeLibrary(library_);
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static bool Pump(const std::function<bool()>& done, int ms) {
        return desktoptest::Pump(done, ms);
    }
    static void PumpFor(int ms) { desktoptest::PumpFor(ms); }

    // Creates the letter control at fixed game coordinates: left 35, top 90, 352 wide and 285
    // high. The compose view test computes its expected box from these same numbers, so both have
    // to change together. The argument adds styles such as ES_READONLY.
    HWND RichEdit(DWORD style = 0) {
        return CreateWindowEx(WS_EX_CLIENTEDGE, "RICHEDIT", "",
                              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                  ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | style,
                              35, 90, 352, 285, main_, nullptr, nullptr, nullptr);
    }

    HWND main_ = nullptr;
    HMODULE library_ = nullptr;
    fs::path dir_;
};

} // namespace

TEST_F(DesktopLetters, TheComposeViewSitsOverTheScaledImageAndTakesTypedKeys) {
    HWND text = RichEdit(WS_TABSTOP);
    HWND to =
        CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP,
                       138, 34, 147, 25, main_, nullptr, nullptr, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(to, nullptr);
    desktop::ControlBox box;
    // The view is ready only after the main loop has laid it out. Asking for a width above 1 keeps
    // a box from before the layout from being taken as the real one.
    ASSERT_TRUE(Pump([&] { return desktop::ControlViewBox(text, box) && box.width > 1; }, 5000));
    desktop::ControlBox game;
    ASSERT_TRUE(desktop::ControlViewBox(to, game));
    // The image's mapping puts the views where the controls are, scaled alike.
    std::string path = (dir_ / "shot.ppm").string();
    // The picture is used here for its size only: width and height from its header give the
    // mapping that the views should follow.
    ASSERT_TRUE(desktop::SaveScreenshotWithControls(path.c_str()));
    std::ifstream shot(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    shot >> magic >> w >> h;
    const kit::ViewMapping m = kit::ComputeViewMapping(w, h);
    // In a window of 1280 x 1000 the scale is 2 and the image starts at (0, 20), so the letter's
    // view would be at x = 70, y = 20 + 180 = 200, and be 704 wide and 570 high.
    EXPECT_EQ(box.x, m.offsetX + 35 * m.scale);
    EXPECT_EQ(box.y, m.offsetY + 90 * m.scale);
    EXPECT_EQ(box.width, 352 * m.scale);
    EXPECT_EQ(box.height, 285 * m.scale);
    EXPECT_EQ(game.x, m.offsetX + 138 * m.scale);
    EXPECT_EQ(game.width, 147 * m.scale);

    // Typed on the real keyboard of the X server, into the focused control.
    SetFocus(to);
    // The keys come from another process through the X server, so the focus change has to reach
    // the real window before typing starts.
    PumpFor(200);
    desktoptest::XdotoolInGameWindow("xdotool type --delay 40 'Mailbox 7'");
    ASSERT_TRUE(Pump([&] { return richedit::TextUtf8(to) == "Mailbox 7"; }, 20000))
        << "typed: '" << richedit::TextUtf8(to) << "'";
    SetFocus(text);
    PumpFor(200);
    // The trailing & lets std::system return at once, so that the Pump below can handle the keys
    // as they arrive. The && chain keeps the order: Return is pressed only after the first line
    // has been typed.
    std::system("(xdotool type --delay 40 'Dear friend,' && xdotool key Return"
                " && xdotool type --delay 40 'see you.') >/dev/null 2>&1 &");
    ASSERT_TRUE(Pump([&] { return richedit::TextUtf8(text) == "Dear friend,\nsee you."; }, 20000))
        << "typed: '" << richedit::TextUtf8(text) << "'";
    // The model and the view are in step.
    EXPECT_TRUE(
        Pump([&] { return desktop::ControlViewText(text) == "Dear friend,\nsee you."; }, 2000));
    // The first control still holds just its own text, so the second round of typing went to the
    // focused control alone.
    EXPECT_EQ(desktop::ControlViewText(to), "Mailbox 7");
    DestroyWindow(text);
    // Destroying the control that has the focus must hand the focus back to the main window.
    EXPECT_EQ(GetFocus(), main_);
}

TEST_F(DesktopLetters, ARedWordIsShownRed) {
    HWND read = RichEdit(ES_READONLY);
    ASSERT_NE(read, nullptr);
    // The stream asks for the document in pieces, so the read position is kept beside the bytes.
    // In the RTF, \fs96 counts half points and gives 48-point letters, large enough to leave many
    // solid pixels. Colour 1 is red; colour 0 is the empty first table entry, the automatic
    // colour.
    struct Source {
        std::string bytes;
        std::size_t pos = 0;
    } source{"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
             "\\fs96 black \\cf1 RED\\cf0  black}"};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD {
        auto* s = reinterpret_cast<Source*>(cookie);
        // Copies no more than the buffer takes and no more than is left. Once everything has been
        // read n is 0, and a count of 0 tells the control that the stream has ended; the return
        // value 0 means no error.
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(cb), s->bytes.size() - s->pos);
        std::memcpy(buffer, s->bytes.data() + s->pos, n);
        s->pos += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    };
    SendMessage(read, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    desktop::ControlBox box;
    ASSERT_TRUE(Pump([&] { return desktop::ControlViewBox(read, box) && box.width > 1; }, 5000));
    // Gives the view time to draw before its colours and pixels are looked at.
    PumpFor(300);
    EXPECT_EQ(desktop::ControlViewText(read), "black RED black");
    // "black " fills offsets 0 to 5, so RED is at 6 to 8 and offset 7 is its E. Offset 1 lies in
    // the first "black", which has no colour of its own.
    EXPECT_EQ(desktop::ControlViewColourAt(read, 7), 0xFF0000u);
    EXPECT_FALSE(desktop::ControlViewColourAt(read, 1).has_value()) << "automatic colour";
    // And on the screen: red pixels inside the view, where the word is.
    const std::string path = (dir_ / "red.ppm").string();
    ASSERT_TRUE(desktop::SaveScreenshotWithControls(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // One whitespace byte separates the header from the pixels. If it stayed in the stream, the
    // colour channels would all be shifted by one byte.
    in.get();
    std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    int red = 0, dark = 0;
    // The loops stop at the picture's edges as well as the view's, so a view reaching past the
    // window does not index outside rgb.
    for (int y = box.y; y < box.y + box.height && y < h; ++y)
        for (int x = box.x; x < box.x + box.width && x < w; ++x) {
            const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            // The thresholds leave room for smoothed letter edges. Red pixels show the coloured
            // word, dark ones the words in the automatic colour.
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) ++red;
            if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++dark;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(dark, 100);
}

TEST_F(DesktopLetters, TheFileDialogsFilterTakesRtfInAnyCase) {
    for (const char* name : {"a.rtf", "B.RTF", "c.txt"}) std::ofstream(dir_ / name) << "x";
    std::set<std::string> shown;
    // Starts with the opposite of the expected value, so the check after the open dialog passes
    // only if the probe has run.
    bool save = true;
    // The probe answers in place of a person: a path means that file was chosen, an empty optional
    // that the dialog was cancelled. On the way it tries each name against the dialog's filter.
    desktop::SetFileDialogProbe(
        [&](const desktop::FileDialogProbe& p) -> std::optional<std::string> {
            save = p.save;
            for (const char* name : {"a.rtf", "B.RTF", "c.txt"})
                if (p.filterAccepts(name)) shown.insert(name);
            return (dir_ / "a.rtf").string();
        });
    char file[MAX_PATH] = {};
    std::snprintf(file, sizeof file, "%s", (dir_ / "letter.rtf").c_str());
    OPENFILENAME ofn;
    ofn.hwndOwner = main_;
    // The filter is a list of description and pattern pairs, each string ended by a zero byte and
    // the list by an empty string. The pattern is in capitals, yet a.rtf has to match it too.
    ofn.lpstrFilter = "Rich-Text File (*.RTF)\0*.RTF\0\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = "RTF";
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON;
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_FALSE(save);
    EXPECT_EQ(shown, (std::set<std::string>{"a.rtf", "B.RTF"}));
    // The path that went in, letter.rtf, is replaced in the caller's buffer by the chosen one.
    EXPECT_EQ(std::string(file), (dir_ / "a.rtf").string());

    desktop::SetFileDialogProbe(
        [&](const desktop::FileDialogProbe& p) -> std::optional<std::string> {
            save = p.save;
            return (dir_ / "answer").string();
        });
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON;
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(save);
    // The answer had no extension, so lpstrDefExt is added just as it is spelt: "answer" becomes
    // "answer.RTF".
    EXPECT_EQ(std::string(file), (dir_ / "answer.RTF").string());
    desktop::SetFileDialogProbe(
        [](const desktop::FileDialogProbe&) { return std::optional<std::string>(); });
    // A cancelled dialog makes the call return false.
    EXPECT_FALSE(GetSaveFileName(&ofn));
}

TEST_F(DesktopLetters, TheFontDialogListsScalableFaces) {
    std::string initial;
    bool listsSans = false;
    desktop::SetFontDialogProbe(
        [&](const desktop::FontDialogProbe& p) -> std::optional<commdlg::FontChoice> {
            initial = p.initialFont;
            listsSans = p.lists("Liberation Sans");
            // The size is in tenths of a point, so 140 is 14 points; the same number comes back in
            // iPointSize.
            return commdlg::FontChoice{"Liberation Serif", 140, false, true};
        });
    LOGFONT lf;
    // A negative height is the letter height in pixels. At 96 dots per inch, 16 pixels are 16 * 72
    // / 96 = 12 points, which with FW_BOLD gives the expected "Arial Bold 12".
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    CHOOSEFONT cf;
    cf.hwndOwner = main_;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_SCALABLEONLY;
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(initial, "Arial Bold 12");
    EXPECT_TRUE(listsSans);
    EXPECT_EQ(cf.iPointSize, 140);
    EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
    EXPECT_EQ(lf.lfItalic, 1);
}

TEST_F(DesktopLetters, APrintReachesACupsPdfQueue) {
    const char* queue = std::getenv("MV_CUPS_PDF_QUEUE");
    const char* outDir = std::getenv("MV_CUPS_PDF_DIR");
    if (!queue || !outDir) {
        // With MV_REQUIRE_PRINTER set, a missing queue is a failure, so a run that is meant to
        // print cannot pass by skipping. FAIL returns from the test, so the skip below is then not
        // reached.
        if (std::getenv("MV_REQUIRE_PRINTER")) FAIL() << "MV_CUPS_PDF_QUEUE and MV_CUPS_PDF_DIR";
        GTEST_SKIP() << "no PDF print queue (scripts/test.sh sets one up)";
    }
    // Remembers what the folder already holds, so that a PDF from an earlier job is not taken for
    // this one.
    std::set<fs::path> before;
    for (const auto& e : fs::directory_iterator(outDir)) before.insert(e.path());
    HWND letter = RichEdit();
    std::string text;
    // The last line gets no line break, so no empty line follows it. Three pages for 130 unwrapped
    // lines means that a page holds between 44 and 64 of them.
    for (int i = 1; i <= 130; ++i) text += "Line " + std::to_string(i) + (i < 130 ? "\r\n" : "");
    SetWindowText(letter, text.c_str());

    std::vector<std::string> printers;
    desktop::SetPrintDialogProbe(
        [&](const desktop::PrintDialogProbe& p) -> std::optional<commdlg::PrintChoice> {
            printers = p.printers;
            commdlg::PrintChoice c;
            c.printer = queue;
            return c;
        });
    PRINTDLG pd;
    pd.hwndOwner = main_;
    pd.Flags = PD_RETURNDC | PD_NOWARNING | PD_HIDEPRINTTOFILE;
    pd.nFromPage = pd.nToPage = 0xFFFF;
    pd.nMaxPage = 0xFFFF;
    pd.nCopies = 1;
    // PD_RETURNDC asks for a device context of the chosen printer in pd.hDC, which PrintControl
    // below needs.
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_NE(std::find(printers.begin(), printers.end(), std::string(queue)), printers.end());
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), 300);
    ASSERT_TRUE(letters::PrintControl(main_, letter, pd, "letter.rtf"));

    // cups-pdf writes the job into its directory in its own time.
    fs::path pdf;
    // A new file may still be in the middle of being written. It counts only once pdfinfo can read
    // it and prints a page count; until then the next round looks again.
    const bool written = Pump(
        [&] {
            for (const auto& e : fs::directory_iterator(outDir))
                if (!before.count(e.path()) && e.path().extension() == ".pdf" &&
                    Output("pdfinfo '" + e.path().string() + "' 2>/dev/null").find("Pages:") !=
                        std::string::npos) {
                    pdf = e.path();
                    return true;
                }
            return false;
        },
        60000);
    ASSERT_TRUE(written) << "no PDF in " << outDir;
    const std::string info = Output("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    const std::string words = Output("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* line : {"Line 2", "Line 57", "Line 130"})
        EXPECT_NE(words.find(line), std::string::npos) << line << " in\n" << words.substr(0, 400);
}
