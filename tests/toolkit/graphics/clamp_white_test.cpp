/*
 * Runs ClampPaletteWhite over a table of ranges, with one palette entry checked in each case. The
 * palette is copied into a larger buffer with three guard bytes on either side, the function works
 * on the middle part, and the result is copied back for comparison. The guards are then checked
 * for writes outside the palette.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "toolkit/graphics/screen.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// Returns the three components together, so that one comparison covers the colour. The index must
// be from 0 to 255.
Rgb Entry(const std::array<uint8_t, 768>& p, int i) {
    return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
}

// Only pure white inside first..first+count-1 turns to 254, 254, 254; near-white and the entries
// around the range stay, and a range reaching past the palette's ends touches nothing outside.
TEST(ClampPaletteWhite, TurnsPureWhiteInsideTheRangeOnly) {
    struct Case {
        const char* what;
        int first, count, entry;
        Rgb before, after;
    };
    // A range of 51 with count 190 ends at 51 + 190 - 1 = 240. Starting at -5 with count 10 it
    // ends at 4, so entry 4 is the last one changed.
    const Case cases[] = {
        {"pure white inside", 51, 190, 51, {255, 255, 255}, {254, 254, 254}},
        {"last entry inside", 51, 190, 240, {255, 255, 255}, {254, 254, 254}},
        {"just before the range", 51, 190, 50, {255, 255, 255}, {255, 255, 255}},
        {"just after the range", 51, 190, 241, {255, 255, 255}, {255, 255, 255}},
        {"near-white red", 0, 256, 7, {254, 255, 255}, {254, 255, 255}},
        {"near-white blue", 0, 256, 7, {255, 255, 254}, {255, 255, 254}},
        {"already 254", 0, 256, 7, {254, 254, 254}, {254, 254, 254}},
        {"the whole palette's entry 255", 0, 256, 255, {255, 255, 255}, {254, 254, 254}},
        {"the whole palette's entry 0", 0, 256, 0, {255, 255, 255}, {254, 254, 254}},
        {"empty range", 10, 0, 10, {255, 255, 255}, {255, 255, 255}},
        {"range starting below 0", -5, 10, 4, {255, 255, 255}, {254, 254, 254}},
        {"range running past 255", 250, 100, 255, {255, 255, 255}, {254, 254, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One more entry's worth of white on either side: a write outside the palette shows.
        std::array<uint8_t, 768 + 6> guarded{};
        // The guards must be white, the only colour the function changes: they stand where entries
        // -1 and 256 would be.
        guarded.fill(255);
        std::array<uint8_t, 768> palette{};
        // Green and blue stay 0, so no entry except the one under test can be pure white.
        for (int i = 0; i < 256; ++i) palette[i * 3] = static_cast<uint8_t>(i);
        for (int k = 0; k < 3; ++k) palette[c.entry * 3 + k] = c.before[k];
        std::copy(palette.begin(), palette.end(), guarded.begin() + 3);
        ClampPaletteWhite(c.first, c.count, guarded.data() + 3);
        std::copy(guarded.begin() + 3, guarded.begin() + 3 + 768, palette.begin());
        EXPECT_EQ(Entry(palette, c.entry), c.after);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(guarded[k], 255);
            // The upper guard starts at 3 + 768 = 771.
            EXPECT_EQ(guarded[771 + k], 255);
        }
    }
}

} // namespace
