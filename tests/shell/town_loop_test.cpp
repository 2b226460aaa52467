// The message loop waits between passes of the per-frame work: the whole start on the headless
// back end, in virtual time, from Connect As to the town map with input scheduled on the clock.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "common/screens.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "platform/dialogs/dialogs.h"
#include "shell/connect.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "town/chars/char_select.h"

namespace {

using namespace shelltest;

// Ends a loop that never lets the clock move (the fault this file is about) instead of hanging.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return stop_; })) {
                  fired_ = true;
                  PostQuitMessage(99);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    bool Fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false, fired_ = false;
    std::thread thread_;
};

class TownLoop : public ShellTest {};

TEST_F(TownLoop, ReachesTheTownMapInVirtualTimeAndSleepsThere) {
    GenerateAssets();
    host::HostSettings world;
    host::CharWorld chars;
    std::string hostErrors;
    for (const auto& e :
         host::ParseHostSettings("character = Aldric, 0, 0, 0, 2, 3, 1250\n", world))
        hostErrors += e;
    ASSERT_EQ(hostErrors, "");
    auto server = StartHost(
        "town-loop", [&](host::ScriptedHost& h) { host::InstallSettingsWorld(h, chars, world); });
    ASSERT_TRUE(server);
    PointAtHost(*server);
    AnswerConnectAs("Thalia", "secret");

    // The player's input, looked for every 100 ms of virtual time: select the character once
    // the list has faded in, then idle on the town map for a second and quit with F12.
    uint64_t fadedAt = 0, townAt = 0, waitsAtTown = 0, waitsAtQuit = 0;
    int townScreen = -1;
    std::function<void()> player = [&] {
        const uint64_t now = headless::NowMs();
        if (!fadedAt && g_currentScreen == SCR_CHARACTER_SELECT && g_charSelectFadeStep == 31) {
            fadedAt = now;
            headless::Click(500, 440);
        } else if (fadedAt && !townAt && g_currentScreen == SCR_TOWN_MAP) {
            townAt = now;
            waitsAtTown = g_messageLoopWaits;
        } else if (townAt && now >= townAt + 1000) {
            townScreen = g_currentScreen;
            waitsAtQuit = g_messageLoopWaits;
            headless::KeyPress(VK_F12);
            return;
        }
        if (now < 60000) headless::At(now + 100, player);
    };
    headless::At(100, player);

    int code = -1;
    bool watchdogFired = false;
    {
        Watchdog watchdog(std::chrono::seconds(30));
        std::string commandLine;
        code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
        watchdogFired = watchdog.Fired();
    }
    dialogs::SetAnswerer(nullptr);

    ASSERT_FALSE(watchdogFired) << "the loop never let the clock move";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_NE(fadedAt, 0u);
    ASSERT_NE(townAt, 0u);
    EXPECT_EQ(townScreen, SCR_TOWN_MAP);
    EXPECT_EQ(chars.Requests(), (std::vector<std::string>{"list", "select Aldric"}));
    // A second on the town map with nothing to do: the loop slept from one look of the player
    // to the next (every 100 ms), woken neither by the window's 10 ms timer, whose handler has
    // nothing to do there, nor by a fixed step of its own.
    const uint64_t idleWaits = waitsAtQuit - waitsAtTown;
    EXPECT_GE(idleWaits, 5u);
    EXPECT_LE(idleWaits, 20u);
}

} // namespace
