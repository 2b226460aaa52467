#pragma once
// The client's game window on the headless back end with the generated assets, logged in to a
// scripted host whose dungeon world has a wanderer, with a character selected and the town map
// up: the player's way into the dungeon.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "host/char_world.h"
#include "host/dungeon_world.h"
#include "host/scripted_host.h"
#include "lib/assets.h"
#include "lib/module_gen.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "shell/client_fixture.h"
#include "shell/frame_work.h"
#include "shell/host_message_owners.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text_window.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"

namespace dungeontest {

using Bytes = std::vector<uint8_t>;

class DungeonScenario : public clienttest::ClientScenario {
protected:
    void SetUp() override {
        AddCharacters();
        ClientScenario::SetUp();
        ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);
        g_gameModuleLoaded = 1;
        SetTimer(window, 1, 10, nullptr); // the dungeon's timer trigger runs on it
        ASSERT_NO_FATAL_FAILURE(EnterTheTown(heroRow));
    }
    // The host's characters and wanderers, before it starts.
    virtual void AddCharacters() {
        chars.Add(hero);
        world.AddWanderer(host::DefaultWanderer());
    }
    void InstallWorld(host::ScriptedHost& host) override {
        chars.Install(host);
        host.On(0x01, [](host::ScriptedHost& h, const host::Message&) {
            h.Send({0x01, 0, 0, 0, 1, 0});
        });
        world.Install(host);
    }

    void TearDown() override {
        ClientScenario::TearDown();
        FreeGameModule();
    }

    // Lets the client and the host settle: everything sent is taken and answered.
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            Run([] { return false; }, 3);
            server->WaitUntil([&] { return !server->Busy(); }, 2000);
        }
    }

    // What the client sent of one type, in order.
    std::vector<Bytes> Sent(uint8_t type) const {
        std::vector<Bytes> out;
        for (const auto& m : server->Received())
            if (m.type() == type) out.push_back(m.payload);
        return out;
    }
    size_t SentCount() const { return server->ReceivedCount(); }
    std::vector<Bytes> SentSince(size_t from) const {
        std::vector<Bytes> out;
        const auto all = server->Received();
        for (size_t i = from; i < all.size(); ++i) out.push_back(all[i].payload);
        return out;
    }

    // The game messages the chat history holds, newest first.
    static std::vector<std::string> History() {
        std::vector<std::string> out;
        for (int i = 0; i < g_chatHistory.count; ++i)
            out.emplace_back(g_chatHistory.entries[static_cast<size_t>(i)].text.get());
        return out;
    }
    // Whether a text was shown: a game message (kept in the history) or a line of the chat box
    // (which wraps it into lines of its own).
    static bool Said(const std::string& text) {
        const auto h = History();
        if (std::find(h.begin(), h.end(), text) != h.end()) return true;
        std::string lines;
        for (int i = 0; i < g_textLines.count; ++i)
            lines += g_textLines.entries[static_cast<size_t>(i)].text.get();
        std::string compact;
        for (char c : text)
            if (c != ' ') compact += c;
        std::string all;
        for (char c : lines)
            if (c != ' ') all += c;
        return all.find(compact) != std::string::npos;
    }

    void Key(UINT vk) {
        headless::KeyPress(vk);
        Settle();
    }
    void Click(int x, int y) {
        headless::Click(x, y);
        Settle();
    }
    void Forward(int n = 1) {
        for (int i = 0; i < n; ++i) Key(VK_UP);
    }
    void TurnRight() { Key(VK_PRIOR); }
    void TurnLeft() { Key(VK_HOME); }

    void EnterDungeon() {
        headless::Click(280, 50); // the town map's dungeon entrance
        ASSERT_TRUE(Run([] { return g_currentScreen == SCR_DUNGEON && g_frameWorkOn; }));
        Settle();
    }

    // The character the scenario plays, selected from the list before SetUp returns.
    host::CharSheet hero{
        .name = "Borin", .health = 30, .maxHealth = 40, .essence = 5, .maxEssence = 12};
    int heroRow = 0; // the row of the character list chosen
    host::CharWorld chars;
    host::DungeonWorld world;
};

} // namespace dungeontest
