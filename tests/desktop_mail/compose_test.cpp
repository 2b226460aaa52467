// The compose window on the desktop back end under Xvfb: its views sit over the scaled game
// image, a letter is typed on the X server's keyboard with xdotool and sent with a click on the
// panel's Send button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "common/program.h"
#include "common/screens.h"
#include "desktop_shell/desktop_pump.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/desktop/desktop.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/richedit/richedit.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "town/mail/letters.h"
#include "town/mail/mail.h"

namespace {

namespace fs = std::filesystem;

// The coop's routing of a release while the compose window is open.
LRESULT GameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The click is passed on in window message coordinates, and DefWindowProc still gets the
    // message afterwards, whether or not the click closed the compose window.
    if (m == WM_LBUTTONUP && ComposeWindowOpen())
        ComposeWindowClick(GET_X_LPARAM(l), GET_Y_LPARAM(l));
    return DefWindowProc(h, m, w, l);
}

// Sets up what the compose window needs around it: an archive of generated mail assets, a main
// window with a painted page, the interface fonts and the rich edit library.
class DesktopMail : public ::testing::Test {
protected:
    void SetUp() override {
        if (!desktop::Install()) GTEST_SKIP() << "no display";
        dir_ = fs::temp_directory_path() / ("mv-desktop-mail-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        assetgen::AssetSet set;
        assetgen::AddMailAssets(set);
        // The assets have to be on disk before the archive among them is opened in the next line.
        ASSERT_TRUE(set.WriteTo(dir_.string()));
        g_gen2Archive = OpenResourceFile((dir_ / "GEN2.RES").c_str());
        WNDCLASS wc{};
        wc.lpfnWndProc = GameProc;
        wc.lpszClassName = "Morvandel";
        RegisterClass(&wc);
        g_mainWindow = CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0, 0, 640,
                                      480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_mainWindow, nullptr);
        ShowWindow(g_mainWindow, SW_SHOW);
        std::array<uint8_t, 768> palette{};
        // Colour 7 is a plain grey that fills the whole page. A pixel that is no longer 7 later on
        // shows that the panel was drawn over it.
        palette[3 * 7] = palette[3 * 7 + 1] = palette[3 * 7 + 2] = 90;
        palette[3 * 255] = palette[3 * 255 + 1] = palette[3 * 255 + 2] = 255;
        for (int i = 248; i < 255; ++i) palette[3 * i] = static_cast<uint8_t>(40 * (i - 247));
        fg_setdacs(0, 256, palette.data());
        fg_setcolor(7);
        fg_fillpage();
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        SaveScreen();
        CreateInterfaceFonts();
        g_appActive = 1;
        g_currentScreen = SCR_PIGEON_COOP;
        // The letter is a rich edit control, so its library is loaded before a test opens the
        // compose window.
        library_ = LoadLibrary("RICHED32.DLL");
    }
    void TearDown() override {
        // The window goes before the library that its letter control comes from. This also covers
        // a test that stopped early with the window still open.
        CloseComposeWindow();
        if (library_) FreeLibrary(library_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static bool Pump(const std::function<bool()>& done, int ms) {
        return desktoptest::Pump(done, ms);
    }
    static void PumpFor(int ms) { desktoptest::PumpFor(ms); }
    static void Xdotool(const std::string& commands) { desktoptest::XdotoolInGameWindow(commands); }

    fs::path dir_;
    HMODULE library_ = nullptr;
};

} // namespace

TEST_F(DesktopMail, ALetterTypedInTheComposeViewIsSent) {
    OpenComposeWindow();
    ASSERT_TRUE(ComposeWindowOpen());
    // The letter's view is waited for until it has a real width; the recipient's view is then
    // asked for once.
    desktop::ControlBox text, to;
    ASSERT_TRUE(Pump(
        [&] { return desktop::ControlViewBox(g_composeWindow, text) && text.width > 1; }, 5000));
    ASSERT_TRUE(desktop::ControlViewBox(g_recipientEdit, to));
    const std::string shot = (dir_ / "compose.ppm").string();
    ASSERT_TRUE(desktop::SaveScreenshotWithControls(shot.c_str()));
    // For a person to look at: MV_KEEP_SCREENSHOT=path keeps the picture.
    if (const char* keep = std::getenv("MV_KEEP_SCREENSHOT"))
        fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    // Only the header is read: the picture's width and height are the window's, and the mapping
    // follows from them.
    std::ifstream in(shot, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    const kit::ViewMapping m = kit::ComputeViewMapping(w, h);
    // The views lie where the panel leaves room for them, at the image's scale.
    EXPECT_EQ(text.x, m.offsetX + 35 * m.scale);
    // With scale 2 and the image at (0, 20), the top edge would be 20 + 90 * 2 = 200 and the width
    // 704.
    EXPECT_EQ(text.y, m.offsetY + 90 * m.scale);
    EXPECT_EQ(text.width, 352 * m.scale);
    EXPECT_EQ(text.height, 285 * m.scale);
    EXPECT_EQ(to.x, m.offsetX + 138 * m.scale);
    EXPECT_EQ(to.y, m.offsetY + 34 * m.scale);
    // The panel itself is in the shown image beside the views.
    EXPECT_NE(kit::ShownFrame().pixels[static_cast<size_t>(420) * 640 + 30], 7);

    // The recipient has the focus at first; the letter's view takes it with a click.
    PumpFor(200);
    Xdotool("xdotool type --delay 40 '1002'");
    ASSERT_TRUE(Pump([&] { return richedit::TextUtf8(g_recipientEdit) == "1002"; }, 20000))
        << "typed: '" << richedit::TextUtf8(g_recipientEdit) << "'";
    // Turns a point of the 640 x 480 image into the window coordinates that xdotool takes. At
    // scale 2 with offset (0, 20), (200, 200) becomes "400 420".
    const auto at = [&](int x, int y) {
        return std::to_string(m.offsetX + x * m.scale) + " " +
               std::to_string(m.offsetY + y * m.scale);
    };
    // The shell looks up the window by the title given in SetUp, so the two have to stay alike.
    // The point (200, 200) lies inside the letter's view, which covers 35 to 387 across and 90 to
    // 375 down, so the click moves the focus there before the typing starts.
    Xdotool(
        "xdotool mousemove --window $(xdotool search --name 'Morvandel Full Screen' | head -1) " +
        at(200, 200) + " click 1 && xdotool type --delay 40 'Dear Mira,' && xdotool key Return" +
        " && xdotool type --delay 40 'see you.'");
    ASSERT_TRUE(
        Pump([&] { return richedit::TextUtf8(g_composeWindow) == "Dear Mira,\nsee you."; }, 20000))
        << "typed: '" << richedit::TextUtf8(g_composeWindow) << "'";
    EXPECT_TRUE(Pump(
        [&] { return desktop::ControlViewText(g_composeWindow) == "Dear Mira,\nsee you."; }, 2000));

    // Send, on the panel.
    g_sendBuffer.fill(0);
    // The point (365, 422) is below the letter's view, so the click lands on the main window and
    // GameProc passes its release to the compose window. The send buffer was cleared just before,
    // so what it holds afterwards comes from this click.
    Xdotool(
        "xdotool mousemove --window $(xdotool search --name 'Morvandel Full Screen' | head -1) " +
        at(365, 422) + " click 1");
    // The closing of the window is the sign that the click was handled; the buffer is read only
    // after it.
    ASSERT_TRUE(Pump([&] { return !ComposeWindowOpen(); }, 20000));
    EXPECT_TRUE(MailProgressOpen());
    // The message starts with the byte 0x59, then the recipient as zero-ended text from byte 1. A
    // two-byte little-endian length stands at 23 and the letter itself starts at 25.
    ASSERT_EQ(g_sendBuffer[0], 0x59);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g_sendBuffer[1])), "1002");
    const int textLength = ReadU16LE(&g_sendBuffer[23]);
    const std::string rtf(reinterpret_cast<const char*>(&g_sendBuffer[25]), textLength);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    // The two lines are searched for one by one, because the line break between them is RTF markup
    // and not a plain newline.
    EXPECT_NE(rtf.find("Dear Mira,"), std::string::npos);
    EXPECT_NE(rtf.find("see you."), std::string::npos);
    EXPECT_EQ(GetFocus(), g_mainWindow);
}
