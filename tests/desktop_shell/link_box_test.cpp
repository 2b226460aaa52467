// On the desktop a modal message box dispatches the client's queued messages while it is up. A
// parse error while the connecting dialog is up shows such a box (the connecting steps end with
// it): the host's next frame, arriving while the box is up, is read only once the parse that
// showed the box has returned, and read then.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/frame_codec.h"
#include "host/scripted_host.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/desktop/desktop.h"
#include "platform/net/winsock.h"
#include "platform/win/win.h"
#include "shell/connect.h"
#include "shell/quit.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr UINT kSocketMessage = WM_USER + 3;

// The text of the last TextMsg the link delivered.
char g_hostText[1000] = {};

void KeepText(const uint8_t* payload, int length) {
    std::fill(std::begin(g_hostText), std::end(g_hostText), '\0');
    for (int i = 0; i + 2 < length && i < 999 && payload[2 + i] != 0; ++i)
        g_hostText[i] = static_cast<char>(payload[2 + i]);
}

LRESULT SocketProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kSocketMessage) return DefWindowProc(hwnd, message, wParam, lParam);
    const WORD event = WSAGETSELECTEVENT(lParam);
    if (event == FD_READ) g_link.Receive();
    if (event == FD_CONNECT) SetWindowLongPtr(hwnd, GWLP_USERDATA, 1 + WSAGETSELECTERROR(lParam));
    return 0;
}

// Runs the client's queue in real time until the condition holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MSG msg;
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            WaitMessageTimeout(20);
        }
    }
    return done();
}

// A text message of one letter, as the host sends it.
Bytes TextMessage(size_t n, char letter) {
    Bytes m(n, static_cast<uint8_t>(letter));
    m[0] = 0x02;
    m[1] = 7;
    m[n - 1] = 0;
    return m;
}

bool Special(uint8_t b) { return b == VQC_STX || b == VQC_ETX || b == VQC_DLE; }

// A text frame whose CRC fails: its last CRC byte, sent unescaped, changed in one bit.
Bytes FrameWithBadCrc() {
    for (char letter = 'a';; ++letter) {
        Bytes frame = host::EncodeFrame(0, TextMessage(5, letter));
        uint8_t& low = frame[frame.size() - 2];
        if (frame[frame.size() - 3] == VQC_DLE || Special(low ^ 1)) continue;
        low ^= 1;
        return frame;
    }
}

TEST(DesktopLinkBox, DataArrivingWhileAParseShowsABoxIsReadAfterTheParse) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    auto server = host::StartTestHost("desktop-link-box");
    ASSERT_TRUE(server);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = SocketProc;
    wc.lpszClassName = "LinkBoxTest";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "LinkBoxTest", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr);
    const SOCKET s = WsSocket();
    ASSERT_EQ(WSAAsyncSelect(s, window, kSocketMessage, FD_CONNECT | kLinkSocketEvents), 0);
    in_addr address{};
    ASSERT_EQ(inet_pton(AF_INET, server->Address().c_str(), &address), 1);
    WsConnect(s, ntohl(address.s_addr), host::kWorldPort);
    ASSERT_TRUE(RunUntil([&] { return GetWindowLongPtr(window, GWLP_USERDATA) != 0; }, 5000));
    ASSERT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 1) << "connect failed";
    ASSERT_TRUE(server->WaitForClient(5000));
    g_worldSocket = s;
    g_link.SetSocket(s);
    g_link.SetWindow(window);
    InstallProgramCalls(); // a fatal text goes to the connecting dialog's box
    RegisterLinkHostMessages();
    static constexpr HostMessageClaim kClaims[] = {{0x02, KeepText}};
    ClaimHostMessages(kClaims);
    g_connectDialog = window; // stands for the connecting dialog, whose box ends the start
    g_hostText[0] = '\0';

    // The box stays up for a while after the host's next frame has come, its loop dispatching
    // the queue; later boxes close at once.
    std::vector<std::string> boxes;
    std::string textWhileBoxUp = "box never shown";
    std::chrono::steady_clock::time_point arrived{};
    desktop::SetMessageBoxCloser([&](std::string_view text, std::string_view, unsigned) {
        if (arrived == std::chrono::steady_clock::time_point{}) {
            boxes.emplace_back(text);
            if (boxes.size() > 1) return IDOK;
            // Sequence 0 again: the dropped frame's number was not recorded.
            server->SendRaw(host::EncodeFrame(0, TextMessage(6, 'b')));
            pollfd p{static_cast<int>(s), POLLIN, 0};
            ::poll(&p, 1, 2000);
            arrived = std::chrono::steady_clock::now();
            return 0;
        }
        if (std::chrono::steady_clock::now() - arrived < std::chrono::milliseconds(300)) return 0;
        textWhileBoxUp = g_hostText;
        arrived = {};
        return IDOK;
    });
    server->SendRaw(FrameWithBadCrc());
    RunUntil([] { return g_hostText[0] == 'b'; }, 10000);
    desktop::SetMessageBoxCloser(nullptr);
    g_connectDialog = nullptr;

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes, std::vector<std::string>{"Comm Error: Stream Socket Integretity Failure"});
    EXPECT_EQ(textWhileBoxUp, "");
    EXPECT_STREQ(g_hostText, "bbb");
    closesocket(s);
    WSACleanup();
    server->Stop();
}

} // namespace
