#pragma once
// A scratch start directory per test (the client names its files relative to it).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/program.h"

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
