/*
 * Gives each mail test its own directory and a fresh headless screen, then lets it act as the host
 * and the player at once. Host messages are built as byte vectors and handed by Deliver to the
 * dispatcher, while window input goes in as ordinary messages. What the mail code does is read
 * back from shared globals, the shown frame and files in the scratch directory. Because those
 * globals outlive a test, the set-up resets the ones it relies on, and its order matters:
 * directory, assets, back end, archive, window, screen.
 */
#pragma once
// The mail tests' set-up: a scratch start directory with the mail's archive, the headless back
// end, the fonts, a game window on the pigeon coop with the rich edit library loaded, and
// helpers that build the host's mail messages byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/program.h"
#include "common/screens.h"
#include "lib/assets.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/richedit/richedit.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "town/mail/letters.h"
#include "town/mail/mail.h"

namespace mailtest {

struct ListedLetter {
    uint32_t id;
    std::string sender, senderMailbox;
    uint16_t year;
    uint8_t month, day, hour, minute;
    std::string subject;
};

// Low byte first: 1002 is 0x03EA and goes in as EA 03. Higher bits are dropped.
inline void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Pads with zeros and cuts what is too long. A text as long as the field leaves no closing zero.
inline void PutField(std::vector<uint8_t>& b, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < text.size() ? text[i] : 0);
}

// All subject lengths come first, then the records, each 50 fixed bytes followed by its subject
// without a terminator. One letter with the subject "News" makes 2 + 2 + 50 + 4 = 58 bytes. The
// count is a single byte, so a list may hold at most 255 letters.
inline std::vector<uint8_t> ListMessage(const std::vector<ListedLetter>& letters) {
    std::vector<uint8_t> p = {0x5A, static_cast<uint8_t>(letters.size())};
    for (const ListedLetter& l : letters) Put16(p, static_cast<int>(l.subject.size()));
    for (const ListedLetter& l : letters) {
        Put32(p, l.id);
        PutField(p, l.sender, 20);
        PutField(p, l.senderMailbox, 20);
        Put16(p, l.year);
        p.insert(p.end(), {l.month, l.day, l.hour, l.minute});
        p.insert(p.end(), l.subject.begin(), l.subject.end());
    }
    return p;
}

// A declaredLength of zero or more is sent in place of the true length, so a test can make the
// message claim more or less text than it carries.
inline std::vector<uint8_t> ReadMessage(uint32_t id, const std::string& text,
                                        int declaredLength = -1) {
    std::vector<uint8_t> p = {0x5B};
    Put32(p, id);
    Put16(p, declaredLength >= 0 ? declaredLength : static_cast<int>(text.size()));
    p.insert(p.end(), text.begin(), text.end());
    return p;
}

inline void Deliver(const std::vector<uint8_t>& payload) {
    DispatchHostMessage(payload.data(), static_cast<int>(payload.size()));
}

inline ListedLetter Letter(uint32_t id, const std::string& subject = "Hello") {
    return {id, "Mira", "1002", 2001, 3, 14, 9, 5, subject};
}

// Reads as "Dear friend." because the space after \b0 only ends the control word. \fs20 counts
// half points, so the text is 10 points high.
inline const char* kShortRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Dear \\b friend\\b0 "
    ".\\par}";

class MailTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test body be skipped, so tests can count on the archive and
    // the assets being there.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(MV_BINARY_DIR) + "/scratch/mail/" + info->test_suite_name() + "." +
              info->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::error_code ec;
        oldCwd = std::filesystem::current_path(ec);
        // Must come before the archive is opened, since GEN2.RES is named without a path.
        std::filesystem::current_path(dir);
        assetgen::AssetSet set;
        assetgen::AddMailAssets(set);
        ASSERT_TRUE(set.WriteTo(dir));
        headless::Install();
        kit::ResetKit();
        CreateInterfaceFonts();
        g_gen2Archive = OpenResourceFile("GEN2.RES");
        ASSERT_GT(g_gen2Archive, 0);
        g_appActive = 1;
        g_screenShown = 1;
        g_currentScreen = SCR_PIGEON_COOP;
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) {
            return DefWindowProc(h, m, w, l);
        };
        wc.lpszClassName = "Morvandel";
        RegisterClass(&wc);
        g_mainWindow =
            CreateWindowEx(0, "Morvandel", "Morvandel Full Screen", WS_POPUP | WS_VISIBLE, 0, 0,
                           640, 480, nullptr, nullptr, nullptr, nullptr);
        library = LoadLibrary("RICHED32.DLL");
        // A patterned screen behind the boxes and windows, saved as the coop does.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // Checks of 8 by 8 pixels in two colours, so a panel drawn over them, or not
                // properly taken away, changes the pixels that are compared.
                fg_setcolor((x / 8 + y / 8) % 2 ? 60 : 70);
                fg_point(x, y);
            }
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        SaveScreen();
        g_sendBuffer.fill(0);
        // Claimed once a process (a second claim would end it).
        if (ClaimedHostMessageHandler(0x5A) == nullptr) RegisterMailHostMessages();
    }
    // The answerers often capture a test's local variables by reference, so they must not stay
    // installed once the test body has ended.
    void TearDown() override {
        commdlg::SetFileAnswerer(nullptr);
        commdlg::SetFontAnswerer(nullptr);
        commdlg::SetPrintAnswerer(nullptr);
        if (library) FreeLibrary(library);
        std::error_code ec;
        std::filesystem::current_path(oldCwd, ec);
    }

    // The letter windows' panel is drawn over x 5..420, y 12..462.
    static std::vector<uint8_t> Pixels(int minx, int maxx, int miny, int maxy) {
        std::vector<uint8_t> out;
        const auto& shown = kit::ShownFrame().pixels;
        for (int y = miny; y <= maxy; ++y)
            for (int x = minx; x <= maxx; ++x)
                out.push_back(shown[static_cast<size_t>(y) * kit::kScreenWidth + x]);
        return out;
    }
    // Takes exactly count bytes, zeros included, so padding and terminators can be compared too.
    static std::string Sent(size_t from, size_t count) {
        return std::string(reinterpret_cast<const char*>(g_sendBuffer.data() + from), count);
    }
    static void Type(HWND control, const std::string& text) {
        for (unsigned char c : text) SendMessage(control, WM_CHAR, c, 0);
    }
    // Overwrites g_letterBuffer and g_letterLength, so a test that still needs the old values must
    // copy them first. The text has to fit the buffer, as the copy does not check.
    static void Stream(HWND control, const std::string& rtf) {
        std::copy(rtf.begin(), rtf.end(), g_letterBuffer.begin());
        g_letterLength = static_cast<int32_t>(rtf.size());
        StreamLetterIn(control);
    }
    // A file that cannot be opened gives an empty string, not a failure.
    std::string ReadFile(const std::string& name) const {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::string dir;
    std::filesystem::path oldCwd;
    HMODULE library = nullptr;
};

} // namespace mailtest
