/*
 * Builds small resource archives with ArchiveBuilder, writes them to a scratch directory and
 * drives the resource functions on them. Tests either open a well-formed archive through the
 * fixture's Open, or patch the built bytes first to get a broken directory or entry. A directory
 * is read as 24-byte slots: the name at 0, the offset at 12 and the size at 16, with a first byte
 * of 0xFF marking a link to another block. The directory cache is shared by the open archives, so
 * the order of lookups decides how many block reads FgiArchiveBlockReads counts.
 */
#include "fixture.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"

#include <fstream>

namespace {

using assetgen::ArchiveBuilder;

// Turns a braced list into a vector, so that it can be passed to EXPECT_EQ: the macro would split
// a bare list at its commas.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }

// The scratch directory is emptied and the kit reset before a test, so files and pixels of an
// earlier test cannot leak in.
struct ArchiveTest : ::testing::Test {
    std::string dir;
    void SetUp() override {
        dir = ScratchDir();
        kit::ResetKit();
    }
    // Returns the full path for OpenResourceFile. The stream is a temporary, so the file is
    // flushed and closed before the path is returned.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // Builds, writes and opens in one step and returns the handle, 0 when opening failed. A small
    // perBlock spreads a few entries over several linked directory blocks.
    int32_t Open(const std::string& name, const ArchiveBuilder& b, int perBlock = 32) {
        return OpenResourceFile(Write(name, b.Build(perBlock)).c_str());
    }
};

TEST_F(ArchiveTest, FindsNamesRegardlessOfCaseAndReadsWholeEntries) {
    ArchiveBuilder b;
    b.Add("MOUSEPTR.BMP", 8, Bytes({1, 2, 3}));
    b.Add("ABCDEFGH.WAV", 2, Bytes({9, 8, 7, 6, 5}));
    b.Add("EMPTY.TXT", 0, {});
    Write("GEN.RES", b.Build());
    // The archive's own file name is found regardless of case too.
    const int32_t archive = OpenResourceFile((dir + "/gen.res").c_str());
    ASSERT_NE(archive, 0);
    EXPECT_EQ(GetResourceSize("mouseptr.bmp", archive), 3);
    EXPECT_EQ(GetResourceSize("AbCdEfGh.wav", archive), 5);
    // ReadResource takes no buffer size, so the buffer must hold the largest entry read into it,
    // here 5 bytes.
    std::vector<uint8_t> buf(5);
    EXPECT_EQ(ReadResource("abcdefgh.wav", buf.data(), archive), RES_OK);
    EXPECT_EQ(buf, Bytes({9, 8, 7, 6, 5}));
    EXPECT_EQ(ReadResource("MOUSEPTR.BMP", buf.data(), archive), RES_OK);
    // Index 2 is the last byte of the 3-byte entry, so the whole entry has replaced the start of
    // the earlier one.
    EXPECT_EQ(buf[2], 3);
    // An entry that exists with no data reports 0, which callers can tell from the RES_NOT_FOUND
    // of a missing name.
    EXPECT_EQ(GetResourceSize("EMPTY.TXT", archive), 0);
    EXPECT_EQ(GetResourceSize("MISSING.PCX", archive), RES_NOT_FOUND);
    std::vector<uint8_t> loaded;
    EXPECT_EQ(LoadResource("ABCDEFGH.WAV", &loaded, archive), RES_OK);
    EXPECT_EQ(loaded.size(), 5u);
    CloseResourceFile(archive);
    // The lookups before used this same archive, so a directory block still in the cache must not
    // answer for a closed handle.
    EXPECT_EQ(GetResourceSize("MOUSEPTR.BMP", archive), RES_READ_FAILED);
}

TEST_F(ArchiveTest, LongNamesAreNotFoundAndTwelveCharacterNamesAre) {
    ArchiveBuilder b;
    b.Add("TWELVECHARS1", 0, Bytes({1}));
    const int32_t archive = Open("A.RES", b);
    EXPECT_EQ(GetResourceSize("TWELVECHARS1", archive), 1);
    // Thirteen characters whose first twelve equal the stored name: comparing only the name
    // field's twelve bytes would find the wrong entry.
    EXPECT_EQ(GetResourceSize("TWELVECHARS12", archive), RES_NOT_FOUND);
    // With the twelve characters in front this makes a name of 56, far longer than the name field
    // of a slot.
    const std::string longName(44, 'A');
    EXPECT_EQ(GetResourceSize((std::string("TWELVECHARS1") + longName).c_str(), archive),
              RES_NOT_FOUND);
    EXPECT_EQ(GetResourceSize("", archive), RES_NOT_FOUND);
}

TEST_F(ArchiveTest, DirectoryCacheFollowsTheLastLookup) {
    ArchiveBuilder b;
    for (int i = 0; i < 6; ++i) {
        std::string name = "E";
        name += std::to_string(i);
        name += ".DAT";
        b.Add(name, 0, Bytes({uint8_t(i)}));
    }
    // With two entries to a block, E0 and E1 are in block 0, E2 and E3 in block 1, and E4 and E5
    // in block 2 counted from 0.
    const int32_t a = Open("CHAIN.RES", b, 2); // blocks of two entries: E4, E5 in block 3
    ArchiveBuilder other;
    other.Add("X.DAT", 0, Bytes({1}));
    // Opened last on purpose: opening reads the first block into the cache, which is why the first
    // step on the other archive costs a read.
    const int32_t o = Open("OTHER.RES", other);
    ASSERT_NE(a, 0);
    ASSERT_NE(o, 0);
    // The steps depend on one another, because a lookup starts from whatever block the one before
    // left cached. NONE, for example, follows E4, which left the last block cached, so the search
    // reads blocks 0, 1 and 2 again.
    struct Step {
        int32_t archive;
        const char* name;
        int32_t result;
        uint32_t blockReads;
    } steps[] = {
        {a, "E0.DAT", RES_OK, 1}, // the cache holds OTHER's block 0
        {a, "E1.DAT", RES_OK, 0}, // same archive, first block: no directory read
        {a, "E5.DAT", RES_OK, 2}, // three blocks visited, block 0 was cached
        {a, "E0.DAT", RES_OK, 1}, // after a link, block 0 again
        {o, "X.DAT", RES_OK, 1},  {a, "E4.DAT", RES_OK, 3}, {a, "NONE", RES_NOT_FOUND, 3},
    };
    std::vector<uint8_t> one(1);
    for (const auto& s : steps) {
        // The counter runs on across lookups, so only the difference belongs to this step.
        const uint32_t before = FgiArchiveBlockReads();
        EXPECT_EQ(ReadResource(s.name, one.data(), s.archive), s.result) << s.name;
        EXPECT_EQ(FgiArchiveBlockReads() - before, s.blockReads) << s.name;
    }
    // The failed search for NONE ended in the last block. The byte read shows that the next lookup
    // still delivers the right entry's data.
    EXPECT_EQ(ReadResource("E5.DAT", one.data(), a), RES_OK);
    EXPECT_EQ(one[0], 5);
}

TEST_F(ArchiveTest, LinkWithOffsetZeroEndsTheDirectory) {
    ArchiveBuilder b;
    b.Add("A.DAT", 0, Bytes({1}));
    b.Add("B.DAT", 0, Bytes({2}));
    std::vector<uint8_t> bytes = b.Build();
    // The slot's first name byte is the link mark, and bytes 12 to 15 hold the link's target.
    // B.DAT is still intact in slot 1, but the search must stop at the link before it gets there.
    bytes[0] = 0xFF; // slot 0 becomes a link to nothing
    assetgen::PutU32(bytes, 12, 0);
    const int32_t archive = OpenResourceFile(Write("LINK0.RES", bytes).c_str());
    ASSERT_NE(archive, 0);
    EXPECT_EQ(GetResourceSize("A.DAT", archive), RES_NOT_FOUND);
    EXPECT_EQ(GetResourceSize("B.DAT", archive), RES_NOT_FOUND);
}

TEST_F(ArchiveTest, BrokenDirectoriesFailWithoutLoopingOrLeavingACache) {
    ArchiveBuilder b;
    b.Add("A.DAT", 0, Bytes({1}));
    std::vector<uint8_t> loop = b.Build();
    // A.DAT fills slot 0, so the link is slot 1 at byte 24 and its target is at 24 + 12 = 36.
    assetgen::PutU32(loop, 24 + 12, 0); // the link after A points back to block 0
    const int32_t looped = OpenResourceFile(Write("LOOP.RES", loop).c_str());
    ASSERT_NE(looped, 0);
    EXPECT_EQ(GetResourceSize("A.DAT", looped), 1);
    // Only a name that is absent follows the link, so this is the lookup that would run forever if
    // the way back to block 0 were followed.
    EXPECT_EQ(GetResourceSize("NOPE.DAT", looped), RES_NOT_FOUND);

    // A link to a block cut short by the end of the file: the read fails and the cache is
    // not left holding part of it under this archive's name.
    b.Add("BIG.DAT", 0, std::vector<uint8_t>(2000, 7));
    std::vector<uint8_t> cut = b.Build();
    // Two entries now come before the link, which puts its target at 2 * 24 + 12 = 60. Only 100
    // bytes remain from there to the end of the file, less than a directory block.
    assetgen::PutU32(cut, 2 * 24 + 12, static_cast<uint32_t>(cut.size() - 100));
    const int32_t truncated = OpenResourceFile(Write("CUT.RES", cut).c_str());
    ASSERT_NE(truncated, 0);
    EXPECT_EQ(GetResourceSize("NOPE.DAT", truncated), RES_READ_FAILED);
    const uint32_t before = FgiArchiveBlockReads();
    // Exactly one read is expected: block 0 has to be fetched again because the failed read left
    // nothing usable in the cache.
    EXPECT_EQ(GetResourceSize("A.DAT", truncated), 1);
    EXPECT_EQ(FgiArchiveBlockReads() - before, 1u);

    // Files that are no archive are not opened at all.
    EXPECT_EQ(OpenResourceFile(Write("SHORT.RES", std::vector<uint8_t>(791, 0)).c_str()), 0);
    EXPECT_EQ(OpenResourceFile((dir + "/MISSING.RES").c_str()), 0);
    // A path that exists but names a directory is refused in the same way as a missing file.
    EXPECT_EQ(OpenResourceFile(dir.c_str()), 0);
    CloseResourceFile(-5); // ignored
    CloseResourceFile(0);
    // 0 is what a failed open returns, so passing it on unchecked gives an error and not a lookup
    // in some other archive.
    EXPECT_EQ(GetResourceSize("A.DAT", 0), RES_READ_FAILED);
}

TEST_F(ArchiveTest, EntriesPastTheEndOfTheFileAreShort) {
    ArchiveBuilder b;
    b.Add("A.DAT", 0, Bytes({1, 2, 3, 4}));
    std::vector<uint8_t> bytes = b.Build();
    // Slot 0's size field now claims 1000 bytes, although the entry was built with 4.
    assetgen::PutU32(bytes, 16, 1000);
    const int32_t archive = OpenResourceFile(Write("PAST.RES", bytes).c_str());
    std::vector<uint8_t> buf(1000);
    // The size comes straight from the directory and is not checked against the file, so a valid
    // size does not promise that the read will work.
    EXPECT_EQ(GetResourceSize("A.DAT", archive), 1000);
    EXPECT_EQ(ReadResource("A.DAT", buf.data(), archive), RES_BAD_ENTRY);
    std::vector<uint8_t> loaded;
    EXPECT_EQ(LoadResource("A.DAT", &loaded, archive), RES_BAD_ENTRY);
    // A failed load leaves the vector empty, so no part of the entry can be mistaken for its
    // contents.
    EXPECT_TRUE(loaded.empty());
    // Offset plus size would wrap in 32 bits: 0xFFFFFFF0 + 1000 gives 984, which looks like a
    // small position in the file.
    assetgen::PutU32(bytes, 12, 0xFFFFFFF0u); // offset beyond the file
    const int32_t far = OpenResourceFile(Write("FAR.RES", bytes).c_str());
    EXPECT_NE(ReadResource("A.DAT", buf.data(), far), RES_OK);
}

TEST_F(ArchiveTest, PicturesOfTheWrongTypeAreRefusedAndDrawNothing) {
    // Pixel values run from 1 to 11 and are not 0, so a drawn pixel stands out from the blank
    // buffer.
    const auto img = MakeImage(8, 4, [](int x, int y) { return 1 + x + y; });
    ArchiveBuilder b;
    b.AddPcx("PIC.PCX", assetgen::WritePcx(img, 10, 20));
    b.AddBmp("PIC.BMP", assetgen::WriteBmp(img));
    b.Add("NOTPIC.PCX", 1, Bytes({1, 2, 3}));
    const int32_t archive = Open("PICS.RES", b);
    // Both pictures are well formed; they are refused because the function called is for the other
    // format. The third entry has only three bytes.
    EXPECT_EQ(ShowPcxResource("PIC.BMP", 1, archive), RES_BAD_ENTRY);
    EXPECT_EQ(ShowBmpResource("PIC.PCX", 1, archive), RES_BAD_ENTRY);
    EXPECT_EQ(ShowPcxResource("NOTPIC.PCX", 1, archive), RES_BAD_ENTRY);
    for (uint8_t p : kit::BufferPixels()) ASSERT_EQ(p, 0);

    // At the header's position, then at the graphics position (upper-left corner there).
    EXPECT_EQ(ShowPcxResource("pic.pcx", 1, archive), RES_OK);
    EXPECT_EQ(fg_getpixel(10, 20), 1);
    // Screen position (17, 23) is the picture's last pixel (7, 3), offset by the header's position
    // (10, 20).
    EXPECT_EQ(fg_getpixel(17, 23), 1 + 7 + 3);
    fg_move(100, 200);
    EXPECT_EQ(ShowBmpResource("PIC.BMP", 3, archive), RES_OK);
    EXPECT_EQ(fg_getpixel(100, 200), 1);
    EXPECT_EQ(fg_getpixel(107, 203), 11);
    // Without bit 0 the picture's palette is set.
    EXPECT_EQ(ShowPcxResource("PIC.PCX", 2, archive), RES_OK);
    // MakeImage gives palette entry i the red value i, so entry 5's red tells the picture's
    // palette from another.
    EXPECT_EQ(kit::ShownFrame().palette[3 * 5], 5);
}

TEST_F(ArchiveTest, PcxPaletteFromTheTailOrTheHeader) {
    const auto img = MakeImage(4, 4, [](int x, int) { return x; });
    std::vector<uint8_t> v5 = assetgen::WritePcx(img);
    std::vector<uint8_t> noMarker = v5;
    // A 256-colour palette takes the last 768 bytes, with a marker byte just before it. Without
    // the marker only the header's 16 colours count.
    noMarker[noMarker.size() - 769] = 0;
    std::vector<uint8_t> v3 = v5;
    // Byte 1 is the version. The tail palette is still there, but a version 3 file is read from
    // the header all the same.
    v3[1] = 3;
    std::vector<uint8_t> notPcx = v5;
    notPcx[0] = 0x0B;
    ArchiveBuilder b;
    b.AddPcx("V5.PCX", v5);
    b.AddPcx("NOMARK.PCX", noMarker);
    b.AddPcx("V3.PCX", v3);
    b.AddPcx("BAD.PCX", notPcx);
    // 100 bytes end inside the 128-byte header.
    b.AddPcx("SHORT.PCX", std::vector<uint8_t>(v5.begin(), v5.begin() + 100));
    b.AddBmp("B.BMP", assetgen::WriteBmp(img));
    const int32_t archive = Open("PAL.RES", b);
    std::array<uint8_t, 768> pal{};
    EXPECT_EQ(GetPcxPalette("V5.PCX", pal.data(), archive), 256);
    EXPECT_EQ(pal[3 * 200], 200);
    // MakeImage sets green to 255 - i, so entry 200 has 55. This also checks the order of the
    // three components.
    EXPECT_EQ(pal[3 * 200 + 1], 55);
    // A filler that differs from the expected colours shows how far the next call writes: 16
    // colours end at byte 48.
    pal.fill(0xEE);
    EXPECT_EQ(GetPcxPalette("NOMARK.PCX", pal.data(), archive), 16);
    EXPECT_EQ(pal[3 * 15], 15);
    EXPECT_EQ(pal[48], 0xEE); // only the 16 colours are copied
    EXPECT_EQ(GetPcxPalette("V3.PCX", pal.data(), archive), 16);
    EXPECT_EQ(GetPcxPalette("BAD.PCX", pal.data(), archive), RES_BAD_ENTRY);
    EXPECT_EQ(GetPcxPalette("SHORT.PCX", pal.data(), archive), RES_BAD_ENTRY);
    EXPECT_EQ(GetPcxPalette("B.BMP", pal.data(), archive), RES_BAD_ENTRY);
    EXPECT_EQ(GetPcxPalette("NONE.PCX", pal.data(), archive), RES_NOT_FOUND);
}

} // namespace
