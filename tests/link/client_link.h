#pragma once
// The client's link connected to a scripted host on the headless back end, as the connecting
// steps leave it, in a scratch start directory with every generated asset: what the scenarios and
// the subsystems' tests that talk to a host share.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/program.h"
#include "host/scripted_host.h"
#include "lib/assets.h"
#include "link/connection.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/net/winsock.h"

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
// addresses, of the next name tried, with `install` putting in its world before it starts;
// `addressName` gets the name used. Null when none started.
inline std::unique_ptr<host::ScriptedHost>
StartNamedHost(const std::string& name, std::string& addressName,
               const std::function<void(host::ScriptedHost&)>& install = {}) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        addressName = host::AttemptName(name, attempt);
        auto server = std::make_unique<host::ScriptedHost>(host::TestAddress(addressName));
        if (install) install(*server);
        if (server->Start()) return server;
    }
    return nullptr;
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
