#pragma once
// What the shell tests share: a scratch start directory that is the working directory, a
// settings store of its own, the headless back end, and the shell's program-wide calls.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/scripted_host.h"
#include "lib/assets.h"
#include "platform/dialogs/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/settings/registry.h"
#include "shell/connect.h"
#include "shell/quit.h"

namespace shelltest {

// A scripted host on a loopback address derived from the name; on the rare clash of two names'
// addresses the next name is tried.
inline std::unique_ptr<host::ScriptedHost>
StartHost(const std::string& name, const std::function<void(host::ScriptedHost&)>& install) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto server = std::make_unique<host::ScriptedHost>(
            host::TestAddress(host::AttemptName(name, attempt)));
        install(*server);
        if (server->Start()) return server;
    }
    return nullptr;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(MV_BINARY_DIR) + "/scratch/shell/" + info->test_suite_name() + "." +
              info->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::error_code ec;
        oldCwd = std::filesystem::current_path(ec);
        std::filesystem::current_path(dir);
        SetRegistryDirectory(dir + "/config");
        headless::Install();
        kit::ResetKit();
        InstallProgramCalls();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::current_path(oldCwd, ec);
    }

    // Every archive and file the client reads, in the start directory.
    void GenerateAssets() const { ASSERT_TRUE(assetgen::GenerateAll(dir)); }

    static void PutDword(HKEY root, const char* key, const char* name, uint32_t value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, key, &k, nullptr), REG_RESULT_OK);
        ASSERT_EQ(RegSetValueEx(k, name, REG_DWORD, &value, 4), REG_RESULT_OK);
        RegCloseKey(k);
    }
    static void PutBytes(HKEY root, const char* key, const char* name, const void* data,
                         uint32_t size, uint32_t type) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, key, &k, nullptr), REG_RESULT_OK);
        ASSERT_EQ(RegSetValueEx(k, name, type, data, size), REG_RESULT_OK);
        RegCloseKey(k);
    }
    // A start against `server`: no hand-over to the updater, the host's address as the world's.
    static void PointAtHost(const host::ScriptedHost& server) {
        PutDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", "AutoUpdate", 0);
        std::array<char, 50> address{};
        std::strncpy(address.data(), server.Address().c_str(), address.size() - 1);
        PutBytes(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex\\Morvandel", "WorldAddress", address.data(),
                 50, REG_SZ);
    }
    // Connect As is filled in and sent as soon as it shows.
    static void AnswerConnectAs(std::string login, std::string password) {
        dialogs::SetAnswerer([login, password](HWND d, const std::string& name) {
            if (name != "CONNECTDLG") return;
            dialogs::TypeText(d, IDC_LOGIN_ID, login);
            dialogs::TypeText(d, IDC_PASSWORD, password);
            dialogs::PressButton(d, IDOK);
        });
    }
    static void MakeKey(HKEY root, const char* key) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, key, &k, nullptr), REG_RESULT_OK);
        RegCloseKey(k);
    }
    void WriteFile(const std::string& name, const std::string& bytes,
                   bool executable = false) const {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        if (executable)
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::string dir;
    std::filesystem::path oldCwd;
};

} // namespace shelltest
