/*
 * Checks where FindSoundFont looks, and in which order: the environment variable, the registry
 * value, then a default, passing over a source whose file is missing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/midi/midi.h"
#include "platform/settings/registry.h"

namespace fs = std::filesystem;

TEST(SoundFont, EnvironmentThenSettingsThenDefault) {
    const fs::path dir = fs::temp_directory_path() / ("soundfont_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Set before the first key is opened, so that the registry writes land in the temporary
    // directory.
    SetRegistryDirectory(dir.string());
    const std::string fromEnv = (dir / "env.sf2").string();
    const std::string fromSettings = (dir / "set.sf2").string();
    std::ofstream(fromEnv) << "x";
    std::ofstream(fromSettings) << "x";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorvex\\Morvandel", &key, nullptr),
              REG_RESULT_OK);
    // The size of REG_SZ data includes the closing zero, hence the + 1.
    ASSERT_EQ(RegSetValueEx(key, "SoundFont", REG_SZ, fromSettings.c_str(),
                            static_cast<uint32_t>(fromSettings.size() + 1)),
              REG_RESULT_OK);
    RegCloseKey(key);

    setenv("MORVANDEL_SOUNDFONT", fromEnv.c_str(), 1);
    EXPECT_EQ(platform::midi::FindSoundFont(), fromEnv);
    // A setting that names no file is passed over.
    setenv("MORVANDEL_SOUNDFONT", (dir / "missing.sf2").c_str(), 1);
    EXPECT_EQ(platform::midi::FindSoundFont(), fromSettings);
    unsetenv("MORVANDEL_SOUNDFONT");
    fs::remove(fromSettings);
    const std::string fallback = platform::midi::FindSoundFont();
    EXPECT_NE(fallback, fromSettings);
    // The default depends on the machine, so a result is demanded only where this file is
    // installed.
    if (fs::exists("/usr/share/sounds/sf2/default-GM.sf2")) {
        EXPECT_FALSE(fallback.empty());
    }
    SetRegistryDirectory("");
    fs::remove_all(dir);
}
