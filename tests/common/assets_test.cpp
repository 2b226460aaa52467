// The generated archives hold every picture the item table, the card and the character-select
// screen name, with the sizes those screens grab.
#include "common/items.h"
#include "lib/assets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Builds the complete set of generated archives in memory and looks up the pictures by file name.
// Item and portrait pictures need only exist, while those for the character-select screen must
// also have the exact size given, read from their PCX headers. Lookup yields null for a missing
// name, which the tests check before reading any data.
const assetgen::ArchiveEntry* Find(const assetgen::ArchiveBuilder& a, const std::string& name) {
    for (const auto& e : a.Entries())
        if (e.name == name) return &e;
    return nullptr;
}

// Width and height from a PCX header.
std::pair<int, int> PcxSize(const assetgen::ArchiveEntry& e) {
    // PCX stores its numbers low byte first. The corners are inclusive, so 0 to 639 is a width of
    // 640, hence the + 1.
    const auto u16 = [&](int at) { return e.data[at] | (e.data[at + 1] << 8); };
    return {u16(8) - u16(4) + 1, u16(10) - u16(6) + 1};
}

TEST(CharsAssets, EveryPictureTheScreensNameIsThere) {
    assetgen::AssetSet set;
    assetgen::BuildAllAssets(set);
    const auto& archives = set.Archives();
    const auto& vicn = archives.at("VICN.RES");
    // Going through the item table itself means a new item is covered without changing this test.
    for (const ItemType& row : g_itemTable)
        EXPECT_NE(Find(vicn, row.picture), nullptr) << row.picture;

    const auto& fmkr = archives.at("FMKR.RES");
    for (const char* p : {"FWAR4.PCX", "FWAR3.PCX", "FELF1.PCX", "FWAR2.PCX", "FHUMAN1.PCX",
                          "FORC1.PCX", "CZAR1.PCX", "HAFORC1.PCX", "MSPEC1.PCX", "MWAR1.PCX",
                          "THIEF1.PCX", "MYSTIC2.PCX", "MALELF1.PCX", "WIZ1.PCX", "VIZIER1.PCX"})
        EXPECT_NE(Find(fmkr, p), nullptr) << p;

    const auto& gen2 = archives.at("GEN2.RES");
    struct Sized {
        std::string name;
        int w, h;
    };
    std::vector<Sized> sized = {{"SELPALMS.PCX", 640, 480}, {"CCREATE.PCX", 202, 29},
                                {"CDELETE.PCX", 206, 28},   {"CLOGOFF.PCX", 228, 31},
                                {"CSELECT.PCX", 214, 30},   {"ARROW.PCX", 44, 34}};
    // Numbered frames, AXE0000.PCX to AXE0014.PCX.
    for (int i = 0; i < 15; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "AXE%04d.PCX", i);
        sized.push_back({n, 30, 30});
    }
    for (int i = 0; i < 16; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "FLCUT%02d.PCX", i);
        sized.push_back({n, 61, 75});
    }
    for (const Sized& s : sized) {
        const auto* e = Find(gen2, s.name);
        // Stops the test here, because the size check below reads through the pointer.
        ASSERT_NE(e, nullptr) << s.name;
        EXPECT_EQ(PcxSize(*e), std::make_pair(s.w, s.h)) << s.name;
    }
}

} // namespace
