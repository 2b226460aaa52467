#pragma once
// Shared helpers of the graphics tests: a scratch directory per test and small pictures.

#include "lib/archive_pack.h"
#include "lib/image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::string ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(MV_BINARY_DIR) + "/scratch/graphics/" +
                            info->test_suite_name() + "." + info->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A w x h picture whose pixel (x, y) is `pattern(x, y)`, with a recognisable palette.
template <typename F>
assetgen::Image8 MakeImage(int w, int h, F pattern) {
    assetgen::Image8 img(w, h);
    for (int i = 0; i < 256; ++i) img.SetColour(i, i, 255 - i, (i * 7) & 0xFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.At(x, y) = static_cast<uint8_t>(pattern(x, y));
    return img;
}
