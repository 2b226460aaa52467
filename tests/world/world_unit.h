#pragma once
// What the dungeon's and the scripts' unit tests share: a scratch start directory with the
// generated archives, the graphics kit and fonts on the headless back end, a game module built
// for the test, and the link connected to a scripted host that records what the client sends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "host/scripted_host.h"
#include "lib/assets.h"
#include "lib/module_gen.h"
#include "lib/script_asm.h"
#include "link/client_link.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "world/files/game_module.h"
#include "world/screen_switch.h"
#include "world/script/script.h"

namespace worldtest {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

// An open level: floor on every square 0..24 and no walls at all, the rest solid.
inline assetgen::ModuleLevelDesc OpenLevel(const std::string& name, int16_t number) {
    assetgen::ModuleLevelDesc level;
    level.name = name;
    level.number = number;
    for (int x = 0; x <= 24; ++x)
        for (int y = 0; y <= 24; ++y) level.SetSquare(x, y, 0, 0, 1);
    return level;
}

// A module of open levels (numbers as given) and the given triggers, starting at (12, 12) on
// level 0.
inline assetgen::ModuleDesc OpenModule(std::vector<int16_t> numbers = {1, 3},
                                       std::vector<assetgen::ModuleTriggerDesc> triggers = {}) {
    assetgen::ModuleDesc d;
    d.startX = 12;
    d.startY = 12;
    for (size_t i = 0; i < numbers.size(); ++i)
        d.levels.push_back(OpenLevel("Level " + std::to_string(i), numbers[i]));
    d.triggers = std::move(triggers);
    return d;
}

inline assetgen::ModuleTriggerDesc Trigger(int x, int y, int level, uint8_t event,
                                           const assetgen::ScriptAsm& code) {
    return {int8_t(x), int8_t(y), int8_t(level), event, code.Build(), std::nullopt};
}

inline LRESULT SocketProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WORLD_SOCKET) {
        const WORD event = WSAGETSELECTEVENT(lParam);
        if (event == FD_READ) g_link.Receive();
        if (event == FD_WRITE) g_link.OnWritable();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class WorldUnit : public ::testing::Test {
protected:
    void SetUp() override {
        dir = clienttest::EnterGeneratedStartDirectory("world-unit", oldCwd);
        headless::Install();
        kit::ResetKit();
        SetProgramCalls({.switchScreen = SwitchScreenAsTheShell});
        fg_vbinit();
        fg_vbopen(fg_vballoc(640, 480));
        fg_setclip(0, 639, 0, 479);
        InitFontsAndTooltips();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        g_exitMessage = nullptr;
        g_appActive = 1;
        g_ownChar = CharRecord{};
        for (int slot = 0; slot < kItemSlotCount; ++slot)
            ItemSlotPtr(&g_ownChar, slot)->itemId = -1;
        g_ownChar.health = g_ownChar.maxHealth = 30;
        g_ownChar.essence = g_ownChar.maxEssence = 10;
        ConnectLink(clienttest::TestName());
    }

    void TearDown() override {
        if (g_link.GetSocket() != INVALID_SOCKET) closesocket(g_link.GetSocket());
        g_link.SetSocket(INVALID_SOCKET);
        if (server) server->Stop();
        WSACleanup();
        FreeGameModule();
        CloseResourceArchives();
        std::filesystem::current_path(oldCwd);
    }

    void ConnectLink(const std::string& name) {
        server = clienttest::StartNamedHost(name, addressName);
        ASSERT_TRUE(server);
        WNDCLASS wc{};
        wc.lpfnWndProc = SocketProc;
        wc.lpszClassName = "WorldUnit";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "WorldUnit", "world", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        clienttest::ConnectWorldSocket(window, addressName, *server);
    }

    // Writes and loads the module; the start directory's archive keeps its index files.
    void LoadModule(const assetgen::ModuleDesc& desc) {
        const std::vector<uint8_t> bytes = assetgen::BuildModule(desc);
        std::ofstream("STARTER.VDM", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        FreeGameModule();
        g_gameModule.levels = std::make_unique<ModuleLevel[]>(fileformat::kModuleMaxLevels);
        ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);
        g_gameModuleLoaded = 1;
    }

    // A text line nothing in the dungeon sends closes each batch of what was sent.
    static bool IsMarker(const host::Message& m) {
        return m.payload.size() >= 3 && m.payload[0] == 0x02 && m.payload[2] == 0x01;
    }
    // What the client sent since the last call, in order.
    Messages Sent() {
        MVDUTextMsg("\x01");
        Messages out;
        const bool closed = server->WaitUntil(
            [&] {
                const auto all = server->Received();
                for (size_t i = taken; i < all.size(); ++i)
                    if (IsMarker(all[i])) return true;
                return false;
            },
            5000);
        EXPECT_TRUE(closed);
        const auto all = server->Received();
        size_t i = taken;
        for (; i < all.size() && !IsMarker(all[i]); ++i) out.push_back(all[i].payload);
        taken = i + 1;
        return out;
    }
    // Forgets what was sent so far.
    void DropSent() { Sent(); }

    std::string dir;
    std::filesystem::path oldCwd;
    std::string addressName;
    std::unique_ptr<host::ScriptedHost> server;
    HWND window = nullptr;
    size_t taken = 0;
};

} // namespace worldtest
