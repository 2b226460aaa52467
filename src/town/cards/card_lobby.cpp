// The card lobby, screen 23: the "Black Axe" tables with the players seated at them, the players
// waiting in the lobby, and the request for a seat.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "common/screens.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "town/cards/card_text.h"
#include "town/cards/cards.h"

std::array<CardTable, kCardTableCount> g_cardTables{};
std::array<CardLobbyPlayer, kCardLobbyPlayers> g_cardLobbyPlayers{};
int32_t g_cardLobbyCount = 0;
int32_t g_cardLobbyFirstDrawn = 0;
// Joins and departures above this ident leave the panel as it is; a list with free rows sets it to
// the highest ident, so that each change redraws.
int32_t g_cardLobbyLastDrawn = 0;
// Row of the list, which is also the table's index; -1 while none is chosen.
int32_t g_cardSelectedTable = -1;
// Cleared by the host's answer, whether it grants the seat or refuses it.
int32_t g_cardSeatRequestPending = 0;

namespace {

using cards::CopyName;
using cards::NameOf;
using cards::Print;
using cards::PrintCentred;

constexpr int kLineColour = 243;
constexpr int kTextColour = 251;
constexpr int kSelectedColour = 255;
// The table list: rows 18 pixels apart below y 61, over x 3..586.
constexpr int kListLeft = 3, kListRight = 586, kListTop = 62, kListBottom = 264;
constexpr int kRowTop = 61, kRowHeight = 18;
constexpr int kNamesLeft = 69, kNamesRight = 533; // short of the "Full?" column
// The player list.
constexpr int kPlayersLeft = 3, kPlayersRight = 276, kPlayersTop = 336, kPlayersBottom = 476;

void Line(int x1, int y1, int x2, int y2) {
    fg_move(x1, y1);
    fg_draw(x2, y2);
}

// Keeps idents, tables and seats from the host within array bounds; seat 0 passes too.
bool ValidPlace(int ident, int table, int seat) {
    return ident >= 0 && ident < kCardLobbyPlayers && table >= 0 && table < kCardTableCount &&
           seat >= 0 && seat < kCardSeats;
}

void DrawColumnLines(int top, int bottom) {
    fg_setcolor(kLineColour);
    for (int x : {32, 64, 536}) Line(x, top, x, bottom);
}

} // namespace

// ---- Data ------------------------------------------------------------------------------------

void CardClearTables() {
    for (CardTable& t : g_cardTables) {
        for (CardTable::Seat& s : t.seats) s = {kCardFreeSeat, {}};
        t.full = 0;
    }
    g_cardSelectedTable = -1;
}

void CardClearLobbyPlayers() {
    for (CardLobbyPlayer& p : g_cardLobbyPlayers) p = CardLobbyPlayer{};
    g_cardLobbyCount = 0;
    g_cardLobbyFirstDrawn = 0;
    g_cardLobbyLastDrawn = 0;
}

void CardSeatTaken(int ident, int table, int seat, const char* name, int full, int paste) {
    if (!ValidPlace(ident, table, seat)) return;
    CardTable::Seat& s = g_cardTables[table].seats[seat];
    // Any holder counts, even the same ident sent twice: the local tables have to follow the
    // host's step by step, and a mismatch ends the game.
    if (s.ident != kCardFreeSeat) {
        QuitGameWith("BA Card Table seat double usage error.");
        return;
    }
    s.ident = static_cast<uint16_t>(ident);
    CopyName(s.name, name);
    // The flag is the host's word, not worked out from the seats here.
    g_cardTables[table].full = full;
    if (paste && table < kCardTablesListed) DrawCardTableList(1);
}

void CardSeatFreed(int ident, int table, int seat, int full, int paste) {
    if (!ValidPlace(ident, table, seat)) return;
    CardTable::Seat& s = g_cardTables[table].seats[seat];
    // Fails for a seat that is already free as well as for one held by another ident.
    if (s.ident != ident) {
        QuitGameWith("BA Card Table seat usage conflict type #1.");
        return;
    }
    s = {kCardFreeSeat, {}};
    g_cardTables[table].full = full;
    if (paste && table < kCardTablesListed) DrawCardTableList(1);
}

// The list shows the first seven present players in ident order: a change at or before the
// last one drawn changes what it shows (a newcomer ahead of the first drawn pushes the last out).
void CardLobbyPlayerJoined(int ident, const char* name, int paste) {
    if (ident < 0 || ident >= kCardLobbyPlayers) return;
    CardLobbyPlayer& p = g_cardLobbyPlayers[ident];
    // A repeated join only refreshes the name, so the count stays right.
    if (!p.present) ++g_cardLobbyCount;
    p.present = 1;
    CopyName(p.name, name);
    // With seven rows filled up to ident 40, a join at 12 redraws and one at 55 does not.
    if (paste && ident <= g_cardLobbyLastDrawn) DrawCardLobbyPlayers(1);
}

void CardLobbyPlayerLeft(int ident, int paste) {
    if (ident < 0 || ident >= kCardLobbyPlayers) return;
    CardLobbyPlayer& p = g_cardLobbyPlayers[ident];
    // A departure of someone not present must not lower the count.
    if (p.present) --g_cardLobbyCount;
    p = CardLobbyPlayer{};
    if (paste && ident <= g_cardLobbyLastDrawn) DrawCardLobbyPlayers(1);
}

std::string CardTableRowNames(int table) {
    if (table < 0 || table >= kCardTableCount) return {};
    std::string names;
    // Seat 0 is the dealer's and is not listed.
    for (int seat = 1; seat < kCardSeats; ++seat) {
        const CardTable::Seat& s = g_cardTables[table].seats[seat];
        if (s.ident == kCardFreeSeat) continue;
        // The separator goes before each name but the first, so free seats in between leave no
        // stray comma: seats 2 and 5 taken give two names and one comma.
        if (!names.empty()) names += ", ";
        names += NameOf(s.name);
    }
    return names.empty() ? "-  Table Empty  -" : names;
}

void CardSelectTableRow(int /*x*/, int y) {
    // Needed before the division, which rounds toward zero: y 60 would give row 0. From here on y
    // 61..78 is row 0 and y 79 starts row 1.
    if (y < kRowTop) return;
    const int row = (y - kRowTop) / kRowHeight;
    if (row >= kCardTablesListed || row == g_cardSelectedTable) return;
    g_cardSelectedTable = row;
    DrawCardTableList(1);
}

// ---- Drawing ---------------------------------------------------------------------------------

void DrawCardTableList(int paste) {
    // Each path passes RestoreChatEntry below, since the only return comes after it; keep the two
    // paired.
    HideChatEntry();
    // Takes the lower left corner and a size; both edges count, hence the + 1: 584 by 203 pixels.
    RestoreScreenRect(kListLeft, kListBottom, kListRight - kListLeft + 1,
                      kListBottom - kListTop + 1);
    // The saved screen was taken before these lines were drawn, so restoring it wiped them.
    DrawColumnLines(kListTop, kListBottom);
    int clipMinX, clipMaxX, clipMinY, clipMaxY;
    fg_getclip(&clipMinX, &clipMaxX, &clipMinY, &clipMaxY);
    for (int i = 0; i < kCardTablesListed; ++i) {
        // Row 0 covers y 61..78: text at 76, rule at 78, marker centred at 69.
        const int base = 76 + kRowHeight * i;
        fg_setcolor(kLineColour);
        Line(kListLeft, 78 + kRowHeight * i, kListRight, 78 + kRowHeight * i);
        const bool selected = i == g_cardSelectedTable;
        const int colour = selected ? kSelectedColour : kTextColour;
        if (selected) {
            fg_setcolor(kSelectedColour);
            fg_move(15, 69 + kRowHeight * i);
            fg_circlef(5);
        }
        Print(g_fontSmall, 37, base, colour, std::to_string(i));
        // Five long names would run into the next column.
        fg_setclip(kNamesLeft, kNamesRight, clipMinY, clipMaxY);
        Print(g_fontSmall, kNamesLeft, base, colour, CardTableRowNames(i));
        // The last column lies right of kNamesRight and would be cut off under the names' clip.
        fg_setclip(clipMinX, clipMaxX, clipMinY, clipMaxY);
        PrintCentred(g_fontSmall, 561, base, colour, g_cardTables[i].full ? "YES" : "NO");
    }
    RestoreChatEntry();
    if (!paste) return;
    QueueClippedRect(kListLeft, kListRight, kListTop, kListBottom);
    FlushBlitList();
}

void DrawCardLobbyPlayers(int paste) {
    RestoreScreenRect(kPlayersLeft, kPlayersBottom, kPlayersRight - kPlayersLeft + 1,
                      kPlayersBottom - kPlayersTop + 1);
    int row = 0, first = 0, last = 0;
    for (int ident = 0; ident < kCardLobbyPlayers && row < kCardLobbyRowsShown; ++ident) {
        const CardLobbyPlayer& p = g_cardLobbyPlayers[ident];
        if (!p.present) continue;
        fg_setcolor(kLineColour);
        Line(kPlayersLeft, 353 + kRowHeight * row, 275, 353 + kRowHeight * row);
        Print(g_fontSmall, 5, 349 + kRowHeight * row, kTextColour, NameOf(p.name));
        if (row == 0) first = ident;
        last = ident;
        ++row;
    }
    // A free row means that a newcomer with any ident would show, so the whole ident range counts
    // as drawn.
    if (row < kCardLobbyRowsShown) {
        first = 0;
        last = kCardLobbyPlayers - 1;
    }
    g_cardLobbyFirstDrawn = first;
    g_cardLobbyLastDrawn = last;
    if (!paste) return;
    QueueClippedRect(kPlayersLeft, kPlayersRight, kPlayersTop, kPlayersBottom);
    FlushBlitList();
}

// ---- The screen ------------------------------------------------------------------------------

void CardLobbyScreenInit() {
    // Seats kept from an earlier visit would make CardSeatTaken end the game once the host reports
    // them again, so both arrays are emptied before the lobby is entered.
    CardClearLobbyPlayers();
    CardClearTables();
    MVDUCardLobbyEnter();
    ShowPcxResource("SWBK.PCX", 9, g_cardsArchive);
    // Saved with the background alone: the two lists restore from it, and text drawn earlier would
    // stay behind each new list.
    SaveScreen();
    DrawColumnLines(38, 266);
    Print(g_fontSmall, 10, 328, kTextColour, "Players In Lobby");
    Print(g_fontSmall, 44, 55, kTextColour, "#");
    Print(g_fontSmall, 72, 55, kTextColour, "Players At Table");
    Print(g_fontSmall, 548, 55, kTextColour, "Full?");
    DrawBevelBoxDefault(1, 638, 1, 38);
    DrawVGrooveDefault(38, 479, 1);
    DrawVGrooveDefault(38, 479, 638);
    DrawVGrooveDefault(38, 266, 588);
    DrawVGrooveDefault(266, 478, 314);
    DrawVGrooveDefault(266, 312, 157);
    DrawVGrooveDefault(334, 478, 277);
    DrawHGrooveDefault(1, 638, 266);
    DrawHGrooveDefault(1, 638, 478);
    DrawHGrooveDefault(1, 588, 60);
    DrawHGrooveDefault(1, 314, 312);
    DrawHGrooveDefault(1, 314, 334);
    Print(g_fontLarge, 5, 33, kTextColour, "Black Axe Tables (10 Total)");
    PrintCentred(g_fontLarge, 78, 302, kTextColour, "Go To Table");
    PrintCentred(g_fontLarge, 235, 302, kTextColour, "Exit Lobby");
    // With no one present this widens the drawn range to all idents, so the first arrival redraws
    // the panel.
    DrawCardLobbyPlayers(0);
    if (g_ownPlayerIndex >= 0 && g_ownPlayerIndex < kCardLobbyPlayers) {
        // One byte longer than the field and zeroed, so a name that fills the field still ends in
        // a null.
        char name[sizeof g_ownChar.name + 1] = {};
        std::memcpy(name, g_ownChar.name, sizeof g_ownChar.name);
        CardLobbyPlayerJoined(g_ownPlayerIndex, name, 0);
    }
    DrawCardTableList(0);
}

// ---- Host messages ---------------------------------------------------------------------------
// The lobby's messages are handled on the lobby screen only; the answer to a seat request on
// any screen. A table, seat or ident outside the lobby's arrays drops the message.

void HandleCardLobbyEnter(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_LOBBY) return;
    const int ident = ReadU16LE(p + 1);
    if (ident >= kCardLobbyPlayers) return;
    // The twenty name bytes need not carry a terminator; the 21st supplies it.
    char name[21] = {};
    std::memcpy(name, p + 3, 20);
    CardLobbyPlayerJoined(ident, name, 1);
}

void HandleCardLobbyLeave(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_LOBBY) return;
    const int ident = ReadU16LE(p + 1);
    if (ident >= kCardLobbyPlayers) return;
    CardLobbyPlayerLeft(ident, 1);
}

void HandleResCardTableJoin(const uint8_t* p, int /*length*/) {
    // Comes before the checks, so a refusal ends the request too.
    g_cardSeatRequestPending = 0;
    const int seat = p[2];
    // A seat the table does not have is no seat.
    if (p[1] == 0 || seat < 1 || seat >= kCardSeats) {
        ShowGameMessage("Sorry, that table has become full. Please try another table.", 251);
        return;
    }
    // Set before the switch: CardTableScreenInit seats the player's own character by it.
    g_cardMySeat = seat;
    TextWindow* window = g_textWindow;
    // The global is emptied first, so nothing reached from the deletion or the next screen finds
    // the old window.
    g_textWindow = nullptr;
    DeleteTextWindow(window);
    SwitchScreen(SCR_CARD_TABLE);
}

void HandleCardLobbySeatTaken(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_LOBBY) return;
    // The ident is in bytes 1..2, the table in 3..4, the seat in 5, the full flag in 6 and the
    // name in 7..26.
    const int ident = ReadU16LE(p + 1), table = ReadU16LE(p + 3), seat = p[5];
    if (!ValidPlace(ident, table, seat)) return;
    char name[21] = {};
    std::memcpy(name, p + 7, 20);
    CardSeatTaken(ident, table, seat, name, p[6], 1);
}

void HandleCardLobbySeatFreed(const uint8_t* p, int /*length*/) {
    if (g_currentScreen != SCR_CARD_LOBBY) return;
    const int ident = ReadU16LE(p + 1), table = ReadU16LE(p + 3), seat = p[5];
    // CardSeatFreed checks this again; here it also keeps a dropped message from showing the
    // notice below.
    if (!ValidPlace(ident, table, seat)) return;
    ShowGameMessage("Processing Remove Player", 255);
    CardSeatFreed(ident, table, seat, p[6], 1);
}
