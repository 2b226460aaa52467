// The index files: one table of lines and what each yields.
#include "world/files/media_index.h"

#include <gtest/gtest.h>

#include <string>

#include "allocation_cap.h"
#include "lib/archive_pack.h"
#include "toolkit/graphics/archive.h"
#include "world_fixture.h"

namespace {

// Checks how index text turns into a table of names by number. The first test feeds ParseIndexFile
// raw text; the archive tests build STARTER.RES, pass its handle to LoadIndexFiles and look the
// names up. The tables are shared state that outlives a single call, so rows of the first test can
// see what earlier rows stored, until FreeIndexFiles empties them.
struct Line {
    const char* what;
    std::string text;
    int number;       // looked up afterwards
    const char* name; // expected name, "" for none
};

TEST(MediaIndex, ParseTable) {
    // Order matters, because all rows fill one table. Number 1000 is dropped, so slot 999 still
    // holds LAST.WAV from the row before. The 50-character line (8 + 2 + 40) comes before the
    // 49-character one because both use slot 8, which must still be empty when the longer line is
    // refused.
    const Line lines[] = {
        {"CR-LF line", "1 STEP.WAV\r\n", 1, "STEP.WAV"},
        {"LF only loses the last character", "2 DOOR.WAV\n", 2, "DOOR.WA"},
        {"0xFF ends a line", "3 BELL.WAV\r\xFF", 3, "BELL.WAV"},
        {"leading spaces and tabs", "  \t4   GONG.WAV\r\n", 4, "GONG.WAV"},
        {"only a number", "5\r\n", 5, ""},
        {"only a name", "HARP.WAV\r\n", 0, ""},
        {"empty line", "\n", 0, ""},
        {"number 999", "999 LAST.WAV\r\n", 999, "LAST.WAV"},
        {"number 1000", "1000 OVER.WAV\r\n", 999, "LAST.WAV"},
        {"negative number", "-1 NEG.WAV\r\n", 0, ""},
        {"huge number", "99999999999999 BIG.WAV\r\n", 999, "LAST.WAV"},
        {"name of 44", "6 " + std::string(44, 'N') + "\r\n", 6,
         "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
        {"name of 45", "7 " + std::string(45, 'M') + "\r\n", 7, ""},
        {"line of 50", std::string(8, ' ') + "8 " + std::string(40, 'L') + "\r\n", 8, ""},
        {"line of 49", std::string(7, ' ') + "8 " + std::string(40, 'K') + "\r\n", 8,
         "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK"},
        {"later line wins", "9 FIRST.WAV\r\n9 SECOND.WAV\r\n", 9, "SECOND.WAV"},
        {"words after the name", "10 A.WAV trailing words\r\n", 10, "A.WAV"},
        {"last line without a line feed", "11 LOST.WAV", 11, ""},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        // The result is 1 even for rows whose line is dropped: a bad line is skipped, not reported
        // as a failure.
        ASSERT_EQ(ParseIndexFile(reinterpret_cast<const uint8_t*>(line.text.data()),
                                 int32_t(line.text.size()), kIndexKindSounds),
                  1);
        EXPECT_EQ(IndexName(kIndexKindSounds, line.number), line.name);
    }
    // Nothing landed in the other tables, and an unloaded table finds nothing.
    EXPECT_EQ(IndexName(kIndexKindSongs, 1), "");
    char out[50] = {};
    // Slot 1 holds STEP.WAV from the first row, yet the lookup gives 0: parsing text directly does
    // not count as loading the table.
    EXPECT_EQ(SoundNameByNumber(out, 1), 0);
    FreeIndexFiles();
    EXPECT_EQ(IndexName(kIndexKindSounds, 1), "");
}

class MediaIndexLoad : public WorldDirTest {};

TEST_F(MediaIndexLoad, ReadsPresentFilesAndSkipsMissingOnes) {
    assetgen::ArchiveBuilder archive;
    const std::string pics = "12 NPC_ELF.PCX\r\n13 NPC_DWARF.PCX\r\n";
    // The two entry names differ in case, and both are found.
    archive.Add("PICS.IDX", 0, {pics.begin(), pics.end()});
    const std::string songs = "1 CAVE.MDS\r\n";
    archive.Add("songs.idx", 0, {songs.begin(), songs.end()});
    ASSERT_TRUE(archive.WriteFile("STARTER.RES"));
    const int32_t handle = OpenResourceFile("STARTER.RES");
    ASSERT_NE(handle, 0);
    // The archive has no sounds entry, and the load still returns 1: a missing index file is no
    // error.
    ASSERT_EQ(LoadIndexFiles(handle), 1);
    char out[50] = {};
    EXPECT_EQ(PictureNameByNumber(out, 13), 1);
    EXPECT_STREQ(out, "NPC_DWARF.PCX");
    EXPECT_EQ(SongNameByNumber(out, 1), 1);
    EXPECT_STREQ(out, "CAVE.MDS");
    EXPECT_FALSE(IndexLoaded(kIndexKindSounds));
    EXPECT_EQ(SoundNameByNumber(out, 1), 0);
    EXPECT_EQ(PictureNameByNumber(out, -3), 0);
    EXPECT_EQ(PictureNameByNumber(out, 1000), 0);
    CloseResourceFile(handle);
    // A closed archive is a read error: the module load fails.
    EXPECT_EQ(LoadIndexFiles(handle), 0);
}

// A size in the directory that the file cannot hold is the archive's short entry (-3): that
// table stays empty, the others load, and nothing of the claimed size is ever allocated.
TEST_F(MediaIndexLoad, ClaimedSizesBeyondTheFileAreShortEntries) {
    assetgen::ArchiveBuilder archive;
    const std::string sounds = "1 STEP.WAV\r\n", pics = "12 NPC_ELF.PCX\r\n",
                      songs = "1 CAVE.MDS\r\n";
    // The order of the Add calls counts: pics must be the second entry, since the size patched
    // below belongs to record 1.
    archive.Add("sounds.idx", 0, {sounds.begin(), sounds.end()});
    archive.Add("pics.idx", 0, {pics.begin(), pics.end()});
    archive.Add("songs.idx", 0, {songs.begin(), songs.end()});
    const std::vector<uint8_t> good = archive.Build();
    constexpr size_t kPicsSize = kArchiveRecordSize + 16; // record 1's size field
    // One byte more than the file holds from the start of the pics data: with 200 bytes and data
    // at 150, 50 remain and the claim is 51.
    const uint32_t past =
        uint32_t(good.size() - assetgen::GetU32(good, kArchiveRecordSize + 12) + 1);
    // As signed numbers the first is a huge positive size and the second is -1, so both signs are
    // covered.
    for (uint32_t claimed : {0x7FFFFFF0u, 0xFFFFFFFFu, past}) {
        SCOPED_TRACE(claimed);
        std::vector<uint8_t> bytes = good;
        assetgen::PutU32(bytes, kPicsSize, claimed);
        WriteBytes("STARTER.RES", bytes);
        const int32_t handle = OpenResourceFile("STARTER.RES");
        ASSERT_NE(handle, 0);
        // The limit is 16,777,216 bytes. The small claim in `past` stays below it, so for that
        // pass only the table checks below can show a failure.
        alloccap::Cap cap(16u << 20);
        EXPECT_EQ(LoadIndexFiles(handle), 1);
        EXPECT_EQ(cap.LargestRefused(), 0u);
        EXPECT_TRUE(IndexLoaded(kIndexKindSounds));
        EXPECT_FALSE(IndexLoaded(kIndexKindPictures));
        EXPECT_EQ(IndexName(kIndexKindPictures, 12), "");
        EXPECT_EQ(IndexName(kIndexKindSongs, 1), "CAVE.MDS");
        CloseResourceFile(handle);
        // Without this, names loaded in one pass could satisfy the checks of the next.
        FreeIndexFiles();
    }
}

} // namespace
