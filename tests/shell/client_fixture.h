#pragma once
// The whole client in a test, without its start: the game window as the start makes it, and a
// scenario fixture that runs the client on the headless back end with the generated archives
// against a scripted host over loopback.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/scripted_host.h"
#include "lib/assets.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "platform/win/files.h"
#include "shell/frame_work.h"
#include "shell/host_message_owners.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "world/files/map_store.h"

namespace clienttest {

// The game window as the start makes it (the shell's procedure, the kit's buffer, the fonts, the
// default dialog), shown, without the start's dialogs and opening.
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
    g_initDone = 1;
    g_appActive = 1;
    g_screenShown = 1;
    return window;
}

// The shell's calls and every owner's host messages, claimed once in the process.
inline void InstallTheShell() {
    GetCurrentDirectory(260, g_startDirectory.data());
    InstallProgramCalls();
    if (!ClaimedHostMessageHandler(0x01)) RegisterHostMessageOwners();
}

class ClientScenario : public ::testing::Test {
protected:
    // The host's world, put in before it starts.
    virtual void InstallWorld(host::ScriptedHost& server) = 0;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        dir = std::string(MV_BINARY_DIR) + "/scratch/shell/" + name;
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(assetgen::GenerateAll(dir));
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        headless::Install();
        kit::ResetKit();
        InstallTheShell();
        ASSERT_EQ(OpenResourceArchives(), nullptr);

        // On the rare clash of two names' addresses, the next name is tried.
        bool started = false;
        for (int attempt = 0; attempt < 8 && !started; ++attempt) {
            addressName = host::AttemptName(name, attempt);
            server = std::make_unique<host::ScriptedHost>(host::TestAddress(addressName));
            InstallWorld(*server);
            started = server->Start();
        }
        ASSERT_TRUE(started);

        window = OpenGameWindow();
        ASSERT_NE(window, nullptr);
        Connect();
        OpenMapFile();
    }

    void TearDown() override {
        ShutMapFile();
        if (g_mainWindow && IsWindow(g_mainWindow)) DestroyWindow(g_mainWindow);
        if (server) server->Stop();
        WSACleanup();
        CloseResourceArchives();
        std::filesystem::current_path(oldCwd);
    }

    void Connect() {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        g_worldSocket = WsSocket();
        ASSERT_NE(g_worldSocket, INVALID_SOCKET);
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
        ASSERT_TRUE(Run([&] { return GetWindowLongPtr(steps, GWLP_USERDATA) != 0; }));
        ASSERT_EQ(GetWindowLongPtr(steps, GWLP_USERDATA), 1);
        DestroyWindow(steps);
        ASSERT_TRUE(server->WaitForClient(5000));
        WSAAsyncSelect(g_worldSocket, window, WM_WORLD_SOCKET, kLinkSocketEvents);
        g_link.SetSocket(g_worldSocket);
        g_link.SetWindow(window);
    }

    // The message loop with its per-frame work, in virtual time; bounded.
    static bool Run(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            headless::RunUntil(done, 20);
            if (g_frameWorkOn) RunFrameWork();
        }
        return done();
    }

    std::string addressName, dir;
    std::filesystem::path oldCwd;
    std::unique_ptr<host::ScriptedHost> server;
    HWND window = nullptr;
};

} // namespace clienttest
