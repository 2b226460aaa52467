#pragma once
// The card game on the scripted host: a lobby of 30 "Black Axe" tables with the players of the
// settings, and a dealer who plays every round with the own player and the players seated at the
// same table: bets, deals from a seeded shoe, insurance, hits, doubles, splits, passes and the
// payouts. Messages are built byte by byte, independently of the client's records.
//
// Settings lines (see host/host_settings.h):
//   card-player = NAME [, TABLE, SEAT [, GENDER, PORTRAIT]]   a player seated at TABLE (0..29) in
//                                                             SEAT (1..5), or waiting in the lobby
//   card-seed = N                                             the seed of the shuffled shoe

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/scripted_host.h"

namespace host {

class CharWorld;

inline constexpr int kCardTables = 30;
inline constexpr int kCardSeats = 6; // seat 0 is the dealer's

// suit 0 axes .. 3 flasks; rank 0 ace, 1..8 the cards 2..9, 9 ten, 10 jack, 11 queen, 12 king.
struct DealtCard {
    uint8_t suit = 0;
    uint8_t rank = 0;
    bool operator==(const DealtCard&) const = default;
};

struct CardPlayer {
    std::string name;
    int table = -1; // -1: waiting in the lobby
    int seat = 0;   // 1..5 at a table
    uint8_t gender = 0, portrait = 0;
};

struct CardSettings {
    std::vector<CardPlayer> players;
    uint32_t seed = 1;
};

// True for the card game's keys; then `problem` is empty when the line was taken, else what is
// wrong with it.
bool ParseCardSetting(std::string_view key, std::string_view value, CardSettings& settings,
                      std::string& problem);

// The value of a hand: aces 11 or 1, pictures 10.
int BlackAxeValue(const std::vector<DealtCard>& cards);

// The host's messages of the card game.
std::vector<uint8_t> CardLobbyEnterPayload(uint16_t ident, std::string_view name);
std::vector<uint8_t> CardLobbyLeavePayload(uint16_t ident);
std::vector<uint8_t> CardTableJoinAnswer(uint8_t result, uint8_t seat);
std::vector<uint8_t> CardSeatTakenPayload(uint16_t ident, uint16_t table, uint8_t seat,
                                          uint8_t full, std::string_view name);
std::vector<uint8_t> CardSeatFreedPayload(uint16_t ident, uint16_t table, uint8_t seat,
                                          uint8_t full);
std::vector<uint8_t> CardTableSitPayload(uint8_t seat, uint8_t portrait, uint8_t gender,
                                         uint8_t extra, std::string_view name);
std::vector<uint8_t> CardTableExitPayload(uint8_t seat);
std::vector<uint8_t> CardChoicesPayload(const std::array<uint8_t, 10>& buttons);
std::vector<uint8_t> CardGoldPayload(int32_t gold);
std::vector<uint8_t> CardBetPayload(uint8_t seat, uint8_t hand, int32_t bet);
std::vector<uint8_t> CardDealPayload(uint8_t seat, uint8_t index, uint8_t hand, uint8_t split,
                                     uint8_t faceUp, uint8_t count, DealtCard card);

class CardWorld {
public:
    // ownIdent: the own player's index of the login answer (the seated players get others).
    explicit CardWorld(CardSettings settings = {}, uint16_t ownIdent = 1);

    // Without a character world the own player is "Player" with this gold.
    void SetGold(int32_t gold);
    int32_t Gold() const;
    // Cards dealt before the shuffled shoe, in this order (the dealer's hole card included).
    void StackShoe(std::vector<DealtCard> cards);
    // What the client asked for, in order: "lobby enter", "lobby leave", "join T",
    // "leave table", "action A BET".
    std::vector<std::string> Requests() const;
    // The idents the seated and waiting players got, in settings order.
    std::vector<uint16_t> PlayerIdents() const;

    // The handlers of CardLobbyEnter, CardLobbyLeave, CardTableJoin, CardTableLeave and
    // CardAction. With `chars`, the own player is its last selected character, whose gold the
    // game takes and pays.
    void Install(ScriptedHost& host, CharWorld* chars = nullptr);
    // The same for a world that the handlers keep alive.
    static void InstallOwned(ScriptedHost& host, std::shared_ptr<CardWorld> world,
                             CharWorld* chars);
    // A started test host (StartTestHost) with the basic world, `chars` and this game
    // installed; null when none could be bound.
    std::unique_ptr<ScriptedHost> StartTestHostWith(std::string_view name, CharWorld& chars);

private:
    struct Hand {
        std::vector<DealtCard> cards;
        int32_t bet = 0;
    };
    struct Seat {
        bool playing = false;
        bool split = false;
        std::array<Hand, 2> hands;
    };
    enum class Phase { Away, Betting, Insurance, Playing };

    void InstallOn(ScriptedHost& host, CharWorld* chars, std::shared_ptr<CardWorld> keep);
    void Note(std::string request);
    // Everything below runs with m_mutex held.
    std::string OwnName() const;
    int32_t OwnGold() const;
    void PutOwnGold(int32_t gold);
    int PlayerAt(int table, int seat) const; // index into the settings' players, or -1
    bool TableFull(int table) const;
    void EnterLobby(ScriptedHost& h);
    void Join(ScriptedHost& h, int table);
    void Leave();
    void Act(ScriptedHost& h, int action, int32_t bet);

    DealtCard Draw();
    void Shuffle();
    void DealTo(ScriptedHost& h, int seat, int hand, bool faceUp);
    void StartRound(ScriptedHost& h, int32_t ownBet);
    void AfterInsurance(ScriptedHost& h);
    void NextHand(ScriptedHost& h);
    void FinishRound(ScriptedHost& h);
    void RevealDealer(ScriptedHost& h);
    void Settle(ScriptedHost& h);
    std::array<uint8_t, 10> Choices() const;
    void SendChoices(ScriptedHost& h);
    void Say(ScriptedHost& h, const std::string& text);
    bool BlackAxe(const Hand& hand) const;

    mutable std::mutex m_mutex;
    CardSettings m_settings;
    uint16_t m_ownIdent;
    std::vector<uint16_t> m_idents;
    CharWorld* m_chars = nullptr;
    int32_t m_gold = 500;
    std::vector<std::string> m_requests;

    std::vector<DealtCard> m_stack;
    std::vector<DealtCard> m_shoe;
    uint64_t m_random;

    Phase m_phase = Phase::Away;
    int m_table = -1, m_seat = 0;
    std::array<Seat, kCardSeats> m_play;
    DealtCard m_hole;
    int m_hand = 0; // the own hand being played
    int32_t m_insurance = 0;
    bool m_cardsOnTable = false;
};

} // namespace host
