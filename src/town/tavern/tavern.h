#pragma once
// The taverns: their ids, pictures and signs, entry with the host's consent, the patrons as
// framed name labels at their seats, the barkeep, the sign, the bard with his song menu
// (g_songMenuOpen, common/program.h), seat changes and leaving; and the tavern state the per-frame
// work shares (drunkenness, the ordered drink and its timer, the Strange Tavern's palette
// cycling).

#include <array>
#include <cstdint>

#include "common/program.h"
#include "toolkit/util/util.h"

// The taverns the town's hot spots lead to (the argument of TavEntry).
enum : int {
    TAVERN_GOLDEN_SKULL = 0,
    TAVERN_ROUGHHOUSE = 1,
    TAVERN_CASTLE_CREEP = 2,
    TAVERN_STRANGE = 3,
    TAVERN_COMMON_ROOM = 4,
    TAVERN_NOBLES_PARLOR = 9,
};

// The current tavern's picture (GEN.RES) and sign text; the Golden Skull's at start.
extern const char* g_tavernPicture;
extern const char* g_tavernText;
inline constexpr const char* kWaywardTavernPicture = "TAV4.PCX";
inline constexpr const char* kWaywardTavernText =
    "The Wayward Tavern: This tavern is property of the Morvandel Crown. Established in the year "
    "1998.";

extern int32_t g_drunkenness;
extern int32_t g_drinkOrdered;
// The Strange Tavern's palette cycling: set when its entry is asked for, cleared on leaving.
extern int32_t g_paletteCycling;
// The drink delay, shared by the barkeep and the per-frame delivery; armed at start.
extern ClockPair g_drinkTimer;
// The bard will not be asked again before it elapses.
extern ClockPair g_bardTimer;

constexpr int kTavernSeats = 26;
constexpr int kTavernSongs = 5;

#pragma pack(push, 1)
// One seat of the host's block (29 bytes).
struct TavernSeatState {
    int16_t playerIndex; // -1 empty
    uint8_t classCode;   // the label's colour by GetNameColor
    uint8_t byte3;
    uint8_t frameFlag; // label frame 201 when not 0, else 200
    uint8_t bytes5[5];
    uint8_t bytes10[2];
    char name[17]; // 16 characters and a NUL
};
// The host's tavern configuration (775 bytes), kept as it arrives.
struct TavCfgBlk {
    int8_t seatCount; // seats in use, 0 to 26
    char tavernName[20];
    TavernSeatState seats[kTavernSeats];
};
#pragma pack(pop)
static_assert(sizeof(TavernSeatState) == 29);
static_assert(sizeof(TavCfgBlk) == 775);

// What is drawn: per seat the player index and the name the labels show.
struct TavernShownSeat {
    int16_t playerIndex;
    char name[17];
};
struct TavernShown {
    int32_t seatCount;
    char tavernName[21];
    std::array<TavernShownSeat, kTavernSeats> seats;
};

extern TavCfgBlk g_tavernBlock;
extern TavernShown g_tavernShown;
extern int16_t g_ownTavSeat;

// Where a seat is: its click box (edges included), the label anchor, the leader line (none when
// lineX1 is 0) and how the label stands to the anchor (0 ends 11 pixels left of it, 1 starts at
// it, 2 is centred on it).
struct TavernSeat {
    int16_t x1, y1, x2, y2;
    int16_t labelX, labelY;
    int16_t lineX1, lineY1, lineX2, lineY2;
    int16_t align;
    int16_t unused1, unused2;
};
extern const std::array<TavernSeat, kTavernSeats> g_tavernSeats;

// A label as it stands on the screen: erasing takes back exactly this box.
struct PatronLabel {
    int32_t drawn;
    int16_t playerIndex;
    char name[17];
    int32_t x, y, width, height;
};
extern std::array<PatronLabel, kTavernSeats> g_patronLabels;

struct TavernSong {
    const char* title;
    const char* file;
};
extern const std::array<TavernSong, kTavernSongs> g_tavernSongs;

extern int32_t g_songChoice;

// Asks the host to let the player into a tavern (one of the ids above); the switch waits for its
// answer, with clicks blocked.
void RequestTavernEntry(int tavern);

// Screen 1, called by the screen change with the tavern already current.
void EnterTavern();
// A click on the tavern; 1 when the player left (the caller goes back).
int TavernClick(int x, int y);

void OpenSongMenu();
void SongMenuMouseMove(int x, int y);
// cancel 0 plays the chosen song, 1 lets it be.
void CloseSongMenu(int cancel);

// Brings the labels from what is drawn to what the host said, while the tavern is shown.
void RedrawPatrons();
void DrawPatronLabel(int seat, const char* name, int colour, int frameFlag);
void ErasePatronLabel(int seat);
void DrawNameLabel(const char* text, int x, int y, int colour, int frameFlag);
void DrawStippleShadow(int x1, int x2, int y1, int y2);
// The left column of a seat's label of that text width.
int PatronLabelX(int seat, int width);
int FindPatronSeat(int x, int y);
bool IsOnBarkeep(int x, int y);
bool IsOnTavernSign(int x, int y);
bool IsOnBard(int x, int y);
bool IsOnTavernExit(int x, int y);

// A dungeon script's way into the Wayward Tavern: leaves the level and asks for the entry.
int EnterWaywardTavern(int number);

// The host's tavern messages (RegisterTavernHostMessages claims them).
void RegisterTavernHostMessages();
void HandleTavSong(const uint8_t* payload, int length);
void HandleResTavEntry(const uint8_t* payload, int length);
void HandleTavCfgBlk(const uint8_t* payload, int length);
void HandleResTavSeat(const uint8_t* payload, int length);
void HandleTavSit(const uint8_t* payload, int length);
void HandleTavMove(const uint8_t* payload, int length);
void HandleTavExit(const uint8_t* payload, int length);
