// The morvandel-host program's world: its settings file, the account check on the client's own
// login bytes, reconnecting clients, the greeting, and the program itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/char_record.h"
#include "host/basic_world.h"
#include "host/char_world.h"
#include "host/frame_codec.h"
#include "host/host_settings.h"
#include "host/raw_client.h"
#include "host/scripted_host.h"
#include "host/town_world.h"
#include "host_program.h"
#include "link/senders.h"
#include "link_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(HostSettings, ReadsEveryKeyAndReportsBadLines) {
    const char* text = "# a world\n"
                       "address = 127.0.0.9\n"
                       "account = Tester  secret   # trailing comment\n"
                       "account = other pw\n"
                       "character = Aldric, 0, 0, 0, 8\n"
                       "character = Mira, 4, 6, 1, 5, 12, 900\n"
                       "greeting = Welcome to Morvandel.\n"
                       "player-index = 209\n"
                       "\n"
                       "account = lonely\n"                      // 10
                       "character = Nobody, 6, 0, 0, 0\n"        // class 6
                       "character = Lady, 0, 0, 1, 6\n"          // female portrait 6
                       "character = ABCDEFGHIJKLMNOP, 0,0,0,0\n" // 16 characters
                       "character = Short, 0, 0\n"
                       "player-index = 210\n"
                       "colour = red\n"
                       "just words\n";
    host::HostSettings s;
    const std::vector<std::string> errors = host::ParseHostSettings(text, s);
    EXPECT_EQ(s.address, "127.0.0.9");
    // Two, not three: `account = lonely` has no password and adds nothing.
    ASSERT_EQ(s.accounts.size(), 2u);
    EXPECT_EQ(s.accounts[0].loginId, "Tester");
    // The password ends before the spaces and the trailing `#` comment, and the run of spaces
    // between id and password counts as one separator.
    EXPECT_EQ(s.accounts[0].password, "secret");
    ASSERT_EQ(s.characters.size(), 2u);
    // Portrait 8 is accepted here with gender 0, while gender 1 is refused portrait 6 further
    // down; the portrait's range depends on the gender field before it.
    EXPECT_EQ(s.characters[0].portrait, 8);
    EXPECT_EQ(s.characters[1].name, "Mira");
    EXPECT_EQ(s.characters[1].race, 6);
    EXPECT_EQ(s.characters[1].level, 12);
    EXPECT_EQ(s.characters[1].gold, 900);
    EXPECT_EQ(s.greeting, "Welcome to Morvandel.");
    EXPECT_EQ(s.playerIndex, 209);
    // Asserted before the loop, since a missing error would shift every later one against its
    // expected line number.
    ASSERT_EQ(errors.size(), 8u);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("line " + std::to_string(10 + i) + ": ", 0), 0u) << errors[i];
}

// The fields run name, class, race, gender, portrait and an optional player index. The last three
// lines fail for a class of 6, too few fields, and an index of 210.
TEST(HostSettings, Wanderers) {
    host::HostSettings s;
    const auto errors = host::ParseHostSettings("wanderer = Tamsin, 2, 1, 1, 2\n"
                                                "wanderer = Odo, 0, 3, 0, 5, 44\n"
                                                "wanderer = Nobody, 6, 1, 1, 2\n"
                                                "wanderer = Half, 1\n"
                                                "wanderer = Far, 1, 1, 1, 1, 210\n",
                                                s);
    EXPECT_EQ(errors.size(), 3u);
    ASSERT_EQ(s.wanderers.size(), 2u);
    EXPECT_EQ(s.wanderers[0].name, "Tamsin");
    // No index in the line, so this first wanderer gets 7; Odo's line names 44 and keeps it.
    EXPECT_EQ(s.wanderers[0].index, 7);
    EXPECT_EQ(s.wanderers[0].race, 1);
    // The settings line has no field for a path, so the parser has to supply one.
    EXPECT_FALSE(s.wanderers[0].path.empty());
    EXPECT_EQ(s.wanderers[1].index, 44);
    EXPECT_EQ(s.wanderers[1].portrait, 5);
}

// Reinforcements: type, square and health in range, health 6 unless given.
TEST(HostSettings, BattleReinforcements) {
    const char* text = "battle-reinforcement = 30, 2, 4\n"
                       "battle-reinforcement = 0, 11, 0, 40\n"
                       "battle-reinforcement = 60, 2, 4\n"   // no monster type 60
                       "battle-reinforcement = 0, 12, 4\n"   // off the grid
                       "battle-reinforcement = 0, 2, 4, 0\n" // no health
                       "battle-reinforcement = 0, 2\n";
    host::HostSettings s;
    const std::vector<std::string> errors = host::ParseHostSettings(text, s);
    ASSERT_EQ(errors.size(), 4u);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("line " + std::to_string(3 + i) + ": ", 0), 0u) << errors[i];
    ASSERT_EQ(s.battleReinforcements.size(), 2u);
    EXPECT_EQ(s.battleReinforcements[0].type, 30);
    EXPECT_EQ(s.battleReinforcements[0].x, 2);
    EXPECT_EQ(s.battleReinforcements[0].y, 4);
    // The first line stops after its square, so this is the default health; the second line gives
    // 40 itself.
    EXPECT_EQ(s.battleReinforcements[0].health, 6u);
    EXPECT_EQ(s.battleReinforcements[1].x, 11);
    EXPECT_EQ(s.battleReinforcements[1].health, 40u);
}

TEST(HostSettings, TheRunCommandsWorldReads) {
    host::HostSettings s;
    // Compared with an empty list instead of asking for its size, so a failure prints the parser's
    // own messages with their line numbers.
    EXPECT_EQ(
        host::LoadHostSettings(std::string(MV_SOURCE_DIR) + "/tests/host/run_world.settings", s),
        std::vector<std::string>{});
    EXPECT_FALSE(s.characters.empty());
    EXPECT_FALSE(s.wanderers.empty());
    EXPECT_FALSE(s.battleReinforcements.empty());
    // A file that can't be opened is reported as a single error, so a caller that checks the list
    // also notices a wrong path. It comes last because it loads into the same settings object.
    EXPECT_EQ(host::LoadHostSettings("/nonexistent/world.settings", s).size(), 1u);
}

// Items and spells of the settings land where the client's record has them.
TEST(HostSettings, ItemsSpellsAndTheBattleCommand) {
    const char* text = "character = Aldric, 0, 0, 0, 2\n"
                       "carry = Aldric, 3, 1, 0\n"
                       "carry = Aldric, 18, 61, 20, 12\n"
                       "knows = Aldric, 42, 38\n"
                       "essence = Aldric, 30\n"
                       "battle-command = fight\n"
                       "carry = Nobody, 3, 1, 0\n"   // 7: no such character
                       "carry = Aldric, 37, 1, 0\n"  // no slot 37
                       "carry = Aldric, 3, 254, 0\n" // no item 254
                       "knows = Aldric, 71\n"        // no spell 71
                       "knows = Aldric\n"
                       "essence = Aldric\n"
                       "essence = Aldric, 30001\n";
    host::HostSettings s;
    const std::vector<std::string> errors = host::ParseHostSettings(text, s);
    ASSERT_EQ(errors.size(), 7u);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("line " + std::to_string(7 + i) + ": ", 0), 0u) << errors[i];
    EXPECT_EQ(s.battleCommand, "fight");
    ASSERT_EQ(s.characters.size(), 1u);
    // The two bytes ahead of the record are the message's type code and its result;
    // `AcceptCharSelectRecord` takes the whole message, not the bare record.
    Bytes answer = {0x29, 1};
    const Bytes record = host::BuildRecordBytes(s.characters[0]);
    answer.insert(answer.end(), record.begin(), record.end());
    // The client's own reader unpacks what the host's builder wrote, so a field moved on one side
    // alone fails the checks below. They read `g_ownChar`, which this call has to fill first.
    ASSERT_TRUE(AcceptCharSelectRecord(answer.data(), static_cast<int>(answer.size())));
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 3)->itemId, 1);
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 3)->itemKind, 0);
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 18)->itemId, 61);
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 18)->itemKind, 20);
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 18)->uses, 12);
    // No `carry` line names slot 4, so it must read as empty, which is -1 and not 0. The same
    // holds for the first unused spell place below.
    EXPECT_EQ(ItemSlotPtr(&g_ownChar, 4)->itemId, -1);
    EXPECT_EQ(g_ownChar.knownSpells[0], 42);
    EXPECT_EQ(g_ownChar.knownSpells[1], 38);
    EXPECT_EQ(g_ownChar.knownSpells[2], -1);
    EXPECT_EQ(g_ownChar.essence, 30);
    // The one number of the `essence` line sets both the current value and the maximum.
    EXPECT_EQ(g_ownChar.maxEssence, 30);
}

// The bytes the client's own sender puts on the wire for a login.
Bytes ClientLogin(const char* id, const char* password) {
    // `LastPayload` gives back the latest message sent, so nothing else may be sent between these
    // two calls.
    MVDULogin("", id, password);
    return linktest::LastPayload();
}

TEST(HostSettings, AccountsAgainstTheClientsLoginBytes) {
    // The second account is longer than the ten characters a login carries. "longloginid1" and
    // "longloginidX" both arrive as "longlogini", so the check has to cut the configured id and
    // password to the same length, or this account could never log in.
    const std::vector<host::Account> accounts = {{"Tester", "secret"},
                                                 {"longloginid1", "longpassword"}};
    struct Case {
        const char* id;
        const char* password;
        bool accepted;
    };
    const Case cases[] = {
        {"Tester", "secret", true},
        {"TESTER", "secret", true},   // the login id in any case
        {"Tester", "Secret", false},  // the password exactly
        {"Tester", "secre", false},   // a prefix is not the password
        {"Tester", "secrets", false}, // nor is more
        {"Teste", "secret", false},
        {"other", "secret", false},
        {"longloginid1", "longpassword", true},
        {"longloginidX", "longpasswoXX", true}, // only ten characters reach the host
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::LoginMatches(ClientLogin(c.id, c.password), accounts), c.accepted)
            << c.id << " / " << c.password;
    // With no accounts configured the check is off and any login is accepted, which the tests
    // without an `account` line rely on.
    EXPECT_TRUE(host::LoginMatches(ClientLogin("anyone", "anything"), {}));
    // A message too short to hold an id and a password is refused when accounts exist.
    EXPECT_FALSE(host::LoginMatches(Bytes{0x01, 0}, accounts));
}

// A real host on its own address, playing the world of a small settings text, with raw clients
// connecting to it. The server is declared last and therefore destroyed first, before the settings
// and characters its world was installed with.
class HostProgramWorld : public ::testing::Test {
protected:
    void SetUp() override {
        const auto errors = host::ParseHostSettings("account = tester secret\n"
                                                    "character = Aldric, 0, 0, 0, 2\n"
                                                    "character = Mira, 4, 1, 1, 3\n"
                                                    "greeting = Welcome.\n",
                                                    settings);
        ASSERT_TRUE(errors.empty());
        server = host::StartTestHost(linktest::CurrentTestName());
        ASSERT_NE(server, nullptr);
        address = server->Address();
        host::InstallSettingsWorld(*server, chars, settings);
    }
    void TearDown() override {
        // `TearDown` runs even when an assertion in `SetUp` has failed, and then there may be no
        // server yet.
        if (server) server->Stop();
    }

    std::string address;
    host::HostSettings settings;
    host::CharWorld chars;
    std::unique_ptr<host::ScriptedHost> server;
};

TEST_F(HostProgramWorld, LoginListAndGreetingOncePerLogin) {
    host::RawClient client(address);
    ASSERT_TRUE(client.Connected());
    // The refusal leaves the connection open: the second login goes out on the same client and is
    // answered there.
    client.Send(ClientLogin("tester", "wrong"));
    auto frames = client.Receive(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, host::ResLoginPayload(2, 1));
    client.Send(ClientLogin("tester", "secret"));
    client.Send({0x28});
    client.Send({0x28});
    // The greeting follows the first list after a login, not the login itself, so the order is
    // login answer, list, greeting, list.
    frames = client.Receive(4);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].payload, host::ResLoginPayload(0, 1));
    const Bytes list = chars.ListPayload();
    // Two leading bytes and 21 for each character: 2 + 2 * 21 = 44 for Aldric and Mira.
    ASSERT_EQ(list.size(), 2u + 2 * 21);
    EXPECT_EQ(frames[1].payload, list);
    EXPECT_EQ(frames[2].payload, host::TextMsgPayload(255, "Welcome."));
    EXPECT_EQ(frames[3].payload, list) << "no second greeting";
    // The refused login's answer already took sequence 0 on this connection, so these four frames
    // carry 1 to 4.
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].sequence, i + 1);
}

TEST_F(HostProgramWorld, InstallingAgainAddsNoCharacterTwice) {
    host::ScriptedHost other("127.0.0.1");
    // `SetUp` has already put both characters into `chars`, so this is a second install into the
    // same list, from a different host object.
    host::InstallSettingsWorld(other, chars, settings);
    EXPECT_EQ(chars.Names(), (std::vector<std::string>{"Aldric", "Mira"}));
}

TEST_F(HostProgramWorld, ReconnectingClientStartsANewStream) {
    for (int round = 0; round < 2; ++round) {
        // Declared inside the loop so that each round's client is destroyed before the next one
        // connects; the second round must then start again at sequence 0.
        host::RawClient client(address);
        ASSERT_TRUE(client.Connected());
        client.Send(ClientLogin("Tester", "secret"));
        const auto frames = client.Receive(1);
        ASSERT_EQ(frames.size(), 1u) << round;
        EXPECT_EQ(frames[0].sequence, 0) << round;
        EXPECT_EQ(frames[0].payload, host::ResLoginPayload(0, 1));
        ASSERT_TRUE(server->WaitUntil([&] { return server->HasClient(); }, 2000));
    }
    // The message after `<<` is evaluated only when the check fails, so `Errors()[0]` is never
    // read from an empty list.
    EXPECT_TRUE(server->Errors().empty()) << server->Errors()[0];
}

// The run's world answers a selection with the character's gear from the town, then with its
// mailbox number from the mail: neither answer takes the other's place.
TEST(HostProgramTownAndMail, ASelectionGetsItsGearThenItsMailbox) {
    host::HostSettings settings;
    ASSERT_TRUE(host::ParseHostSettings("character = Aldric, 0, 0, 0, 2\n"
                                        "shop = Aldric, 5200, 11, 20x8\n"
                                        "mailbox = 1001, Aldric\n",
                                        settings)
                    .empty());
    auto server = host::StartTestHost(linktest::CurrentTestName());
    ASSERT_NE(server, nullptr);
    host::CharWorld chars;
    // Built from the parsed settings, so the parse has to come first.
    host::TownWorld town(settings.town, settings.playerIndex);
    host::InstallSettingsWorld(*server, chars, settings, &town);
    host::RawClient client(server->Address());
    ASSERT_TRUE(client.Connected());
    client.Send(ClientLogin("anyone", "anything"));
    client.Send({0x28});
    client.Send({0x29, 'A', 'l', 'd', 'r', 'i', 'c', 0, 0});
    // Four answers to three messages: login, list, and two for the selection. These settings have
    // no greeting, which would otherwise come after the list and move the selection's answers back
    // by one.
    const auto frames = client.Receive(4);
    ASSERT_EQ(frames.size(), 4u);
    const Bytes& select = frames[2].payload;
    ASSERT_EQ(select.size(), 2 + host::kRecordBytes);
    EXPECT_EQ(select[0], 0x29);
    // The first pack place holds the potion of the shop line, item 20.
    const size_t pack = 2 + static_cast<size_t>(host::TownWorld::SlotOffset(17));
    EXPECT_EQ(select[pack + 1] | (select[pack + 2] << 8), 20);
    const Bytes& mailbox = frames[3].payload;
    ASSERT_GE(mailbox.size(), 5u);
    EXPECT_EQ(mailbox[0], 0x58);
    // The mailbox number travels as text, its digits starting right after the type code.
    EXPECT_EQ(std::string(mailbox.begin() + 1, mailbox.begin() + 5), "1001");
    // The server was declared before `chars` and `town`, so both are destroyed while it still
    // exists; it is stopped here, before they go.
    server->Stop();
}

// The program itself: started with a settings file, it listens, answers, and ends on SIGTERM.
TEST(HostProgram, RunsFromASettingsFileAndStopsOnSignal) {
    const std::string address = host::FreeTestAddress(linktest::CurrentTestName());
    ASSERT_FALSE(address.empty());
    const std::string path = std::string(MV_BINARY_DIR) + "/host_program_test.settings";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the program opens it.
    std::ofstream(path) << "account = tester secret\ncharacter = Aldric, 0, 0, 0, 2\n";
    const std::string program = std::string(MV_BINARY_DIR) + "/tests/morvandel-host";
    const std::string bad = path + ".bad";
    std::ofstream(bad) << "character = Aldric\n";
    const std::string badRun = program + " --settings " + bad + " " + address + " 2>/dev/null";
    // `std::system` waits for the program to end, so this step relies on the bad file being
    // refused; a program that accepted it would go on listening. Exit status 2 is how it reports
    // bad settings.
    EXPECT_EQ(WEXITSTATUS(std::system(badRun.c_str())), 2);

    linktest::HostProgram running;
    // `Start` blocks until the program has printed its first line, so the client below can connect
    // at once without retrying.
    EXPECT_EQ(running.Start(path, address), "morvandel-host listening on " + address + ":5000\n");
    {
        // The inner block closes this client before the program is told to stop.
        host::RawClient client(address);
        ASSERT_TRUE(client.Connected());
        client.Send(ClientLogin("tester", "secret"));
        client.Send({0x28});
        const auto frames = client.Receive(2);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].payload, host::ResLoginPayload(0, 1));
        EXPECT_EQ(frames[1].payload.size(), 2u + 21);
    }
    const int status = running.Stop();
    // The program has to catch SIGTERM and return 0. Being killed by the signal would make
    // `WIFEXITED` false and fail the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
