// The view's tiles: the two run-length decoders over byte strings, loading a wall set and its
// failures, the set's palette, the choice of the set on a level change, and the generated sets.
#include "common/screens.h"
#include "platform/kit/display.h"
#include "toolkit/graphics/screen.h"
#include "view_fixture.h"
#include "world/dungeon/view_slots.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value, so the appending works on a copy and neither vector of the
// caller changes.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The two top bits mark a run and the low six hold its length, so RunOf(3, 5) gives the bytes C3
// 05. The count must stay within 63: with 64 the bit is already part of the mark, and the byte
// would be C0, a run of no pixels.
Bytes RunOf(int count, int colour) {
    return {static_cast<uint8_t>(0xC0 | count), static_cast<uint8_t>(colour)};
}

// n pixels of one colour as runs of up to 63, as an encoder writes them within a row.
Bytes Span(int n, int colour) {
    Bytes out;
    // A row of 294 becomes five runs, four of 63 and one of 42. The last step takes n to zero or
    // below, which ends the loop; an n of 0 gives no bytes.
    for (; n > 0; n -= 63) out = out + RunOf(std::min(n, 63), colour);
    return out;
}

// Each row is encoded on its own so that no run crosses a row's end. One Span over two rows would
// have its fifth run start at column 252 and reach past 294, and the transparent decoder would
// move it to the next row.
Bytes Rows(int rows, int colour) {
    Bytes out;
    for (int r = 0; r < rows; ++r) out = out + Span(kViewWidth, colour);
    return out;
}

// The 128 header bytes are all zero, so the expected pixels follow from the body alone.
Bytes Tile(const Bytes& body) { return Bytes(128, 0) + body; }

// The index of the first pixel in the bottom row; columns are added to it in the cases below.
constexpr int kLastRow = (kViewHeight - 1) * kViewWidth;

TEST(ViewDecoders, ByteStrings) {
    // The row rule of the transparent decoder, traced: 290 zeros leave it at column 290, and a run
    // of 5 would end past 294. It therefore starts at index 294 and fills 294 to 298, columns 290
    // to 293 keep what they had, and the following single pixel lands at 299. The opaque decoder
    // has no such rule, so there a run may begin in one row and end in the next.
    const struct {
        const char* name;
        bool opaque;
        Bytes tile;
        // Mostly the two sides of each border, where a decoder that is off by one shows up. Pixels
        // not listed are not compared.
        std::vector<std::pair<int, int>> pixels; // index, colour after decoding
    } cases[] = {
        {"single pixels, runs, and zeros that leave the buffer",
         false,
         Tile(RunOf(3, 5) + Bytes{7, 0} + RunOf(2, 0) + Bytes{8}),
         {{0, 5}, {2, 5}, {3, 7}, {4, 9}, {5, 9}, {6, 9}, {7, 8}, {8, 9}}},
        {"a run at column 294 starts the next row",
         false,
         Tile(Span(kViewWidth, 0) + RunOf(2, 6)),
         {{293, 9}, {294, 6}, {295, 6}, {296, 9}}},
        {"a single pixel at column 294 starts the next row",
         false,
         Tile(Span(kViewWidth, 4) + Bytes{7}),
         {{293, 4}, {294, 7}, {295, 9}}},
        {"a run that does not fit starts the next row, the row's end kept",
         false,
         Tile(Span(290, 0) + RunOf(5, 6) + Bytes{7}),
         {{289, 9}, {290, 9}, {293, 9}, {294, 6}, {298, 6}, {299, 7}}},
        {"across rows: the next row starts where the last one ended",
         false,
         Tile(Rows(2, 0) + RunOf(3, 6)),
         {{2 * kViewWidth - 1, 9}, {2 * kViewWidth, 6}, {2 * kViewWidth + 2, 6}}},
        {"a run moved below the last row writes nothing",
         false,
         Tile(Rows(kViewHeight - 1, 0) + Span(290, 0) + RunOf(5, 6) + RunOf(5, 7)),
         {{kLastRow + 289, 9}, {kLastRow + 290, 9}, {kViewPixels - 1, 9}}},
        {"the last row fills and nothing follows it",
         false,
         Tile(Rows(kViewHeight - 1, 0) + Span(291, 0) + RunOf(3, 6) + Bytes{7} + RunOf(9, 8)),
         {{kViewPixels - 4, 9}, {kViewPixels - 3, 6}, {kViewPixels - 1, 6}, {0, 9}}},
        {"a short tile: a run without its colour ends it",
         false,
         Tile(RunOf(2, 6) + Bytes{0xC5}),
         {{0, 6}, {1, 6}, {2, 9}, {7, 9}}},
        {"shorter than its header: nothing", false, Bytes(100, 0xC3), {{0, 9}, {50, 9}}},
        {"opaque: every pixel in order, zeros too, runs regardless of rows",
         true,
         Tile(Bytes{5} + RunOf(3, 0) + RunOf(2, 7) + Span(290, 1) + RunOf(10, 2)),
         {{0, 5}, {1, 0}, {3, 0}, {4, 7}, {5, 7}, {6, 1}, {295, 1}, {296, 2}, {305, 2}}},
        {"opaque: a last run past the end is cut",
         true,
         Tile(Span(kViewPixels - 2, 4) + RunOf(40, 6) + Bytes{7}),
         {{kViewPixels - 3, 4}, {kViewPixels - 2, 6}, {kViewPixels - 1, 6}}},
        {"opaque: what a short tile does not cover is black",
         true,
         Tile(RunOf(2, 6) + Bytes{0xC5}),
         {{0, 6}, {1, 6}, {2, 0}, {kViewPixels - 1, 0}}},
    };
    for (const auto& c : cases) {
        // No case writes colour 9, so a 9 afterwards means the pixel was left alone. That tells a
        // skipped zero, which leaves 9, from a zero that the opaque decoder has written.
        g_viewBuffer.fill(9);
        if (c.opaque) {
            DecodeTileOpaque(c.tile);
        } else {
            DecodeTileTransparent(c.tile);
        }
        for (const auto& [index, colour] : c.pixels)
            EXPECT_EQ(g_viewBuffer[index], colour) << c.name << ": pixel " << index;
    }
}

// Adds nothing to the fixture; a type of its own gives these tests their own suite name.
class ViewTiles : public ViewTest {};

TEST_F(ViewTiles, LoadsEveryNamedTileOfEachSetIntoOneBlock) {
    for (int set : {-1, 0, 1, 2}) {
        Load3DTileSet(set);
        ASSERT_FALSE(g_tileBuffer.empty()) << set;
        // The sum of the sizes so far, which is also where the next tile must start. Tiles of 1000
        // and 600 bytes would have offsets 0 and 1000 and a block of 1600.
        int64_t total = 0;
        for (int i = 0; i < kViewTileCount; ++i) {
            std::array<char, 8> name{};
            // A number without a name has no tile. It adds nothing to the total, so the next named
            // tile starts right where the last named one ended.
            if (!ViewTileName(i, name)) {
                EXPECT_EQ(g_tileOffsets[i], -1) << i;
                EXPECT_EQ(g_tileSizes[i], 0) << i;
                continue;
            }
            EXPECT_EQ(g_tileOffsets[i], total) << i;
            // A tile must hold more than its 128-byte header.
            EXPECT_GT(g_tileSizes[i], 128) << i;
            total += g_tileSizes[i];
            // The tile in the block is the archive's entry, byte for byte.
            std::vector<uint8_t> entry;
            // Set -1 lives in the dungeon archive, which is open already and shared through a
            // global handle. The other sets have files of their own, so only a handle opened here
            // is closed again below.
            const int32_t archive =
                set == -1 ? g_dungeonArchive : OpenResourceFile(GetWallSetFile(set));
            ASSERT_EQ(LoadResource(name.data(), &entry, archive), RES_OK);
            if (set != -1) CloseResourceFile(archive);
            // The total already includes this tile, so its size is taken off again to find its
            // start.
            EXPECT_TRUE(std::equal(entry.begin(), entry.end(),
                                   g_tileBuffer.begin() + total - g_tileSizes[i]))
                << i;
        }
        // Nothing may follow the last tile or lie between two of them.
        EXPECT_EQ(static_cast<int64_t>(g_tileBuffer.size()), total);
        Free3DTileSet();
        EXPECT_TRUE(g_tileBuffer.empty());
        // Freeing resets the offsets too, to the same -1 that marks a number without a tile; an
        // old offset would otherwise point into an empty block.
        EXPECT_EQ(g_tileOffsets[26], -1);
    }
    EXPECT_EQ(g_quitGameCount, quits0_);
}

// An archive of the set's tiles with one entry changed (replaced, or dropped when empty).
void RewriteSet(const char* file, const std::string& tile, const Bytes& bytes, bool drop) {
    // The tiles are generated afresh on each call, so a change made by an earlier call does not
    // carry over into this one.
    assetgen::AssetSet set;
    assetgen::AddWallSetAssets(set);
    assetgen::ArchiveBuilder out;
    for (const assetgen::ArchiveEntry& e : set.Archive(file).Entries()) {
        if (e.name != tile) {
            out.Add(e.name, e.type, e.data);
        } else if (!drop) {
            // The drop flag alone decides whether the entry goes. Without it the entry stays even
            // when bytes is empty, which is how the case of an empty tile is made.
            out.Add(e.name, e.type, bytes);
        }
    }
    // A failed ASSERT returns from this helper only, and it needs a function that returns void;
    // the calling test carries on.
    ASSERT_TRUE(out.WriteFile(file));
}

// What prepare does to the files and handles is not undone between the rows. Each row therefore
// breaks a different set, and the load of one is not touched by the damage of another.
TEST_F(ViewTiles, LoadFailuresEndTheProgramWithTheirTexts) {
    const char* kOpen = "Unable to open Wall Resource File.";
    const char* kMissing = "Unable to assimilate file for Dungeon 3d View";
    const struct {
        const char* name;
        int set;
        void (*prepare)();
        const char* text;
    } cases[] = {
        {"no archive", 1, [] { std::filesystem::remove("WALLS3.RES"); }, kOpen},
        {"a tile missing", 2, [] { RewriteSet("WALLS4.RES", "H07.PCX", {}, true); }, kMissing},
        {"an empty tile", 0, [] { RewriteSet("WALLS2.RES", "W00.PCX", {}, false); }, kMissing},
        {"the dungeon archive not open", -1,
         [] {
             // The handle is needed for closing, so it is zeroed only afterwards.
             CloseResourceFile(g_dungeonArchive);
             g_dungeonArchive = 0;
         },
         kOpen},
    };
    for (const auto& c : cases) {
        c.prepare();
        g_exitMessage = nullptr;
        // The load comes back to the test even when it fails, so the request to end the program is
        // seen as a step of this counter. The message is cleared first because a text already set
        // would not be replaced.
        const int quits = g_quitGameCount;
        Load3DTileSet(c.set);
        EXPECT_STREQ(g_exitMessage, c.text) << c.name;
        EXPECT_EQ(g_quitGameCount, quits + 1) << c.name;
        EXPECT_TRUE(g_tileBuffer.empty()) << c.name;
        // A text set earlier stays.
        g_exitMessage = "earlier";
        Load3DTileSet(c.set);
        EXPECT_STREQ(g_exitMessage, "earlier") << c.name;
    }
}

TEST_F(ViewTiles, SizesFromABrokenDirectoryAllocateNothing) {
    // One tile's record claims more than its file holds: the reader refuses the entry before
    // anything is held; a claim beyond what one block can hold is an allocation failure.
    const struct {
        uint32_t size;
        const char* text;
    } cases[] = {{0x10000000, "Unable to assimilate file for Dungeon 3d View"},
                 {0x7FFFFFF0, "Could not allocate enough space for Dungeon 3d View"}};
    assetgen::AssetSet set;
    assetgen::AddWallSetAssets(set);
    for (const auto& c : cases) {
        // Built anew for each case, so only one size is wrong at a time.
        std::vector<uint8_t> bytes = set.Archive("WALLS2.RES").Build();
        // The patch below relies on this tile's record being the first in the directory. The eight
        // bytes compared are the seven of the name and its closing zero. If the order of the
        // entries changed, the test would stop here instead of patching some other record.
        ASSERT_EQ(std::memcmp(&bytes[0], "E00.PCX", 8), 0);
        // Byte 16 of the file is the size field of that first record; the tile's data stays as it
        // was.
        assetgen::PutU32(bytes, 16, c.size);
        WriteBytes("WALLS2.RES", bytes);
        g_exitMessage = nullptr;
        Load3DTileSet(0);
        EXPECT_STREQ(g_exitMessage, c.text);
        EXPECT_TRUE(g_tileBuffer.empty());
    }
}

TEST_F(ViewTiles, Draw3DTileChecksItsIndexAndTheBlock) {
    // This must come before the load, while the block is still empty. Index 5 is a valid one, so
    // the text can only be about the missing block.
    Draw3DTile(5);
    EXPECT_STREQ(g_exitMessage, "Tried to Display 3D tile from null buffer.");
    Load3DTileSet(-1);
    // One index below the range and two above it, with a loaded block so that only the index can
    // be at fault.
    for (int bad : {-1, 103, 1000}) {
        g_exitMessage = nullptr;
        Draw3DTile(bad);
        EXPECT_STREQ(g_exitMessage, "Invalid 3D Tile called for View.") << bad;
    }
    // An absent tile draws nothing; a present one draws its piece.
    g_exitMessage = nullptr;
    g_viewBuffer.fill(0);
    for (int absent : {53, 56, 67, 73}) Draw3DTile(absent);
    // As many zeros as the buffer has pixels means that none was written.
    EXPECT_EQ(std::count(g_viewBuffer.begin(), g_viewBuffer.end(), 0), kViewPixels);
    Draw3DTile(27); // the wall in front
    // Column 147 is the middle of the 294 columns. The corner at index 0 must stay 0, since the
    // wall in front does not reach it.
    EXPECT_NE(g_viewBuffer[137 * kViewWidth + 147], 0);
    EXPECT_EQ(g_viewBuffer[0], 0);
    EXPECT_EQ(g_exitMessage, nullptr);
}

// The palette ranges a set's view takes from its four tiles.
struct SetRange {
    const char* tile;
    // Both ends belong to the range.
    int first, last;
};
// The ranges adjoin and together cover entries 70 to 209, which are bytes 210 to 629 of a palette.
// The order counts as well: the test of the generated sets picks a range by its position here.
constexpr SetRange kRanges[] = {
    {"L01.PCX", 70, 99}, {"W01.PCX", 100, 149}, {"D01.PCX", 150, 179}, {"H01.PCX", 180, 209}};

// The generated tiles fill palette entries outside their own range with this colour, so finding it
// in the work palette means a range was taken from the wrong tile.
bool Magenta(const uint8_t* rgb) { return rgb[0] == 255 && rgb[1] == 0 && rgb[2] == 255; }

TEST_F(ViewTiles, EachSetPaintsItsRangesWithItsOwnColours) {
    std::set<std::vector<uint8_t>> looks;
    for (int set : {-1, 0, 1, 2}) {
        g_wallSet = static_cast<int16_t>(set);
        // The products wrap at 256 and give a pattern to recognise later: entry 10 starts with 210
        // and entry 245 with 25. Entry 30 is then made white, to see it come out as 254.
        for (int i = 0; i < 768; ++i) g_workPalette[i] = static_cast<uint8_t>(i * 7);
        g_workPalette[3 * 30] = g_workPalette[3 * 30 + 1] = g_workPalette[3 * 30 + 2] = 255;
        // The 1 marks entries of the view's palette that the call does not write.
        g_viewPalette.fill(1);
        ApplyWallSetPalette();
        ASSERT_EQ(g_exitMessage, nullptr);
        const int32_t archive =
            set == -1 ? g_dungeonArchive : OpenResourceFile(GetWallSetFile(set));
        for (const SetRange& r : kRanges) {
            std::array<uint8_t, 768> tile{};
            ASSERT_EQ(GetPcxPalette(r.tile, tile.data(), archive), 256);
            for (int e = r.first; e <= r.last; ++e) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(g_workPalette[e * 3 + k], tile[e * 3 + k]) << set << " " << e;
                EXPECT_FALSE(Magenta(&g_workPalette[e * 3])) << set << " " << e;
            }
        }
        if (set != -1) CloseResourceFile(archive);
        // The screen's own entries stay, but white is clamped below 240; the view takes 51..240.
        EXPECT_EQ(g_workPalette[10 * 3], static_cast<uint8_t>(10 * 3 * 7));
        EXPECT_EQ(g_workPalette[30 * 3], 254);
        EXPECT_EQ(g_workPalette[245 * 3], static_cast<uint8_t>(245 * 3 * 7));
        for (int e = 0; e < 256; ++e)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(g_viewPalette[e * 3 + k],
                          e >= 51 && e <= 240 ? g_workPalette[e * 3 + k] : 1)
                    << e;
        // The bytes of entries 70 to 209, the part that differs by set. Equal looks would merge in
        // the std::set, so a size of 4 proves that no two sets share their colours.
        looks.insert(
            std::vector<uint8_t>(g_workPalette.begin() + 210, g_workPalette.begin() + 630));
    }
    EXPECT_EQ(looks.size(), 4u);
}

TEST_F(ViewTiles, AnUnreadableTilePaletteKeepsItsRange) {
    // A water tile whose palette is only the 16 colours of its header, and a missing door.
    assetgen::AssetSet set;
    assetgen::AddWallSetAssets(set);
    std::vector<uint8_t> water;
    for (const assetgen::ArchiveEntry& e : set.Archive("WALLS2.RES").Entries())
        if (e.name == "H01.PCX") water = e.data;
    water[1] = 3; // an old version: no 256-colour palette at its end
    RewriteSet("WALLS2.RES", "H01.PCX", water, false);
    g_wallSet = 0;
    // 77 stands for an entry that was not replaced. Entry 100, from the wall tile, must change all
    // the same: one unreadable palette does not stop the other ranges.
    g_workPalette.fill(77);
    ApplyWallSetPalette();
    for (int e = 180; e <= 209; ++e) EXPECT_EQ(g_workPalette[e * 3], 77) << e;
    EXPECT_NE(g_workPalette[100 * 3], 77);

    // The archive is made from fresh tiles again, so the water tile is whole here and only the
    // door is missing.
    RewriteSet("WALLS2.RES", "D01.PCX", {}, true);
    g_workPalette.fill(77);
    ApplyWallSetPalette();
    for (int e = 150; e <= 179; ++e) EXPECT_EQ(g_workPalette[e * 3], 77) << e;
    EXPECT_EQ(g_exitMessage, nullptr);

    // A single bad tile is passed over without a message, but an archive that cannot be opened is
    // reported.
    std::filesystem::remove("WALLS2.RES");
    ApplyWallSetPalette();
    EXPECT_STREQ(g_exitMessage, "Could Not open Wallset for PAL's.");
}

TEST_F(ViewTiles, ALevelOfAnotherSetReplacesTheTilesAndOnTheScreenItsColours) {
    TestLevel(82, 90).levelNumber = 1;
    TestLevel(3, 90).levelNumber = 4;
    // Another set has to be in memory first, or the selection would have nothing to replace.
    Load3DTileSet(-1);
    g_currentScreen = SCR_DUNGEON;
    g_dungeonLevel = 82;
    // Entry 69 now holds 3 in the work palette while the display must still show 0 there, which
    // proves that colours below the set's ranges are not sent.
    for (int i = 0; i < 768; ++i) g_workPalette[i] = 3;
    fg_setcolor(200);
    // Paints over the place of the view, x 233 to 527 and y 6 to 280, so that the black found at x
    // 300, y 100 must come from the selection.
    fg_rect(233, 527, 6, 280);
    SelectWallSetForLevel(82);
    EXPECT_EQ(g_wallSet, 1);
    EXPECT_EQ(g_viewPaletteSet, 0);
    // The view area went black on the display; the set's colours reached it.
    EXPECT_EQ(kit::ShownFrame().pixels[100 * 640 + 300], 0);
    uint8_t shown[768];
    fg_getdacs(0, 256, shown);
    EXPECT_TRUE(std::equal(shown + 70 * 3, shown + 210 * 3, g_workPalette.begin() + 70 * 3));
    EXPECT_EQ(shown[69 * 3], 0);
    // A copy, because the next selection refills the block itself.
    std::vector<uint8_t> walls3(g_tileBuffer);

    // The same set again changes nothing; a level of another number goes by its number.
    g_viewPaletteSet = 1;
    SelectWallSetForLevel(82);
    EXPECT_EQ(g_viewPaletteSet, 1);
    g_dungeonLevel = 3;
    // The tiles must follow the level on this screen too; only the work on the display is left
    // out.
    g_currentScreen = SCR_TOWN_MAP;
    SelectWallSetForLevel(3);
    EXPECT_EQ(g_wallSet, -1);
    EXPECT_EQ(g_viewPaletteSet, 1); // off the dungeon screen the display is left alone
    EXPECT_NE(g_tileBuffer, walls3);
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(ViewTiles, GeneratedSetsUseOnlyTheViewsRangesAndLookApart) {
    assetgen::AssetSet set;
    assetgen::AddWallSetAssets(set);
    std::set<std::vector<uint8_t>> walls;
    for (const char* file : {"DUNGEON.RES", "WALLS2.RES", "WALLS3.RES", "WALLS4.RES"}) {
        int tiles = 0;
        for (const assetgen::ArchiveEntry& e : set.Archive(file).Entries()) {
            kit::Picture pic;
            ASSERT_TRUE(kit::DecodePcxPicture(e.data, &pic)) << file << " " << e.name;
            EXPECT_EQ(pic.width, kViewWidth);
            EXPECT_EQ(pic.height, kViewHeight);
            // Tiles whose name starts with a letter other than L, D or H, C.PCX among them, count
            // as walls and use range 1.
            const int role = e.name[0] == 'L' ? 0 : e.name[0] == 'D' ? 2 : e.name[0] == 'H' ? 3 : 1;
            const SetRange& r = kRanges[role];
            for (uint8_t p : pic.pixels) {
                // Zero pixels are the see-through ones and belong to no range. In C.PCX they are
                // not passed over and would fail the check below, so that picture has to fill the
                // whole view.
                if (p == 0 && e.name != "C.PCX") continue;
                ASSERT_TRUE(p >= r.first && p <= r.last) << file << " " << e.name << " " << int(p);
            }
            // Colours only in its own range: any other range taken from it shows magenta.
            for (const SetRange& other : kRanges) {
                // Both references point into the same array, so comparing addresses finds the
                // tile's own range.
                if (&other == &r) continue;
                EXPECT_TRUE(Magenta(&pic.palette[other.first * 3])) << e.name;
            }
            // One wall picture per set is collected, so four different ones show that the sets
            // differ in shape and not just in colour.
            if (e.name == "W01.PCX") walls.insert(pic.pixels);
            ++tiles;
        }
        EXPECT_EQ(tiles, 99) << file;
    }
    EXPECT_EQ(walls.size(), 4u);
}

} // namespace
