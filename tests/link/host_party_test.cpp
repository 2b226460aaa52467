// The scripted host with several clients at once: a stream, sequence numbers, handlers and
// received messages per connection; and the party world it plays between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/basic_world.h"
#include "host/dungeon_world.h"
#include "host/host_settings.h"
#include "host/party_world.h"
#include "host/raw_client.h"
#include "host/scripted_host.h"
#include "host_program.h"
#include "link/senders.h"
#include "link_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> Payloads(const std::vector<host::DecodedFrame>& frames) {
    std::vector<Bytes> out;
    for (const auto& f : frames) out.push_back(f.payload);
    return out;
}

TEST(HostConnections, EachClientItsOwnStreamSequenceHandlersAndAnswers) {
    auto server = host::StartTestHost(linktest::CurrentTestName());
    ASSERT_NE(server, nullptr);
    server->SetMaxClients(2);
    // Every slot's login answer, and slot 1's own; a text line comes back to who sent it.
    server->On(0x01, [](host::ScriptedHost& h, const host::Message&) { h.Send({0x01, 0}); });
    {
        auto scope = server->HandlersFor(1);
        server->On(0x01, [](host::ScriptedHost& h, const host::Message&) { h.Send({0x01, 1}); });
    }
    server->On(0x02, [](host::ScriptedHost& h, const host::Message& m) {
        h.Send({0x02, uint8_t(m.client)});
    });
    // A world installed on top passes the message on to the handler it found.
    const host::ScriptedHost::Handler before = server->HandlerOf(0x02);
    ASSERT_TRUE(before);
    server->On(0x02, [before](host::ScriptedHost& h, const host::Message& m) {
        before(h, m);
        h.Send({0x03});
    });

    host::RawClient a(server->Address());
    ASSERT_TRUE(server->WaitForClients(1, 5000));
    host::RawClient b(server->Address());
    ASSERT_TRUE(server->WaitForClients(2, 5000));
    EXPECT_EQ(server->Clients(), (std::vector<int>{0, 1}));

    a.Send({0x01});
    b.Send({0x01});
    auto fa = a.Receive(1);
    auto fb = b.Receive(1);
    ASSERT_EQ(fa.size(), 1u);
    ASSERT_EQ(fb.size(), 1u);
    EXPECT_EQ(fa[0].payload, (Bytes{0x01, 0}));
    EXPECT_EQ(fb[0].payload, (Bytes{0x01, 1}));
    // Each stream counts from 0 on its own.
    EXPECT_EQ(fa[0].sequence, 0);
    EXPECT_EQ(fb[0].sequence, 0);

    b.Send({0x02});
    EXPECT_EQ(Payloads(b.Receive(2)), (std::vector<Bytes>{{0x02, 1}, {0x03}}));
    server->SendTo(0, {0x09});
    fa = a.Receive(1);
    ASSERT_EQ(fa.size(), 1u);
    EXPECT_EQ(fa[0].sequence, 1);
    // Outside a handler Send goes to the connection accepted last.
    server->Send({0x0A});
    fb = b.Receive(1);
    ASSERT_EQ(fb.size(), 1u);
    EXPECT_EQ(fb[0].payload, (Bytes{0x0A}));
    EXPECT_EQ(fb[0].sequence, 3);
    // A world that plays for one client sends to it from this thread too.
    {
        const auto to = server->SendingFor(0);
        server->Send({0x0B});
    }
    fa = a.Receive(1);
    ASSERT_EQ(fa.size(), 1u);
    EXPECT_EQ(fa[0].payload, (Bytes{0x0B}));
    EXPECT_EQ(fa[0].sequence, 2);

    ASSERT_TRUE(server->WaitForMessages(3, 5000));
    const auto fromB = server->Received(1);
    ASSERT_EQ(fromB.size(), 2u);
    EXPECT_EQ(fromB[1].payload, (Bytes{0x02}));
    EXPECT_EQ(server->Received(0).size(), 1u);
    EXPECT_TRUE(server->Errors().empty());

    // A third client replaces the one accepted first and takes its slot, as a new stream.
    host::RawClient c(server->Address());
    c.Send({0x01});
    const auto fc = c.Receive(1);
    ASSERT_EQ(fc.size(), 1u);
    EXPECT_EQ(fc[0].payload, (Bytes{0x01, 0}));
    EXPECT_EQ(fc[0].sequence, 0);
    ASSERT_TRUE(server->WaitForMessages(4, 5000));
    EXPECT_EQ(server->Received().back().client, 0);
    EXPECT_EQ(server->Clients(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(a.Receive(1, 500).empty());
    EXPECT_TRUE(server->Errors().empty());
    server->Stop();
}

// Three clients in one world: B opens a party and A joins; C is refused for each reason; the
// leader's steps and level changes take A along and show the party to C; what B's scripts send
// reaches A alone; and the drops of each kind.
class PartyWorldHost : public ::testing::Test {
protected:
    void SetUp() override {
        server = host::StartTestHost(linktest::CurrentTestName());
        ASSERT_NE(server, nullptr);
        server->SetMaxClients(3);
        const char* names[3] = {"Anwen", "Brannoc", "Corvin"};
        for (int i = 0; i < 3; ++i) {
            host::PartyPlayer p;
            p.index = uint16_t(1 + i);
            p.name = names[i];
            p.charClass = uint8_t(i);
            p.health = 10 * (i + 1);
            p.maxHealth = 40;
            p.essence = i;
            p.maxEssence = 9;
            world.SetClientPlayer(i, p);
        }
        world.Install(*server);
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<host::RawClient>(server->Address()));
            ASSERT_TRUE(server->WaitForClients(size_t(i + 1), 5000));
        }
    }
    void TearDown() override {
        clients.clear();
        if (server) server->Stop();
    }
    host::RawClient& A() { return *clients[0]; }
    host::RawClient& B() { return *clients[1]; }
    host::RawClient& C() { return *clients[2]; }
    // Sends and waits until the host has taken it.
    void From(host::RawClient& c, const Bytes& payload) {
        const size_t n = server->ReceivedCount();
        ASSERT_TRUE(c.Send(payload));
        ASSERT_TRUE(server->WaitForMessages(n + 1, 5000));
        ASSERT_TRUE(server->WaitUntil([&] { return !server->Busy(); }, 5000));
    }
    static std::vector<Bytes> Got(host::RawClient& c, size_t n) {
        return Payloads(c.Receive(n, 5000));
    }
    // Whatever arrives within a moment.
    static std::vector<Bytes> Quiet(host::RawClient& c) { return Payloads(c.Receive(1000, 300)); }
    static Bytes Enter(int x, int y, int level, int facing = 1) {
        return {0x0F, uint8_t(x), uint8_t(y), uint8_t(level), uint8_t(facing)};
    }
    static Bytes Move(int x, int y, int level, int facing) {
        return {0x00, uint8_t(x), uint8_t(y), uint8_t(level), uint8_t(facing)};
    }

    std::unique_ptr<host::ScriptedHost> server;
    host::PartyWorld world;
    std::vector<std::unique_ptr<host::RawClient>> clients;
};

TEST_F(PartyWorldHost, JoinsRefusalsMovesRelaysAndDrops) {
    const host::PartyPlayer b = *world.Player(2);
    From(A(), Enter(2, 2, 0));
    From(B(), Enter(2, 2, 0));
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{host::PlrEnterPayload(*world.Player(2))}));
    EXPECT_EQ(Got(B(), 1), (std::vector<Bytes>{host::PlrEnterPayload(*world.Player(1))}));

    // B waits; A sees it and joins.
    From(B(), {0x41});
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{{0x41, 2, 0}}));
    From(A(), {0x46, 2, 0});
    Bytes accepted = {0x46, 1, 2, 0, 1, 0, 2, 0};
    for (int32_t v : {b.health, b.maxHealth, b.essence, b.maxEssence})
        for (int i = 0; i < 4; ++i) accepted.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{accepted}));
    EXPECT_EQ(Got(B(), 2),
              (std::vector<Bytes>{host::PtyMemberAddPayload(1, 2, *world.Player(1)), {0x45}}));
    EXPECT_EQ(world.PartyOf(1), (std::vector<uint16_t>{2, 1}));

    // C arrives elsewhere: it is shown the party as one group.
    From(C(), Enter(5, 2, 0));
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{
                               host::PtyGroupShowPayload({*world.Player(2), *world.Player(1)})}));
    Got(A(), 1);
    Got(B(), 1);
    // Refusals: not open, another square, an undefined reason, muted, and full.
    From(C(), {0x46, 2, 0});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{{0x46, 0, 3}}));
    From(B(), {0x41});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{{0x41, 2, 0}}));
    EXPECT_TRUE(Quiet(A()).empty()); // a member needs no news of its own party
    From(C(), {0x46, 2, 0});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{{0x46, 0, 1}}));
    From(C(), Move(2, 2, 0, 4));
    Got(A(), 1);
    Got(B(), 1);
    world.RefuseNextJoin(9);
    From(C(), {0x46, 2, 0});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{{0x46, 0, 9}}));
    world.Mute(2, 3);
    From(C(), {0x46, 2, 0});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{{0x46, 0, 2}}));
    for (uint16_t i = 40; i < 44; ++i) {
        host::Companion extra;
        extra.player.index = i;
        extra.player.name = "Extra" + std::to_string(i);
        extra.homeX = 2;
        extra.homeY = 2;
        world.AddCompanion(extra);
    }
    // A companion on the square joins the open party at the next tick, which ends the wait.
    for (int i = 0; i < 4; ++i) {
        From(B(), {0x41});
        world.Tick(*server);
    }
    EXPECT_EQ(world.PartyOf(2).size(), 6u);
    From(B(), {0x41});
    Quiet(A());
    Quiet(B());
    Quiet(C());
    From(C(), {0x46, 2, 0});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{{0x46, 0, 0}}));
    From(B(), {0x42});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{{0x42, 2, 0}}));

    // The leader's step takes A along; C sees the leader move.
    From(B(), Move(3, 2, 0, 2));
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{host::PtyMovePayload(2, 3, 2, 0, 2)}));
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{host::PlrMovePayload(2, 3, 2, 0, 2)}));
    // A follower's own report moves no one.
    From(A(), Move(9, 9, 0, 1));
    EXPECT_TRUE(Quiet(C()).empty());
    EXPECT_EQ(world.Player(1)->x, 3);

    // What B's scripts send reaches the members only, never B again.
    for (const Bytes& m : {Bytes{0x53, 1, 2, 0}, Bytes{0x54, 140, 0, 0, 0}, Bytes{0x62, 0, 3, 2, 0},
                           Bytes(33, 0x60)}) {
        From(B(), m);
        EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{m}));
    }
    EXPECT_TRUE(Quiet(B()).empty());
    EXPECT_TRUE(Quiet(C()).empty());

    // To another level: C there before sees the party leave; on the new level it is shown.
    From(B(), Move(3, 3, 1, 3));
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{host::PlrLeavePayload(2)}));
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{host::PtyMovePayload(2, 3, 3, 1, 3)}));
    From(C(), Move(4, 3, 1, 4));
    const auto shown = Got(C(), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][0], 0x48);
    EXPECT_EQ(shown[0][1], 6);
    Got(A(), 1);
    Got(B(), 1);

    // Drops: a member (kind 2), the leader (kind 1, slot 1's player leads), two become one
    // (kind 0).
    const auto party = world.PartyOf(2);
    ASSERT_EQ(party, (std::vector<uint16_t>{2, 1, 40, 41, 42, 43}));
    From(A(), {0x49});
    EXPECT_EQ(Got(B(), 1), (std::vector<Bytes>{host::PtyDropPayload(2, 1, 2, 1, 1, 6)}));
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{host::PtyDropPayload(2, 1, 2, 1, 1, 6)}));
    EXPECT_TRUE(Quiet(A()).empty());
    From(B(), {0x49});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{host::PtyDropPayload(2, 40, 1, 0, 1, 5)}));
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{host::PtyDropPayload(2, 40, 1, 0, 1, 5)}));
    EXPECT_EQ(world.PartyOf(40), (std::vector<uint16_t>{40, 41, 42, 43}));

    // A joins C's party and leaves it again: the party breaks up.
    From(A(), Move(4, 3, 1, 1));
    From(C(), {0x41});
    Quiet(A());
    Quiet(B());
    Quiet(C());
    From(A(), {0x46, 3, 0});
    ASSERT_EQ(world.PartyOf(1), (std::vector<uint16_t>{3, 1}));
    Quiet(A());
    Quiet(B());
    Quiet(C());
    From(A(), {0x49});
    EXPECT_EQ(Got(C(), 1), (std::vector<Bytes>{host::PtyDropPayload(3, 1, 0, 1, 1, 2)}));
    EXPECT_EQ(Got(B(), 1), (std::vector<Bytes>{host::PtyDropPayload(3, 1, 0, 1, 1, 2)}));
    EXPECT_TRUE(world.PartyOf(3).empty());
    EXPECT_TRUE(server->Errors().empty());
}

TEST_F(PartyWorldHost, ThePartysDeathEndsItAndTheCompanionGoesHome) {
    host::Companion companion = host::DefaultCompanion();
    world.AddCompanion(companion);
    From(A(), Enter(2, 2, 0));
    // The companion stands at home with its party open.
    EXPECT_EQ(Got(A(), 2),
              (std::vector<Bytes>{host::PlrEnterPayload(*world.Player(30)), {0x41, 30, 0}}));
    // A joins it; it walks its round and takes A along.
    From(A(), {0x46, 30, 0});
    const auto answer = Got(A(), 1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0][4], 1); // A's slot
    world.Tick(*server);
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{host::PtyMovePayload(30, 3, 2, 0, 2)}));
    world.Tick(*server);
    EXPECT_EQ(Got(A(), 1), (std::vector<Bytes>{host::PtyMovePayload(30, 4, 2, 0, 2)}));
    // A leaves; the companion goes home and opens again.
    From(A(), {0x49});
    world.Tick(*server);
    EXPECT_EQ(Got(A(), 2),
              (std::vector<Bytes>{host::PlrMovePayload(30, 2, 2, 0, 1), {0x41, 30, 0}}));

    // A waits on the companion's square: it joins A's party at the next tick.
    From(A(), Move(2, 2, 0, 1));
    From(A(), {0x41});
    world.Tick(*server);
    EXPECT_EQ(Got(A(), 3),
              (std::vector<Bytes>{
                  {0x42, 30, 0}, host::PtyMemberAddPayload(1, 1, *world.Player(30)), {0x45}}));
    EXPECT_EQ(world.PartyOf(1), (std::vector<uint16_t>{1, 30}));
    // A's steps take it along.
    From(A(), Move(3, 2, 0, 2));
    EXPECT_EQ(world.Player(30)->x, 3);
    // A dies: the party is over.
    From(A(), {0x53, 5, 0, 0});
    EXPECT_TRUE(world.PartyOf(1).empty());
    From(A(), {0x49});
    From(A(), {0x10});
    world.Tick(*server);
    EXPECT_EQ(world.Player(30)->x, 2);
    EXPECT_TRUE(world.Player(30)->open);
    EXPECT_TRUE(server->Errors().empty());
}

TEST(HostSettings, CompanionLines) {
    host::HostSettings s;
    const auto errors = host::ParseHostSettings("companion = Brannoc, 0, 3, 0, 3\n"
                                                "companion = Wren, 2, 1, 1, 4, 44\n"
                                                "companion = Nobody, 9, 0, 0, 0\n",
                                                s);
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_EQ(s.companions.size(), 2u);
    EXPECT_EQ(s.companions[0].player.name, "Brannoc");
    EXPECT_EQ(s.companions[0].player.index, 30);
    EXPECT_EQ(s.companions[0].player.race, 3);
    EXPECT_EQ(s.companions[1].player.index, 44);
    EXPECT_EQ(s.companions[1].player.gender, 1);
    // At home on the start square, with the round beside it.
    EXPECT_EQ(s.companions[1].homeX, host::DefaultCompanion().homeX);
    EXPECT_EQ(s.companions[1].round, host::DefaultCompanion().round);
}

// The program takes two clients: each gets its own player index, selects its character, and
// meets the other and the settings' companion in the entry hall.
TEST(HostProgram, TwoClientsMeetEachOtherAndTheCompanion) {
    const std::string address = host::FreeTestAddress(linktest::CurrentTestName());
    ASSERT_FALSE(address.empty());
    const std::string path = std::string(MV_BINARY_DIR) + "/host_party_test.settings";
    std::ofstream(path) << "character = Aldric, 0, 0, 0, 2\n"
                           "character = Mira, 4, 1, 1, 3\n"
                           "companion = Brannoc, 0, 3, 0, 3\n";
    linktest::HostProgram running;
    ASSERT_EQ(running.Start(path, address), "morvandel-host listening on " + address + ":5000\n");
    MVDULogin("", "anyone", "anything");
    const Bytes login = linktest::LastPayload();
    auto select = [](const char* name) {
        Bytes b(21, 0);
        b[0] = 0x29;
        std::memcpy(b.data() + 1, name, std::strlen(name));
        return b;
    };
    host::RawClient a(address);
    ASSERT_TRUE(a.Send(login));
    EXPECT_EQ(Payloads(a.Receive(1)), (std::vector<Bytes>{host::ResLoginPayload(0, 1)}));
    host::RawClient b(address);
    ASSERT_TRUE(b.Send(login));
    EXPECT_EQ(Payloads(b.Receive(1)), (std::vector<Bytes>{host::ResLoginPayload(0, 2)}));
    ASSERT_TRUE(a.Send(select("Aldric")));
    ASSERT_TRUE(b.Send(select("Mira")));
    ASSERT_EQ(a.Receive(1).size(), 1u);
    ASSERT_EQ(b.Receive(1).size(), 1u);

    const Bytes enter = {0x0F, 2, 2, 0, 1};
    ASSERT_TRUE(a.Send(enter));
    const auto seenByA = Payloads(a.Receive(2));
    ASSERT_EQ(seenByA.size(), 2u);
    EXPECT_EQ(seenByA[0][0], 0x0F);
    EXPECT_EQ(seenByA[0][1], 30);
    EXPECT_EQ(std::string(seenByA[0].begin() + 17, seenByA[0].begin() + 24), "Brannoc");
    EXPECT_EQ(seenByA[1], (Bytes{0x41, 30, 0}));
    ASSERT_TRUE(b.Send(enter));
    const auto seenByB = Payloads(b.Receive(3));
    ASSERT_EQ(seenByB.size(), 3u);
    EXPECT_EQ(seenByB[0][1], 1);
    EXPECT_EQ(std::string(seenByB[0].begin() + 17, seenByB[0].begin() + 23), "Aldric");
    EXPECT_EQ(seenByB[1][1], 30);
    const auto newcomer = Payloads(a.Receive(1));
    ASSERT_EQ(newcomer.size(), 1u);
    EXPECT_EQ(newcomer[0][1], 2);
    EXPECT_EQ(newcomer[0][7], 4); // Mira's class
    const int status = running.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Aldric's client A and Mira's client B on the program at `address`, both in the entry hall:
// A opens a party and B joins it. What B's join is answered with comes back.
std::vector<Bytes> FormAldricsParty(host::RawClient& a, host::RawClient& b) {
    MVDULogin("", "anyone", "anything");
    const Bytes login = linktest::LastPayload();
    EXPECT_TRUE(a.Send(login));
    EXPECT_EQ(a.Receive(1).size(), 1u);
    EXPECT_TRUE(b.Send(login));
    EXPECT_EQ(b.Receive(1).size(), 1u);
    for (auto [client, name] : {std::pair{&a, "Aldric"}, std::pair{&b, "Mira"}}) {
        Bytes select(21, 0);
        select[0] = 0x29;
        std::memcpy(select.data() + 1, name, std::strlen(name));
        EXPECT_TRUE(client->Send(select));
        EXPECT_EQ(client->Receive(1).size(), 1u);
        EXPECT_TRUE(client->Send({0x0F, 2, 2, 0, 1}));
    }
    EXPECT_EQ(a.Receive(1).size(), 1u); // Mira comes in
    EXPECT_EQ(b.Receive(1).size(), 1u); // Aldric is there
    EXPECT_TRUE(a.Send({0x41}));
    EXPECT_EQ(Payloads(b.Receive(1)), (std::vector<Bytes>{{0x41, 1, 0}}));
    EXPECT_TRUE(b.Send({0x46, 1, 0}));
    return Payloads(b.Receive(1));
}

const char* const kAldricAndMira = "character = Aldric, 0, 0, 0, 2\n"
                                   "character = Mira, 4, 1, 1, 3\n"
                                   "shop = Aldric, 0, 7\n"
                                   "shop = Mira, 0, 5\n";

// What members see of each other's health and essence is what each one's town gave it, not
// the character list's full bars.
TEST(HostProgram, PartyMembersSeeTheVitalsTheirTownsGave) {
    const std::string address = host::FreeTestAddress(linktest::CurrentTestName());
    ASSERT_FALSE(address.empty());
    const std::string path = std::string(MV_BINARY_DIR) + "/host_party_vitals_test.settings";
    std::ofstream(path) << kAldricAndMira;
    linktest::HostProgram running;
    ASSERT_EQ(running.Start(path, address), "morvandel-host listening on " + address + ":5000\n");
    host::RawClient a(address);
    host::RawClient b(address);
    const auto answer = FormAldricsParty(a, b);
    ASSERT_EQ(answer.size(), 1u);
    ASSERT_EQ(answer[0].size(), 6u + 18u);
    EXPECT_EQ(answer[0][1], 1);
    EXPECT_EQ(answer[0][6], 1); // Aldric leads
    EXPECT_EQ(answer[0][8], 7); // with the health his town gave him
    EXPECT_EQ(answer[0][12], 20);
    const auto added = Payloads(a.Receive(2)); // Mira joins, the wait ends
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1], (Bytes{0x45}));
    ASSERT_EQ(added[0].size(), 22u);
    EXPECT_EQ(added[0][0], 0x43);
    EXPECT_EQ(added[0][4], 2); // Mira
    EXPECT_EQ(added[0][6], 5);
    const int status = running.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The battle a party's leader asks for has the party's other member fighting beside it, its
// vitals on the battle's panel.
TEST(HostProgram, ALeadersBattleHasItsMemberBeside) {
    const std::string address = host::FreeTestAddress(linktest::CurrentTestName());
    ASSERT_FALSE(address.empty());
    const std::string path = std::string(MV_BINARY_DIR) + "/host_party_battle_test.settings";
    std::ofstream(path) << kAldricAndMira;
    linktest::HostProgram running;
    ASSERT_EQ(running.Start(path, address), "morvandel-host listening on " + address + ":5000\n");
    host::RawClient a(address);
    host::RawClient b(address);
    ASSERT_EQ(FormAldricsParty(a, b).size(), 1u);
    ASSERT_EQ(a.Receive(2).size(), 2u); // Mira joins, the wait ends
    ASSERT_TRUE(a.Send({0x4B, 1, 0, 0, 0, 0, 1, 0}));
    const auto battle = Payloads(a.Receive(6));
    ASSERT_EQ(battle.size(), 6u);
    EXPECT_EQ(battle[0][0], 0x4C); // the start, the orc and the archer
    ASSERT_EQ(battle[3].size(), 8u);
    EXPECT_EQ(battle[3][0], 0x4E);
    EXPECT_EQ(battle[3][4] | battle[3][5] << 8, 2); // Mira
    ASSERT_EQ(battle[4].size(), 11u);
    EXPECT_EQ(battle[4][0], 0x52);
    EXPECT_EQ(battle[4][9] | battle[4][10] << 8, 2);
    EXPECT_EQ(battle[5][0], 0x4F); // the player's turn
    const int status = running.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
