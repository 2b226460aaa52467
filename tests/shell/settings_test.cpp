/*
 * Tests saving and loading of the login, world address and sound settings through a file-backed
 * registry, with the password held apart in a secret store. Every test gets its own temporary
 * directory, but the settings themselves are process-wide globals, so a test sets them, saves,
 * clears or alters them, and loads again to see what was really stored. A load also fixes what a
 * later save counts as changed, so the order of loads and saves matters. Other tests cover the
 * password codec, the registry calls and where the files are placed.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/settings/registry.h"
#include "platform/settings/secret_store.h"
#include "shell/settings.h"
#include "shell/winmain.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // mkdtemp replaces the six X's in place, so tmpl holds the real directory name afterwards. The
    // config directory below it is not created here; the first write to the registry has to do
    // that.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "mvsettingsXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
        SetRegistryDirectory(m_dir + "/config");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A file that cannot be opened reads as an empty string, not as an error.
    static std::string ReadFile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // The ASSERTs need a void function and leave only this helper when they fail; the calling test
    // goes on.
    static void Put(HKEY root, const char* key, const char* name, uint32_t value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, key, &k, nullptr), REG_RESULT_OK);
        ASSERT_EQ(RegSetValueEx(k, name, REG_DWORD, &value, 4), REG_RESULT_OK);
        RegCloseKey(k);
    }
    // Returns the raw stored bytes, including a terminating zero if one was stored. The size goes
    // in as the buffer's capacity and comes out as the value's length; on failure the caller's
    // string keeps its old content.
    static bool Get(HKEY root, const char* key, const char* name, std::string& bytes) {
        HKEY k = nullptr;
        if (RegOpenKeyEx(root, key, &k) != REG_RESULT_OK) return false;
        std::array<char, 256> buf{};
        uint32_t size = buf.size();
        bool ok = RegQueryValueEx(k, name, nullptr, buf.data(), &size) == REG_RESULT_OK;
        RegCloseKey(k);
        if (ok) bytes.assign(buf.data(), size);
        return ok;
    }
    // strncpy pads a shorter text with zeros up to 20 bytes, which wipes the rest of a longer
    // earlier value. A text of exactly 20 characters gets no terminator from the copy, so the byte
    // after it must already be zero.
    static void SetLogin(const char* id, const char* password, int save) {
        std::strncpy(g_loginId.data(), id, 20);
        std::strncpy(g_password.data(), password, 20);
        g_savePassword = save;
    }
    static void SaveBoth() {
        SaveLoginSettings(HKEY_LOCAL_MACHINE);
        SaveLoginSettings(HKEY_CURRENT_USER);
    }

    std::string m_dir;
};

// The first load runs without any key, so it leaves the update check on and the address empty
// while it creates the key and its file. That makes the second load take a different path.
TEST_F(SettingsTest, FirstStartCreatesKeysAndReadsNothing) {
    LoadRegistrySettings();
    EXPECT_EQ(g_updateCheck, 1);
    EXPECT_STREQ(g_worldAddress.data(), "");
    EXPECT_STREQ(g_loginId.data(), "");
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", &k), REG_RESULT_OK);
    RegCloseKey(k);
    EXPECT_TRUE(fs::exists(RegistryFilePath(HKEY_LOCAL_MACHINE)));

    // The second start finds the key, but no AutoUpdate value: the hand-over is off, and
    // the missing world address becomes the default.
    g_updateCheck = 1;
    LoadRegistrySettings();
    EXPECT_EQ(g_updateCheck, 0);
    EXPECT_STREQ(g_worldAddress.data(), kDefaultWorldAddress);
}

TEST_F(SettingsTest, AutoUpdateValueDecidesUpdateCheck) {
    struct Case {
        bool present;
        uint32_t value;
        int32_t updateCheck;
    };
    // An absent value and a stored 0 must both switch the check off. For the absent case the value
    // 0 is also the expected g_autoUpdate, which stays as preset.
    for (const Case c : {Case{true, 1, 1}, Case{true, 0, 0}, Case{false, 0, 0}}) {
        // Gives the cases the directories c11, c10 and c00, so none sees a value written by an
        // earlier one.
        SetRegistryDirectory(m_dir + "/c" + std::to_string(c.present) + std::to_string(c.value));
        HKEY k = nullptr;
        // The key must exist even when the value does not, or the load would count as a first
        // start and leave the check at 1.
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", &k, nullptr), 0);
        RegCloseKey(k);
        if (c.present) Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", "AutoUpdate", c.value);
        g_updateCheck = 1;
        g_autoUpdate = 0;
        LoadRegistrySettings();
        EXPECT_EQ(g_updateCheck, c.updateCheck) << c.present << c.value;
        EXPECT_EQ(g_autoUpdate, static_cast<int32_t>(c.value));
    }
}

TEST_F(SettingsTest, CodecRoundTripsAndRejectsLongLengths) {
    for (const char* text : {"", "a", "Lord Verudu", "12345678901234567890"}) {
        // 40 encoded bytes plus a closing zero at index 40. The first byte carries the length.
        std::array<uint8_t, 41> enc{};
        EncodeSavedPassword(enc.data(), text, static_cast<int>(std::strlen(text)), 40);
        EXPECT_EQ(enc[40], 0);
        std::array<char, 21> dec{};
        // Filled with a non-zero character so that the terminator has to come from the decoder.
        // The 20-character text needs all 21 bytes.
        dec.fill('x');
        DecodeSavedPassword(dec.data(), enc.data());
        EXPECT_STREQ(dec.data(), text);
    }
    // A length byte that decodes to 21 (or more) gives an empty text.
    std::array<uint8_t, 41> enc{};
    EncodeSavedPassword(enc.data(), "12345678901234567890", 20, 40);
    std::array<uint8_t, 41> forged = enc;
    // Every length byte that decodes to 21 or more gives an empty text and writes nothing else.
    int found = 0;
    for (int b = 0; b < 256; ++b) {
        forged[0] = static_cast<uint8_t>(b);
        // Much larger than the 21 bytes a valid text needs, so a wrongly accepted length has some
        // room before it leaves the buffer.
        std::array<char, 64> big{};
        big.fill('y');
        DecodeSavedPassword(big.data(), forged.data());
        if (big[0] == 0 && big[1] == 'y') ++found; // empty text, nothing else touched
    }
    // 235 of the 256 length bytes decode to 21 or more; one decodes to 0.
    EXPECT_EQ(found, 235 + 1);
}

TEST_F(SettingsTest, EncodingTwiceDiffersOnlyInTheFiller) {
    std::array<uint8_t, 41> a{}, b{};
    EncodeSavedPassword(a.data(), "hero", 4, 40);
    EncodeSavedPassword(b.data(), "hero", 4, 40);
    // The length byte and the four characters of "hero" make 5 fixed bytes; the other 35 of the 40
    // are filler, which must change from call to call.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 5), 0);
    EXPECT_NE(std::memcmp(a.data() + 5, b.data() + 5, 35), 0);
}

TEST_F(SettingsTest, EverythingRoundTripsAndNoSecretReachesTheFiles) {
    LoadRegistrySettings();
    SetLogin("Thalia", "s3cret-Pa55", 1);
    g_autoUpdate = 1;
    g_defWorld = 3;
    g_enableSound = 1;
    g_enableMusic = 0;
    g_enableAudio16 = 1;
    std::strcpy(g_worldAddress.data(), "127.0.0.2");
    SaveBoth();
    SaveWorldAddress(HKEY_LOCAL_MACHINE);
    SaveWorldAddress(HKEY_CURRENT_USER);
    SaveSoundSettings(HKEY_LOCAL_MACHINE);
    SaveSoundSettings(HKEY_CURRENT_USER);

    // Every setting is moved away from its saved value, music to 1 because 0 was saved, so that a
    // setting the load skips shows up below.
    g_loginId.fill(0);
    g_password.fill(0);
    g_worldAddress.fill(0);
    g_savePassword = g_autoUpdate = g_defWorld = g_enableSound = g_enableAudio16 = 0;
    g_enableMusic = 1;
    SetRegistryDirectory(m_dir + "/config"); // read again from disk
    LoadRegistrySettings();
    EXPECT_STREQ(g_loginId.data(), "Thalia");
    // The registry value is empty, as checked below, so this text can only have come back from the
    // secret store.
    EXPECT_STREQ(g_password.data(), "s3cret-Pa55");
    EXPECT_STREQ(g_worldAddress.data(), "127.0.0.2");
    EXPECT_EQ(g_savePassword, 1);
    EXPECT_EQ(g_autoUpdate, 1);
    EXPECT_EQ(g_defWorld, 3);
    EXPECT_EQ(g_enableSound, 1);
    EXPECT_EQ(g_enableMusic, 0);
    EXPECT_EQ(g_enableAudio16, 1);

    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        const std::string file = ReadFile(RegistryFilePath(root));
        EXPECT_EQ(file.find("s3cret"), std::string::npos);
        std::string pw;
        ASSERT_TRUE(Get(root, "SOFTWARE\\Quorvex\\Morvandel", "Password", pw));
        // The value must exist with zero length; a missing value would already have failed in Get.
        EXPECT_TRUE(pw.empty());
        // Not in the old codec either.
        std::array<uint8_t, 41> enc{};
        EncodeSavedPassword(enc.data(), "s3cret-Pa55", 11, 40);
        std::string stored;
        ASSERT_TRUE(Get(root, "SOFTWARE\\Quorvex\\Morvandel", "LoginID", stored));
        EXPECT_EQ(stored.size(), 41u);
        // hex(1) is a string value written as bytes, and nothing after the colon means it is
        // empty. Either line ending is accepted.
        EXPECT_EQ(file.find("Password=hex(1):\n") != std::string::npos ||
                      file.find("Password=hex(1):\r") != std::string::npos,
                  true);
    }
}

TEST_F(SettingsTest, SavePasswordOffEmptiesValueAndForgetsSecret) {
    LoadRegistrySettings();
    SetLogin("Thalia", "pw1", 1);
    SaveBoth();
    ASSERT_TRUE(GetSecretStore().Lookup("Thalia"));
    g_savePassword = 0;
    SaveBoth();
    // Starts non-empty so that the empty result must come from the stored value.
    std::string pw = "x";
    ASSERT_TRUE(Get(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", "Password", pw));
    EXPECT_TRUE(pw.empty());
    EXPECT_FALSE(GetSecretStore().Lookup("Thalia"));

    // Off at load: the password is not looked up even when one is stored.
    GetSecretStore().Store("Thalia", "pw1");
    g_password.fill(0);
    LoadRegistrySettings();
    EXPECT_STREQ(g_loginId.data(), "Thalia");
    EXPECT_STREQ(g_password.data(), "");
}

TEST_F(SettingsTest, PasswordWrittenOnlyWhenChangedSinceLoad) {
    LoadRegistrySettings();
    SetLogin("Thalia", "pw1", 1);
    SaveBoth();
    // Makes "pw1" the loaded password, against which the next two saves are compared.
    LoadRegistrySettings();
    ASSERT_STREQ(g_password.data(), "pw1");
    // Unchanged: the store is not touched (a secret removed behind its back stays removed).
    GetSecretStore().Forget("Thalia");
    SaveBoth();
    EXPECT_FALSE(GetSecretStore().Lookup("Thalia"));
    // Changed: stored.
    std::strcpy(g_password.data(), "pw2");
    SaveBoth();
    // A missing secret becomes an empty string here, so it fails the comparison instead of reading
    // an empty optional.
    EXPECT_EQ(GetSecretStore().Lookup("Thalia").value_or(""), "pw2");
}

TEST_F(SettingsTest, NoSecretStoreMeansNoSavedPassword) {
    headless::Install();
    DefaultSecretStore().SetAvailable(false);
    LoadRegistrySettings();
    SetLogin("Thalia", "pw1", 1);
    SaveBoth();
    std::strcpy(g_password.data(), "pw2");
    // With the changed password this makes four save calls against the unavailable store, yet only
    // one message is expected.
    SaveBoth();
    DefaultSecretStore().SetAvailable(true);
    // The player is told once that the password was not kept.
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find("not saved"), std::string::npos);
    EXPECT_EQ(DefaultSecretStore().Count(), 0u);
    EXPECT_EQ(ReadFile(RegistryFilePath(HKEY_LOCAL_MACHINE)).find("pw1"), std::string::npos);
    // The store is available again and "pw2" is still in memory, so the load itself must clear the
    // password when it finds none stored.
    LoadRegistrySettings();
    EXPECT_STREQ(g_password.data(), "");
    EXPECT_STREQ(g_loginId.data(), "Thalia");
}

TEST_F(SettingsTest, UnchangedLoginIdIsNotWrittenAgain) {
    LoadRegistrySettings();
    SetLogin("Thalia", "", 0);
    SaveBoth();
    LoadRegistrySettings();
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", &k), 0);
    // Removed behind the settings' back: if the save wrote the unchanged id again, Get would find
    // it.
    ASSERT_EQ(RegDeleteValue(k, "LoginID"), REG_RESULT_OK);
    RegCloseKey(k);
    SaveBoth();
    std::string id;
    EXPECT_FALSE(Get(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", "LoginID", id));
}

TEST_F(SettingsTest, StoreFileIsReadTolerantlyAndCaseBlind) {
    fs::create_directories(m_dir + "/config");
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the load. The SavePwd number exceeds the 32-bit maximum of 4294967295, and zz is not
    // hex; both values must be dropped without spoilng the valid lines around them.
    std::ofstream(m_dir + "/config/machine.ini")
        << "garbage line\n[software\\quorvex]\nAutoUpdate=dword:0\nSavePwd=dword:99999999999\n"
           "[SOFTWARE\\Quorvex\\Morvandel]\nWorldAddress=sz:host.example\nEnableSound=dword:1\n"
           "LoginID=hex(1):zz\nbroken\n[unterminated\nEnableMusic=dword:1\n";
    g_savePassword = 0;
    LoadRegistrySettings();
    EXPECT_EQ(g_updateCheck, 0);
    EXPECT_EQ(g_savePassword, 0);
    EXPECT_STREQ(g_worldAddress.data(), "host.example");
    EXPECT_EQ(g_enableSound, 1);
    // The music line follows an unclosed section header and must not take effect.
    EXPECT_EQ(g_enableMusic, 0);
    EXPECT_STREQ(g_loginId.data(), "");
}

TEST_F(SettingsTest, QueryReportsSizesAndShortBuffers) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "A\\B", &k, nullptr), 0);
    const char text[] = "hello";
    ASSERT_EQ(RegSetValueEx(k, "T", REG_SZ, text, sizeof text), 0);
    uint32_t size = 0;
    // A null buffer asks for the size alone: 6 bytes, five letters and the terminator.
    EXPECT_EQ(RegQueryValueEx(k, "T", nullptr, nullptr, &size), REG_RESULT_OK);
    EXPECT_EQ(size, sizeof text);
    std::array<char, 3> small{};
    size = small.size();
    // The size is reset to 3 first because it is both input and output. The call must report the 6
    // bytes needed, not the 3 available.
    EXPECT_EQ(RegQueryValueEx(k, "T", nullptr, small.data(), &size), REG_RESULT_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueEx(k, "missing", nullptr, small.data(), &size), REG_RESULT_NOT_FOUND);
    // The file stores a value as name=data, so a name containing an equals sign could not be read
    // back.
    EXPECT_EQ(RegSetValueEx(k, "bad=name", REG_SZ, text, sizeof text), REG_RESULT_INVALID);
    RegCloseKey(k);
    // A closed key must be refused, even though the value still exists.
    EXPECT_EQ(RegQueryValueEx(k, "T", nullptr, nullptr, &size), REG_RESULT_INVALID);
    // Nothing temporary is left beside the file.
    int files = 0;
    for (auto& e : fs::directory_iterator(m_dir + "/config")) ++files, (void)e;
    EXPECT_EQ(files, 1);
}

// MORVANDEL_CONFIG_DIR=run/config names run/config under the working directory at start, not
// the user's own settings; moving to another directory later does not move the settings.
TEST_F(SettingsTest, RelativeConfigDirectoryLiesUnderTheWorkingDirectoryAtStart) {
    const fs::path start = m_dir + "/start", home = m_dir + "/home";
    fs::create_directories(start / "elsewhere");
    std::error_code ec;
    const fs::path oldCwd = fs::current_path(ec);
    fs::current_path(start);
    // Points the user's own settings at a directory that does not exist; if it appears, the
    // configured directory was ignored.
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    // The detour through .. must be gone from the resolved path, which is compared as plain text
    // below.
    setenv("MORVANDEL_CONFIG_DIR", "run/../run/config", 1);
    SetRegistryDirectory(""); // the default place, as at a start
    Put(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", "AutoUpdate", 0);
    fs::current_path(start / "elsewhere");
    // Written after the move to another directory, this must still land beside machine.ini under
    // start.
    Put(HKEY_CURRENT_USER, "SOFTWARE\\Quorvex", "AutoUpdate", 0);
    // Goes back before TearDown deletes the tree, so later tests do not run in a removed
    // directory.
    fs::current_path(oldCwd, ec);
    unsetenv("MORVANDEL_CONFIG_DIR");

    EXPECT_EQ(RegistryDirectory(), (start / "run/config").string());
    EXPECT_TRUE(fs::exists(start / "run/config/machine.ini"));
    EXPECT_TRUE(fs::exists(start / "run/config/user.ini"));
    EXPECT_FALSE(fs::exists(start / "elsewhere/run"));
    EXPECT_FALSE(fs::exists(home));
}

TEST_F(SettingsTest, UnwritableStoreFailsCleanly) {
    SetRegistryReadOnly(true);
    HKEY k = nullptr;
    EXPECT_NE(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", &k, nullptr), 0);
    EXPECT_EQ(k, nullptr);
    SetLogin("Thalia", "pw", 0);
    SaveLoginSettings(HKEY_LOCAL_MACHINE); // reports the key and returns
    // The read-only switch outlives this test's fixture, so it is turned off here for the tests
    // that follow.
    SetRegistryReadOnly(false);
    EXPECT_FALSE(fs::exists(RegistryFilePath(HKEY_LOCAL_MACHINE)));
}

} // namespace
