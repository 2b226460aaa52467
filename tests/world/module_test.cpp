// The game module loader over generated modules, good and bent, and its accessors.
#include "world/files/game_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/program.h"
#include "common/world_state.h"
#include "lib/assets.h"
#include "lib/module_gen.h"
#include "world/files/file_formats.h"
#include "world/files/media_index.h"
#include "world_fixture.h"

namespace {

// A packed field as a value: gtest compares through references, which must not bind to a
// misaligned field (with GCC, unary plus does not copy a 32-bit one).
template <class T>
T Val(T v) {
    return v;
}

using assetgen::ModuleDesc;
using assetgen::ModuleLayout;

// Writes the low byte first: 10775 is 0x2A17 and becomes 17 2A 00 00. There is no bounds check, so
// the caller must make sure that four bytes exist at `at`.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// One row of the table: `describe` changes the description before the module is built, `patch`
// bends the finished bytes.
struct Variant {
    const char* what;
    // Called for every row, so it must not be empty; rows without a change pass `none`. Only
    // `patch` may be null.
    std::function<void(ModuleDesc&)> describe;
    // Applied to the built bytes; the CRC is fixed afterwards unless the patch is the CRC.
    std::function<void(std::vector<uint8_t>&, const ModuleLayout&)> patch;
    int result;
    // Null means the load must succeed and leave no exit message.
    const char* exitText;
};

class ModuleTest : public WorldDirTest {
protected:
    // Writes the archive as well, because a good module fails to load without its index files.
    // `layout` may be null when the test needs no positions.
    void WriteModule(const ModuleDesc& desc, ModuleLayout* layout = nullptr) {
        WriteBytes("STARTER.VDM", assetgen::BuildModule(desc, layout));
        assetgen::BuildModuleArchive({}).WriteFile("STARTER.RES");
    }
};

TEST_F(ModuleTest, GeneratedVariants) {
    const char* corrupt = kModuleCorruptText;
    const char* outdated = kModuleOutOfDateText;
    auto none = [](ModuleDesc&) {};
    const Variant variants[] = {
        {"good", none, nullptr, 1, nullptr},
        {"CRC low byte first", [](ModuleDesc& d) { d.crcLowByteFirst = true; }, nullptr, 0,
         corrupt},
        {"wrong magic", [](ModuleDesc& d) { d.magic = 4202; }, nullptr, 0, outdated},
        {"wrong version", [](ModuleDesc& d) { d.version = 18; }, nullptr, 0, outdated},
        {"no scripts section", [](ModuleDesc& d) { d.hasScripts = false; }, nullptr, 1, nullptr},
        {"two triggers for one square and event",
         [](ModuleDesc& d) {
             d.triggers.push_back({2, 2, 0, 1, {0x09}, std::nullopt});
         },
         nullptr, 1, nullptr},
        {"250-byte string",
         [](ModuleDesc& d) {
             d.strings.push_back({77, std::string(250, 'w')});
         },
         nullptr, 1, nullptr},
        // Written as the format gives it, not through the constant the generator shares.
        {"header at position 6", none,
         [](std::vector<uint8_t>& b, const ModuleLayout& l) {
             // Guards the literal below: the stored value is the position plus a bias, 6 + 10769 =
             // 10775, which is right only while the generator puts the header at 6.
             EXPECT_EQ(l.headerPos, 6u);
             Put32(b, 2, 10775);
         },
         1, nullptr},
        {"header after a gap", [](ModuleDesc& d) { d.headerGap = 21; }, nullptr, 1, nullptr},
        {"levelCount 201", [](ModuleDesc& d) { d.levelCountOverride = 201; }, nullptr, 0, corrupt},
        {"levelCount negative", [](ModuleDesc& d) { d.levelCountOverride = -1; }, nullptr, 0,
         corrupt},
        {"levelCount beyond the stored levels",
         [](ModuleDesc& d) { d.levelCountOverride = int16_t(d.levels.size() + 1); }, nullptr, 0,
         corrupt},
        {"start level without a level",
         [](ModuleDesc& d) { d.startLevel = uint8_t(d.levels.size()); }, nullptr, 0, corrupt},
        {"start x off the map", [](ModuleDesc& d) { d.startX = 25; }, nullptr, 0, corrupt},
        {"header position past the end", none,
         [](std::vector<uint8_t>& b, const ModuleLayout& l) {
             // The start itself lies inside the file, 100 bytes before the trailer, so a check of
             // the start alone would let it through.
             Put32(b, 2, l.trailerPos - 100 + fileformat::kModuleHeaderBias);
         },
         0, corrupt},
        {"header position below the bias", none,
         [](std::vector<uint8_t>& b, const ModuleLayout&) { Put32(b, 2, 6); }, 0, corrupt},
        {"trigger count past the end", none,
         [](std::vector<uint8_t>& b, const ModuleLayout& l) { Put32(b, l.scriptsPos, 0x15555556); },
         0, corrupt},
        {"code blob past the end", none,
         [](std::vector<uint8_t>& b, const ModuleLayout& l) {
             // Added to a position in 32 bits, this size wraps round to 16 bytes before it, so a
             // plain end-of-file comparison of the sum would not notice.
             Put32(b, l.scriptsPos + 8, 0xFFFFFFF0u);
         },
         0, corrupt},
        {"trigger one byte past its blob",
         [](ModuleDesc& d) {
             // The loader keeps one zero byte after the code, so reading one byte too many would
             // hit that byte; the module must be refused all the same.
             d.triggers.back().lengthOverride = int32_t(d.triggers.back().code.size()) + 1;
         },
         nullptr, 0, corrupt},
        {"string count past the end", none,
         [](std::vector<uint8_t>& b, const ModuleLayout& l) { Put32(b, l.stringsPos, 1000000); }, 0,
         corrupt},
        {"string outside its text data", none,
         [](std::vector<uint8_t>& b, const ModuleLayout& l) {
             Put32(b, l.stringsPos + 12 + 2, 0xFFFFFFF0u); // first entry's offset
         },
         0, corrupt},
        {"sections in the trailer", none,
         [](std::vector<uint8_t>& b, const ModuleLayout& l) {
             // Two bytes into the trailer: still within the file, but no longer in the part that
             // sections may use.
             Put32(b, l.headerPos + fileformat::kModuleSectionsAt + 4 * 9 + 1, l.trailerPos + 2);
         },
         0, corrupt},
        {"shorter than the trailer", none,
         [](std::vector<uint8_t>& b, const ModuleLayout&) { b.resize(37); }, 0, corrupt},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        // Each row starts from a fresh sample, so changes do not add up from row to row.
        ModuleDesc desc = assetgen::SampleModule();
        v.describe(desc);
        ModuleLayout layout;
        std::vector<uint8_t> bytes = assetgen::BuildModule(desc, &layout);
        if (v.patch) {
            v.patch(bytes, layout);
            // A patch breaks the checksum. Without a new one the load would fail for that reason
            // and never reach the field under test. The row cut to 37 bytes is left out, being one
            // byte short of the 38 needed here.
            if (bytes.size() >= 38) assetgen::FixModuleCrc(bytes);
        }
        WriteBytes("STARTER.VDM", bytes);
        assetgen::BuildModuleArchive({}).WriteFile("STARTER.RES");
        // The message is global and would otherwise carry over from the previous refused row.
        g_exitMessage = nullptr;
        // The counter runs on through the whole table, so only its increase by one is checked.
        const int quits = g_quitGameCount;
        EXPECT_EQ(LoadGameModule("STARTER.VDM"), v.result);
        if (v.exitText) {
            ASSERT_NE(g_exitMessage, nullptr);
            EXPECT_STREQ(g_exitMessage, v.exitText);
            EXPECT_EQ(g_quitGameCount, quits + 1);
            // Nothing of a refused module is kept.
            EXPECT_EQ(g_gameModule.levelCount, 0);
            EXPECT_TRUE(g_gameModule.triggers.empty());
            EXPECT_EQ(FindScriptTrigger(2, 2, 0, 1), -1);
        } else {
            EXPECT_EQ(g_exitMessage, nullptr);
        }
        FreeGameModule();
        // The next row loads into the same global module, so the level array is put back at full
        // size after the free.
        g_gameModule.levels = std::make_unique<ModuleLevel[]>(fileformat::kModuleMaxLevels);
    }
}

TEST_F(ModuleTest, GoodModuleAccessors) {
    ModuleDesc desc = assetgen::SampleModule();
    desc.triggers.push_back({2, 2, 0, 1, {0x09}, std::nullopt});          // later twin of trigger 0
    // Inserted at the front, it moves each of the sample's triggers up by one, so the sample's
    // trigger 0 is found at index 1 below.
    desc.triggers.insert(desc.triggers.begin(), {5, 5, 1, 2, {0x01}, 0}); // never fires
    desc.triggers.push_back({5, 5, 1, 2, {0x07, 0x00}, std::nullopt});
    desc.triggers.push_back({-1, 3, 2, 200, {0x01}, std::nullopt}); // signed and unsigned fields
    // The change of letter after 200 bytes shows exactly where the text is cut.
    desc.strings.push_back({77, std::string(200, 'a') + std::string(50, 'b')});
    desc.startX = 3;
    desc.startY = 4;
    desc.startLevel = 2;
    WriteModule(desc);
    ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);

    const GameModule& m = g_gameModule;
    EXPECT_STREQ(m.header.moduleName, "Generated Module");
    EXPECT_EQ(Val(m.header.moduleId), 7); // packed fields are compared as copies
    EXPECT_EQ(m.levelCount, assetgen::sample::kLevelCount);
    EXPECT_EQ(g_restoreX, 3);
    EXPECT_EQ(g_restoreY, 4);
    EXPECT_EQ(g_restoreLevel, 2);
    EXPECT_EQ(g_dungeonX, 3);
    EXPECT_EQ(g_dungeonY, 4);
    EXPECT_EQ(g_dungeonLevel, 2);
    EXPECT_EQ(g_facing, 1);
    // The start level is the current map.
    EXPECT_EQ(GetSquareKind(10, 10), 3);
    // Square queries read the current map, so level 0 has to be loaded before the checks that
    // follow; until here it was start level 2.
    ASSERT_TRUE(LoadLevelMap(0));
    EXPECT_EQ(GetSquareNorthWall(2, 5), 2);
    EXPECT_EQ(GetSquareKind(7, 7), 5);
    EXPECT_EQ(GetSquareWestWall(1, 3), 1);
    EXPECT_EQ(GetSquareKind(0, 0), 0);
    EXPECT_EQ(GetSquareKind(26, 3), 0); // off the map: solid
    EXPECT_FALSE(LoadLevelMap(200));
    EXPECT_FALSE(LoadLevelMap(-1));
    // The two refused loads left level 0 as the current map.
    EXPECT_EQ(GetSquareNorthWall(2, 5), 2);
    char name[30];
    GetLevelName(1, name);
    EXPECT_STREQ(name, "Deep Cellars");
    // The argument is the level's index; the result is the number stored with that level, here 5
    // for index 2.
    EXPECT_EQ(GetLevelNumber(2), 5);
    // An index without a level empties the buffer, so the earlier "Deep Cellars" does not remain.
    GetLevelName(999, name);
    EXPECT_STREQ(name, "");

    EXPECT_EQ(FindScriptTrigger(2, 2, 0, 1), 1); // the first in file order
    // The sample's own triggers lie between the one inserted first and those added last.
    const int sample = static_cast<int>(assetgen::SampleModule().triggers.size());
    // With three sample triggers the order would be: 0 the inserted one, 1 to 3 the sample, 4 the
    // twin, 5 this one, 6 the one at x -1. That gives 3 + 2 = 5.
    EXPECT_EQ(FindScriptTrigger(5, 5, 1, 2), sample + 2); // the one with length 0 is skipped
    EXPECT_EQ(FindScriptTrigger(-1, 3, 2, 200), sample + 3);
    // 255 as a signed byte is -1, so it meets the trigger stored at x -1. The event 200 must still
    // match as 200.
    EXPECT_EQ(FindScriptTrigger(255, 3, 2, 200), sample + 3); // compared as signed bytes
    EXPECT_EQ(FindScriptTrigger(2, 2, 0, 9), -1);
    const ScriptTrigger& t = m.triggers[2];
    // Stops the test on a wrong length, before the code offset is used as an index.
    ASSERT_EQ(Val(t.codeLength), 4);
    EXPECT_EQ(m.scriptCode[t.codeOffset + 1], 0x10);
    EXPECT_EQ(m.scriptCode.back(), 0); // one zero byte past the code

    std::vector<char> text(2000, 0);
    GetModuleString(2, text.data());
    EXPECT_STREQ(text.data(), "The cellar door creaks open.");
    // Clears the longer or older text, so nothing left from the previous call can pass for part of
    // the next result.
    std::fill(text.begin(), text.end(), 0);
    GetModuleString(77, text.data());
    // The stored string has 250 bytes; the copy ends after 200, before the first b.
    EXPECT_EQ(std::string(text.data()), std::string(200, 'a'));
    std::fill(text.begin(), text.end(), 0);
    // An unknown number is not silent: the buffer receives an error text that names it.
    GetModuleString(5, text.data());
    EXPECT_STREQ(text.data(), "Error retrieving String #5");

    EXPECT_TRUE(IndexLoaded(kIndexKindSounds));
    char media[50] = {};
    EXPECT_EQ(SoundNameByNumber(media, 2), 1);
    EXPECT_STREQ(media, "DOOR.WAV");
    FreeGameModule();
    // -1 marks that no archive is open; the index tables and the level maps go with the module.
    EXPECT_EQ(g_moduleArchive, -1);
    EXPECT_FALSE(IndexLoaded(kIndexKindSounds));
    EXPECT_FALSE(LoadLevelMap(0));
}

TEST_F(ModuleTest, NoScriptsSectionFindsNoTrigger) {
    ModuleDesc desc = assetgen::SampleModule();
    desc.hasScripts = false;
    // The strings section is left out too, so the load must cope with both optional sections
    // missing.
    desc.hasStrings = false;
    WriteModule(desc);
    ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);
    EXPECT_EQ(g_gameModule.triggerCount, 0u);
    for (int event : {1, 4, 112}) EXPECT_EQ(FindScriptTrigger(0, 0, 0, event), -1);
    EXPECT_EQ(FindScriptTrigger(2, 2, 0, 1), -1);
}

TEST_F(ModuleTest, MissingFilesAndArchiveName) {
    EXPECT_EQ(LoadGameModule("STARTER.VDM"), 0);
    // A missing file gives the same text as a damaged one.
    EXPECT_STREQ(g_exitMessage, kModuleCorruptText);

    char name[110];
    BuildModuleArchiveName("STARTER.VDM", name);
    EXPECT_STREQ(name, "STARTER.RES");
    // Without an extension to replace, the name is copied unchanged.
    BuildModuleArchiveName("MODULE", name);
    EXPECT_STREQ(name, "MODULE");
    BuildModuleArchiveName("", name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(OpenModuleResourceFile(""), 0);
    // This test has written no file named .RES, so a result of 1 does not prove that the archive
    // exists.
    EXPECT_EQ(OpenModuleResourceFile(".VDM"), 1); // ".RES"

    // A good module without its archive's index files fails without a text of its own.
    g_exitMessage = nullptr;
    // Writes only the module and not STARTER.RES, unlike WriteModule; the message was cleared
    // first because the failed load at the top had set it.
    WriteBytes("STARTER.VDM", assetgen::BuildModule(assetgen::SampleModule()));
    EXPECT_EQ(LoadGameModule("STARTER.VDM"), 0);
    EXPECT_EQ(g_exitMessage, nullptr);
}

} // namespace

namespace {

class GeneratedStartDirectory : public WorldDirTest {};

TEST_F(GeneratedStartDirectory, ModuleAndIndexFilesLoad) {
    // Writes the full generated set into the current directory, so the load below uses the
    // generator's own files instead of ones assembled by the test.
    ASSERT_TRUE(assetgen::GenerateAll("."));
    ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);
    char out[50] = {};
    EXPECT_EQ(SongNameByNumber(out, 1), 1);
    EXPECT_GT(g_gameModule.levelCount, 0);
}

} // namespace
