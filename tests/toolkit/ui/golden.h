#pragma once
// Golden pictures: a rectangle of the kit's buffer written one character per palette index, so
// the files read as pictures, compared with a file kept beside the tests. A difference fails; to
// accept a deliberate change, run with MV_REGENERATE_GOLDEN=1 and review the diff of the files.

#include "screen_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Each picture names its own symbols; '?' marks a colour it has none for, which fails.
using GoldenSymbol = char (*)(uint8_t index);

inline std::string CaptureGolden(int x1, int x2, int y1, int y2, GoldenSymbol symbol) {
    std::ostringstream out;
    out << (x2 - x1 + 1) << " x " << (y2 - y1 + 1) << "\n";
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) out << symbol(Px(x, y));
        out << "\n";
    }
    return out.str();
}

// path: relative to the source tree ("tests/toolkit/ui/golden/text_window.txt").
inline void CompareGolden(const std::string& path, const std::string& picture) {
    const std::string full = std::string(MV_SOURCE_DIR) + "/" + path;
    if (const char* regen = std::getenv("MV_REGENERATE_GOLDEN"); regen && *regen == '1') {
        std::ofstream(full, std::ios::binary) << picture;
        return;
    }
    std::ifstream in(full, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << full;
    std::stringstream expected;
    expected << in.rdbuf();
    ASSERT_EQ(picture.find('?'), std::string::npos) << "a colour without a symbol";
    if (expected.str() == picture) return;
    // Name the first differing pixel rather than dumping both pictures.
    std::istringstream a(expected.str()), b(picture);
    std::string la, lb;
    for (int row = -1; std::getline(a, la) && std::getline(b, lb); ++row)
        if (la != lb) {
            size_t col = 0;
            while (col < la.size() && col < lb.size() && la[col] == lb[col]) ++col;
            FAIL() << path << ": row " << row << " column " << col << " differs:\n"
                   << la << "\n"
                   << lb;
        }
    FAIL() << path << ": sizes differ";
}
