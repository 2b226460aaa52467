// The whole start on the headless back end against the scripted host: Connect As, the
// connecting steps, the game window, the opening on the virtual clock, the character list.

#include <cstring>

#include "common/screens.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kit/display.h"
#include "shell/connect.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "town/chars/char_select.h"
#include "world/dungeon/dungeon_view.h"

namespace {

using namespace shelltest;

// Remembers every frame the player was shown that matches the reference picture.
struct Watcher : kit::DisplayBackend {
    std::array<uint8_t, kit::kScreenPixels> reference{};
    std::array<uint8_t, 768> referencePalette{};
    bool openingShown = false;
    uint64_t openingAt = 0;
    std::function<void(const kit::DisplayFrame&)> onPresent;
    void Present(const kit::DisplayFrame& frame, const kit::Rect&) override {
        if (!openingShown && frame.pixels == reference && frame.palette == referencePalette) {
            openingShown = true;
            openingAt = headless::NowMs();
        }
        if (onPresent) onPresent(frame);
    }
};

class StartScenario : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        GenerateAssets();
        // What the opening must show: the welcome picture with pure white turned to 254.
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        fg_vbinit();
        fg_vbopen(fg_vballoc(640, 480));
        fg_setclip(0, 639, 0, 479);
        ASSERT_EQ(GetPcxPalette("VQ_WELC.PCX", watcher.referencePalette.data(), g_genArchive), 256);
        ClampPaletteWhite(0, 256, watcher.referencePalette.data());
        ShowPcxResource("VQ_WELC.PCX", 9, g_genArchive);
        fg_vbpaste(0, 639, 0, 479, 0, 479);
        watcher.reference = kit::ShownFrame().pixels;
        CloseResourceArchives();
        kit::ResetKit();
        kit::SetDisplayBackend(&watcher);
    }
    void TearDown() override {
        kit::SetDisplayBackend(nullptr);
        ShellTest::TearDown();
    }
    Watcher watcher;
};

TEST_F(StartScenario, LogsInPlaysTheOpeningAndShowsTheCharacterList) {
    host::HostSettings world;
    host::CharWorld chars;
    std::string hostErrors;
    for (const auto& e : host::ParseHostSettings("character = Aldric, 0, 0, 0, 2, 3, 1250\n"
                                                 "character = Mira, 4, 1, 1, 3\n",
                                                 world))
        hostErrors += e;
    ASSERT_EQ(hostErrors, "");
    auto server = StartHost("start-scenario", [&](host::ScriptedHost& h) {
        host::InstallSettingsWorld(h, chars, world);
    });
    ASSERT_TRUE(server);
    PointAtHost(*server);
    AnswerConnectAs("Thalia", "secret");
    // Once the character list has faded in, look at it and leave with F12. The screen fades
    // in from its per-frame work, which never waits, so time is let run from then on.
    bool listShown = false;
    uint64_t listAt = 0;
    std::array<uint8_t, 768> listPalette{};
    std::vector<std::string> names;
    watcher.onPresent = [&](const kit::DisplayFrame& frame) {
        if (listShown || g_currentScreen != SCR_CHARACTER_SELECT) return;
        if (!listAt) {
            listAt = headless::NowMs();
            headless::UseRealTime(true);
        }
        if (frame.palette != g_workPalette) return;
        listShown = true;
        listPalette = frame.palette;
        // The start loaded the dungeon's own tile set for the first-person view.
        EXPECT_EQ(g_wallSet, -1);
        EXPECT_FALSE(g_tileBuffer.empty());
        for (int row = 0; row < g_charListCount; ++row) names.emplace_back(CharListName(row));
        EXPECT_NE(frame.pixels, watcher.reference);
        PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
    };

    const uint64_t start = headless::NowMs();
    std::string commandLine;
    const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    watcher.onPresent = nullptr;
    headless::UseRealTime(false);
    dialogs::SetAnswerer(nullptr);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_TRUE(g_tileBuffer.empty()) << "the quit frees the tile set";
    // The opening: the welcome picture after the 5 s of music, the list after 4 s more.
    EXPECT_TRUE(watcher.openingShown);
    EXPECT_GE(watcher.openingAt - start, 5000u);
    ASSERT_TRUE(listShown);
    EXPECT_GE(listAt - watcher.openingAt, 4000u);
    EXPECT_EQ(names, (std::vector<std::string>{"Aldric", "Mira"}));
    EXPECT_NE(std::count(listPalette.begin(), listPalette.end(), 0), 768);
    // What went over the wire: the login with what was typed, then the list request.
    const auto received = server->Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].type(), 0x01);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&received[0].payload[17])), "Thalia");
    EXPECT_EQ(received[1].type(), 0x28);
    EXPECT_TRUE(server->Errors().empty());
    EXPECT_EQ(chars.Requests(), std::vector<std::string>{"list"});
}

} // namespace
