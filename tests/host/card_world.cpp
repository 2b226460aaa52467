/*
 * Plays the dealer's side of a card game for a scripted host: client messages become calls on one
 * game state, and each call sends its answers back through the host. Settings lines supply the
 * other players, and joining a table starts the betting phase. A round then runs from StartRound
 * through AfterInsurance, the player's own choices in Act and NextHand, and FinishRound to Settle,
 * which pays and returns to betting. Stakes leave the player's gold when they are placed, so every
 * payout includes the stake. One mutex guards the changing state; the handlers log a request first
 * and take the lock for the game afterwards.
 */
#include "host/card_world.h"

#include <algorithm>

#include "host/basic_world.h"
#include "host/char_world.h"
#include "host/host_settings.h"
#include "host/payload.h"

namespace host {
namespace {

// Six decks of 52 make a shoe of 312 cards.
constexpr int kDecks = 6;
// Tested only between rounds, so a normal round is not interrupted by a shuffle; Draw covers the
// case of a shoe that runs out midway.
constexpr size_t kReshuffleBelow = 40;
constexpr int32_t kSeatedBet = 10; // what the other players at the table bet
constexpr int kMaxCardPlayers = 150;
constexpr size_t kMaxHandCards = 7;

// Positions in the ten-byte array that Choices fills. They are not the numbers the client sends
// back: splitting is button 6 but action 5, so the two enums must not be mixed.
enum Button : int {
    kDeal = 0,
    kHit = 1,
    kStand = 2,
    kInsurance = 3,
    kNoInsurance = 4,
    kDouble = 5,
    kSplit = 6,
    kLeave = 7,
    kPass = 8,
    kNote = 9,
};
// Values of the action byte of message 0x70, as Act receives them. A value without an entry here
// ends in the "another choice" answer.
enum Action : int {
    kActDeal = 0,
    kActHit = 1,
    kActStand = 2,
    kActInsurance = 3,
    kActDouble = 4,
    kActSplit = 5,
    kActNoInsurance = 7,
    kActPass = 9,
};

std::string Money(int32_t gold) { return std::to_string(gold) + " gold"; }

} // namespace

// The return value only says whether the key belongs to the card game; a bad value still returns
// true, with the reason in `problem`. A rejected line leaves `settings` unchanged.
bool ParseCardSetting(std::string_view key, std::string_view value, CardSettings& settings,
                      std::string& problem) {
    problem.clear();
    if (key == "card-seed") {
        int64_t seed;
        if (Number(value, 0, 0xFFFFFFFFLL, seed))
            settings.seed = static_cast<uint32_t>(seed);
        else
            problem = "the card seed is a number 0..4294967295";
        return true;
    }
    if (key != "card-player") return false;
    const std::vector<std::string_view> f = Split(value, ',');
    // The optional fields come in pairs, so a table without a seat (two fields) or a gender
    // without a portrait (four) is refused.
    if (f.size() != 1 && f.size() != 3 && f.size() != 5) {
        problem = "a card player is NAME [, TABLE, SEAT [, GENDER, PORTRAIT]]";
        return true;
    }
    if (f[0].empty() || f[0].size() > 19) {
        problem = "a card player's name has 1 to 19 characters";
        return true;
    }
    CardPlayer p;
    p.name = std::string(f[0]);
    // These defaults stand for fields left out: with a name alone the table stays -1, which means
    // waiting in the lobby.
    int64_t n[4] = {-1, 0, 0, 0};
    const int64_t low[4] = {0, 1, 0, 0}, high[4] = {kCardTables - 1, kCardSeats - 1, 1, 8};
    const char* what[4] = {"table (0..29)", "seat (1..5)", "gender (0 or 1)", "portrait (0..8)"};
    // Field i is checked against entry i - 1 of the arrays, because field 0 is the name. In "Ann,
    // 3, 2", the 3 is tested as a table (0..29) and the 2 as a seat (1..5).
    for (size_t i = 1; i < f.size(); ++i)
        if (!Number(f[i], low[i - 1], high[i - 1], n[i - 1])) {
            problem = std::string("bad ") + what[i - 1] + ": " + std::string(f[i]);
            return true;
        }
    p.table = static_cast<int>(n[0]);
    p.seat = static_cast<int>(n[1]);
    p.gender = static_cast<uint8_t>(n[2]);
    p.portrait = static_cast<uint8_t>(n[3]);
    // Only seated players can clash. Everyone in the lobby has table -1 and seat 0, so without the
    // table test a second waiting player would be refused.
    for (const CardPlayer& other : settings.players)
        if (p.table >= 0 && other.table == p.table && other.seat == p.seat) {
            problem = "seat " + std::to_string(p.seat) + " of table " + std::to_string(p.table) +
                      " is taken by " + other.name;
            return true;
        }
    if (settings.players.size() >= kMaxCardPlayers) {
        problem = "at most 150 card players";
        return true;
    }
    settings.players.push_back(std::move(p));
    return true;
}

// Sums the hand with aces as 1 and pictures as 10, then lifts one ace by 10 if it fits. Ace and
// six (ranks 0 and 5) give 7, then 17; with a king added the sum is 17 and stays there, as 27
// would bust. Two aces give 12, an empty hand 0.
int BlackAxeValue(const std::vector<DealtCard>& cards) {
    int total = 0;
    bool ace = false;
    for (const DealtCard& c : cards) {
        total += c.rank == 0 ? 1 : std::min(c.rank + 1, 10);
        ace = ace || c.rank == 0;
    }
    // One ace counts 11 when that does not bust the hand.
    return ace && total + 10 <= 21 ? total + 10 : total;
}

// Like the other builders below, this starts with the message number and appends the fields in
// wire order, so the order of the calls is the layout.
std::vector<uint8_t> CardLobbyEnterPayload(uint16_t ident, std::string_view name) {
    std::vector<uint8_t> p = {0x68};
    Put16(p, ident);
    PutField(p, name, 20);
    return p;
}

std::vector<uint8_t> CardLobbyLeavePayload(uint16_t ident) {
    std::vector<uint8_t> p = {0x69};
    Put16(p, ident);
    return p;
}

std::vector<uint8_t> CardTableJoinAnswer(uint8_t result, uint8_t seat) {
    return {0x6A, result, seat};
}

std::vector<uint8_t> CardSeatTakenPayload(uint16_t ident, uint16_t table, uint8_t seat,
                                          uint8_t full, std::string_view name) {
    std::vector<uint8_t> p = {0x6B};
    Put16(p, ident);
    Put16(p, table);
    p.push_back(seat);
    p.push_back(full);
    PutField(p, name, 20);
    return p;
}

std::vector<uint8_t> CardSeatFreedPayload(uint16_t ident, uint16_t table, uint8_t seat,
                                          uint8_t full) {
    std::vector<uint8_t> p = {0x6C};
    Put16(p, ident);
    Put16(p, table);
    p.push_back(seat);
    p.push_back(full);
    return p;
}

std::vector<uint8_t> CardTableSitPayload(uint8_t seat, uint8_t portrait, uint8_t gender,
                                         uint8_t extra, std::string_view name) {
    std::vector<uint8_t> p = {0x6E, seat, portrait, gender, extra};
    PutField(p, name, 20);
    return p;
}

std::vector<uint8_t> CardTableExitPayload(uint8_t seat) { return {0x6F, seat}; }

// The vector is created full of 0x70 and all but its first byte is then overwritten, which leaves
// the message number followed by the ten button bytes.
std::vector<uint8_t> CardChoicesPayload(const std::array<uint8_t, 10>& buttons) {
    std::vector<uint8_t> p(1 + buttons.size(), 0x70);
    std::copy(buttons.begin(), buttons.end(), p.begin() + 1);
    return p;
}

std::vector<uint8_t> CardGoldPayload(int32_t gold) {
    std::vector<uint8_t> p = {0x71};
    Put32(p, gold);
    return p;
}

std::vector<uint8_t> CardBetPayload(uint8_t seat, uint8_t hand, int32_t bet) {
    std::vector<uint8_t> p = {0x72, seat, hand};
    Put32(p, bet);
    return p;
}

// `index` counts from 0 within the hand while `count` is the hand's size, so the second card dealt
// has index 1 and count 2. The suit goes before the rank.
std::vector<uint8_t> CardDealPayload(uint8_t seat, uint8_t index, uint8_t hand, uint8_t split,
                                     uint8_t faceUp, uint8_t count, DealtCard card) {
    return {0x73, seat, index, hand, split, faceUp, count, card.suit, card.rank};
}

// ---- The world -------------------------------------------------------------------------------

CardWorld::CardWorld(CardSettings settings, uint16_t ownIdent)
    : m_settings(std::move(settings)), m_ownIdent(ownIdent),
      m_random(0x9E3779B97F4A7C15ULL ^ m_settings.seed) {
    // Idents run upwards from 20 in settings order and step over the own one: with own ident 21,
    // three players get 20, 22 and 23. m_idents stays parallel to the settings' players, and other
    // methods index both with the same i.
    uint16_t next = 20;
    for (size_t i = 0; i < m_settings.players.size(); ++i) {
        if (next == m_ownIdent) ++next;
        m_idents.push_back(next++);
    }
}

void CardWorld::SetGold(int32_t gold) {
    std::lock_guard lock(m_mutex);
    m_gold = gold;
}

// The public getter takes the lock and OwnGold does not, because OwnGold is also called by code
// that already holds this non-recursive mutex.
int32_t CardWorld::Gold() const {
    std::lock_guard lock(m_mutex);
    return OwnGold();
}

// Replaces what is left of an earlier stack. The order of the deal matters when choosing cards:
// with the own player alone at the table it is own, hole card, own, dealer's open card.
void CardWorld::StackShoe(std::vector<DealtCard> cards) {
    std::lock_guard lock(m_mutex);
    m_stack = std::move(cards);
    std::reverse(m_stack.begin(), m_stack.end()); // drawn from the back
}

std::vector<std::string> CardWorld::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Needs no lock, since m_idents is filled in the constructor and not changed afterwards.
std::vector<uint16_t> CardWorld::PlayerIdents() const { return m_idents; }

// Takes the mutex itself, so a handler must call it before its own lock_guard; calling it with the
// lock held would lock the same mutex twice.
void CardWorld::Note(std::string request) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(request));
}

// Reads the character world's request log from the newest entry back and takes the name after the
// first "select " it meets (7 characters). Without a character world or a selection the name is
// "Player".
std::string CardWorld::OwnName() const {
    if (m_chars) {
        const std::vector<std::string> requests = m_chars->Requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->rfind("select ", 0) == 0) return it->substr(7);
    }
    return "Player";
}

// Asks the character world each time instead of caching, so gold changed there counts at once. A
// name without a record falls back to m_gold.
int32_t CardWorld::OwnGold() const {
    if (!m_chars) return m_gold;
    // The gold of the record a selection of the character would carry.
    const std::vector<uint8_t> answer = m_chars->SelectPayload(OwnName());
    // Two header bytes precede the record and the gold fills record bytes 12 to 15, so 18 bytes
    // are needed. Byte 1 is 0 when the name was not found.
    if (answer.size() < 2 + 16 || answer[1] == 0) return m_gold;
    int32_t gold = 0;
    // Least significant byte first: F4 01 00 00 reads as 0xF4 + 0x100 = 500.
    for (int i = 0; i < 4; ++i) gold |= static_cast<int32_t>(answer[2 + 12 + i]) << (8 * i);
    return gold;
}

// Writes both places, so the fallback value in m_gold keeps up with the character's gold.
void CardWorld::PutOwnGold(int32_t gold) {
    m_gold = gold;
    if (m_chars) m_chars->SetGold(OwnName(), gold);
}

// Knows only the players of the settings. The own player is never found here, so callers have to
// consider m_table and m_seat themselves.
int CardWorld::PlayerAt(int table, int seat) const {
    for (size_t i = 0; i < m_settings.players.size(); ++i)
        if (m_settings.players[i].table == table && m_settings.players[i].seat == seat)
            return static_cast<int>(i);
    return -1;
}

// A table is full when each of seats 1 to 5 holds a settings player or the own player; seat 0 is
// the dealer's and is not counted.
bool CardWorld::TableFull(int table) const {
    for (int seat = 1; seat < kCardSeats; ++seat)
        if (PlayerAt(table, seat) < 0 && !(table == m_table && seat == m_seat)) return false;
    return true;
}

// Passes no owner, so this object must outlive the handlers, which hold a plain `this`.
void CardWorld::Install(ScriptedHost& host, CharWorld* chars) { InstallOn(host, chars, nullptr); }

// Each handler captures a copy of the shared pointer, so the world lives as long as the handlers
// do.
void CardWorld::InstallOwned(ScriptedHost& host, std::shared_ptr<CardWorld> world,
                             CharWorld* chars) {
    world->InstallOn(host, chars, world);
}

// The host must exist before anything can be installed on it. `chars` is kept by address and has
// to outlive the game.
std::unique_ptr<ScriptedHost> CardWorld::StartTestHostWith(std::string_view name,
                                                           CharWorld& chars) {
    auto server = StartTestHost(name);
    if (!server) return nullptr;
    InstallBasicWorld(*server);
    chars.Install(*server);
    Install(*server, &chars);
    return server;
}

void CardWorld::InstallOn(ScriptedHost& host, CharWorld* chars, std::shared_ptr<CardWorld> keep) {
    {
        std::lock_guard lock(m_mutex);
        m_chars = chars;
    }
    host.On(0x68, [this, keep](ScriptedHost& h, const Message&) {
        Note("lobby enter");
        std::lock_guard lock(m_mutex);
        EnterLobby(h);
    });
    host.On(0x69, [this, keep](ScriptedHost&, const Message&) { Note("lobby leave"); });
    host.On(0x6A, [this, keep](ScriptedHost& h, const Message& m) {
        // The table number is two bytes, low byte first. A message too short to hold it becomes
        // table -1, which is logged as "join -1" and refused by Join.
        const int table = m.payload.size() >= 3 ? m.payload[1] | (m.payload[2] << 8) : -1;
        Note("join " + std::to_string(table));
        std::lock_guard lock(m_mutex);
        Join(h, table);
    });
    host.On(0x6D, [this, keep](ScriptedHost&, const Message&) {
        Note("leave table");
        std::lock_guard lock(m_mutex);
        Leave();
    });
    host.On(0x70, [this, keep](ScriptedHost& h, const Message& m) {
        if (m.payload.size() < 6) {
            Note("action (short)");
            return;
        }
        int64_t bet = 0;
        // The four bytes are collected unsigned in 64 bits, so a high top bit cannot make the bet
        // negative. FF FF FF FF is logged as 4294967295 and reaches Act as INT32_MAX.
        for (int i = 0; i < 4; ++i) bet |= static_cast<int64_t>(m.payload[2 + i]) << (8 * i);
        Note("action " + std::to_string(m.payload[1]) + " " + std::to_string(bet));
        std::lock_guard lock(m_mutex);
        Act(h, m.payload[1], static_cast<int32_t>(std::min<int64_t>(bet, INT32_MAX)));
    });
}

// Announces the own player first, then those waiting in the lobby, then those seated. It changes
// no game state.
void CardWorld::EnterLobby(ScriptedHost& h) {
    h.Send(CardLobbyEnterPayload(m_ownIdent, OwnName()));
    for (size_t i = 0; i < m_settings.players.size(); ++i) {
        const CardPlayer& p = m_settings.players[i];
        if (p.table < 0) h.Send(CardLobbyEnterPayload(m_idents[i], p.name));
    }
    for (size_t i = 0; i < m_settings.players.size(); ++i) {
        const CardPlayer& p = m_settings.players[i];
        if (p.table >= 0)
            h.Send(CardSeatTakenPayload(m_idents[i], static_cast<uint16_t>(p.table),
                                        static_cast<uint8_t>(p.seat), TableFull(p.table) ? 1 : 0,
                                        p.name));
    }
}

// Gives the lowest free seat: with seats 1 and 2 taken the player gets 3. An unknown or full table
// is answered with result 0, and the player is then at no table, because the old seat has already
// been given up.
void CardWorld::Join(ScriptedHost& h, int table) {
    // Asked from the lobby: a seat the host still holds from before is given up.
    Leave();
    int seat = 0;
    if (table >= 0 && table < kCardTables)
        for (int s = 1; s < kCardSeats && !seat; ++s)
            if (PlayerAt(table, s) < 0) seat = s;
    if (!seat) {
        h.Send(CardTableJoinAnswer(0, 0));
        return;
    }
    m_table = table;
    m_seat = seat;
    m_phase = Phase::Betting;
    m_play = {};
    m_cardsOnTable = false;
    h.Send(CardTableJoinAnswer(1, static_cast<uint8_t>(seat)));
    for (int s = 1; s < kCardSeats; ++s)
        if (const int i = PlayerAt(table, s); i >= 0) {
            const CardPlayer& p = m_settings.players[i];
            h.Send(CardTableSitPayload(static_cast<uint8_t>(s), p.portrait, p.gender, 0, p.name));
        }
    h.Send(CardGoldPayload(OwnGold()));
    SendChoices(h);
}

// Resets everything that belongs to the table. Phase Away is what makes Act ignore late actions,
// and seat 0 is then only a placeholder, since m_play[0] is the dealer's.
void CardWorld::Leave() {
    // A bet on the table when the player walks away stays with the dealer.
    m_phase = Phase::Away;
    m_table = -1;
    m_seat = 0;
    m_play = {};
    m_insurance = 0;
    m_cardsOnTable = false;
}

// ---- The shoe --------------------------------------------------------------------------------

void CardWorld::Shuffle() {
    m_shoe.clear();
    for (int d = 0; d < kDecks; ++d)
        for (uint8_t suit = 0; suit < 4; ++suit)
            for (uint8_t rank = 0; rank < 13; ++rank) m_shoe.push_back({suit, rank});
    // splitmix64, so a seed deals the same shoe everywhere.
    const auto next = [this] {
        uint64_t z = (m_random += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    // Fisher-Yates from the back: each position i swaps with one of 0..i. m_random carries on from
    // shuffle to shuffle, so later shoes differ but still follow from the seed.
    for (size_t i = m_shoe.size() - 1; i > 0; --i) std::swap(m_shoe[i], m_shoe[next() % (i + 1)]);
}

// Stacked cards go first and do not come out of the shoe, so they may repeat cards that are still
// in it. An empty shoe is refilled here, even in the middle of a round.
DealtCard CardWorld::Draw() {
    if (!m_stack.empty()) {
        const DealtCard c = m_stack.back();
        m_stack.pop_back();
        return c;
    }
    if (m_shoe.empty()) Shuffle();
    const DealtCard c = m_shoe.back();
    m_shoe.pop_back();
    return c;
}

// ---- A round ---------------------------------------------------------------------------------

bool CardWorld::BlackAxe(const Hand& hand) const {
    return hand.cards.size() == 2 && BlackAxeValue(hand.cards) == 21;
}

void CardWorld::Say(ScriptedHost& h, const std::string& text) { h.Send(TextMsgPayload(255, text)); }

// Draws a card, adds it to the hand and announces it. The hand always stores the real card; only
// the message for a face-down card carries a blank one.
void CardWorld::DealTo(ScriptedHost& h, int seat, int hand, bool faceUp) {
    Seat& s = m_play[seat];
    DealtCard card = Draw();
    if (!faceUp) {
        // The hole card travels hidden; it is sent again when it is turned.
        m_hole = card;
    }
    Hand& target = s.hands[hand];
    target.cards.push_back(card);
    const uint8_t count = static_cast<uint8_t>(target.cards.size());
    // The blank card has suit 0 and rank 0, the same bytes as a real ace, so only the faceUp byte
    // tells the two apart.
    h.Send(CardDealPayload(static_cast<uint8_t>(seat), static_cast<uint8_t>(count - 1),
                           static_cast<uint8_t>(hand), s.split ? 1 : 0, faceUp ? 1 : 0, count,
                           faceUp ? card : DealtCard{}));
}

// Works out the enabled buttons from the phase and the own hand. Away leaves them all 0.
std::array<uint8_t, 10> CardWorld::Choices() const {
    std::array<uint8_t, 10> b{};
    switch (m_phase) {
    case Phase::Away: break;
    case Phase::Betting: b[kDeal] = b[kPass] = b[kLeave] = 1; break;
    case Phase::Insurance: b[kInsurance] = b[kNoInsurance] = 1; break;
    case Phase::Playing: {
        const Seat& s = m_play[m_seat];
        const Hand& hand = s.hands[m_hand];
        const int32_t gold = OwnGold();
        b[kHit] = b[kStand] = 1;
        const bool two = hand.cards.size() == 2;
        // Doubling and splitting both cost a second stake equal to the hand's bet, hence the gold
        // test. Act repeats these conditions, so the two places must be changed together.
        b[kDouble] = two && gold >= hand.bet;
        // Ranks are compared, not values: two kings may be split, a king and a queen may not. A
        // hand can be split once a round.
        b[kSplit] = two && !s.split && hand.cards[0].rank == hand.cards[1].rank && gold >= hand.bet;
        // Not a button but a number: 1 or 2 for the split hand in play, 0 without a split.
        b[kNote] = s.split ? static_cast<uint8_t>(m_hand + 1) : 0;
        break;
    }
    }
    return b;
}

void CardWorld::SendChoices(ScriptedHost& h) { h.Send(CardChoicesPayload(Choices())); }

// Handles one choice of the player according to the phase. The Away test has to come first,
// because m_seat is then 0 and `own` would be the dealer's entry.
void CardWorld::Act(ScriptedHost& h, int action, int32_t bet) {
    if (m_phase == Phase::Away) return;
    Seat& own = m_play[m_seat];
    // Refuses a choice without changing the round, and repeats the buttons so that the client can
    // choose again.
    const auto notNow = [&] {
        Say(h, "The dealer waits for another choice.");
        SendChoices(h);
    };
    if (m_phase == Phase::Betting) {
        if (action == kActDeal) {
            if (bet < 1) {
                Say(h, "The dealer does not take that bet.");
                SendChoices(h);
            } else if (bet > OwnGold()) {
                Say(h, "You do not have enough gold to bet " + Money(bet) + ".");
                SendChoices(h);
            } else {
                StartRound(h, bet);
            }
        } else if (action == kActPass) {
            Say(h, "You sit out this hand.");
            // Passing starts a round only if someone else sits at the table; otherwise there would
            // be no hand to deal and the buttons are just sent again.
            bool others = false;
            for (int s = 1; s < kCardSeats; ++s) others = others || PlayerAt(m_table, s) >= 0;
            if (others)
                StartRound(h, 0);
            else
                SendChoices(h);
        } else {
            notNow();
        }
        return;
    }
    if (m_phase == Phase::Insurance) {
        if (action == kActInsurance) {
            // Half the bet rounded down, but at least 1: a bet of 5 insures for 2, a bet of 1 for
            // 1. A player who cannot pay goes on uninsured and is not asked again.
            const int32_t stake = std::max<int32_t>(1, own.hands[0].bet / 2);
            if (OwnGold() < stake) {
                Say(h, "You cannot afford the insurance.");
            } else {
                PutOwnGold(OwnGold() - stake);
                m_insurance = stake;
                h.Send(CardGoldPayload(OwnGold()));
            }
            AfterInsurance(h);
        } else if (action == kActNoInsurance) {
            AfterInsurance(h);
        } else {
            notNow();
        }
        return;
    }
    // Playing the own hands.
    Hand& hand = own.hands[m_hand];
    const bool two = hand.cards.size() == 2;
    switch (action) {
    case kActHit:
        // `hand` refers to the Hand that DealTo extends, so the tests below already see the new
        // card.
        DealTo(h, m_seat, m_hand, true);
        // The table shows seven cards a hand at the most.
        if (BlackAxeValue(hand.cards) >= 21 || hand.cards.size() >= kMaxHandCards)
            NextHand(h);
        else
            SendChoices(h);
        break;
    case kActStand: NextHand(h); break;
    case kActDouble:
        // Doubling takes a second stake, draws exactly one card and ends the hand. A bet of 10
        // costs 10 more and becomes 20.
        if (!two || OwnGold() < hand.bet) return notNow();
        PutOwnGold(OwnGold() - hand.bet);
        hand.bet *= 2;
        h.Send(CardGoldPayload(OwnGold()));
        h.Send(
            CardBetPayload(static_cast<uint8_t>(m_seat), static_cast<uint8_t>(m_hand), hand.bet));
        DealTo(h, m_seat, m_hand, true);
        NextHand(h);
        break;
    case kActSplit: {
        if (!two || own.split || hand.cards[0].rank != hand.cards[1].rank || OwnGold() < hand.bet)
            return notNow();
        PutOwnGold(OwnGold() - hand.bet);
        h.Send(CardGoldPayload(OwnGold()));
        // Must be set before the DealTo calls below, which copy the flag into their messages.
        own.split = true;
        // The second card is copied into the new hand before the first hand is cut to one card;
        // the other way round it would be lost.
        own.hands[1] = Hand{{hand.cards[1]}, hand.bet};
        hand.cards.resize(1);
        const uint8_t seat = static_cast<uint8_t>(m_seat);
        // Both remaining cards are announced again as index 0 of their hands, now with the split
        // flag, before each hand gets its second card.
        h.Send(CardDealPayload(seat, 0, 0, 1, 1, 1, hand.cards[0]));
        h.Send(CardDealPayload(seat, 0, 1, 1, 1, 1, own.hands[1].cards[0]));
        h.Send(CardBetPayload(seat, 1, own.hands[1].bet));
        DealTo(h, m_seat, 0, true);
        DealTo(h, m_seat, 1, true);
        m_hand = 0;
        SendChoices(h);
        break;
    }
    default: notNow(); break;
    }
}

// Deals a round; ownBet 0 means the own player sits out. The state of the last round is cleared
// first, so nothing of it reaches the new payout.
void CardWorld::StartRound(ScriptedHost& h, int32_t ownBet) {
    if (m_cardsOnTable) h.Send({0x74});
    m_play = {};
    m_insurance = 0;
    m_hand = 0;
    m_cardsOnTable = true;
    // The first round finds an empty shoe and shuffles here. While stacked cards remain the
    // shuffle is left to Draw.
    if (m_stack.empty() && m_shoe.size() < kReshuffleBelow) Shuffle();
    if (ownBet > 0) {
        PutOwnGold(OwnGold() - ownBet);
        h.Send(CardGoldPayload(OwnGold()));
        m_play[m_seat].playing = true;
        m_play[m_seat].hands[0].bet = ownBet;
        h.Send(CardBetPayload(static_cast<uint8_t>(m_seat), 0, ownBet));
    }
    for (int s = 1; s < kCardSeats; ++s)
        if (PlayerAt(m_table, s) >= 0) {
            m_play[s].playing = true;
            m_play[s].hands[0].bet = kSeatedBet;
            h.Send(CardBetPayload(static_cast<uint8_t>(s), 0, kSeatedBet));
        }
    // Two passes over the seats in order with the dealer last. His first card is the hidden one,
    // so index 0 is the hole card and index 1 the open card that the insurance test reads.
    for (int pass = 0; pass < 2; ++pass) {
        for (int s = 1; s < kCardSeats; ++s)
            if (m_play[s].playing) DealTo(h, s, 0, true);
        DealTo(h, 0, 0, pass == 1);
    }
    const Seat& own = m_play[m_seat];
    // Offered only when the dealer shows an ace and the player is in the round without Black Axe
    // himself. In the other cases play goes straight on.
    if (own.playing && m_play[0].hands[0].cards[1].rank == 0 && !BlackAxe(own.hands[0])) {
        m_phase = Phase::Insurance;
        SendChoices(h);
        return;
    }
    AfterInsurance(h);
}

// Checks the hole card before anyone draws. Dealer's Black Axe settles the round at once, also
// when the open card is a ten and no insurance was offered. Otherwise the player acts, unless he
// sits out or holds Black Axe.
void CardWorld::AfterInsurance(ScriptedHost& h) {
    std::vector<DealtCard> dealer = {m_hole, m_play[0].hands[0].cards[1]};
    if (BlackAxeValue(dealer) == 21) {
        RevealDealer(h);
        Say(h, "The dealer has Black Axe.");
        Settle(h);
        return;
    }
    if (m_insurance > 0) Say(h, "The dealer has no Black Axe: the insurance is lost.");
    m_insurance = 0;
    const Seat& own = m_play[m_seat];
    if (own.playing && !BlackAxe(own.hands[0])) {
        m_phase = Phase::Playing;
        m_hand = 0;
        SendChoices(h);
        return;
    }
    FinishRound(h);
}

// Moves from the first split hand to the second, or ends the round. A second hand that already has
// 21 is not offered for play.
void CardWorld::NextHand(ScriptedHost& h) {
    Seat& own = m_play[m_seat];
    if (own.split && m_hand == 0) {
        m_hand = 1;
        if (BlackAxeValue(own.hands[1].cards) < 21) {
            SendChoices(h);
            return;
        }
    }
    FinishRound(h);
}

// Sends card 0 again, this time open. It runs before the dealer draws, so the count is still that
// of his two cards.
void CardWorld::RevealDealer(ScriptedHost& h) {
    Hand& dealer = m_play[0].hands[0];
    dealer.cards[0] = m_hole;
    h.Send(CardDealPayload(0, 0, 0, 0, 1, static_cast<uint8_t>(dealer.cards.size()), m_hole));
}

// Lets the other players draw to 17, turns the hole card, lets the dealer draw and settles. The
// own hands are finished by now and get no more cards here.
void CardWorld::FinishRound(ScriptedHost& h) {
    bool live = false;
    for (int s = 1; s < kCardSeats; ++s) {
        Seat& seat = m_play[s];
        if (!seat.playing) continue;
        if (s != m_seat)
            while (BlackAxeValue(seat.hands[0].cards) < 17 &&
                   seat.hands[0].cards.size() < kMaxHandCards)
                DealTo(h, s, 0, true);
        // `live` becomes true if some hand neither bust nor won by Black Axe outright. Without one
        // the dealer's total decides nothing, so he keeps his two cards.
        for (int hand = 0; hand < (seat.split ? 2 : 1); ++hand)
            live = live || (BlackAxeValue(seat.hands[hand].cards) <= 21 &&
                            !(BlackAxe(seat.hands[hand]) && !seat.split));
    }
    RevealDealer(h);
    // The dealer draws to 17 while someone still plays against him.
    Hand& dealer = m_play[0].hands[0];
    while (live && BlackAxeValue(dealer.cards) < 17 && dealer.cards.size() < kMaxHandCards)
        DealTo(h, 0, 0, true);
    Settle(h);
}

// Adds up what goes back to the own player and then returns to betting. The seated players'
// results are not worked out, and a player who sat out only gets the buttons.
void CardWorld::Settle(ScriptedHost& h) {
    const Hand& dealer = m_play[0].hands[0];
    const int d = BlackAxeValue(dealer.cards);
    const bool dealerAxe = BlackAxe(dealer);
    const Seat& own = m_play[m_seat];
    if (own.playing) {
        int32_t back = 0;
        std::vector<std::string> lines;
        if (m_insurance > 0 && dealerAxe) {
            // Stake plus double: with a bet of 10 and insurance of 5, 15 come back, which is
            // exactly what was paid in.
            back += 3 * m_insurance;
            lines.push_back("The insurance pays " + Money(2 * m_insurance) + ".");
        }
        for (int i = 0; i < (own.split ? 2 : 1); ++i) {
            const Hand& hand = own.hands[i];
            const int v = BlackAxeValue(hand.cards);
            const bool axe = BlackAxe(hand) && !own.split;
            // The order of the cases matters. A bust comes first, so it loses even if the dealer
            // busts too, and Black Axe is settled before totals because it beats a 21 of three
            // cards.
            if (v > 21) {
                lines.push_back("Bust: the dealer takes your " + Money(hand.bet) + ".");
            } else if (axe && !dealerAxe) {
                // Pays 3 to 2, rounded down: a bet of 10 returns 10 + 15 = 25, a bet of 5 returns
                // 5 + 7 = 12.
                back += hand.bet + hand.bet * 3 / 2;
                lines.push_back("Black Axe! You win " + Money(hand.bet * 3 / 2) + ".");
            } else if (axe && dealerAxe) {
                back += hand.bet;
                lines.push_back("Both hold Black Axe: your " + Money(hand.bet) + " come back.");
            } else if (dealerAxe) {
                lines.push_back("The dealer's Black Axe takes your " + Money(hand.bet) + ".");
            } else if (d > 21 || v > d) {
                back += 2 * hand.bet;
                lines.push_back((d > 21 ? "The dealer busts: you win " : "You win ") +
                                Money(hand.bet) + ".");
            } else if (v == d) {
                back += hand.bet;
                lines.push_back("Push: your " + Money(hand.bet) + " come back.");
            } else {
                lines.push_back("The dealer wins with " + std::to_string(d) + ".");
            }
        }
        PutOwnGold(OwnGold() + back);
        h.Send(CardGoldPayload(OwnGold()));
        for (const std::string& line : lines) Say(h, line);
    }
    m_insurance = 0;
    m_phase = Phase::Betting;
    SendChoices(h);
}

} // namespace host
