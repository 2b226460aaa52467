/*
 * Tests the file, font and print dialogs by answering them from code in place of a user. A test
 * registers an answerer; the dialog call runs the client's hook, passes the answerer a request
 * describing the dialog, and writes the answer into the caller's structure. CentringHook plays the
 * client's hook and leaves its traces in g_hookCalls and g_hookRect. Answerers capture locals of
 * their test, so each is replaced by nullptr before the test returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/commdlg/commdlg.h"
#include "platform/headless/headless.h"
#include "platform/richedit/richedit.h"
#include "platform/win/files.h"
#include "richedit/letters.h"

namespace {

int g_hookCalls = 0;
RECT g_hookRect;

// What the letter windows' hooks do: no Move command, centred on the 640 x 480 screen, no
// context help; the print dialog's control 1025 disabled.
UINT_PTR CentringHook(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    ++g_hookCalls;
    DeleteMenu(GetSystemMenu(dialog, FALSE), SC_MOVE, MF_BYCOMMAND);
    RECT r;
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Half the window's size is taken from the screen's centre, 320 and 240. SWP_NOSIZE makes the
    // two zeros after the position count for nothing.
    SetWindowPos(dialog, nullptr, 320 - w / 2, 240 - h / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowLongPtr(dialog, GWL_EXSTYLE,
                     GetWindowLongPtr(dialog, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
    // The hook serves file and font dialogs as well, so a missing control is passed over.
    if (HWND c = GetDlgItem(dialog, 1025)) EnableWindow(c, FALSE);
    GetWindowRect(dialog, &g_hookRect);
    return 1;
}

class CommonDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = letters::MakeMainWindow();
        // The process id keeps the files of test runs going on side by side apart.
        dir_ =
            std::filesystem::temp_directory_path() / ("mv-commdlg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        g_hookCalls = 0;
    }
    void TearDown() override {
        // With an error code to fill, remove_all reports a failed clean-up there instead of
        // throwing.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Prepares a request as the letter windows do. The file buffer holds the suggested name and
    // later receives the answer, so it must outlive the returned structure.
    OPENFILENAME Letter(char* file, DWORD size, DWORD flags) {
        OPENFILENAME ofn;
        ofn.hwndOwner = main_;
        // Label and pattern each end in a zero, and an empty string ends the list, which makes one
        // filter.
        ofn.lpstrFilter = "Rich-Text File (*.RTF)\0*.RTF\0\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = size;
        ofn.lpstrDefExt = "RTF";
        ofn.Flags = flags | OFN_ENABLEHOOK;
        ofn.lpfnHook = CentringHook;
        return ofn;
    }

    HWND main_ = nullptr;
    std::filesystem::path dir_;
};

} // namespace

TEST_F(CommonDialogs, FileDialogsRunTheHookAddTheExtensionAndRefuseLongNames) {
    const std::string existing = (dir_ / "old.rtf").string();
    // The open dialog below insists on an existing file; an empty one will do.
    std::fclose(std::fopen(existing.c_str(), "w"));
    commdlg::FileRequest seen;
    bool hookRanFirst = false;
    commdlg::SetFileAnswerer([&](const commdlg::FileRequest& r) -> commdlg::FileAnswer {
        seen = r;
        HWND dialog = commdlg::CurrentDialogWindow();
        const auto menu = MenuCommands(GetSystemMenu(dialog, FALSE));
        // Checked here because the dialog's window exists while the answerer runs: the hook must
        // already have run once, with Move and the context help style gone.
        hookRanFirst = g_hookCalls == 1 &&
                       std::find(menu.begin(), menu.end(), SC_MOVE) == menu.end() &&
                       (GetWindowLongPtr(dialog, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) == 0;
        // Has no extension, so lpstrDefExt is added in its own case: "new" becomes "new.RTF".
        return (dir_ / "new").string();
    });
    char file[MAX_PATH] = "remembered.rtf";
    OPENFILENAME save = Letter(file, MAX_PATH, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    ASSERT_TRUE(GetSaveFileName(&save));
    EXPECT_TRUE(hookRanFirst);
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.initialName, "remembered.rtf");
    ASSERT_EQ(seen.filters.size(), 1u);
    EXPECT_EQ(seen.filters[0].first, "Rich-Text File (*.RTF)");
    EXPECT_EQ(seen.filters[0].second, "*.RTF");
    EXPECT_EQ(std::string(file), (dir_ / "new.RTF").string());
    // Both offsets count from the start of the full path, one to the name and one to just after
    // the dot.
    EXPECT_EQ(std::string(file + save.nFileOffset), "new.RTF");
    EXPECT_EQ(std::string(file + save.nFileExtension), "RTF");
    // The hook centred its window on the 640 x 480 screen and took the Move command away.
    EXPECT_EQ((g_hookRect.left + g_hookRect.right) / 2, 320);
    EXPECT_EQ((g_hookRect.top + g_hookRect.bottom) / 2, 240);

    OPENFILENAME open = Letter(file, MAX_PATH, OFN_FILEMUSTEXIST);
    // The answer is still "new". The save dialog only returned a name and created nothing, so
    // OFN_FILEMUSTEXIST refuses it.
    EXPECT_FALSE(GetOpenFileName(&open)) << "new.RTF does not exist";
    commdlg::SetFileAnswerer(
        [&](const commdlg::FileRequest&) -> commdlg::FileAnswer { return existing; });
    EXPECT_TRUE(GetOpenFileName(&open));
    EXPECT_EQ(std::string(file), existing);

    // The 300 letters alone exceed the MAX_PATH buffer of 260, whatever the directory.
    const std::string longName = (dir_ / std::string(300, 'n')).string() + ".rtf";
    commdlg::SetFileAnswerer(
        [&](const commdlg::FileRequest&) -> commdlg::FileAnswer { return longName; });
    std::strcpy(file, "kept.rtf");
    OPENFILENAME tooLong = Letter(file, MAX_PATH, 0);
    EXPECT_FALSE(GetSaveFileName(&tooLong));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_STREQ(file, "kept.rtf") << "never a cut name";

    commdlg::SetFileAnswerer(nullptr);
    EXPECT_FALSE(GetOpenFileName(&open)) << "nobody answers: Cancel";
    // Cancel and failure both return FALSE and differ only in this code, so the FNERR value of the
    // earlier call must not linger.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    char title[32];
    EXPECT_EQ(GetFileTitle("/home/p/letters/Dear.rtf", title, sizeof title), 0);
    EXPECT_STREQ(title, "Dear.rtf");
    // "abc.rtf" has 7 characters and a closing zero, so 8 are needed; with room for 4, that size
    // is returned instead of 0.
    EXPECT_EQ(GetFileTitle("/x/abc.rtf", title, 4), 8);
}

TEST_F(CommonDialogs, TheRtfFilterIgnoresCase) {
    EXPECT_TRUE(commdlg::MatchesFilter("a.rtf", "*.RTF"));
    EXPECT_TRUE(commdlg::MatchesFilter("B.RTF", "*.RTF"));
    EXPECT_FALSE(commdlg::MatchesFilter("c.txt", "*.RTF"));
    // Several patterns may share a filter, divided by semicolons with spaces around them.
    EXPECT_TRUE(commdlg::MatchesFilter("c.txt", "*.RTF; *.txt"));
    // The dot belongs to the pattern, so a bare "rtf" does not match.
    EXPECT_FALSE(commdlg::MatchesFilter("rtf", "*.RTF"));
}

TEST_F(CommonDialogs, ChooseFontStartsFromTheLogFontAndGivesPoints) {
    commdlg::FontRequest seen;
    commdlg::SetFontAnswerer([&](const commdlg::FontRequest& r) -> commdlg::FontAnswer {
        seen = r;
        // Sizes are in tenths of a point: 180 is 18 points, here bold and not italic.
        return commdlg::FontChoice{"Liberation Serif", 180, true, false};
    });
    LOGFONT lf;
    // 240 twips are 12 points: 240 * 96 / -1440 = -16 pixels at 96 per inch. The request must turn
    // this back into 120 tenths.
    lf.lfHeight = MulDiv(240, GetDeviceCaps(GetDC(main_), LOGPIXELSY), -1440);
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = 1;
    std::strcpy(lf.lfFaceName, "Arial");
    CHOOSEFONT cf;
    cf.hwndOwner = main_;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT |
               CF_NOVECTORFONTS | CF_WYSIWYG | CF_SCALABLEONLY;
    cf.lpfnHook = CentringHook;
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(seen.pointSizeTenths, 120);
    EXPECT_STREQ(seen.initial.lfFaceName, "Arial");
    EXPECT_EQ(cf.iPointSize, 180);
    EXPECT_STREQ(lf.lfFaceName, "Liberation Serif");
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 0);
    // 18 points * 96 / 72 = 24 pixels, negative because it measures the character height.
    EXPECT_EQ(lf.lfHeight, -24);
    commdlg::SetFontAnswerer(nullptr);
    EXPECT_FALSE(ChooseFont(&cf));
}

TEST_F(CommonDialogs, PrintDialogDefaultsKeptSettingsAndTheHook) {
    PRINTDLG def;
    def.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&def));
    ASSERT_NE(def.hDC, nullptr);
    EXPECT_EQ(g_hookCalls, 0) << "no dialog is shown for the default";
    EXPECT_EQ(GetDeviceCaps(def.hDC, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(def.hDC, HORZRES), 4800);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96) << "the screen";
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(def.hDevNames));
    ASSERT_NE(names, nullptr);
    // DEVNAMES stores offsets from its own start to the strings behind it, not pointers.
    EXPECT_STREQ(reinterpret_cast<const char*>(names) + names->wDeviceOffset, "Recording Printer");
    GlobalUnlock(def.hDevNames);
    // The kept device names make a context again.
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(def.hDevMode));
    HDC again =
        CreateDC(reinterpret_cast<const char*>(names) + names->wDriverOffset,
                 reinterpret_cast<const char*>(names) + names->wDeviceOffset, nullptr, mode);
    EXPECT_NE(again, nullptr);
    DeleteDC(again);
    DeleteDC(def.hDC);
    EXPECT_EQ(GetDeviceCaps(def.hDC, LOGPIXELSY), 96) << "a deleted context is no printer";
    EXPECT_EQ(CreateDC(nullptr, "No Such Printer", nullptr, nullptr), nullptr);

    // PD_RETURNDEFAULT requires both handles to be null, and the copy still carries those of the
    // first call. The refusal leaves them usable for the real dialog below.
    PRINTDLG twice = def;
    twice.Flags = PD_RETURNDEFAULT;
    EXPECT_FALSE(PrintDlg(&twice)) << "handles given in";
    EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);

    bool controlDisabled = false;
    commdlg::PrintRequest seen;
    commdlg::SetPrintAnswerer([&](const commdlg::PrintRequest& r) -> commdlg::PrintAnswer {
        seen = r;
        // Read while the dialog's window exists; the hook must have disabled the control by then.
        controlDisabled = !IsWindowEnabled(GetDlgItem(commdlg::CurrentDialogWindow(), 1025));
        commdlg::PrintChoice c;
        c.pageRange = true;
        c.fromPage = 2;
        c.toPage = 3;
        c.copies = 2;
        c.collate = true;
        return c;
    });
    PRINTDLG pd;
    pd.hwndOwner = main_;
    // PrintDlg takes these handles over: it frees them and puts new ones into pd, so the copies in
    // def are dead after the call.
    pd.hDevMode = def.hDevMode;
    pd.hDevNames = def.hDevNames;
    pd.Flags =
        PD_RETURNDC | PD_NOWARNING | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_HIDEPRINTTOFILE;
    // 0xFFFF leaves the page fields blank; it is no page number, and the request passes it on
    // unchanged.
    pd.nFromPage = pd.nToPage = 0xFFFF;
    pd.nMinPage = 0;
    pd.nMaxPage = 0xFFFF;
    pd.nCopies = 1;
    pd.lpfnPrintHook = CentringHook;
    pd.lpfnSetupHook = CentringHook;
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_TRUE(controlDisabled);
    EXPECT_EQ(seen.printer, "Recording Printer");
    EXPECT_EQ(seen.fromPage, 0xFFFF);
    // The flag says that a page range was chosen; the page fields have meaning only along with it.
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_TRUE(pd.Flags & PD_COLLATE);
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 3);
    EXPECT_EQ(pd.nCopies, 2);
    EXPECT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GlobalLock(def.hDevMode), nullptr) << "the old handles are freed";
    const auto* newMode = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    ASSERT_NE(newMode, nullptr);
    // nCopies is 2 while the driver's count stays 1; 2 in both places would print 2 x 2 = 4.
    EXPECT_EQ(newMode->dmCopies, 1) << "the client makes the copies";
    commdlg::SetPrintAnswerer(nullptr);
    EXPECT_FALSE(PrintDlg(&pd));
}
