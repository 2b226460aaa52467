// The character map store: fresh files, characters, chained index blocks, reuse of records,
// corrupt blocks, the version 1 conversion and interrupted saves.
#include "world/files/map_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "common/program.h"
#include "lib/mapfile_gen.h"
#include "platform/headless/headless.h"
#include "world/dungeon/explored_map.h"
#include "world/files/file_formats.h"
#include "world/files/safe_save.h"
#include "world_fixture.h"

namespace {

namespace ff = fileformat;
using assetgen::MapName20;

constexpr uint32_t kModule = 7;

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

class MapStoreTest : public WorldDirTest {
protected:
    void TearDown() override {
        ShutMapFile();
        WorldDirTest::TearDown();
    }
    static void Select(const std::string& name) {
        ASSERT_EQ(SelectMapFileCharacter(MapName20(name).data()), 1);
    }
    // Explores map mapNo: loads it, marks one square with the byte, saves.
    static void Explore(int mapNo, uint8_t mark) {
        LoadMapIntoDungeon(mapNo, kModule);
        g_exploredMap[5 * 104 + 6 * 4 + 2] = mark;
        SaveCurrentMap();
    }
    static uint8_t Mark(int mapNo) {
        LoadMapIntoDungeon(mapNo, kModule);
        return g_exploredMap[5 * 104 + 6 * 4 + 2];
    }
    static size_t FileSize() { return ReadBytes(kMapFileName).size(); }
};

TEST_F(MapStoreTest, FreshFileMapsRoundTripAndOrder) {
    OpenMapFile();
    ASSERT_TRUE(MapFileOpen());
    EXPECT_EQ(FileSize(), 5268u);
    Select("Aldric");
    LoadMapIntoDungeon(3, kModule);
    for (uint8_t b : g_exploredMap) ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(FileSize(), 5268u + 2744u);
    g_exploredMap[0] = 1;
    SaveCurrentMap();
    Explore(1, 4);
    Explore(9, 2);
    LoadCharacterMap(77, 99, g_exploredMap.data()); // another module
    ShutMapFile();

    OpenMapFile();
    Select("Aldric");
    EXPECT_EQ(Mark(1), 4);
    EXPECT_EQ(Mark(9), 2);
    LoadMapIntoDungeon(3, kModule);
    EXPECT_EQ(g_exploredMap[0], 1);
    EXPECT_EQ(FileSize(), 5268u + 4 * 2744u);
    // Chain order is the order the maps were first stored.
    EXPECT_EQ(MFGetFirstMapNo(kModule), 3);
    EXPECT_EQ(MFGetNextMapNo(3, kModule), 1);
    EXPECT_EQ(MFGetNextMapNo(1, kModule), 9);
    EXPECT_EQ(MFGetNextMapNo(9, kModule), 3); // the last wraps to the first
    EXPECT_EQ(MFGetFirstMapNo(99), 77);
    EXPECT_EQ(MFGetFirstMapNo(5), -1);
    Select("Brenna");
    EXPECT_EQ(MFGetFirstMapNo(kModule), -1);
    EXPECT_EQ(Mark(1), 0xFF);
    EXPECT_EQ(g_quitGameCount, quits0_);
}

TEST_F(MapStoreTest, NamesDifferingInCaseShareASlot) {
    OpenMapFile();
    Select("Aldric");
    const uint32_t id = g_charMapId;
    Explore(0, 3);
    Select("Brenna");
    EXPECT_NE(g_charMapId, id);
    ShutMapFile();
    OpenMapFile();
    Select("ALDRIC");
    EXPECT_EQ(g_charMapId, id);
    EXPECT_EQ(Mark(0), 3);
    Select("aldric");
    EXPECT_EQ(g_charMapId, id);
    // The id is the checksum of the name buffer.
    EXPECT_EQ(id, assetgen::MapCharIdOf("Aldric"));
}

TEST_F(MapStoreTest, HundredFirstMapLinksASecondBlock) {
    OpenMapFile();
    Select("Aldric");
    for (int n = 0; n < 100; ++n) LoadMapIntoDungeon(n, kModule);
    const size_t full = 5268u + 100 * 2744u;
    EXPECT_EQ(FileSize(), full);
    Explore(100, 6);
    const std::vector<uint8_t> file = ReadBytes(kMapFileName);
    ASSERT_EQ(file.size(), full + 3924u + 2744u);
    const auto first = assetgen::PlainMapBlock(file, ff::kMapFirstIndexPos, ff::kMapIndexBlockSize);
    EXPECT_EQ(Get32(first, 3916), full); // nextBlock
    const auto second = assetgen::PlainMapBlock(file, full, ff::kMapIndexBlockSize);
    EXPECT_EQ(Get32(second, 0), uint32_t(ff::kMapFirstIndexPos)); // prevBlock
    EXPECT_EQ(Get32(second, 3916), 0u);
    EXPECT_EQ(Get32(second, 4 + 11), full + 3924u); // its first entry's record
    ShutMapFile();

    OpenMapFile();
    Select("Aldric");
    EXPECT_EQ(Mark(100), 6);
    EXPECT_EQ(MFGetNextMapNo(99, kModule), 100);
    EXPECT_EQ(MFGetNextMapNo(100, kModule), 0);
    EXPECT_EQ(FileSize(), full + 3924u + 2744u);
}

TEST_F(MapStoreTest, DeletedCharactersRecordsAreReused) {
    OpenMapFile();
    Select("Aldric");
    for (int n = 0; n < 3; ++n) Explore(n, uint8_t(10 + n));
    Select("Brenna");
    Explore(0, 20);
    const size_t size = FileSize();
    DeleteCharacterMaps("aldric");
    Select("Corwin");
    for (int n = 0; n < 3; ++n) EXPECT_EQ(Mark(n), 0xFF) << n; // fresh, not Aldric's
    EXPECT_EQ(FileSize(), size);
    Select("Brenna");
    EXPECT_EQ(Mark(0), 20);
    // Aldric comes back with nothing stored.
    Select("Aldric");
    EXPECT_EQ(MFGetFirstMapNo(kModule), -1);
    DeleteCharacterMaps("Nobody");
    EXPECT_EQ(g_quitGameCount, quits0_);
}

// The map viewer's read: the current record stays where saves go, and a map the store does not
// have is not added.
TEST_F(MapStoreTest, ReadingAMapLeavesTheCurrentRecordAndAddsNothing) {
    OpenMapFile();
    Select("Aldric");
    Explore(0, 5);
    Explore(1, 6);
    LoadMapIntoDungeon(0, kModule);
    const size_t size = FileSize();
    std::array<uint8_t, 2704> map{};
    ReadCharacterMap(1, kModule, map.data());
    EXPECT_EQ(map[5 * 104 + 6 * 4 + 2], 6);
    map.fill(0);
    ReadCharacterMap(9, kModule, map.data());
    for (uint8_t b : map) ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(FileSize(), size);
    EXPECT_EQ(MFGetNextMapNo(1, kModule), 0);
    g_exploredMap[5 * 104 + 6 * 4 + 2] = 7;
    SaveCurrentMap();
    EXPECT_EQ(Mark(0), 7);
    EXPECT_EQ(Mark(1), 6);
    // A damaged record read this way is the same fatal text as a load's.
    std::vector<uint8_t> file = ReadBytes(kMapFileName);
    file[ff::kMapFreshFileSize + 2744 + 100] ^= 0x55;
    ShutMapFile();
    WriteBytes(kMapFileName, file);
    OpenMapFile();
    Select("Aldric");
    ReadCharacterMap(1, kModule, map.data());
    EXPECT_STREQ(g_exitMessage, "Map Load Failed");
}

TEST_F(MapStoreTest, SaveWithoutACurrentRecordDoesNothing) {
    OpenMapFile();
    Select("Aldric");
    const std::vector<uint8_t> before = ReadBytes(kMapFileName);
    g_exploredMap.fill(1);
    SaveCurrentMap();
    EXPECT_EQ(ReadBytes(kMapFileName), before);
    EXPECT_FALSE(Exists(std::string(kMapFileName) + ".new"));
}

TEST_F(MapStoreTest, FailedSavesKeepThePreviousFile) {
    OpenMapFile();
    Select("Aldric");
    Explore(0, 1);
    const std::vector<uint8_t> before = ReadBytes(kMapFileName);
    // The temporary file cannot be made, as on a full disk.
    std::filesystem::create_directory(std::string(kMapFileName) + ".new");
    g_exploredMap[5 * 104 + 6 * 4 + 2] = 2;
    SaveCurrentMap();
    LoadMapIntoDungeon(1, kModule); // a new map fails to go in as well
    SaveCurrentMap();               // and with no current record nothing is tried
    EXPECT_EQ(ReadBytes(kMapFileName), before);
    EXPECT_EQ(g_quitGameCount, quits0_);

    std::filesystem::remove(std::string(kMapFileName) + ".new");
    EXPECT_EQ(Mark(0), 1);
    Explore(0, 3);
    ShutMapFile();
    OpenMapFile();
    Select("Aldric");
    EXPECT_EQ(Mark(0), 3);
    EXPECT_EQ(MFGetNextMapNo(0, kModule), 0); // map 1 never got in
}

TEST_F(MapStoreTest, UnreadableFileIsNotReplaced) {
    std::filesystem::create_directory(kMapFileName); // there, but cannot be read as a file
    OpenMapFile();
    EXPECT_STREQ(g_exitMessage, "unable to open map resource");
    EXPECT_FALSE(MapFileOpen());
    EXPECT_TRUE(std::filesystem::is_directory(kMapFileName));
}

TEST_F(MapStoreTest, TwentyFirstCharacterIsRefused) {
    OpenMapFile();
    for (int i = 0; i < 20; ++i) Select("Char" + std::to_string(i));
    EXPECT_EQ(SelectMapFileCharacter(MapName20("Char21").data()), 0);
    EXPECT_STREQ(g_exitMessage, "Map File Character Allotment Exhausted, please report this error");
    EXPECT_EQ(g_quitGameCount, quits0_ + 1);
}

struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* text;
    bool atOpen; // else when the map is loaded
};

void Patch(std::vector<uint8_t>& file, size_t pos, size_t size, bool fix,
           const std::function<void(std::vector<uint8_t>&)>& edit) {
    auto plain = assetgen::PlainMapBlock(file, pos, size);
    edit(plain);
    assetgen::StoreMapBlock(file, pos, plain, fix);
}

TEST_F(MapStoreTest, CorruptBlocksEndTheProgramWithTheirTexts) {
    assetgen::MapFileDesc desc;
    desc.chars = {"Aldric"};
    desc.maps.push_back({assetgen::MapCharIdOf("Aldric"), kModule, 4, {}, false});
    const std::vector<uint8_t> good = assetgen::BuildMapFileBytes(desc);
    const size_t table = ff::kMapCharTablePos, block = ff::kMapFirstIndexPos;
    const Damage damages[] = {
        {"header byte", [](auto& f) { f[20] ^= 1; }, "Map Resource File Corrupt (HDRG)", true},
        {"table byte", [&](auto& f) { f[table + 1270] ^= 1; }, "Map Resource File Corrupt (HTRG)",
         true},
        {"slot with the table resealed",
         [&](auto& f) {
             Patch(f, table, ff::kMapCharTableSize, true, [](auto& p) { p[63 + 10] ^= 1; });
         },
         "Map Resource File Corrupt (HTLRG)", true},
        {"index block byte", [&](auto& f) { f[block + 3910] ^= 1; },
         "Map Resource File Corrupt (IDRG)", true},
        {"entry with the block resealed",
         [&](auto& f) {
             Patch(f, block, ff::kMapIndexBlockSize, true,
                   [](auto& p) { p[4 + 39 * 5 + 20] ^= 1; });
         },
         "Map Resource File Corrupt (IDLRG)", true},
        {"chain back to itself",
         [&](auto& f) {
             Patch(f, block, ff::kMapIndexBlockSize, true,
                   [](auto& p) { p[3916] = 0x40, p[3917] = 0x05; }); // nextBlock 1344
         },
         "Map Resource File Corrupt (IDRG)", false},
        {"record past the end of the file",
         [&](auto& f) {
             Patch(f, block, ff::kMapIndexBlockSize, true, [](auto& p) {
                 p[4 + 11 + 2] = 0x10; // entry 0's recordPos beyond the file
                 assetgen::SealMapSub(p, 4, 39);
             });
         },
         "Map Resource File Corrupt (IDLRG)", true},
        {"record byte", [](auto& f) { f[5268 + 500] ^= 1; }, "Map Load Failed", false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> file = good;
        d.apply(file);
        WriteBytes(kMapFileName, file);
        g_exitMessage = nullptr;
        const int quits = g_quitGameCount;
        OpenMapFile();
        if (!d.atOpen) {
            EXPECT_EQ(g_exitMessage, nullptr);
            Select("Aldric");
            // Map 4 is stored; map 5 is not, so its search follows the chain.
            LoadMapIntoDungeon(std::strcmp(d.text, "Map Load Failed") == 0 ? 4 : 5, kModule);
        }
        ASSERT_NE(g_exitMessage, nullptr);
        EXPECT_STREQ(g_exitMessage, d.text);
        EXPECT_EQ(g_quitGameCount, quits + 1);
        // Nothing is written over a damaged file.
        SaveCurrentMap();
        EXPECT_EQ(ReadBytes(kMapFileName), file);
        ShutMapFile();
    }
}

// Places the index names must be its own: two entries naming one record (in one block or in
// two, used or free), or a record over an index block or over another record, refuse the file
// when it is opened, before anything is written over it.
TEST_F(MapStoreTest, IndexEntriesSharingAPlaceAreCorrupt) {
    OpenMapFile();
    Select("Aldric");
    for (int n = 0; n < 101; ++n) LoadMapIntoDungeon(n, kModule); // a second block
    ShutMapFile();
    const std::vector<uint8_t> good = ReadBytes(kMapFileName);
    const uint32_t first = ff::kMapFirstIndexPos, second = 5268u + 100 * 2744u;
    ASSERT_EQ(good.size(), second + 3924u + 2744u);
    struct Case {
        const char* what;
        uint32_t block;
        int entry;
        uint32_t recordPos;
    };
    const Case cases[] = {
        {"two entries of one block", first, 1, 5268},
        {"entries of two blocks", second, 0, 5268},
        {"a free entry and a used one", second, 7, 5268 + 2744},
        {"a record inside the second index block", first, 5, second + 100},
        {"a record at the second index block", first, 99, second},
        {"a record over the next record", first, 3, 5268 + 4 * 2744 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        Patch(file, c.block, ff::kMapIndexBlockSize, true, [&](std::vector<uint8_t>& p) {
            const size_t at = 4 + 39 * size_t(c.entry);
            for (int i = 0; i < 4; ++i) p[at + 11 + i] = uint8_t(c.recordPos >> (8 * i));
            assetgen::SealMapSub(p, at, 39);
        });
        WriteBytes(kMapFileName, file);
        g_exitMessage = nullptr;
        const int quits = g_quitGameCount;
        OpenMapFile();
        EXPECT_STREQ(g_exitMessage, "Map Resource File Corrupt (IDLRG)");
        EXPECT_EQ(g_quitGameCount, quits + 1);
        Select("Aldric");
        LoadMapIntoDungeon(101, kModule);
        SaveCurrentMap();
        EXPECT_TRUE(ReadBytes(kMapFileName) == file);
        ShutMapFile();
    }
    // The file as the client wrote it opens.
    WriteBytes(kMapFileName, good);
    g_exitMessage = nullptr;
    OpenMapFile();
    EXPECT_EQ(g_exitMessage, nullptr);
}

// Runs work in a child process that ends at save step crashAt (counted from the start of work);
// true when work finished before that step.
bool FinishedBeforeCrashAt(int crashAt, const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        static int s_crashAt;
        s_crashAt = crashAt;
        g_saveStepCount = 0;
        g_saveStepHook = [](int step) {
            if (step == s_crashAt) _exit(3);
        };
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3) << WEXITSTATUS(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the conversion showed of its progress: the status lines, and whether the window was up.
struct Progress {
    std::string lines[5];
    bool shown = false;
};
Progress g_progress;

constexpr MapUpdaterProgress kRecordedProgress{[] { g_progress.shown = true; },
                                               [](int line, const char* text) {
                                                   if (line >= 0 && line <= 4)
                                                       g_progress.lines[line] = text;
                                               },
                                               [] { g_progress.shown = false; }};

class MapConversionTest : public MapStoreTest {
protected:
    void SetUp() override {
        MapStoreTest::SetUp();
        headless::Install();
        g_progress = Progress{};
        // The lines as the box that ends the conversion finds them.
        headless::OnMessageBox([this](const headless::RecordedMessageBox&) {
            for (int i = 0; i < 4; ++i) lines_[i] = g_progress.shown ? g_progress.lines[i + 1] : "";
            return 0;
        });
    }
    void TearDown() override {
        headless::OnMessageBox(nullptr);
        MapStoreTest::TearDown();
    }
    static assetgen::MapFileMap Map(const std::string& who, uint16_t mapNo, uint8_t mark,
                                    bool bad = false) {
        assetgen::MapFileMap m;
        m.charId = assetgen::MapCharIdOf(who);
        m.mapNo = mapNo;
        m.squares.fill(0xFF);
        m.squares[5 * 104 + 6 * 4 + 2] = mark;
        m.badChecksum = bad;
        return m;
    }
    // A version 1 store of Aldric's maps.
    static std::vector<uint8_t> OldStore(std::vector<assetgen::MapFileMap> maps) {
        assetgen::MapFileDesc desc;
        desc.version = 1;
        desc.chars = {"Aldric"};
        desc.maps = std::move(maps);
        return assetgen::BuildMapFileBytes(desc);
    }
    std::string lines_[4];
};

TEST_F(MapConversionTest, VersionOneKeepsTheLaterDuplicate) {
    assetgen::MapFileDesc desc;
    desc.version = 1;
    desc.chars = {"Aldric", "Brenna"};
    desc.maps = {Map("Aldric", 2, 1), Map("Brenna", 2, 7), Map("Aldric", 2, 3),
                 Map("Aldric", 5, 9, true), Map("Stranger", 1, 4)};
    const std::vector<uint8_t> old = assetgen::BuildMapFileBytes(desc);
    ASSERT_EQ(old.size(), 5268u + 5 * 2744u);
    WriteBytes(kMapFileName, old);

    EXPECT_EQ(RunMapFileUpdater(kRecordedProgress), 1);
    EXPECT_EQ(ReadBytes(kMapFileOldName), old);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Update Complete!");
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Morvandel Maintenance Updater");
    EXPECT_EQ(lines_[0], "Renaming Old Map Data File to CHARMAPS.OLD.");
    EXPECT_EQ(lines_[1], "Map Conflicts Detected - Deleting 1 duplicate maps.");
    EXPECT_EQ(lines_[2], "Saving Map Data to Updated Format.");
    EXPECT_EQ(lines_[3], "New Updated File Saved - Operation Complete.");
    EXPECT_FALSE(g_progress.shown);

    EXPECT_EQ(FileSize(), 5268u + 2 * 2744u);
    OpenMapFile();
    Select("aldric");
    EXPECT_EQ(Mark(2), 3);
    EXPECT_EQ(MFGetNextMapNo(2, kModule), 2); // the bad record was skipped
    Select("Brenna");
    EXPECT_EQ(Mark(2), 7);
    ShutMapFile();
    // Converted once: the next start has nothing to do.
    headless::ClearMessageBoxes();
    g_progress = Progress{};
    EXPECT_EQ(RunMapFileUpdater(kRecordedProgress), 1);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_EQ(g_progress.lines[1], "");
}

TEST_F(MapConversionTest, FailuresLeaveTheOldFile) {
    const std::vector<uint8_t> old = OldStore({Map("Aldric", 2, 1), Map("Aldric", 3, 1)});

    // An existing CHARMAPS.OLD is not replaced.
    WriteBytes(kMapFileName, old);
    WriteBytes(kMapFileOldName, {1, 2, 3});
    EXPECT_EQ(RunMapFileUpdater(kRecordedProgress), 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Can not rename backup file to CHARMAPS.OLD!");
    EXPECT_EQ(ReadBytes(kMapFileOldName), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadBytes(kMapFileName), old);

    // A size that is not whole records.
    std::filesystem::remove(kMapFileOldName);
    std::vector<uint8_t> ragged = old;
    ragged.resize(ragged.size() - 1);
    WriteBytes(kMapFileName, ragged);
    headless::ClearMessageBoxes();
    EXPECT_EQ(RunMapFileUpdater(kRecordedProgress), 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Error Converting Maps!");
    EXPECT_EQ(ReadBytes(kMapFileName), ragged);
    EXPECT_FALSE(Exists(kMapFileOldName));
}

// The converted store goes to the disk whole or not at all: a final write that fails (as on a
// full disk) leaves the old store in its place, and the next start converts it.
TEST_F(MapConversionTest, AFailedFinalWriteLeavesTheOldStore) {
    const std::vector<uint8_t> old = OldStore({Map("Aldric", 2, 1), Map("Aldric", 3, 6)});
    WriteBytes(kMapFileName, old);
    std::filesystem::create_directory(std::string(kMapFileName) + ".new");
    EXPECT_EQ(RunMapFileUpdater(kRecordedProgress), 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, "Error Converting Maps!");
    EXPECT_EQ(lines_[2], "Saving Map Data to Updated Format.");
    EXPECT_FALSE(g_progress.shown);
    EXPECT_EQ(ReadBytes(kMapFileName), old);
    EXPECT_FALSE(Exists(kMapFileOldName));

    std::filesystem::remove(std::string(kMapFileName) + ".new");
    headless::ClearMessageBoxes();
    EXPECT_EQ(RunMapFileUpdater(kRecordedProgress), 1);
    EXPECT_EQ(ReadBytes(kMapFileOldName), old);
    OpenMapFile();
    Select("Aldric");
    EXPECT_EQ(Mark(2), 1);
    EXPECT_EQ(Mark(3), 6);
}

// A conversion killed at each step of its writes leaves the old store, or the converted one
// with every map.
TEST_F(MapConversionTest, AConversionCutShortLeavesTheOldOrTheConvertedStore) {
    const std::vector<uint8_t> old = OldStore({Map("Aldric", 2, 1), Map("Aldric", 3, 6)});
    int crashes = 0;
    for (int crashAt = 0;; ++crashAt) {
        SCOPED_TRACE(testing::Message() << "step " << crashAt);
        WriteBytes(kMapFileName, old);
        std::filesystem::remove(kMapFileOldName);
        const bool finished = FinishedBeforeCrashAt(crashAt, [] {
            if (RunMapFileUpdater(kRecordedProgress) != 1) _exit(4);
        });
        if (!finished) ++crashes;
        if (ReadBytes(kMapFileName) == old) {
            EXPECT_FALSE(finished);
        } else {
            OpenMapFile();
            ASSERT_EQ(g_exitMessage, nullptr);
            Select("Aldric");
            EXPECT_EQ(Mark(2), 1);
            EXPECT_EQ(Mark(3), 6);
            ShutMapFile();
        }
        if (finished) break;
    }
    // Creating, writing, flushing and renaming, for the copy and for the new store.
    EXPECT_GE(crashes, 8);
}

// A save killed at each of its steps leaves a file that loads with the old or the new map.
TEST_F(MapStoreTest, InterruptedSavesLeaveTheOldOrTheNewMap) {
    OpenMapFile();
    Select("Aldric");
    for (int n = 0; n < 100; ++n) LoadMapIntoDungeon(n, kModule); // the next map appends a block
    Explore(0, 1);
    ShutMapFile();
    // Two saves: rewriting a map, and storing a new one that appends a block.
    for (int kind = 0; kind < 2; ++kind) {
        int crashes = 0;
        for (int crashAt = 0;; ++crashAt) {
            SCOPED_TRACE(testing::Message() << "save " << kind << " step " << crashAt);
            const std::vector<uint8_t> before = ReadBytes(kMapFileName);
            const bool finished = FinishedBeforeCrashAt(crashAt, [kind] {
                OpenMapFile();
                SelectMapFileCharacter(MapName20("Aldric").data());
                g_saveStepCount = 0;
                if (kind == 0) {
                    Explore(0, 2);
                } else {
                    Explore(100, 5);
                }
            });
            OpenMapFile();
            Select("Aldric");
            ASSERT_EQ(g_quitGameCount, quits0_);
            const uint8_t mark = Mark(kind == 0 ? 0 : 100);
            if (kind == 0) {
                EXPECT_EQ(mark, finished ? 2 : (before == ReadBytes(kMapFileName) ? 1 : 2));
            } else {
                EXPECT_TRUE(mark == 5 || mark == 0xFF) << int(mark);
            }
            ShutMapFile();
            if (finished) break;
            ++crashes;
            // Put the old state back for the next crash point.
            WriteBytes(kMapFileName, before);
        }
        // Creating, writing, flushing and renaming, for each of the saves' writes.
        EXPECT_GE(crashes, kind == 0 ? 5 : 10);
    }
}

} // namespace
