#pragma once
// A screenshot of the game window on the desktop back end against the image the client put on
// the display: every window pixel, exactly, through the live palette at the whole-factor scale,
// black in the borders. The software cursor is drawn into the image itself, so it needs no
// allowance; the X pointer is hidden over the game window.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/kit/display.h"

namespace desktoptest {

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
    bool taken = false; // the screenshot was saved and read
    kit::ViewMapping mapping{};
    long checked = 0, mismatched = 0;
    std::string firstMismatch;
    std::set<uint32_t> colours; // of the shown image
};

// Saves the screenshot at path and compares it with the shown image.
inline WindowComparison CompareWindowWithShownImage(const std::string& path) {
    WindowComparison result;
    Screenshot shot;
    if (!desktop::SaveWindowScreenshot(path.c_str()) || !ReadPpm(path, shot)) return result;
    result.taken = true;
    result.mapping = kit::ComputeViewMapping(shot.width, shot.height);
    const kit::ViewMapping& m = result.mapping;
    const kit::DisplayFrame& frame = kit::ShownFrame();
    auto rgbOf = [&](uint8_t index) {
        const uint8_t* c = &frame.palette[index * 3];
        return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
    };
    for (uint8_t index : frame.pixels) result.colours.insert(rgbOf(index));
    for (int wy = 0; wy < shot.height; ++wy)
        for (int wx = 0; wx < shot.width; ++wx) {
            uint32_t want = 0;
            if (wx >= m.offsetX && wy >= m.offsetY) {
                const int x = (wx - m.offsetX) / m.scale, y = (wy - m.offsetY) / m.scale;
                if (x < kit::kScreenWidth && y < kit::kScreenHeight)
                    want = rgbOf(frame.pixels[y * kit::kScreenWidth + x]);
            }
            const uint32_t got = shot.At(wx, wy);
            ++result.checked;
            if (got != want && result.mismatched++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "window (%d, %d) is %06X, the image says %06X", wx,
                              wy, got, want);
                result.firstMismatch = text;
            }
        }
    return result;
}

} // namespace desktoptest
