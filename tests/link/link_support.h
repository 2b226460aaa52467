#pragma once
// Helpers of the link tests: the frame the link built last, decoded by the host's codec, and a
// client window wired to the link as the game window is, connected to a scripted host.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_codec.h"
#include "host/scripted_host.h"
#include "link/connection.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/net/winsock.h"
#include "platform/win/win.h"

namespace linktest {

// The payload of the frame the link built last, through the host's own decoder.
inline std::vector<uint8_t> LastPayload() {
    host::FrameDecoder decoder;
    const auto frames = decoder.Feed(g_link.LastFrame());
    if (frames.size() != 1 || !frames[0].crcOk || !decoder.errors().empty()) return {0xEE, 0xEE};
    return frames[0].payload;
}

inline std::string CurrentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

inline constexpr UINT kSocketMessage = WM_USER + 3;

// The window procedure's socket branch, as the game window has it.
inline LRESULT ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSocketMessage) {
        const WORD event = WSAGETSELECTEVENT(lParam);
        if (event == FD_READ) g_link.Receive();
        if (event == FD_WRITE) g_link.OnWritable();
        if (event == FD_CLOSE) WorldSocketClosed(WSAGETSELECTERROR(lParam));
        if (event == FD_CONNECT)
            SetWindowLongPtr(hwnd, GWLP_USERDATA, 1 + WSAGETSELECTERROR(lParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A scripted host on the test's own loopback address and the client connected to it.
class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Install();
        // On the rare clash of two names' addresses, the next name is tried.
        bool started = false;
        for (int attempt = 0; attempt < 8 && !started; ++attempt) {
            addressName = host::AttemptName(CurrentTestName(), attempt);
            address = host::TestAddress(addressName);
            server = std::make_unique<host::ScriptedHost>(address);
            started = server->Start();
        }
        ASSERT_TRUE(started) << address;
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        WNDCLASS wc;
        wc.lpfnWndProc = ClientProc;
        wc.lpszClassName = "LinkTest";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "LinkTest", "link", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override {
        if (g_link.GetSocket() != INVALID_SOCKET) closesocket(g_link.GetSocket());
        server->Stop();
        WSACleanup();
    }

    // Connects as the connecting steps do and hands the socket to the link.
    void Connect() {
        const SOCKET s = WsSocket();
        ASSERT_NE(s, INVALID_SOCKET);
        ASSERT_EQ(WSAAsyncSelect(s, window, kSocketMessage, FD_CONNECT | kLinkSocketEvents), 0);
        WsConnect(s, host::TestAddressIpv4(addressName), host::kWorldPort);
        ASSERT_TRUE(Run([&] { return GetWindowLongPtr(window, GWLP_USERDATA) != 0; }));
        ASSERT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 1) << "connect failed";
        ASSERT_TRUE(server->WaitForClient(5000));
        g_worldSocket = s;
        g_link.SetSocket(s);
        g_link.SetWindow(window);
    }

    // Runs the client's loop until the condition holds (virtual time; bounded).
    bool Run(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) headless::RunUntil(done, 50);
        return done();
    }

    std::string addressName;
    std::string address;
    std::unique_ptr<host::ScriptedHost> server;
    HWND window = nullptr;
};

} // namespace linktest
