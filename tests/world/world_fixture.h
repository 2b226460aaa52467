#pragma once
// A scratch start directory per test (the client names its files relative to it).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/program.h"
#include "world/files/game_module.h"

// The bytes of square (x, y) of a map in the level-map layout (north wall, west wall, kind).
inline uint8_t* MapCell(std::array<uint8_t, 2704>& map, int x, int y) {
    return &map[static_cast<size_t>(x) * 104 + static_cast<size_t>(y) * 4];
}

// A level record of the module's store for a test to fill; the store comes back when an earlier
// test of the same process freed it.
inline ModuleLevel& TestLevel(int index, int16_t levelCount = 200) {
    if (!g_gameModule.levels) g_gameModule.levels = std::make_unique<ModuleLevel[]>(200);
    g_gameModule.levelCount = levelCount;
    return g_gameModule.levels[index];
}

class WorldDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(MV_BINARY_DIR) + "/scratch/world/" + info->test_suite_name() + "." +
               info->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        g_exitMessage = nullptr;
        quits0_ = g_quitGameCount;
    }
    void TearDown() override { std::filesystem::current_path(old_); }

    static void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::vector<uint8_t> ReadBytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

    std::string dir_;
    std::filesystem::path old_;
    int quits0_ = 0; // QuitGame calls before the test (cases may share a process)
};
