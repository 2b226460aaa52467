// The scripted host's card game on its own: the settings lines, the lobby it reports, the seats
// it grants, and the dealer's rounds with every choice and payout, from a stacked shoe. A plain
// loopback client speaks the host's own codec, so no client code takes part.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/basic_world.h"
#include "host/card_world.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "host/raw_client.h"
#include "host/scripted_host.h"

namespace {

using Bytes = std::vector<uint8_t>;
using host::DealtCard;

// DealtCard holds the suit first and the rank second, while this helper takes the rank first.
// Ranks count from zero: 0 is the ace, 1 the two, and 9 to 12 are each worth ten, so R(7) is an
// eight.
DealtCard R(int rank, int suit = 0) {
    return {static_cast<uint8_t>(suit), static_cast<uint8_t>(rank)};
}

// Parsing goes on past a bad line: each faulty one gives an error and adds no player, and the good
// lines around it still count.
TEST(CardSettings, PlayersAndSeed) {
    host::HostSettings s;
    const auto errors = host::ParseHostSettings("card-seed = 77\n"
                                                "card-player = Wat\n"
                                                "card-player = Grimble, 0, 2\n"
                                                "card-player = Hilde, 3, 5, 1, 4\n"
                                                "card-player = Twin, 0, 2\n"           // 5: taken
                                                "card-player = Nobody, 30, 1\n"        // table
                                                "card-player = Nobody, 1, 0\n"         // seat
                                                "card-player = Nobody, 1\n"            // fields
                                                "card-player = ABCDEFGHIJKLMNOPQRST\n" // 20
                                                "card-player = Lady, 1, 1, 2, 0\n"     // gender
                                                "card-seed = many\n",
                                                s);
    // The bad card-seed on the last line leaves the earlier value in place.
    EXPECT_EQ(s.cards.seed, 77u);
    ASSERT_EQ(s.cards.players.size(), 3u);
    // A player given by name alone gets table -1, which means waiting in the lobby.
    EXPECT_EQ(s.cards.players[0].table, -1);
    EXPECT_EQ(s.cards.players[1].seat, 2);
    EXPECT_EQ(s.cards.players[2].gender, 1);
    EXPECT_EQ(s.cards.players[2].portrait, 4);
    ASSERT_EQ(errors.size(), 7u);
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].rfind("line " + std::to_string(5 + i) + ": ", 0), 0u) << errors[i];
}

TEST(CardSettings, TheRunCommandsWorldFillsTheLobby) {
    host::HostSettings s;
    ASSERT_EQ(
        host::LoadHostSettings(std::string(MV_SOURCE_DIR) + "/tests/host/run_world.settings", s),
        std::vector<std::string>{});
    int waiting = 0, seated = 0;
    std::array<int, host::kCardTables> perTable{};
    for (const host::CardPlayer& p : s.cards.players) {
        // A table number indexes perTable unchecked below, so this relies on the parser refusing
        // tables out of range, as PlayersAndSeed tries with 30.
        if (p.table < 0) {
            ++waiting;
        } else {
            ++seated;
            ++perTable[p.table];
        }
    }
    EXPECT_GE(waiting, 2);
    EXPECT_GE(seated, 6);
    // Five players make a table full, since seat 0 is the dealer's. Only tables 0 to 10 are
    // searched.
    EXPECT_NE(std::find(perTable.begin(), perTable.begin() + 11, 5), perTable.begin() + 11)
        << "a full table among the listed ones";
}

// An ace counts 11 unless that would bust the hand, then 1: {0, 0, 8} is 11 + 1 + 9 = 21 and {0,
// 5, 9} is 1 + 6 + 10 = 17. A bust keeps its real total, as 22 for king, queen, two, and an empty
// hand is 0.
TEST(CardSettings, HandValues) {
    struct Case {
        std::vector<int> ranks;
        int value;
    };
    const Case cases[] = {{{0, 12}, 21},     {{0, 0, 8}, 21}, {{0, 12, 11}, 21}, {{0, 0}, 12},
                          {{12, 11, 1}, 22}, {{0, 5}, 17},    {{0, 5, 9}, 17},   {{}, 0}};
    for (const Case& c : cases) {
        std::vector<DealtCard> cards;
        for (int r : c.ranks) cards.push_back(R(r));
        EXPECT_EQ(host::BlackAxeValue(cards), c.value);
    }
}

// A loopback client of the host that sends one message and takes its answers: up to and
// including the next CardChoices or seat refusal, or, for messages without such an end (the
// lobby's news, a selection, leaving a table), until the host is quiet.
class Client {
public:
    explicit Client(const std::string& address) : m_raw(address) {}
    bool Connected() const { return m_raw.Connected(); }
    // The payload must not be empty, as its first byte decides how the answers are awaited. A
    // failed send gives an empty list, so callers check the size or content of what they get.
    std::vector<Bytes> Ask(const Bytes& payload) {
        if (!m_raw.Send(payload)) return {};
        if (payload[0] == 0x68 || payload[0] == 0x6D || payload[0] == 0x29)
            return m_raw.ReceiveUntil(nullptr);
        // A granted join (0x6A with a nonzero second byte) does not end the wait, because the
        // table's news and the choices follow it. Only a refusal stands alone.
        return m_raw.ReceiveUntil(
            [](const Bytes& m) { return m[0] == 0x70 || (m[0] == 0x6A && m[1] == 0); });
    }

private:
    host::RawClient m_raw;
};

// The bet travels low byte first in two bytes: 500 becomes 0xF4, 0x01. Action codes are not button
// indices: no insurance is button 4 but action 7, double is button 5 but action 4, split is button
// 6 but action 5, and pass is button 8 but action 9.
Bytes Action(int action, int bet = 0) {
    return {0x70,
            static_cast<uint8_t>(action),
            static_cast<uint8_t>(bet & 0xFF),
            static_cast<uint8_t>((bet >> 8) & 0xFF),
            0,
            0};
}

// Slots 0 to 8 are on/off flags. Slot 9 is the split note, 1 for the top hand and 2 for the bottom
// one, and is written last, so it comes from note alone.
std::array<uint8_t, 10> Buttons(std::initializer_list<int> on, uint8_t note = 0) {
    std::array<uint8_t, 10> b{};
    for (int i : on) b[i] = 1;
    b[9] = note;
    return b;
}
// Deal, leave and pass are what the host offers between rounds, so this message as the last answer
// shows that a round is over.
const Bytes kBetting = host::CardChoicesPayload(Buttons({0, 7, 8}));

// The texts of the TextMsg lines among the answers.
std::vector<std::string> Texts(const std::vector<Bytes>& answers) {
    std::vector<std::string> out;
    // The text starts after the type byte and one more byte, and the closing byte is cut off, so a
    // text message needs at least three bytes.
    for (const Bytes& m : answers)
        if (m[0] == 0x02) out.emplace_back(m.begin() + 2, m.end() - 1);
    return out;
}

// Gold changes more than once in a round, for instance to 90 at the bet and 110 at the payout, so
// the last message wins. The result is -1 when none came.
int32_t LastGold(const std::vector<Bytes>& answers) {
    int32_t gold = -1;
    for (const Bytes& m : answers)
        if (m[0] == 0x71) gold = m[1] | (m[2] << 8) | (m[3] << 16) | (m[4] << 24);
    return gold;
}

class CardWorldTest : public ::testing::Test {
protected:
    void Start(host::CardSettings settings = {}) {
        world = std::make_unique<host::CardWorld>(std::move(settings), 1);
        world->SetGold(100);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The server is named after the running test, which keeps the fixture's tests apart.
        server = host::StartTestHost(std::string("cardworld.") + info->name());
        ASSERT_NE(server, nullptr);
        // The world is installed before the client connects, so its handlers are in place for the
        // first message.
        world->Install(*server);
        client = std::make_unique<Client>(server->Address());
        ASSERT_TRUE(client->Connected());
    }
    // The client goes before the server stops. RoundsPayWhatTheHandsAreWorth also calls this after
    // each case, so it must bear being run again by the framework, with no client and a server
    // already stopped.
    void TearDown() override {
        client.reset();
        if (server) server->Stop();
    }
    // Sits at an empty table.
    void Sit(int table = 20) {
        // The shortest good answer is the grant of seat 1, the gold and the choices. The table
        // must have no players in the settings, or the seat would differ.
        const auto answers = client->Ask({0x6A, static_cast<uint8_t>(table), 0});
        ASSERT_GE(answers.size(), 3u);
        EXPECT_EQ(answers.front(), host::CardTableJoinAnswer(1, 1));
        EXPECT_EQ(answers.back(), kBetting);
    }

    // Members are destroyed in reverse order, so the world outlives the server it is installed on.
    std::unique_ptr<host::CardWorld> world;
    std::unique_ptr<host::ScriptedHost> server;
    std::unique_ptr<Client> client;
};

TEST_F(CardWorldTest, LobbyReportsTheSettingsAndGrantsFreeSeats) {
    host::CardSettings s;
    // The fields are name, table, seat, gender and portrait. A to E fill seats 1 to 5 of table 4.
    s.players = {{"Wat", -1, 0}, {"A", 4, 1}, {"B", 4, 2},          {"C", 4, 3},
                 {"D", 4, 4},    {"E", 4, 5}, {"Osric", 0, 1, 0, 6}};
    Start(s);
    const auto idents = world->PlayerIdents();
    ASSERT_EQ(idents.size(), 7u);
    EXPECT_EQ(std::count(idents.begin(), idents.end(), 1), 0) << "the own index is the player's";
    const auto lobby = client->Ask({0x68});
    // The player's own entry comes first, then the seven others in the order of the settings.
    ASSERT_EQ(lobby.size(), 8u);
    EXPECT_EQ(lobby[0], host::CardLobbyEnterPayload(1, "Player"));
    EXPECT_EQ(lobby[1], host::CardLobbyEnterPayload(idents[0], "Wat"));
    EXPECT_EQ(lobby[2], host::CardSeatTakenPayload(idents[1], 4, 1, 1, "A"));
    EXPECT_EQ(lobby[7], host::CardSeatTakenPayload(idents[6], 0, 1, 0, "Osric"));
    // A full table refuses; a table with a player seats the newcomer beside him.
    EXPECT_EQ(client->Ask({0x6A, 4, 0}), std::vector<Bytes>{host::CardTableJoinAnswer(0, 0)});
    EXPECT_EQ(client->Ask({0x6A, 30, 0}), std::vector<Bytes>{host::CardTableJoinAnswer(0, 0)});
    const auto sit = client->Ask({0x6A, 0, 0});
    ASSERT_EQ(sit.size(), 4u);
    // Osric holds seat 1, so the newcomer gets seat 2.
    EXPECT_EQ(sit[0], host::CardTableJoinAnswer(1, 2));
    EXPECT_EQ(sit[1], host::CardTableSitPayload(1, 6, 0, 0, "Osric"));
    EXPECT_EQ(sit[2], host::CardGoldPayload(100));
    EXPECT_EQ(sit[3], kBetting);
    // Refused joins are logged too, in the order they came.
    EXPECT_EQ(world->Requests(),
              (std::vector<std::string>{"lobby enter", "join 4", "join 30", "join 0"}));
}

// One round at a table of one's own: the shoe is dealt the player's first card, the dealer's
// hole card, the player's second card, the dealer's open card, then the draws in order.
TEST_F(CardWorldTest, RoundsPayWhatTheHandsAreWorth) {
    struct Case {
        const char* what;
        std::vector<DealtCard> shoe;
        // The list can be shorter than one might expect: a hand ends by itself at 21, at seven
        // cards, after a double, or with a Black Axe on the deal.
        std::vector<int> actions; // after the deal of 10
        int32_t gold;             // starting from 100
        // A split settles each hand with its own text, so this is the bottom hand's line, while
        // gold covers both.
        const char* lastText;
    };
    // Bets leave the purse at once and a win returns them doubled. Split: 100 - 20 = 80, then 21
    // and 18 both beat 17, giving 80 + 40 = 120. Insurance costs half the bet: 100 - 10 - 5 = 85.
    // Against a Black Axe it brings back 15, making 100; otherwise it is lost, and the won hand
    // gives 85 + 20 = 105. A Black Axe pays 15 on 10. The dealer draws on 16 and stands on 17.
    const Case cases[] = {
        {"twenty against eighteen", {R(12), R(7), R(11), R(9)}, {2}, 110, "You win 10 gold."},
        {"black axe", {R(0), R(8), R(12), R(6)}, {}, 115, "Black Axe! You win 15 gold."},
        {"push", {R(12), R(12), R(11), R(11)}, {2}, 100, "Push: your 10 gold come back."},
        {"bust", {R(12), R(6), R(5), R(9), R(9)}, {1}, 90, "Bust: the dealer takes your 10 gold."},
        {"dealer busts",
         {R(12), R(5), R(6), R(9), R(12)},
         {2},
         110,
         "The dealer busts: you win 10 gold."},
        {"dealer wins", {R(9), R(9), R(6), R(9)}, {2}, 90, "The dealer wins with 20."},
        {"double", {R(4), R(8), R(5), R(7), R(12)}, {4}, 120, "You win 20 gold."},
        {"split",
         {R(7), R(9), R(7, 1), R(6), R(2), R(12), R(11)},
         {5, 1, 2},
         120,
         "You win 10 gold."},
        {"insurance against black axe",
         {R(9), R(12), R(8), R(0)},
         {3},
         100,
         "The dealer's Black Axe takes your 10 gold."},
        {"no insurance, no black axe",
         {R(9), R(4), R(8), R(0), R(1)},
         {7, 2},
         110,
         "You win 10 gold."},
        {"insurance lost", {R(9), R(4), R(8), R(0), R(1)}, {3, 2}, 105, "You win 10 gold."},
        {"seven cards stand",
         {R(0), R(9), R(0), R(6), R(1), R(1), R(1), R(1), R(1)},
         {1, 1, 1, 1, 1},
         90,
         "The dealer wins with 17."},
        {"hit to twenty-one stands", {R(4), R(9), R(5), R(7), R(9)}, {1}, 110, "You win 10 gold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        Sit();
        // The shoe must be stacked before the deal is asked for, since the deal takes its first
        // four cards.
        world->StackShoe(c.shoe);
        std::vector<Bytes> answers = client->Ask(Action(0, 10));
        for (int a : c.actions) {
            const auto more = client->Ask(Action(a));
            // Answers are gathered over the whole round, because a Black Axe is settled in the
            // answer to the deal itself.
            answers.insert(answers.end(), more.begin(), more.end());
        }
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back(), kBetting);
        EXPECT_EQ(LastGold(answers), c.gold);
        EXPECT_EQ(world->Gold(), c.gold);
        const auto texts = Texts(answers);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), c.lastText);
        // Start replaces the world while the old server object still exists, so that server has to
        // be stopped first.
        TearDown();
    }
}

TEST_F(CardWorldTest, TheDealAndTheChoicesOfAHand) {
    Start();
    Sit();
    world->StackShoe({R(7, 1), R(3, 2), R(7, 3), R(5), R(2), R(9)});
    const auto deal = client->Ask(Action(0, 10));
    // The bet is taken before any card: 100 - 10 = 90. The hole card is sent as rank 0, suit 0
    // instead of its real R(3, 2). Two eights allow a split, and the dealer's open six offers no
    // insurance.
    const std::vector<Bytes> expected = {
        host::CardGoldPayload(90),
        host::CardBetPayload(1, 0, 10),
        host::CardDealPayload(1, 0, 0, 0, 1, 1, R(7, 1)),
        host::CardDealPayload(0, 0, 0, 0, 0, 1, R(0, 0)), // the hole card travels hidden
        host::CardDealPayload(1, 1, 0, 0, 1, 2, R(7, 3)),
        host::CardDealPayload(0, 1, 0, 0, 1, 2, R(5)),
        host::CardChoicesPayload(Buttons({1, 2, 5, 6})),
    };
    EXPECT_EQ(deal, expected);
    // Split: the pair becomes two hands, each dealt a second card; the top hand is played first.
    const auto split = client->Ask(Action(5));
    // The second bet leaves 80. Both first cards are sent again with the split flag and a count of
    // 1 before either hand gets its second card. The hands are then 8 + 3 = 11 and 8 + 10 = 18.
    const std::vector<Bytes> splitExpected = {
        host::CardGoldPayload(80),
        host::CardDealPayload(1, 0, 0, 1, 1, 1, R(7, 1)),
        host::CardDealPayload(1, 0, 1, 1, 1, 1, R(7, 3)),
        host::CardBetPayload(1, 1, 10),
        host::CardDealPayload(1, 1, 0, 1, 1, 2, R(2)),
        host::CardDealPayload(1, 1, 1, 1, 1, 2, R(9)),
        host::CardChoicesPayload(Buttons({1, 2, 5}, 1)),
    };
    EXPECT_EQ(split, splitExpected);
    EXPECT_EQ(client->Ask(Action(2)).back(), host::CardChoicesPayload(Buttons({1, 2, 5}, 2)));
    // Standing on the bottom hand turns the hole card and settles.
    const auto end = client->Ask(Action(2));
    // The dealer holds 4 + 6 = 10 and must draw, but the six stacked cards are used up. What he
    // draws is not fixed here, so only the turned card and the closing choices are checked.
    EXPECT_NE(std::find(end.begin(), end.end(), host::CardDealPayload(0, 0, 0, 0, 1, 2, R(3, 2))),
              end.end());
    EXPECT_EQ(end.back(), kBetting);
    // The next deal clears the table first.
    world->StackShoe({R(1), R(1), R(1), R(1)});
    EXPECT_EQ(client->Ask(Action(0, 10)).front(), Bytes{0x74});
}

TEST_F(CardWorldTest, RefusalsAndPasses) {
    host::CardSettings s;
    s.players = {{"Osric", 7, 3}};
    Start(s);
    Sit();
    // Too much, nothing, and a choice that is not on offer.
    auto answers = client->Ask(Action(0, 500));
    EXPECT_EQ(Texts(answers),
              std::vector<std::string>{"You do not have enough gold to bet 500 gold."});
    EXPECT_EQ(answers.back(), kBetting);
    answers = client->Ask(Action(0, 0));
    EXPECT_EQ(Texts(answers), std::vector<std::string>{"The dealer does not take that bet."});
    // A hit between rounds is answered with a text and the same choices again.
    answers = client->Ask(Action(1));
    EXPECT_EQ(Texts(answers), std::vector<std::string>{"The dealer waits for another choice."});
    EXPECT_EQ(answers.back(), kBetting);
    // Alone at the table a pass changes nothing; beside another player he plays his hand.
    answers = client->Ask(Action(9));
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(world->Gold(), 100);
    // The player leaves table 20 and enters the lobby again before asking for Osric's table.
    client->Ask({0x6D});
    client->Ask({0x68});
    const auto sit = client->Ask({0x6A, 7, 0});
    ASSERT_EQ(sit.size(), 4u);
    EXPECT_EQ(sit[1], host::CardTableSitPayload(3, 0, 0, 0, "Osric"));
    // The player sits this round out, so the cards go to Osric and the dealer alone: 10 + 10 = 20
    // against 10 + 8 = 18.
    world->StackShoe({R(9), R(9), R(9), R(7)});
    answers = client->Ask(Action(9));
    EXPECT_NE(std::find(answers.begin(), answers.end(), host::CardBetPayload(3, 0, 10)),
              answers.end());
    EXPECT_NE(
        std::find(answers.begin(), answers.end(), host::CardDealPayload(3, 0, 0, 0, 1, 1, R(9))),
        answers.end());
    EXPECT_EQ(answers.back(), kBetting);
    // Osric's bet and win do not touch the player's gold.
    EXPECT_EQ(world->Gold(), 100);
    EXPECT_EQ(world->Requests().back(), "action 9 0");
}

TEST_F(CardWorldTest, GoldComesFromTheSelectedCharacter) {
    host::CharWorld chars;
    chars.Add({.name = "Mira", .gold = 40});
    world = std::make_unique<host::CardWorld>(host::CardSettings{}, 1);
    server = host::StartTestHost("cardworld.gold");
    ASSERT_NE(server, nullptr);
    chars.Install(*server);
    // This test does without Start, because the world must be given the characters when it is
    // installed, and the gold must come from them, not from SetGold.
    world->Install(*server, &chars);
    client = std::make_unique<Client>(server->Address());
    ASSERT_TRUE(client->Connected());
    // The selection precedes the lobby, whose first message then carries Mira's name instead of
    // "Player".
    client->Ask({0x29, 'M', 'i', 'r', 'a', 0});
    EXPECT_EQ(client->Ask({0x68}).front(), host::CardLobbyEnterPayload(1, "Mira"));
    client->Ask({0x6A, 2, 0});
    world->StackShoe({R(12), R(7), R(11), R(9)});
    client->Ask(Action(0, 30));
    const auto end = client->Ask(Action(2));
    // The bet leaves 40 - 30 = 10, and 20 against 18 returns 60, making 70.
    EXPECT_EQ(LastGold(end), 70);
    // A later selection carries the new gold.
    const Bytes record = chars.SelectPayload("Mira");
    // One byte is enough for the comparison, as 70 is below 256.
    EXPECT_EQ(record[2 + 12], 70);
}

} // namespace
