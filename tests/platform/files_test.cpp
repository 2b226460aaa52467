/*
 * Checks Windows-style file and process calls against a real directory on disk: names found in any
 * case, moves and deletes, the current directory, and starting child programs. The fixture gives
 * each test a new directory and makes it the current one, because most names under test are
 * relative. Files are set up with the standard library under their exact names and then reached
 * through the calls being tested, usually in another case. The old current directory is put back
 * before the test directory is deleted.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win/files.h"
#include "platform/win/process.h"

namespace fs = std::filesystem;

namespace {

class WinFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[MAX_PATH + 1];
        ASSERT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
        saved = cwd;
        // The test's own name is part of the path, so two tests of this fixture never share files.
        dir = fs::temp_directory_path() /
              ("mv_files_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left; a directory that isn't there is no
        // error.
        fs::remove_all(dir);
        fs::create_directories(dir / "Data");
        ASSERT_TRUE(SetCurrentDirectory(dir.string().c_str()));
    }
    void TearDown() override {
        // Leaving comes first, since the process would otherwise be standing in a directory that
        // is about to vanish.
        SetCurrentDirectory(saved.c_str());
        fs::remove_all(dir);
    }
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string Read(const std::string& name) {
        std::FILE* f = OpenFile(name, "rb");
        if (!f) return "<none>";
        char buf[64] = {};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        return std::string(buf, n);
    }
    std::string saved;
    fs::path dir;
};

TEST_F(WinFiles, NamesAreFoundRegardlessOfCase) {
    Write(dir / "gen.res", "archive");
    Write(dir / "Data" / "mapcomm.dat", "comments");
    EXPECT_EQ(Read("GEN.RES"), "archive");
    EXPECT_TRUE(FileExists("Gen.Res"));
    EXPECT_TRUE(FileExists("DATA/MAPCOMM.DAT"));
    EXPECT_TRUE(FileExists("data\\MapComm.dat"));
    // The result carries the spelling on disk, not the one asked for.
    EXPECT_EQ(FindFileNoCase((dir / "GEN.RES").string()), (dir / "gen.res").string());
    EXPECT_FALSE(FileExists("GEN2.RES"));
    // A new file lands in the directory that was found, under the name as written.
    std::FILE* f = OpenFile("DATA/CHARMAPS.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(dir / "Data" / "CHARMAPS.DAT"));
}

// The two names are separate files only where the file system tells case apart, which this test
// relies on.
TEST_F(WinFiles, ExactSpellingWinsOverAnotherCase) {
    Write(dir / "a.txt", "lower");
    Write(dir / "A.TXT", "upper");
    EXPECT_EQ(Read("A.TXT"), "upper");
    EXPECT_EQ(Read("a.txt"), "lower");
}

TEST_F(WinFiles, MoveFileRefusesAnExistingTargetAndRenameReplacingDoesNot) {
    Write(dir / "vqupdate.exe", "old");
    Write(dir / "vqupdate.new", "new");
    Write(dir / "vqupdate.bak", "bak");
    // The target exists only as vqupdate.bak, so the refusal has to look for it regardless of case
    // as well. Both files must come through unchanged.
    EXPECT_FALSE(MoveFile("VQUPDATE.EXE", "VQUPDATE.BAK"));
    EXPECT_EQ(Read("vqupdate.exe"), "old");
    EXPECT_EQ(Read("vqupdate.bak"), "bak");
    EXPECT_TRUE(DeleteFile("VQUPDATE.BAK"));
    EXPECT_FALSE(DeleteFile("VQUPDATE.BAK"));
    EXPECT_TRUE(MoveFile("VQUPDATE.EXE", "VQUPDATE.BAK"));
    EXPECT_FALSE(FileExists("vqupdate.exe"));
    EXPECT_EQ(Read("VQUPDATE.BAK"), "old");
    EXPECT_TRUE(RenameReplacing("VQUPDATE.NEW", "VQUPDATE.BAK"));
    EXPECT_EQ(Read("VQUPDATE.BAK"), "new");
    EXPECT_FALSE(MoveFile("MISSING", "OTHER"));
}

TEST_F(WinFiles, CurrentDirectoryReportsTheLengthNeeded) {
    char tiny[4];
    // Four bytes can't hold the path, so the call returns the size needed including the NUL, hence
    // the + 1.
    const DWORD need = GetCurrentDirectory(sizeof tiny, tiny);
    EXPECT_EQ(need, fs::current_path().string().size() + 1);
    EXPECT_FALSE(SetCurrentDirectory("no-such-dir"));
    EXPECT_TRUE(SetCurrentDirectory("DATA"));
    EXPECT_EQ(fs::current_path(), dir / "Data");
}

TEST_F(WinFiles, SpawnPassesArgumentsWithoutAShell) {
    // Written aside and renamed, so the file is whole once it exists.
    Write(dir / "vqupdate.sh",
          "#!/bin/sh\nprintf '%s|' \"$@\" > spawned.tmp && mv spawned.tmp spawned.txt\n");
    fs::permissions(dir / "vqupdate.sh", fs::perms::owner_all);
    // The script prints each argument followed by a bar. If a shell had read the second argument,
    // it would have been split at its spaces and semicolon; here it must arrive in one piece.
    EXPECT_TRUE(SpawnProcess("VQUPDATE.SH", {"QUORVEX.EXE", "PATCHOK; rm -rf x"}));
    for (int i = 0; i < 1000 && !fs::exists(dir / "spawned.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Read("spawned.txt"), "QUORVEX.EXE|PATCHOK; rm -rf x|");
    EXPECT_FALSE(SpawnProcess("NOT-THERE.EXE", {}));
}

// The first word of a Windows command line is the name the program sees as its own.
TEST_F(WinFiles, SpawnGivesTheCommandName) {
    // With -c and no further operands, sh reports the name it was started under as $0. That makes
    // the third argument of SpawnProcess visible, although the program was found as qsh.
    fs::create_symlink("/bin/sh", dir / "qsh");
    EXPECT_TRUE(SpawnProcess(
        "QSH", {"-c", "printf '%s' \"$0\" > named.tmp && mv named.tmp named.txt"}, "QUORVEX.EXE"));
    for (int i = 0; i < 1000 && !fs::exists(dir / "named.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Read("named.txt"), "QUORVEX.EXE");
}

} // namespace
