#pragma once
// A screenshot of the game window on the desktop back end, compared pixel by pixel with the
// image the client put on the display.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/char_world.h"
#include "host/host_settings.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kit/display.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"

namespace smoketest {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
};

inline bool ReadPpm(const std::string& path, Screenshot& out) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    f >> magic >> out.width >> out.height >> maxval;
    f.get();
    if (magic != "P6" || maxval != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    f.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    return static_cast<bool>(f);
}

// What a comparison found.
struct WindowCheck {
    long checked = 0, mismatched = 0;
    std::string firstMismatch;
    std::set<uint32_t> colours; // of the shown image
    kit::ViewMapping mapping{};
};

// Every window pixel against what it must show: the image pixel under it through the live
// palette at the whole-factor scale, black in the borders. The software cursor is drawn into the
// image itself, so it needs no allowance; the X pointer is hidden over the game window.
inline void CompareWindow(const std::string& shotPath, WindowCheck& p) {
    Screenshot shot;
    ASSERT_TRUE(desktop::SaveWindowScreenshot(shotPath.c_str()));
    ASSERT_TRUE(ReadPpm(shotPath, shot));
    p.mapping = kit::ComputeViewMapping(shot.width, shot.height);
    const kit::ViewMapping& m = p.mapping;
    const kit::DisplayFrame& frame = kit::ShownFrame();
    auto rgbOf = [&](uint8_t index) {
        const uint8_t* c = &frame.palette[index * 3];
        return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    };
    for (uint8_t index : frame.pixels) p.colours.insert(rgbOf(index));
    for (int wy = 0; wy < shot.height; ++wy)
        for (int wx = 0; wx < shot.width; ++wx) {
            uint32_t want = 0;
            if (wx >= m.offsetX && wy >= m.offsetY) {
                const int x = (wx - m.offsetX) / m.scale, y = (wy - m.offsetY) / m.scale;
                if (x < kit::kScreenWidth && y < kit::kScreenHeight)
                    want = rgbOf(frame.pixels[y * kit::kScreenWidth + x]);
            }
            const uint32_t got = shot.At(wx, wy);
            ++p.checked;
            if (got != want && p.mismatched++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "window (%d, %d) is %06X, the image says %06X", wx,
                              wy, got, want);
                p.firstMismatch = text;
            }
        }
}

// The client from WinMain with a timer of `probe` every 100 ms on the client's thread (a window
// of the test's own): the probe looks and drives. WinMain's exit code.
inline int RunClientWithProbe(WNDPROC probe) {
    WNDCLASS wc{};
    wc.lpfnWndProc = probe;
    wc.lpszClassName = "DesktopProbe";
    RegisterClass(&wc);
    HWND probeWindow = CreateWindowEx(0, "DesktopProbe", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, nullptr);
    SetTimer(probeWindow, 1, 100, nullptr);
    std::string commandLine;
    const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    dialogs::SetAnswerer(nullptr);
    return code;
}

// The whole start on the desktop back end against a scripted host with one character, Aldric,
// run with a probe (RunClientWithProbe).
class DesktopRun : public shelltest::ShellTest {
protected:
    // WinMain's exit code; the host stays in `server` for a look at what it received. `more`
    // installs more of the world on top.
    int RunWithProbe(const char* hostName, WNDPROC probe,
                     const std::function<void(host::ScriptedHost&)>& more = nullptr) {
        GenerateAssets();
        host::HostSettings world;
        EXPECT_TRUE(host::ParseHostSettings("character = Aldric, 0, 0, 0, 2\n", world).empty());
        server = shelltest::StartHost(hostName, [&](host::ScriptedHost& h) {
            host::InstallSettingsWorld(h, chars, world);
            if (more) more(h);
        });
        if (!server) return -1;
        PointAtHost(*server);
        AnswerConnectAs("Thalia", "secret");
        return RunClientWithProbe(probe);
    }

    host::CharWorld chars;
    std::unique_ptr<host::ScriptedHost> server;
};

} // namespace smoketest
