#pragma once
// The card game of the gambling hall: the lobby of "Black Axe" tables (screen 23) and the table
// itself (screen 21). The host deals, decides and pays; the client draws what the host sends and
// sends the player's choices.

#include <array>
#include <cstdint>
#include <string>

// ---- The table -------------------------------------------------------------------------------

constexpr int kCardSeats = 6; // seat 0 is the dealer's, 1..5 the players'
constexpr int kCardsPerHand = 7;

// suit 0 axes, 1 coins, 2 helms, 3 flasks; rank 0 ace, 1..8 the cards 2..9, 9 ten, 10 jack,
// 11 queen, 12 king.
struct Card {
    uint8_t suit;
    uint8_t rank;
};
static_assert(sizeof(Card) == 2);

struct CardSeat {
    int32_t occupied;
    int32_t portrait;
    int32_t gender; // 0 male
    int32_t extra;  // kept from the host, not shown
    char name[20];  // at most 19 characters
};

struct CardHand {
    int32_t active;
    int32_t count0, count1; // cards in the first and in the second (split) hand
    int32_t bet0, bet1;
    std::array<int32_t, kCardsPerHand> faceUp0, faceUp1;
    int32_t total0, total1; // the value of each hand, 0 while unknown
    int32_t split;          // nonzero: the seat plays two hands
    std::array<Card, kCardsPerHand> cards0, cards1;
};

extern std::array<CardSeat, kCardSeats> g_cardSeats;
extern std::array<CardHand, kCardSeats> g_cardHands;

// The choices the host enables for the own seat, in this order.
enum : int {
    CARD_BUTTON_DEAL = 0,
    CARD_BUTTON_HIT = 1,
    CARD_BUTTON_STAND = 2,
    CARD_BUTTON_INSURANCE = 3,
    CARD_BUTTON_NO_INSURANCE = 4,
    CARD_BUTTON_DOUBLE = 5,
    CARD_BUTTON_SPLIT = 6,
    CARD_BUTTON_LEAVE = 7,
    CARD_BUTTON_PASS = 8,
    CARD_SPLIT_NOTE = 9, // 0 none, 1 top hand, 2 bottom hand
};
extern std::array<uint8_t, 10> g_cardButtons;
extern int32_t g_cardMySeat;
// The bet for the next deal: 2 to 30 in steps of 2, 10 at start, kept for the whole run.
extern int32_t g_cardNextBet;

// Top-left corner of a seat's 130 x 239 panel.
struct CardPanelPlace {
    int x, y;
};
CardPanelPlace CardSeatPlace(int seat);

void CardTableScreenInit();
void CardTableClick(int x, int y);
int CardHandValue(int seat, int hand);
void CardClearHands();
void CardClearSeat(int seat);
void CardSetSeatPlayer(int seat, const char* name, int portrait, int gender, int extra);
void CardSetHandCard(int seat, int index, int faceUp, Card card, int hand);
// The hand count line of a seat ("Hand Count: 17", "Hand Count: BA!/Bust").
std::string CardHandCountText(int seat);
const char* CardRankText(int rank);      // "" outside 0..12
const char* CardSplitNoteText(int note); // "" for none or an unknown note

void DrawCardSeat(int seat, int paste);
void DrawCardSeats(int paste);
void DrawCardHands(int seat);
void DrawCardGold(int paste);
void DrawCardBet(int seat, int paste);
void DrawCardButtons(int paste);
void DrawCardBetBox(int paste);
// The portrait with its upper-left corner at (x, y), inside a bevel box one pixel around its
// 61 x 57 place.
void DrawCardPortrait(int portrait, int gender, int x, int y);
// A card whose top-left is (x, y): its lower-left corner lies 80 pixels below y.
void DrawCardFace(int x, int y);
void DrawCardBack(int x, int y);
void DrawCardRank(int x, int y, int rank);
void DrawCardSuit(int x, int y, int suit);
// 1 when all six pictures were loaded; otherwise the program is ending.
int LoadCardPictures();
void FreeCardPictures();
bool CardPicturesLoaded();

// ---- The lobby -------------------------------------------------------------------------------

constexpr int kCardTableCount = 30;
constexpr int kCardTablesListed = 11;
constexpr int kCardLobbyPlayers = 210;
constexpr int kCardLobbyRowsShown = 7;
constexpr uint16_t kCardFreeSeat = 0xFFFF;

struct CardTable {
    struct Seat {
        uint16_t ident; // the player's index on the host; kCardFreeSeat for a free seat
        char name[20];  // at most 19 characters
    };
    std::array<Seat, kCardSeats> seats; // seat 0 is the dealer's and is never listed
    int32_t full;
};

struct CardLobbyPlayer {
    char name[20]; // at most 19 characters
    int32_t present;
};

extern std::array<CardTable, kCardTableCount> g_cardTables;
extern std::array<CardLobbyPlayer, kCardLobbyPlayers> g_cardLobbyPlayers;
extern int32_t g_cardLobbyCount;
// The first and the last ident drawn in the player list (0 and 209 while fewer than seven are).
extern int32_t g_cardLobbyFirstDrawn;
extern int32_t g_cardLobbyLastDrawn;
extern int32_t g_cardSelectedTable; // -1 none
extern int32_t g_cardSeatRequestPending;

void CardLobbyScreenInit();
void CardClearTables();
void CardClearLobbyPlayers();
void CardSeatTaken(int ident, int table, int seat, const char* name, int full, int paste);
void CardSeatFreed(int ident, int table, int seat, int full, int paste);
void CardLobbyPlayerJoined(int ident, const char* name, int paste);
void CardLobbyPlayerLeft(int ident, int paste);
void CardSelectTableRow(int x, int y);
// The names column of a table row: the taken player seats joined by ", ", or the empty text.
std::string CardTableRowNames(int table);
void DrawCardTableList(int paste);
void DrawCardLobbyPlayers(int paste);

// ---- Host messages ---------------------------------------------------------------------------

// Claims the lobby's and the table's messages (0x68 to 0x6C, 0x6E to 0x74).
void RegisterCardsHostMessages();

void HandleCardLobbyEnter(const uint8_t* payload, int length);
void HandleCardLobbyLeave(const uint8_t* payload, int length);
void HandleResCardTableJoin(const uint8_t* payload, int length);
void HandleCardLobbySeatTaken(const uint8_t* payload, int length);
void HandleCardLobbySeatFreed(const uint8_t* payload, int length);
void HandleCardTableSit(const uint8_t* payload, int length);
void HandleCardTableExit(const uint8_t* payload, int length);
void HandleCardChoices(const uint8_t* payload, int length);
void HandleCardGold(const uint8_t* payload, int length);
void HandleCardBet(const uint8_t* payload, int length);
void HandleCardDeal(const uint8_t* payload, int length);
void HandleCardRound(const uint8_t* payload, int length);
