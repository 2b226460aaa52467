// The map comment table and "MAPCOMM.DAT".
#include "world/files/map_comments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lib/mapfile_gen.h"
#include "world/files/file_formats.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"
#include "world_fixture.h"

namespace {

// A packed field as a value: gtest compares through references, which must not bind to a
// misaligned field (with GCC, unary plus does not copy a 32-bit one).
template <class T>
T Val(T v) {
    return v;
}

namespace ff = fileformat;

// Each case starts with an empty, unloaded global table, so indexes count from 0 in the order a
// case adds or loads its comments.
class MapCommentsTest : public WorldDirTest {
protected:
    void SetUp() override {
        WorldDirTest::SetUp();
        g_mapComments.count = 0; // cases may share a process
        g_mapComments.loaded = false;
    }
    // Leaves count as it was, so a count checked after this call is what Load itself set, not
    // something reset here.
    static void Reload() {
        g_mapComments.loaded = false;
        g_mapComments.Load();
    }
    // Each row is character, module, map, colour, anchor x and y, label x and y, then text.
    // Character 22 in module 7 owns rows 1 and 3, interleaved with rows of another character and
    // another module, so a save that regrouped or dropped foreign rows would show.
    static std::vector<assetgen::CommentDesc> ThreeOwners() {
        std::vector<assetgen::CommentDesc> c(4);
        c[0] = {11, 7, 2, 1, 10, 20, 30, 40, "Other's stairs"};
        c[1] = {22, 7, 2, 3, 50, 60, 70, 80, "Mine: trap"};
        c[2] = {11, 8, 2, 0, 1, 2, 3, 4, "Other module"};
        c[3] = {22, 7, 3, 4, 5, 6, 7, 8, "Mine: fountain"};
        return c;
    }
};

TEST_F(MapCommentsTest, GeneratedFileLoadsAndRoundTripsKeepingOthersInOrder) {
    WriteBytes(kCommentFileName, assetgen::BuildCommentFileBytes(ThreeOwners()));
    g_mapComments.Load();
    ASSERT_TRUE(g_mapComments.loaded);
    ASSERT_EQ(g_mapComments.count, 4);
    EXPECT_STREQ(g_mapComments.Text(1), "Mine: trap");
    const MapCommentRec* r = g_mapComments.Record(1);
    EXPECT_EQ(Val(r->charId), 22u); // packed fields are compared as copies
    EXPECT_EQ(Val(r->anchorX), 50);
    EXPECT_EQ(Val(r->labelY), 80);
    EXPECT_EQ(g_mapComments.ColourIndex(1), 3);
    EXPECT_EQ(MapCommentPaletteColour(g_mapComments.ColourIndex(1)), 251);

    // Edit the current character's comments.
    g_charMapId = 22;
    // AddMapComment takes no owner; the record added below is expected to carry the current
    // character, 22.
    g_gameModule.header.moduleId = 7;
    // Deleting closes the gap at once: "Other module" moves from 2 to 1 and the fountain from 3 to
    // 2, which is why the edits below use index 2.
    g_mapComments.Delete(1);
    g_mapComments.SetText(2, "Mine: fountain (dry)");
    g_mapComments.SetText(2, ""); // an empty text keeps the old one
    g_mapComments.SetColour(2, 2);
    // A negative x has to survive the file, so the label position is checked as a signed value
    // after the reload.
    g_mapComments.SetLabelPosition(2, -5, 300);
    ASSERT_EQ(AddMapComment(3, 9, 100, 110, 120, 130, "Mine: new"), 1);
    g_mapComments.Save();

    Reload();
    ASSERT_EQ(g_mapComments.count, 4);
    const char* expected[] = {"Other's stairs", "Other module", "Mine: fountain (dry)",
                              "Mine: new"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(g_mapComments.Text(i), expected[i]) << i;
    EXPECT_EQ(Val(g_mapComments.Record(0)->charId), 11u);
    EXPECT_EQ(Val(g_mapComments.Record(1)->moduleId), 8u);
    EXPECT_EQ(Val(g_mapComments.Record(2)->labelX), -5);
    EXPECT_EQ(Val(g_mapComments.Record(2)->colour), 2);
    EXPECT_EQ(Val(g_mapComments.Record(3)->charId), 22u);
    EXPECT_EQ(Val(g_mapComments.Record(3)->mapNo), 3);
    // This comment was added with colour 9, which is accepted and ends up as palette colour 255.
    EXPECT_EQ(MapCommentPaletteColour(g_mapComments.ColourIndex(3)), 255);
    // An index past the last comment (9 with a count of 4) gives an empty string.
    EXPECT_STREQ(g_mapComments.Text(9), "");
    EXPECT_EQ(g_quitGameCount, quits0_);
}

TEST_F(MapCommentsTest, DeletingTheLastCommentDeletesTheFile) {
    ASSERT_EQ(AddMapComment(0, 1, 5, 5, 10, 10, "Only one"), 1);
    // A comment with no text is refused and takes no slot, so the count after the reload is still
    // 1.
    EXPECT_EQ(AddMapComment(0, 1, 5, 5, 10, 10, ""), 0);
    g_mapComments.Save();
    ASSERT_TRUE(Exists(kCommentFileName));
    Reload();
    ASSERT_EQ(g_mapComments.count, 1);
    g_mapComments.Delete(0);
    g_mapComments.Save();
    EXPECT_FALSE(Exists(kCommentFileName));
    // No file: an empty table, not loaded.
    Reload();
    EXPECT_EQ(g_mapComments.count, 0);
    EXPECT_FALSE(g_mapComments.loaded);
}

// The client never writes a file of no comments, but one loads as an empty table.
TEST_F(MapCommentsTest, AFileOfNoCommentsIsAnEmptyTable) {
    WriteBytes(kCommentFileName, assetgen::BuildCommentFileBytes({}));
    g_mapComments.Load();
    EXPECT_TRUE(g_mapComments.loaded);
    EXPECT_EQ(g_mapComments.count, 0);
    EXPECT_EQ(g_quitGameCount, quits0_);
}

TEST_F(MapCommentsTest, FailedSaveKeepsThePreviousFile) {
    ASSERT_EQ(AddMapComment(0, 1, 5, 5, 10, 10, "Kept"), 1);
    g_mapComments.Save();
    const std::vector<uint8_t> before = ReadBytes(kCommentFileName);
    // A directory under the temporary name makes the save fail before the real file is replaced.
    // "Lost" then exists only in memory and is gone after the reload.
    std::filesystem::create_directory(std::string(kCommentFileName) + ".new");
    ASSERT_EQ(AddMapComment(0, 1, 5, 5, 10, 10, "Lost"), 1);
    g_mapComments.Save();
    EXPECT_EQ(ReadBytes(kCommentFileName), before);
    Reload();
    EXPECT_EQ(g_mapComments.count, 1);
    EXPECT_STREQ(g_mapComments.Text(0), "Kept");
}

TEST_F(MapCommentsTest, TableHoldsFourThousand) {
    // The label position repeats the index, so the last record can be recognised after the round
    // trip.
    for (int i = 0; i < ff::kCommentMaxCount; ++i)
        ASSERT_EQ(AddMapComment(0, 0, 0, 0, i, i, "x"), 1);
    EXPECT_EQ(AddMapComment(0, 0, 0, 0, 0, 0, "one too many"), 0);
    g_mapComments.Save();
    Reload();
    EXPECT_EQ(g_mapComments.count, ff::kCommentMaxCount);
    EXPECT_EQ(Val(g_mapComments.Record(3999)->labelX), 3999);
}

struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* text;
};

// The header is scrambled as a whole: patch it in the plain and store it back.
void PatchHeader(std::vector<uint8_t>& f, size_t at, uint32_t value) {
    assetgen::MapScramble(f.data(), ff::kCommentHeaderSeed, ff::kCommentHeaderSize);
    // Stores four bytes, lowest first: 4001 (0xFA1) becomes A1 0F 00 00.
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(value >> (8 * i));
    // The same call with the same seed and size both unscrambles and scrambles, so bytes not
    // patched return to their stored values.
    assetgen::MapScramble(f.data(), ff::kCommentHeaderSeed, ff::kCommentHeaderSize);
}

// The number in the message tells which part was refused: #3 the header, #2 the record block, #1
// the text block or a text's place in it.
TEST_F(MapCommentsTest, CorruptFilesEndTheProgramWithTheirTexts) {
    const std::vector<uint8_t> good = assetgen::BuildCommentFileBytes(ThreeOwners());
    const size_t records = ff::kCommentHeaderSize;
    // The blocks follow each other without a gap; the 4 must match the number of rows in
    // ThreeOwners.
    const size_t texts = records + 4 * ff::kCommentRecordSize;
    const Damage damages[] = {
        {"magic", [](auto& f) { f[2] ^= 1; }, "Comment file MAPCOMM.DAT corrupt. #3"},
        {"short header", [](auto& f) { f.resize(100); }, "Comment file MAPCOMM.DAT corrupt. #3"},
        {"record byte", [&](auto& f) { f[records + 60] ^= 1; },
         "Comment file MAPCOMM.DAT corrupt. #2"},
        {"text byte", [&](auto& f) { f[texts + 3] ^= 1; }, "Comment file MAPCOMM.DAT corrupt. #1"},
        {"count over 4,000",
         [](auto& f) {
             // Count and record block size are changed together (4001 * 49 = 196049) so that they
             // still agree and only the limit on the count is broken.
             PatchHeader(f, 10, 4001);
             PatchHeader(f, 22, 4001 * 49);
         },
         "Comment file MAPCOMM.DAT corrupt. #3"},
        {"record size not the count's", [](auto& f) { PatchHeader(f, 22, 3 * 49); },
         "Comment file MAPCOMM.DAT corrupt. #3"},
        {"record block past the end", [](auto& f) { PatchHeader(f, 14, 100000); },
         "Comment file MAPCOMM.DAT corrupt. #2"},
        {"text block past the end", [](auto& f) { PatchHeader(f, 26, 0x7FFFFFFF); },
         "Comment file MAPCOMM.DAT corrupt. #1"},
        {"a text outside the text block",
         [&](auto& f) {
             // Rebuild with a record naming text beyond the block, checksums made right.
             auto c = ThreeOwners();
             f = assetgen::BuildCommentFileBytes(c);
             // The four records are scrambled as one block with their own seed, so the whole block
             // is opened before a byte is changed.
             assetgen::MapScramble(f.data() + records, ff::kCommentRecordSeed, 4 * 49);
             // The four texts have 50 characters between them, so an offset of at least 240 lies
             // well outside their block.
             f[records + 45] = 0xF0; // record 0's textOffset
             assetgen::MapScramble(f.data() + records, ff::kCommentRecordSeed, 4 * 49);
             // The checksum covers the scrambled bytes, so it is taken after the block is
             // scrambled again. With the old checksum the load would stop at #2 and never reach
             // the text offset.
             PatchHeader(f, 30, assetgen::MapChecksum(f.data() + records, 4 * 49));
         },
         "Comment file MAPCOMM.DAT corrupt. #1"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> file = good;
        d.apply(file);
        WriteBytes(kCommentFileName, file);
        // A fatal error is only recorded here and Load returns, so the message is cleared and the
        // quit count noted for each damage; otherwise an earlier case could satisfy the checks.
        g_exitMessage = nullptr;
        const int quits = g_quitGameCount;
        Reload();
        ASSERT_NE(g_exitMessage, nullptr);
        EXPECT_STREQ(g_exitMessage, d.text);
        EXPECT_EQ(g_quitGameCount, quits + 1);
        EXPECT_EQ(g_mapComments.count, 0);
    }
}

} // namespace
