// The generated battle archive: every picture the battle draws, at its size, in the colours the
// battle keeps for its background (0 and 122 to 255), so that entries 1 to 121 stay free for the
// animation files.
#include "battle_fixture.h"

namespace {

using namespace battletest;

class BattleAssets : public BattleTest {};

TEST_F(BattleAssets, ThePicturesHaveTheirSizesAndKeepToTheBackgroundsColours) {
    struct Case {
        const char* name;
        int minWidth, minHeight;
    };
    const Case cases[] = {
        {"COMBMAST.PCX", 640, 480}, {"CBUTDEP.PCX", 146, 116}, {"SBUTDEP.PCX", 56, 64},
        {"LAVA.PCX", 128, 128},     {"WATER.PCX", 128, 128},   {"VERTWALL.PCX", 32, 96},
        {"HORZWALL.PCX", 96, 32},   {"NDOOR.PCX", 98, 34},     {"WDOOR.PCX", 34, 98},
        {"SWCRNR.PCX", 32, 32},     {"SECRNR.PCX", 32, 32},    {"HCNR.PCX", 32, 32},
        {"NWCRNR.PCX", 32, 32},     {"NECRNR.PCX", 32, 32},    {"VCNR.PCX", 32, 32},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        kit::Picture picture;
        ASSERT_EQ(LoadResource(c.name, &data, g_battleArchive), RES_OK) << c.name;
        ASSERT_TRUE(kit::DecodePcxPicture(data, &picture)) << c.name;
        EXPECT_GE(picture.width, c.minWidth) << c.name;
        EXPECT_GE(picture.height, c.minHeight) << c.name;
        int outside = 0;
        for (uint8_t p : picture.pixels) outside += p != 0 && p < 122;
        EXPECT_EQ(outside, 0) << c.name;
    }
}

// The pressed buttons show only colours the screen shows, so none of theirs is handed to an
// animation file.
TEST_F(BattleAssets, ThePressedButtonsUseTheScreensColours) {
    auto pixels = [](const char* name) {
        std::vector<uint8_t> data;
        kit::Picture picture;
        EXPECT_EQ(LoadResource(name, &data, g_battleArchive), RES_OK) << name;
        EXPECT_TRUE(kit::DecodePcxPicture(data, &picture)) << name;
        return picture.pixels;
    };
    std::array<bool, 256> onScreen{};
    for (uint8_t p : pixels("COMBMAST.PCX")) onScreen[p] = true;
    for (const char* name : {"CBUTDEP.PCX", "SBUTDEP.PCX"}) {
        int other = 0;
        for (uint8_t p : pixels(name)) other += !onScreen[p];
        EXPECT_EQ(other, 0) << name;
    }
}

} // namespace
