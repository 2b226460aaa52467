#pragma once
// A screenshot of the game window compared, every pixel and exactly, with the image the client
// put on the display: the image pixel under each window pixel through the live palette at the
// whole-factor scale, black in the borders. The software cursor is drawn into the image itself,
// so it needs no allowance; the X pointer is hidden over the game window. And the whole client
// run with a probe that looks at it from its own thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kit/display.h"
#include "platform/win/win.h"
#include "shell/winmain.h"

namespace shelltest {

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

struct WindowComparison {
    long checked = 0, mismatched = 0;
    std::string firstMismatch;
    std::set<uint32_t> colours; // of the shown image
    kit::ViewMapping mapping{};
};

// Saves the window's screenshot at shotPath and compares it with the shown image.
inline void CompareWindowWithShownImage(const std::string& shotPath, WindowComparison& c) {
    Screenshot shot;
    ASSERT_TRUE(desktop::SaveWindowScreenshot(shotPath.c_str()));
    ASSERT_TRUE(ReadPpm(shotPath, shot));
    c.mapping = kit::ComputeViewMapping(shot.width, shot.height);
    const kit::ViewMapping& m = c.mapping;
    const kit::DisplayFrame& frame = kit::ShownFrame();
    auto rgbOf = [&](uint8_t index) {
        const uint8_t* p = &frame.palette[index * 3];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    };
    for (uint8_t index : frame.pixels) c.colours.insert(rgbOf(index));
    for (int wy = 0; wy < shot.height; ++wy)
        for (int wx = 0; wx < shot.width; ++wx) {
            uint32_t want = 0;
            if (wx >= m.offsetX && wy >= m.offsetY) {
                const int x = (wx - m.offsetX) / m.scale, y = (wy - m.offsetY) / m.scale;
                if (x < kit::kScreenWidth && y < kit::kScreenHeight)
                    want = rgbOf(frame.pixels[y * kit::kScreenWidth + x]);
            }
            const uint32_t got = shot.At(wx, wy);
            ++c.checked;
            if (got != want && c.mismatched++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "window (%d, %d) is %06X, the image says %06X", wx,
                              wy, got, want);
                c.firstMismatch = text;
            }
        }
}

// Runs the client from WinMain with `probe` as the procedure of a window of the test's own that
// gets a timer every 100 ms, on the client's thread; the dialogs' answerer is taken away after.
// WinMain's result, or -1 when the window class could not be registered.
inline int RunClientWithProbe(const char* className, WNDPROC probe) {
    WNDCLASS wc{};
    wc.lpfnWndProc = probe;
    wc.lpszClassName = className;
    if (!RegisterClass(&wc)) return -1;
    HWND window =
        CreateWindowEx(0, className, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetTimer(window, 1, 100, nullptr);
    std::string commandLine;
    const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    dialogs::SetAnswerer(nullptr);
    return code;
}

} // namespace shelltest
