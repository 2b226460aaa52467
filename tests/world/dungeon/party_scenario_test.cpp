// Two clients in one party over loopback, against one scripted host: A headless in this
// process, B a child process of this test program that follows the steps A's test sends it and
// reports back over a pipe. B opens a party, A joins it, B leads A through the entry hall and
// into the crypt, A leaves and joins again, and B's death takes A to the town.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "host/basic_world.h"
#include "host/char_world.h"
#include "host/dungeon_world.h"
#include "host/party_world.h"
#include "party_support.h"
#include "shell/dungeon_scenario.h"
#include "toolkit/ui/pick_list.h"
#include "toolkit/util/util.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/dungeon/party.h"
#include "world/dungeon/sight.h"
#include "world/dungeon/users.h"
#include "world/files/map_store.h"
#include "world/script/script.h"
#include "world/viewer/map_viewer.h"

extern char** environ;

namespace {

using namespace dungeontest;
namespace s = assetgen::sample;

constexpr int kPeerCommandFd = 100;
constexpr int kPeerReportFd = 101;
constexpr const char* kPeerTest = "PartyPeer.DISABLED_FollowsTheStepsItIsSent";
constexpr uint16_t kIndexA = 1, kIndexB = 2;

// What a client reports of itself.
struct State {
    bool ok = false;
    int x = -1, y = -1, level = -1, facing = -1, screen = -1, inParty = -1, ownSlot = -1;
    int members = 0; // party slots with a player, the own one included
    std::string rest;
};

std::string StateLine(const std::string& extra) {
    int members = 0;
    for (size_t i = 0; i < g_party.size(); ++i)
        if (g_inParty && (int(i) == g_ownPartySlot || g_party[i].playerIndex >= 0)) ++members;
    std::ostringstream out;
    out << "ok " << g_dungeonX << ' ' << g_dungeonY << ' ' << g_dungeonLevel << ' ' << g_facing
        << ' ' << g_currentScreen << ' ' << g_inParty << ' ' << g_ownPartySlot << ' ' << members
        << ' ' << extra;
    return out.str();
}

State ParseState(const std::string& line) {
    State st;
    std::istringstream in(line);
    std::string word;
    in >> word;
    st.ok = word == "ok";
    in >> st.x >> st.y >> st.level >> st.facing >> st.screen >> st.inParty >> st.ownSlot >>
        st.members;
    std::getline(in, st.rest);
    if (!st.rest.empty() && st.rest[0] == ' ') st.rest.erase(0, 1);
    return st;
}

// The loop of a client on the headless back end, with its per-frame work, in virtual time.
bool RunClient(const std::function<bool()>& done, int rounds = 3000) {
    for (int i = 0; i < rounds && !done(); ++i) {
        headless::RunUntil(done, 20);
        if (g_frameWorkOn) RunFrameWork();
    }
    return done();
}

// Whether a text was shown as a game message or a chat line.
bool Shown(const std::string& text) {
    for (int i = 0; i < g_chatHistory.count; ++i)
        if (text == g_chatHistory.entries[size_t(i)].text.get()) return true;
    std::string lines, compact;
    for (int i = 0; i < g_textLines.count; ++i) lines += g_textLines.entries[size_t(i)].text.get();
    for (char c : text)
        if (c != ' ') compact += c;
    std::string all;
    for (char c : lines)
        if (c != ' ') all += c;
    return all.find(compact) != std::string::npos;
}

// ---- B: the child ------------------------------------------------------------------------------

class Leader {
public:
    // One command, one line back: the state, then what the command found.
    std::string Do(const std::string& line) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "enter") return Enter() ? StateLine("") : "fail enter";
        if (command == "click") {
            int x = 0, y = 0;
            in >> x >> y;
            headless::Click(x, y);
            Settle();
            return StateLine("");
        }
        if (command == "key") {
            unsigned vk = 0;
            in >> vk;
            headless::KeyPress(vk);
            Settle();
            return StateLine("");
        }
        if (command == "forward") {
            int n = 0;
            in >> n;
            for (int i = 0; i < n; ++i) {
                headless::KeyPress(VK_UP);
                Settle();
            }
            return StateLine("");
        }
        if (command == "flag") {
            int flag = 0;
            in >> flag;
            SetCharFlag(g_ownChar, flag, true);
            return StateLine("");
        }
        if (command == "watch") {
            std::string text;
            std::getline(in, text);
            if (!text.empty()) text.erase(0, 1);
            m_watch.Start([text] { return Shown(text); });
            return StateLine("");
        }
        if (command == "seen") return StateLine(m_watch.Seen() ? "yes" : "no");
        if (command == "said") {
            std::string text;
            std::getline(in, text);
            if (!text.empty()) text.erase(0, 1);
            return StateLine(Shown(text) ? "yes" : "no");
        }
        if (command == "until-screen") {
            int screen = 0;
            in >> screen;
            RunClient([&] { return g_currentScreen == screen; });
            return StateLine("");
        }
        if (command == "state") {
            Settle();
            return StateLine("");
        }
        return "fail unknown command " + command;
    }

    void Close() {
        ShutMapFile();
        if (g_mainWindow && IsWindow(g_mainWindow)) DestroyWindow(g_mainWindow);
        WSACleanup();
        FreeGameModule();
        CloseResourceArchives();
    }

private:
    // Runs until a move that waits for the host's answer has it, and a while after.
    static void Settle() {
        RunClient([] { return g_pendingContinuation == kContinueNone; });
        for (int i = 0; i < 5; ++i) RunClient([] { return false; }, 3);
    }

    bool Enter() {
        const char* dir = std::getenv("MV_PARTY_PEER_DIR");
        const char* address = std::getenv("MV_PARTY_PEER_ADDRESS");
        if (!dir || !address) return false;
        std::filesystem::remove_all(dir);
        if (!assetgen::GenerateAll(dir)) return false;
        std::filesystem::current_path(dir);
        headless::Install();
        kit::ResetKit();
        clienttest::InstallTheShell();
        if (OpenResourceArchives() != nullptr) return false;
        if (LoadGameModule("STARTER.VDM") != 1) return false;
        g_gameModuleLoaded = 1;
        HWND window = clienttest::OpenGameWindow();
        if (!window) return false;
        SetTimer(window, 1, 10, nullptr);
        if (!clienttest::ConnectWorldSocketTo(window, address)) return false;
        OpenMapFile();
        MVDULogin("", "mira", "secret");
        if (!RunClient([] { return g_loginResult == 0; })) return false;
        MVDUCharList();
        if (!RunClient([] { return g_currentScreen == SCR_CHARACTER_SELECT; })) return false;
        headless::Click(500, 440);
        if (!RunClient([] { return g_currentScreen == SCR_TOWN_MAP; })) return false;
        headless::Click(280, 50); // the town map's dungeon entrance
        if (!RunClient([] { return g_currentScreen == SCR_DUNGEON && g_frameWorkOn; }))
            return false;
        Settle();
        // The party's walk through the crypt meets no monsters (this host fights no battles):
        // the encounter pressure held far down, on a fixed stream of draws.
        SeedRandomRange(7);
        g_encounterCounter = -1'000'000;
        return true;
    }

    partytest::Watch m_watch;
};

// Run only as the child of the scenario below, which starts it with its pipes and its host.
TEST(PartyPeer, DISABLED_FollowsTheStepsItIsSent) {
    if (!std::getenv("MV_PARTY_PEER_DIR")) GTEST_SKIP() << "run by PartyScenario only";
    Leader leader;
    std::string pending;
    char buffer[512];
    for (;;) {
        // A parent that is gone, or silent for two minutes, ends the child.
        pollfd p{kPeerCommandFd, POLLIN, 0};
        if (::poll(&p, 1, 120000) <= 0) break;
        const ssize_t n = ::read(kPeerCommandFd, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        bool quit = false;
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") {
                quit = true;
                break;
            }
            const std::string report = leader.Do(line) + "\n";
            if (::write(kPeerReportFd, report.data(), report.size()) < 0) quit = true;
        }
        if (quit) break;
    }
    leader.Close();
}

// ---- A: this process ---------------------------------------------------------------------------

// B as the test sees it: started with its pipes, asked one step at a time, killed and reaped at
// the end whatever happened.
class Peer {
public:
    ~Peer() { Stop(); }

    bool Start(const std::string& addressName, const std::string& dir) {
        int command[2], report[2];
        if (::pipe2(command, O_CLOEXEC) != 0) return false;
        if (::pipe2(report, O_CLOEXEC) != 0) return false;
        m_command = command[1];
        m_report = report[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, command[0], kPeerCommandFd);
        posix_spawn_file_actions_adddup2(&actions, report[1], kPeerReportFd);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("MV_PARTY_PEER_ADDRESS=" + addressName);
        env.push_back("MV_PARTY_PEER_DIR=" + dir);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string filter = std::string("--gtest_filter=") + kPeerTest;
        std::string disabled = "--gtest_also_run_disabled_tests";
        std::string self = "/proc/self/exe";
        char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
        const int spawned = posix_spawn(&m_pid, self.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(command[0]);
        ::close(report[1]);
        if (spawned != 0) m_pid = -1;
        return spawned == 0;
    }

    // Sends one step and waits up to a minute for its report, running A meanwhile.
    State Ask(const std::string& command, const std::function<void()>& meanwhile) {
        const std::string line = command + "\n";
        if (::write(m_command, line.data(), line.size()) != ssize_t(line.size())) return {};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            const size_t at = m_pending.find('\n');
            if (at != std::string::npos) {
                const std::string reply = m_pending.substr(0, at);
                m_pending.erase(0, at + 1);
                return ParseState(reply);
            }
            pollfd p{m_report, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) {
                char buffer[512];
                const ssize_t n = ::read(m_report, buffer, sizeof buffer);
                if (n <= 0) return {};
                m_pending.append(buffer, size_t(n));
                continue;
            }
            meanwhile();
        }
        return {};
    }

    void Stop() {
        if (m_command >= 0) {
            [[maybe_unused]] ssize_t n = ::write(m_command, "quit\n", 5);
            ::close(m_command);
            m_command = -1;
        }
        if (m_pid > 0) {
            // A few seconds to finish on its own, then it is killed.
            for (int i = 0; i < 100; ++i) {
                if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                    m_pid = -1;
                    break;
                }
                ::usleep(50000);
            }
            if (m_pid > 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_pid = -1;
            }
        }
        if (m_report >= 0) ::close(m_report);
        m_report = -1;
    }

private:
    pid_t m_pid = -1;
    int m_command = -1;
    int m_report = -1;
    std::string m_pending;
};

host::CharSheet Sheet(const std::string& name, int health) {
    host::CharSheet c;
    c.name = name;
    c.health = health;
    c.maxHealth = 40;
    c.essence = 4;
    c.maxEssence = 12;
    return c;
}

host::PartyPlayer PlayerOf(const host::CharSheet& c, uint16_t index) {
    host::PartyPlayer p;
    p.index = index;
    p.name = c.name;
    p.charClass = c.charClass;
    p.race = c.race;
    p.gender = c.gender;
    p.portrait = c.portrait;
    p.level = int16_t(c.level);
    p.health = c.health;
    p.maxHealth = c.maxHealth;
    p.essence = c.essence;
    p.maxEssence = c.maxEssence;
    return p;
}

class PartyScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir = clienttest::EnterGeneratedStartDirectory("party", oldCwd);
        headless::Install();
        kit::ResetKit();
        clienttest::InstallTheShell();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);
        g_gameModuleLoaded = 1;

        server = clienttest::StartNamedHost(clienttest::TestName(), addressName);
        ASSERT_TRUE(server);
        server->SetMaxClients(2);
        const host::CharSheet borin = Sheet("Borin", 30), mira = Sheet("Mira", 35);
        for (int slot = 0; slot < 2; ++slot) {
            auto scope = server->HandlersFor(slot);
            host::InstallBasicWorld(*server, {.playerIndex = slot == 0 ? kIndexA : kIndexB});
            chars[slot].Add(slot == 0 ? borin : mira);
            chars[slot].Install(*server);
        }
        // The watchers' question is answered yes.
        dungeon.SetFlagAnswer(s::kDwarfFlag, true);
        dungeon.Install(*server);
        party.SetClientPlayer(0, PlayerOf(borin, kIndexA));
        party.SetClientPlayer(1, PlayerOf(mira, kIndexB));
        party.Install(*server);

        window = clienttest::OpenGameWindow();
        ASSERT_NE(window, nullptr);
        SetTimer(window, 1, 10, nullptr);
        clienttest::ConnectWorldSocket(window, addressName, *server);
        OpenMapFile();
        MVDULogin("", "player", "secret");
        ASSERT_TRUE(RunClient([] { return g_loginResult == 0; }));
        MVDUCharList();
        ASSERT_TRUE(RunClient([] { return g_currentScreen == SCR_CHARACTER_SELECT; }));
        headless::Click(500, 440);
        ASSERT_TRUE(RunClient([] { return g_currentScreen == SCR_TOWN_MAP; }));
        headless::Click(280, 50);
        ASSERT_TRUE(RunClient([] { return g_currentScreen == SCR_DUNGEON && g_frameWorkOn; }));
        Settle();
        ASSERT_EQ(g_ownPlayerIndex, kIndexA);

        ASSERT_TRUE(peer.Start(addressName, dir + "-peer"));
        const State b = Ask("enter");
        ASSERT_TRUE(b.ok) << b.rest;
        ASSERT_EQ(b.screen, SCR_DUNGEON);
        ASSERT_TRUE(RunClient([] { return UserRowInUse(kIndexB); }));
    }

    void TearDown() override {
        peer.Stop();
        ShutMapFile();
        if (g_mainWindow && IsWindow(g_mainWindow)) DestroyWindow(g_mainWindow);
        if (server) server->Stop();
        WSACleanup();
        FreeGameModule();
        CloseResourceArchives();
        std::filesystem::current_path(oldCwd);
    }

    void Settle() {
        for (int i = 0; i < 5; ++i) {
            RunClient([] { return false; }, 3);
            server->WaitUntil([&] { return !server->Busy(); }, 2000);
        }
    }
    State Ask(const std::string& command) {
        State st = peer.Ask(command, [] { RunClient([] { return false; }, 1); });
        Settle();
        return st;
    }
    void Key(UINT vk) {
        headless::KeyPress(vk);
        Settle();
    }
    void Click(int x, int y) {
        headless::Click(x, y);
        Settle();
    }
    // What the host took from one client of one type.
    std::vector<Bytes> From(int client, uint8_t type) const {
        std::vector<Bytes> out;
        for (const auto& m : server->Received(client))
            if (m.type() == type) out.push_back(m.payload);
        return out;
    }
    // B opens a party and A, on its square, joins it from the list.
    void JoinB() {
        const State waiting = Ask("click 30 320"); // the party button: "Join Who?"
        ASSERT_TRUE(waiting.ok);
        Ask("click 350 125"); // "Wait For Party"
        ASSERT_TRUE(RunClient([] { return g_userTable[kIndexB].openForJoin == 1; }));
        Click(30, 320);
        ASSERT_TRUE(JoinListOpen());
        ASSERT_EQ(g_joinList->Data().count, 1);
        EXPECT_STREQ(g_joinList->Data().entries[0].text, "Mira");
        EXPECT_EQ(g_joinList->Data().entries[0].id, kIndexB);
        Click(350, 110); // "Join"
        ASSERT_TRUE(RunClient([] { return g_inParty != 0; }));
        Settle();
    }

    std::string addressName;
    std::string dir;
    std::filesystem::path oldCwd;
    std::unique_ptr<host::ScriptedHost> server;
    host::CharWorld chars[2];
    host::DungeonWorld dungeon;
    host::PartyWorld party;
    HWND window = nullptr;
    Peer peer;
};

TEST_F(PartyScenario, BLeadsAAndTheirPartyDiesTogether) {
    // B waits with its party open; A's "Join Who?" lists B, and A joins.
    JoinB();
    EXPECT_EQ(From(1, 0x41).size(), 1u);
    EXPECT_EQ(From(0, 0x46), (std::vector<Bytes>{{0x46, kIndexB, 0}}));
    EXPECT_TRUE(Shown("Attempting to join Mira."));
    // Both panels fill: A follows in slot 1 under B; B leads A.
    EXPECT_EQ(g_ownPartySlot, 1);
    EXPECT_EQ(g_party[0].playerIndex, kIndexB);
    EXPECT_EQ(g_party[0].health, 35);
    EXPECT_EQ(g_userTable[kIndexB].groupLink, -2);
    EXPECT_EQ(fg_getpixel(540, 30), 244); // B's health bar in slot 0
    EXPECT_EQ(fg_getpixel(540, 48 + 30), 244);
    State b = Ask("state");
    EXPECT_EQ(b.inParty, 1);
    EXPECT_EQ(b.ownSlot, 0);
    EXPECT_EQ(b.members, 2);

    // A's keys do nothing.
    const size_t sentByA = server->Received(0).size();
    Key(VK_UP);
    Key(VK_HOME);
    EXPECT_EQ(g_dungeonX, s::kStartX);
    EXPECT_EQ(g_facing, 1);
    EXPECT_EQ(server->Received(0).size(), sentByA);

    // B turns and walks east: A goes along, and sees the walls B crossed, the one-way wall too,
    // which A's own sight would show as a door.
    b = Ask("key " + std::to_string(VK_PRIOR));
    EXPECT_EQ(b.facing, 2);
    EXPECT_EQ(g_facing, 2);
    b = Ask("forward 10");
    EXPECT_EQ(b.x, 12);
    EXPECT_EQ(g_dungeonX, 12);
    EXPECT_EQ(g_dungeonY, 2);
    EXPECT_EQ(g_prevPosition.x, 11);
    EXPECT_EQ(From(1, 0x62).size(), 10u);
    EXPECT_EQ(ExploredByte(12, 2, 1), 4);

    // On the watchers' square B's script asks the host whether Durgan's flag is set, waits,
    // and goes on with the host's answer.
    Ask("flag " + std::to_string(s::kDwarfFlag));
    b = Ask("forward 6");
    EXPECT_EQ(b.x, s::kWatchX);
    EXPECT_EQ(From(1, 0x61).size(), 1u);
    EXPECT_EQ(Ask("said A friend of Durgan. The watchers let you pass.").rest, "yes");
    EXPECT_EQ(g_dungeonX, s::kWatchX);

    // A browses the map viewer while B takes the party into the crypt.
    Click(30, 385);
    ASSERT_EQ(g_currentScreen, SCR_MAP_VIEWER);
    b = Ask("forward 4");
    EXPECT_EQ(b.level, s::kCrypt);
    ASSERT_TRUE(RunClient([] { return g_dungeonLevel == s::kCrypt; }));
    EXPECT_EQ(g_dungeonX, s::kCryptArrivalX);
    EXPECT_EQ(g_currentScreen, SCR_MAP_VIEWER);
    Click(540, 410); // the viewer's Exit
    Settle();
    ASSERT_EQ(g_currentScreen, SCR_DUNGEON);

    // The mural: B's picture shows on A's view, and B's sound crosses the host once.
    b = Ask("forward 2");
    EXPECT_EQ(b.x, 5);
    ASSERT_TRUE(RunClient([] { return g_dungeonX == 5; }));
    Settle();
    EXPECT_EQ(g_viewPaletteSet, 0);
    size_t sounds = 0;
    for (const auto& m : server->Received())
        if (m.type() == 0x53 && m.payload[1] == 1) ++sounds;
    EXPECT_EQ(sounds, 1u);
    EXPECT_TRUE(From(0, 0x53).empty());

    // A leaves; B's panel follows.
    Click(30, 320);
    EXPECT_EQ(g_inParty, 0);
    EXPECT_EQ(From(0, 0x49).size(), 1u);
    b = Ask("state");
    EXPECT_EQ(b.inParty, 0);
    EXPECT_EQ(b.members, 0);

    // Together again, B walks into the water and A dies with it.
    JoinB();
    Ask("forward 3");
    Ask("key " + std::to_string(VK_PRIOR));
    b = Ask("forward 4");
    EXPECT_EQ(b.x, 8);
    EXPECT_EQ(b.y, 7);
    Ask("watch You have died!");
    partytest::Watch dead;
    dead.Start([] { return Shown("You have died!"); });
    Ask("forward 1");
    ASSERT_TRUE(RunClient([] { return g_currentScreen == SCR_TOWN_MAP; }));
    EXPECT_EQ(Ask("seen").rest, "yes");
    EXPECT_EQ(Ask("state").screen, SCR_TOWN_MAP);
    EXPECT_TRUE(dead.Seen());
    EXPECT_EQ(g_dungeonLevel, g_restoreLevel);
    EXPECT_EQ(g_dungeonX, g_restoreX);
    EXPECT_EQ(g_ownChar.health, g_ownChar.maxHealth);
    EXPECT_EQ(g_exitMessage, nullptr);

    // What A saw of the hall before the crypt is in A's store, whatever the viewer did.
    std::array<uint8_t, 2704> hall{};
    LoadCharacterMap(s::kEntryHall, g_gameModule.header.moduleId, hall.data());
    EXPECT_EQ(hall[12 * 104 + 2 * 4 + 1], 4);
    EXPECT_TRUE(server->Errors().empty()) << server->Errors()[0];
}

} // namespace
