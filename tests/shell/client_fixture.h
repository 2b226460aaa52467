#pragma once
// The whole client in a test, without its start: the game window as the start makes it, and a
// scenario fixture that runs the client on the headless back end with the generated archives
// against a scripted host over loopback.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/login_state.h"
#include "common/screens.h"
#include "host/scripted_host.h"
#include "link/client_link.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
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
#include "town/chars/char_select.h"
#include "world/dungeon/dungeon.h"
#include "world/files/map_store.h"

namespace clienttest {

// The game window as the start makes it (the shell's procedure, the kit's buffer, the start's
// tile set, the fonts, the default dialog), shown, without the start's dialogs and opening.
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
    Load3DTileSet(-1);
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
        dir = EnterGeneratedStartDirectory("shell", oldCwd);
        headless::Install();
        kit::ResetKit();
        InstallTheShell();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        server = StartNamedHost(TestName(), addressName,
                                [this](host::ScriptedHost& h) { InstallWorld(h); });
        ASSERT_TRUE(server);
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

    void Connect() { ConnectWorldSocket(window, addressName, *server); }

    // The login, the character list and the selection of the character on `row`: the town map.
    static void EnterTheTown(int row = 0) {
        MVDULogin("", "player", "secret");
        ASSERT_TRUE(Run([] { return g_loginResult == 0; }));
        MVDUCharList();
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_CHARACTER_SELECT; }));
        for (int i = 0; i < row; ++i) {
            headless::KeyPress(VK_DOWN);
            ASSERT_TRUE(Run([i] { return g_charHighlight == i + 1; }));
        }
        headless::Click(500, 440);
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_TOWN_MAP; }));
    }

    // The message loop with its per-frame work, in virtual time; bounded.
    static bool Run(const std::function<bool()>& done, int rounds = 3000) {
        for (int i = 0; i < rounds && !done(); ++i) {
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
