// The whole start on the desktop back end under X: the Connect As dialog (answered through the
// dialog layer), the login against the scripted host, the opening, the character list; then a
// screenshot of the game window must show the off-screen image through the live palette at the
// window's whole-factor scale.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/screens.h"
#include "host/host_settings.h"
#include "lib/assets.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kit/display.h"
#include "platform/settings/registry.h"
#include "platform/win/win.h"
#include "shell/connect.h"
#include "shell/forward.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "town/char_select.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Screenshot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return (uint32_t{p[0]} << 16) | (p[1] << 8) | p[2];
    }
};

bool Take(const std::string& path, Screenshot* shot) {
    if (!desktop::SaveWindowScreenshot(path.c_str())) return false;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> shot->w >> shot->h >> max;
    in.get();
    shot->rgb.resize(static_cast<size_t>(shot->w) * shot->h * 3);
    in.read(reinterpret_cast<char*>(shot->rgb.data()),
            static_cast<std::streamsize>(shot->rgb.size()));
    return magic == "P6" && max == 255 && in.good();
}

// What the probe saw; the probe runs inside the client's own loops, on its timer.
struct Probe {
    std::string screenshotPath;
    Clock::time_point started = Clock::now();
    bool compared = false;
    std::string failure; // empty: the window showed the image
    long mismatches = 0;
    int scale = 0;
    int litPixels = 0; // image pixels that are not black
    std::vector<std::string> boxes;
};
Probe* g_probe = nullptr;

void SetDword(HKEY key, const char* name, uint32_t value) {
    ASSERT_EQ(RegSetValueEx(key, name, REG_DWORD, &value, sizeof value), REG_RESULT_OK);
}

// Every window pixel against the image pixel it shows: inside the image through the palette,
// the borders black.
void Compare(Probe& p) {
    p.compared = true;
    Screenshot shot;
    if (!Take(p.screenshotPath, &shot)) {
        p.failure = "no screenshot of the game window";
        return;
    }
    const kit::DisplayFrame& frame = kit::ShownFrame();
    const kit::ViewMapping m = kit::ComputeViewMapping(shot.w, shot.h);
    p.scale = m.scale;
    long bad = 0;
    std::string first;
    for (int wy = 0; wy < shot.h; ++wy) {
        for (int wx = 0; wx < shot.w; ++wx) {
            const int ix = (wx - m.offsetX) / m.scale, iy = (wy - m.offsetY) / m.scale;
            uint32_t want = 0;
            if (wx >= m.offsetX && wy >= m.offsetY && ix < kit::kScreenWidth &&
                iy < kit::kScreenHeight) {
                const uint8_t* rgb = &frame.palette[frame.pixels[iy * kit::kScreenWidth + ix] * 3];
                want = (uint32_t{rgb[0]} << 16) | (rgb[1] << 8) | rgb[2];
            }
            const uint32_t got = shot.At(wx, wy);
            if (got != want && bad++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "window (%d, %d) is %06X, the image says %06X", wx,
                              wy, got, want);
                first = text;
            }
        }
    }
    for (uint8_t index : frame.pixels) {
        const uint8_t* rgb = &frame.palette[index * 3];
        p.litPixels += (rgb[0] | rgb[1] | rgb[2]) != 0;
    }
    p.mismatches = bad;
    if (bad) p.failure = std::to_string(bad) + " pixels differ; first: " + first;
}

LRESULT ProbeProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != WM_TIMER || !g_probe) return DefWindowProc(w, m, wp, lp);
    Probe& p = *g_probe;
    if (p.compared) return 0;
    // The character list is up once its fade-in has ended (the palette is then the screen's).
    if (g_currentScreen == SCR_CHARACTER_SELECT && g_charSelectFadeStep == 31) {
        Compare(p);
        QuitGame();
        return 0;
    }
    // Generous: the opening alone waits nine seconds.
    if (Clock::now() - p.started > std::chrono::seconds(90)) {
        p.compared = true;
        p.failure =
            "the character list did not come up (screen " + std::to_string(g_currentScreen) + ")";
        for (HWND d : dialogs::OpenDialogs()) dialogs::PressButton(d, IDCANCEL);
        if (g_mainWindow && IsWindow(g_mainWindow)) QuitGame();
    }
    return 0;
}

TEST(DesktopSmoke, LogsInAndTheWindowShowsTheImage) {
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    const std::string dir = std::string(MV_BINARY_DIR) + "/scratch/desktop_smoke";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(assetgen::GenerateAll(dir));
    const auto oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    SetRegistryDirectory(dir + "/config");

    host::HostSettings world;
    ASSERT_TRUE(host::ParseHostSettings("account = tester secret\n"
                                        "character = Aldric, 0, 0, 0, 2\n"
                                        "character = Mira, 4, 1, 1, 3, 5, 1200\n",
                                        world)
                    .empty());
    std::unique_ptr<host::ScriptedHost> server;
    host::CharWorld chars;
    // Names hash onto 249 loopback addresses: on a clash with another test, try the next.
    for (int attempt = 0; attempt < 8; ++attempt) {
        server = std::make_unique<host::ScriptedHost>(
            host::TestAddress("desktop-smoke#" + std::to_string(attempt)));
        host::InstallSettingsWorld(*server, chars, world);
        if (server->Start()) break;
        server.reset();
    }
    ASSERT_TRUE(server);

    // No hand-over to the updater, no sound, the world host on loopback.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", &key, nullptr),
              REG_RESULT_OK);
    SetDword(key, "AutoUpdate", 0);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", &key, nullptr),
              REG_RESULT_OK);
    SetDword(key, "EnableSound", 0);
    SetDword(key, "EnableMusic", 0);
    std::array<char, 51> address{};
    std::strncpy(address.data(), server->Address().c_str(), 50);
    ASSERT_EQ(RegSetValueEx(key, "WorldAddress", REG_SZ, address.data(), 50), REG_RESULT_OK);
    RegCloseKey(key);

    Probe probe;
    probe.screenshotPath = dir + "/window.ppm";
    g_probe = &probe;
    desktop::SetMessageBoxAnswerer([&](std::string_view text, std::string_view caption, unsigned) {
        probe.boxes.push_back(std::string(caption) + ": " + std::string(text));
        return IDOK;
    });
    bool askedToConnect = false;
    dialogs::SetAnswerer([&](HWND d, const std::string& name) {
        if (name != "CONNECTDLG" || askedToConnect) return;
        askedToConnect = true;
        dialogs::TypeText(d, IDC_LOGIN_ID, "tester");
        dialogs::TypeText(d, IDC_PASSWORD, "secret");
        dialogs::PressButton(d, IDOK);
    });
    WNDCLASS wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.lpszClassName = "SmokeProbe";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND probeWindow = CreateWindowEx(0, "SmokeProbe", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(probeWindow, nullptr);
    SetTimer(probeWindow, 1, 50, nullptr);

    std::string commandLine = "PATCHOK";
    const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);

    DestroyWindow(probeWindow);
    g_probe = nullptr;
    dialogs::SetAnswerer(nullptr);
    desktop::SetMessageBoxAnswerer(nullptr);
    std::filesystem::current_path(oldCwd);

    EXPECT_TRUE(askedToConnect);
    EXPECT_EQ(probe.boxes, std::vector<std::string>{});
    EXPECT_TRUE(probe.compared);
    EXPECT_EQ(probe.failure, "");
    EXPECT_GE(probe.scale, 1);
    EXPECT_GT(probe.litPixels, 10000); // the screen was drawn, not left black
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);

    // The messages exchanged: the typed login, then the character list asked for.
    const auto received = server->Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].type(), 0x01);
    auto field = [](const std::vector<uint8_t>& payload, size_t at) {
        std::string s;
        for (size_t i = at; i < at + 10 && i < payload.size() && payload[i]; ++i)
            s.push_back(static_cast<char>(payload[i]));
        return s;
    };
    EXPECT_EQ(field(received[0].payload, 17), "tester");
    EXPECT_EQ(field(received[0].payload, 27), "secret");
    EXPECT_EQ(chars.Requests(), std::vector<std::string>{"list"});
    EXPECT_EQ(server->Errors(), std::vector<std::string>{});
    server->Stop();
}

} // namespace
