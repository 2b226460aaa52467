// Program start: the updater hand-over and replacement, the command line, the archives.

#include <sodium.h>

#include <chrono>
#include <thread>

#include "lib/mapfile_gen.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "toolkit/graphics/archive.h"
#include "world/files/map_store.h"

namespace {

using namespace shelltest;

constexpr const char* kUpdater = "#!/bin/sh\necho \"$0|$*\" > spawned.tmp && mv spawned.tmp "
                                 "spawned.txt\n";

class StartTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
    }

    void AutoUpdate(int value) {
        PutDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", "AutoUpdate", value);
    }
    void TrustKey() {
        PutBytes(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", kUpdaterKeyValue, publicKey,
                 sizeof publicKey, REG_BINARY);
    }
    // A new updater beside its signature, made with our key or another one.
    void OfferNewUpdater(const std::string& program, bool signedByUs) {
        WriteFile("vqupdate.new", program, true);
        unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES],
            otherSecret[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(otherPublic, otherSecret);
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(program.data()),
                             program.size(), signedByUs ? secretKey : otherSecret);
        WriteFile(kUpdaterSignatureFile, std::string(reinterpret_cast<char*>(sig), sizeof sig));
    }
    // What the spawned updater wrote: its own path and its arguments, or "" after 5 s.
    std::string SpawnedAs() const {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(dir + "/spawned.txt")) return ReadFile("spawned.txt");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : headless::MessageBoxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

using Boxes = std::vector<std::string>;
const std::string kGoesOn = "Morvandel: Could not open file: GEN.RES.";

// The command line and the AutoUpdate setting decide between the updater and a normal start
// (which, with no archives here, ends at the first archive).
TEST_F(StartTest, CommandLineAndAutoUpdateChooseTheUpdaterOrTheStart) {
    struct Case {
        const char* commandLine;
        int autoUpdate; // -1: key without the value, -2: no settings at all
        int exitCode;
    };
    const Case cases[] = {
        {"PATCHOK", 1, 0},
        {"patchok", 1, 0},
        {"PatchOk", 1, 0},
        {"", 1, 1},
        {"PATCHOK x", 1, 1},
        {" PATCHOK", 1, 1},
        {"QUORVEX.EXE PATCHOK", 1, 1},
        {"", 0, 0},
        {"anything", 0, 0},
        {"", -1, 0},
        {"", -2, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("command line '") + c.commandLine + "' AutoUpdate " +
                     std::to_string(c.autoUpdate));
        SetRegistryDirectory(dir + "/config" + std::to_string(n++));
        std::filesystem::remove(dir + "/spawned.txt");
        headless::ClearMessageBoxes();
        g_updateCheck = 1;
        if (c.autoUpdate >= 0) AutoUpdate(c.autoUpdate);
        if (c.autoUpdate == -1) MakeKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex");
        WriteFile("VQUPDATE.EXE", kUpdater, true);
        std::string line = c.commandLine;
        EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), c.exitCode);
        if (c.exitCode == 1) {
            EXPECT_EQ(SpawnedAs(), dir + "/VQUPDATE.EXE|PATCHOK\n");
            EXPECT_EQ(BoxTexts(), Boxes{});
        } else {
            EXPECT_EQ(BoxTexts(), Boxes{kGoesOn});
            EXPECT_FALSE(std::filesystem::exists(dir + "/spawned.txt"));
        }
    }
}

TEST_F(StartTest, AnUpdaterThatCannotStartIsReported) {
    AutoUpdate(1);
    std::string line;
    EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), 1);
    EXPECT_EQ(BoxTexts(), Boxes{"Fatal Error: Error spawning Morvandel Updater."});
}

// A signed new updater replaces the old one (kept as the backup) and is started, whatever the
// command line; with no old one there is nothing to back up.
TEST_F(StartTest, SignedNewUpdaterIsInstalledAndStarted) {
    for (bool hadOld : {true, false}) {
        SCOPED_TRACE(hadOld ? "with an old updater" : "first updater");
        std::filesystem::remove(dir + "/spawned.txt");
        std::filesystem::remove(dir + "/vqupdate.exe");
        std::filesystem::remove(dir + "/vqupdate.bak");
        headless::ClearMessageBoxes();
        TrustKey();
        AutoUpdate(0);
        if (hadOld) WriteFile("vqupdate.exe", "old updater", true);
        const std::string program = std::string(kUpdater) + "# new\n";
        OfferNewUpdater(program, true);
        std::string line = "PATCHOK";
        EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), 1);
        EXPECT_EQ(SpawnedAs(), dir + "/vqupdate.exe|PATCHOK\n");
        EXPECT_EQ(ReadFile("vqupdate.exe"), program);
        EXPECT_EQ(ReadFile("vqupdate.bak"), hadOld ? "old updater" : "");
        EXPECT_FALSE(std::filesystem::exists(dir + "/vqupdate.new"));
        EXPECT_EQ(BoxTexts(), Boxes{});
    }
}

// Without a signature that our key verifies, the new updater is neither installed nor run.
TEST_F(StartTest, UnsignedNewUpdaterIsLeftAlone) {
    struct Case {
        const char* what;
        bool trustKey, signedByUs, signature;
    };
    for (const Case c :
         {Case{"signed by another key", true, false, true}, Case{"no signature", true, true, false},
          Case{"no key in the settings", false, true, true}}) {
        SCOPED_TRACE(c.what);
        SetRegistryDirectory(dir + "/config-" + c.what);
        headless::ClearMessageBoxes();
        AutoUpdate(1);
        if (c.trustKey) TrustKey();
        WriteFile("vqupdate.exe", "old updater", true);
        OfferNewUpdater("#!/bin/sh\ntouch spawned.txt\n", c.signedByUs);
        if (!c.signature) std::filesystem::remove(dir + "/" + kUpdaterSignatureFile);
        std::string line = "PATCHOK";
        EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), 0);
        EXPECT_EQ(BoxTexts(), Boxes{kGoesOn});
        EXPECT_EQ(ReadFile("vqupdate.exe"), "old updater");
        EXPECT_TRUE(std::filesystem::exists(dir + "/vqupdate.new"));
        EXPECT_FALSE(std::filesystem::exists(dir + "/spawned.txt"));
    }
}

TEST_F(StartTest, FailedBackupStopsTheStartWithItsBox) {
    TrustKey();
    WriteFile("vqupdate.exe", "old updater", true);
    OfferNewUpdater(kUpdater, true);
    // A directory in the backup's place can be neither deleted nor replaced.
    std::filesystem::create_directories(dir + "/vqupdate.bak/keep");
    std::string line = "PATCHOK";
    EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), 0);
    EXPECT_EQ(BoxTexts(),
              Boxes{"Update Auto Updater Error: Can not back up VQUPDATE.EXE to VQUPDATE.BAK."});
    EXPECT_EQ(headless::MessageBoxes()[0].type & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_EQ(ReadFile("vqupdate.exe"), "old updater");
    EXPECT_TRUE(std::filesystem::exists(dir + "/vqupdate.new"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/spawned.txt"));
}

TEST_F(StartTest, MissingNpcArchiveStopsAfterTheFirstNine) {
    GenerateAssets();
    std::filesystem::remove(dir + "/NPC.RES");
    AutoUpdate(0);
    std::string line;
    EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), 0);
    ASSERT_EQ(BoxTexts(), Boxes{"Morvandel: Could not open file: NPC.RES."});
    EXPECT_EQ(headless::MessageBoxes()[0].type & MB_ICONSTOP, MB_ICONSTOP);
    for (int32_t handle :
         {g_genArchive, g_gen2Archive, g_soundArchive, g_dungeonArchive, g_iconArchive,
          g_portraitArchive, g_battleArchive, g_animsArchive, g_cardsArchive})
        EXPECT_NE(handle, 0);
    EXPECT_EQ(g_npcArchive, 0);
    EXPECT_EQ(g_arenaArchive, 0);
}

// A fatal text of the map store at the start (its conversion, which opens it first) ends the
// start with that text, before any archive or dialog, as every failure before the window.
TEST_F(StartTest, AFatalTextOfTheMapConversionEndsTheStart) {
    assetgen::MapFileDesc desc;
    desc.chars = {"Aldric"};
    std::vector<uint8_t> store = assetgen::BuildMapFileBytes(desc);
    store[20] ^= 1; // the header's checksum fails
    WriteFile(kMapFileName, std::string(store.begin(), store.end()));
    AutoUpdate(0);
    std::string line;
    EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), 0);
    ASSERT_EQ(BoxTexts(), Boxes{"Morvandel: Map Resource File Corrupt (HDRG)"});
    EXPECT_EQ(headless::MessageBoxes()[0].type & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_EQ(g_genArchive, 0);
    EXPECT_EQ(ReadFile(kMapFileName), std::string(store.begin(), store.end()));
}

} // namespace
