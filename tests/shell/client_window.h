#pragma once
// The running client without the start's dialogs and opening, for scenarios that drive it
// against a scripted host on the headless back end: the game window as the start makes it, and
// the world socket connected as the connecting steps do.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/scripted_host.h"
#include "lib/assets.h"
#include "link/connection.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon.h"

namespace clienttest {

// "Suite.Name" of the running test.
inline std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// A fresh scratch start directory under the build's scratch/<folder>/ with every generated
// asset, made the current directory; returns its path and keeps the old one in `oldCwd`.
inline std::string EnterGeneratedStartDirectory(const std::string& folder,
                                                std::filesystem::path& oldCwd) {
    const std::string dir = std::string(MV_BINARY_DIR) + "/scratch/" + folder + "/" + TestName();
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(assetgen::GenerateAll(dir));
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    return dir;
}

// A started host on the loopback address of `name` or, on the rare clash of two names'
// addresses, of the next name tried; `addressName` gets the name used. Null when none started.
inline std::unique_ptr<host::ScriptedHost> StartNamedHost(const std::string& name,
                                                          std::string& addressName) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        addressName = name + (attempt ? "#" + std::to_string(attempt) : "");
        auto server = std::make_unique<host::ScriptedHost>(host::TestAddress(addressName));
        if (server->Start()) return server;
    }
    return nullptr;
}

// The game window with the graphics kit, fonts and dialog description, active and shown.
inline HWND OpenGameWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0,
                                 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    if (!window) return nullptr;
    g_mainWindow = window;
    ShowWindow(window, SW_SHOW);
    fg_vbinit();
    g_screenBuffer = fg_vballoc(640, 480);
    fg_vbopen(g_screenBuffer);
    fg_setclip(0, 639, 0, 479);
    InitFontsAndTooltips();
    SetDefaultDialogDesc();
    // The first-person view's tiles, as the start loads them.
    Load3DTileSet(-1);
    g_initDone = 1;
    g_appActive = 1;
    g_screenShown = 1;
    return window;
}

// Connects the world socket to the host named `addressName` and hands it to the link, with
// `window` receiving its notices; false when it could not connect. The connect is waited for in
// virtual time.
inline bool ConnectWorldSocketTo(HWND window, const std::string& addressName) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
    g_worldSocket = WsSocket();
    if (g_worldSocket == INVALID_SOCKET) return false;
    // The connecting steps wait for the connect on a window of their own.
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_WORLD_SOCKET && WSAGETSELECTEVENT(lp) == FD_CONNECT)
            SetWindowLongPtr(w, GWLP_USERDATA, 1 + WSAGETSELECTERROR(lp));
        return DefWindowProc(w, m, wp, lp);
    };
    wc.lpszClassName = "Connecting";
    RegisterClass(&wc);
    HWND steps = CreateWindowEx(0, "Connecting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    WSAAsyncSelect(g_worldSocket, steps, WM_WORLD_SOCKET, FD_CONNECT);
    WsConnect(g_worldSocket, host::TestAddressIpv4(addressName), host::kWorldPort);
    const auto connected = [&] { return GetWindowLongPtr(steps, GWLP_USERDATA) != 0; };
    for (int i = 0; i < 3000 && !connected(); ++i) headless::RunUntil(connected, 20);
    const bool ok = GetWindowLongPtr(steps, GWLP_USERDATA) == 1;
    DestroyWindow(steps);
    if (!ok) return false;
    WSAAsyncSelect(g_worldSocket, window, WM_WORLD_SOCKET, kLinkSocketEvents);
    g_link.SetSocket(g_worldSocket);
    g_link.SetWindow(window);
    return true;
}

// The same with a host of this process, which is waited for until it has taken the client.
inline void ConnectWorldSocket(HWND window, const std::string& addressName,
                               host::ScriptedHost& server) {
    ASSERT_TRUE(ConnectWorldSocketTo(window, addressName));
    ASSERT_TRUE(server.WaitForClient(5000));
}

} // namespace clienttest
