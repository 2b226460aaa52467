/*
 * Keeps the tavern room on the screen: a picture with clickable places, a name label for each
 * seated patron, and the bard's song menu. Host messages write the seats into g_tavernBlock;
 * RedrawPatrons compares that with g_tavernShown and the labels already drawn, erases what no
 * longer fits and draws the rest. Erasing copies back the screen that EnterTavern saved, so that
 * copy must hold no labels. Entry takes two steps: a request marks the screen switch as pending,
 * then the host admits or refuses. While the song menu is open, redraws wait until it closes.
 */
#include "town/tavern/tavern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "common/program.h"
#include "common/screens.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "town/chars/char_card.h"
#include "world/dungeon/dungeon.h"

const char* g_tavernPicture = "TAV1.PCX";
const char* g_tavernText = "The Golden Skull Tavern: This tavern is property of the Morvandel "
                           "Crown. Established in the year 1996.";
int32_t g_drunkenness = 0;
int32_t g_drinkOrdered = 0;
int32_t g_paletteCycling = 0;
ClockPair g_drinkTimer{1, 0};
ClockPair g_bardTimer{1, 0};

// The seats as the host last described them. RedrawPatrons carries changes over to g_tavernShown,
// so a message that arrives when nothing can be drawn is not lost.
TavCfgBlk g_tavernBlock{};
TavernShown g_tavernShown{};
int16_t g_ownTavSeat = -1;
// What is drawn now, with the box and the name it was drawn with, so a label can be erased after
// its seat has changed.
std::array<PatronLabel, kTavernSeats> g_patronLabels{};
int32_t g_songChoice = 0;

// clang-format off
const std::array<TavernSeat, kTavernSeats> g_tavernSeats{{
    {233, 76, 296, 106, 280, 31, 278, 48, 272, 89, 1, 0, 0},
    {51, 141, 87, 209, 6, 31, 6, 56, 72, 163, 1, 0, 0},
    {90, 147, 123, 210, 43, 59, 43, 84, 103, 168, 1, 0, 0},
    {131, 147, 170, 211, 77, 87, 77, 112, 147, 166, 1, 0, 0},
    {172, 144, 208, 205, 173, 178, 173, 178, 193, 168, 0, 0, 0},
    {214, 147, 246, 211, 194, 114, 194, 140, 229, 164, 2, 0, 0},
    {249, 147, 283, 214, 267, 205, 267, 205, 265, 171, 0, 0, 0},
    {286, 147, 318, 210, 285, 87, 285, 112, 301, 167, 1, 0, 0},
    {321, 146, 353, 209, 354, 177, 354, 176, 339, 167, 2, 0, 0},
    {366, 149, 394, 217, 381, 114, 381, 140, 378, 164, 2, 0, 0},
    {397, 148, 439, 214, 472, 204, 472, 204, 422, 165, 0, 0, 0},
    {455, 120, 491, 181, 486, 59, 486, 84, 477, 135, 0, 0, 0},
    {99, 226, 149, 270, 94, 232, 0, 0, 0, 0, 2, 0, 0},
    {99, 276, 148, 328, 94, 259, 93, 285, 126, 296, 2, 0, 0},
    {79, 312, 129, 345, 87, 313, 0, 0, 0, 0, 2, 0, 0},
    {83, 360, 131, 394, 92, 367, 0, 0, 0, 0, 2, 0, 0},
    {71, 402, 121, 446, 86, 449, 86, 448, 102, 425, 2, 0, 0},
    {206, 228, 250, 267, 255, 232, 254, 243, 230, 248, 1, 0, 0},
    {206, 279, 245, 310, 225, 286, 0, 0, 0, 0, 2, 0, 0},
    {203, 317, 238, 350, 222, 340, 230, 339, 219, 332, 2, 0, 0},
    {187, 354, 227, 398, 214, 394, 214, 393, 206, 387, 2, 0, 0},
    {185, 405, 223, 448, 202, 421, 0, 0, 0, 0, 2, 0, 0},
    {506, 149, 608, 165, 551, 149, 0, 0, 0, 0, 2, 0, 0},
    {506, 176, 608, 194, 551, 176, 0, 0, 0, 0, 2, 0, 0},
    {506, 203, 608, 223, 551, 203, 0, 0, 0, 0, 2, 0, 0},
    {506, 230, 608, 252, 551, 230, 0, 0, 0, 0, 2, 0, 0},
}};
// clang-format on

const std::array<TavernSong, kTavernSongs> g_tavernSongs{{
    {"The Sinkholes", "MVD11D.MDS"},
    {"Ballad of Brilkahey", "MVD2J.MDS"},
    {"Glory Quest", "MVD7FMA.MDS"},
    {"Tigbreel", "EX69.MDS"},
    {"Eternal Toil", "MVD10B.MDS"},
}};

namespace {

constexpr int kBardPauseMs = 5000;
constexpr int kDrinkDelayMs = 20000;

// The song menu: its saved area (lower-left (59, 161), 132 x 122) and the pointer it took.
constexpr int kMenuLeft = 59, kMenuBottom = 161, kMenuWidth = 132, kMenuHeight = 122;
std::array<uint8_t, kMenuWidth * kMenuHeight> g_songMenuSave{};
int g_songMenuDrawnRow = -1;
int g_songMenuLastY = -1;
int g_songMenuCursorX = 0, g_songMenuCursorY = 0;

int Elapsed(ClockPair& pair) { return ClockTimerElapsed(&pair.counter, &pair.lastClock); }

void Arm(ClockPair& pair, int ms) {
    pair.counter = ms;
    Elapsed(pair);
}

void PrintCentred(int x, int y, int colour, const char* text) {
    fg_justify(0, -1);
    PrintSmallText(x, y, colour, text);
    fg_justify(-1, -1);
}

// Edges: light along the top and left, dark along the bottom and right.
void Edges(int x1, int y1, int x2, int y2, int topLeft, int bottomRight) {
    fg_setcolor(topLeft);
    fg_rect(x1, x2, y1, y1);
    fg_rect(x1, x1, y1, y2);
    // Drawn second, so the corners at the top right and bottom left, which both pairs share, take
    // this colour.
    fg_setcolor(bottomRight);
    fg_rect(x1, x2, y2, y2);
    fg_rect(x2, x2, y1, y2);
}

// At most 16 characters go into 17 zeroed bytes, so the result ends with a NUL however long the
// name is.
void CopyName(char (&out)[17], const char* name) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, name, strnlen(name, 16));
}

// The index has to be -1, because RedrawPatrons takes any index from 0 up as a patron and the
// zeroed record would count as one.
void EmptySeat(TavernSeatState& seat) {
    std::memset(&seat, 0, sizeof seat);
    seat.playerIndex = -1;
}

int SeatCount() { return std::clamp<int>(g_tavernBlock.seatCount, 0, kTavernSeats); }

// The block the host sent, and a shown state with every seat up to its count empty.
void TakeBlock(const uint8_t* block) {
    std::memcpy(&g_tavernBlock, block, sizeof g_tavernBlock);
    // The count indexes the 26 seat records; the host's byte may say anything.
    g_tavernBlock.seatCount = static_cast<int8_t>(SeatCount());
    g_tavernShown.seatCount = g_tavernBlock.seatCount;
    std::memset(g_tavernShown.tavernName, 0, sizeof g_tavernShown.tavernName);
    std::memcpy(g_tavernShown.tavernName, g_tavernBlock.tavernName, 20);
    // With each shown seat empty, the next RedrawPatrons sees every occupied seat as changed and
    // copies its name.
    for (TavernShownSeat& s : g_tavernShown.seats) {
        s.playerIndex = -1;
        std::memset(s.name, 0, sizeof s.name);
    }
    // Labels drawn outside the tavern are gone with their screen; inside they stay drawn until
    // the next redraw takes them back.
    if (g_currentScreen != SCR_TAVERN)
        for (PatronLabel& l : g_patronLabels) l.drawn = 0;
}

void LabelBox(int seat, int& x, int& y) {
    const PatronLabel& l = g_patronLabels[static_cast<size_t>(seat)];
    x = l.x;
    y = l.y;
}

// Song menu rows: row i's box spans x 73 to 178, y 83 + 11i to 94 + 11i.
void DrawSongRowBox(int row, bool highlighted) {
    const int top = 83 + 11 * row, bottom = 94 + 11 * row;
    if (highlighted) {
        Edges(73, top, 178, bottom, g_frameLightColour, g_frameShadowColour);
    } else {
        // fg_box draws only an outline, so the face colour wipes the old edges and leaves the
        // title alone.
        fg_setcolor(g_frameFaceColour);
        fg_box(73, 178, top, bottom);
    }
}

void PasteSongMenu() {
    PasteToDisplay(kMenuLeft, kMenuLeft + kMenuWidth, kMenuBottom - kMenuHeight, kMenuBottom);
}

const char* SongTitle(int index) {
    return index >= 0 && index < kTavernSongs ? g_tavernSongs[static_cast<size_t>(index)].title
                                              : "";
}

} // namespace

// ---- Places -----------------------------------------------------------------------------------

int FindPatronSeat(int x, int y) {
    for (int s = 0; s < kTavernSeats; ++s) {
        const TavernSeat& t = g_tavernSeats[static_cast<size_t>(s)];
        if (x >= t.x1 && x <= t.x2 && y >= t.y1 && y <= t.y2) return s;
    }
    return -1;
}

// These boxes leave out their right and bottom edges: the barkeep covers x 25 to 97 and y 80 to
// 146.
bool IsOnBarkeep(int x, int y) { return x >= 25 && x < 98 && y >= 80 && y < 147; }
bool IsOnTavernSign(int x, int y) { return x >= 454 && x < 491 && y >= 49 && y < 78; }
bool IsOnBard(int x, int y) { return x >= 0 && x < 43 && y >= 189 && y < 265; }
bool IsOnTavernExit(int x, int y) { return x >= 501 && x < 606 && y >= 15 && y < 126; }

// ---- Labels -----------------------------------------------------------------------------------

int PatronLabelX(int seat, int width) {
    const TavernSeat& t = g_tavernSeats[static_cast<size_t>(seat)];
    // The frame is 11 pixels wider than the text. With labelX 173 and a width of 40, align 0 gives
    // 173 - 40 - 11 = 122, so the frame ends at 173; align 1 starts it at 173; anything else gives
    // 153, which takes half the text width and ignores the frame.
    switch (t.align) {
    case 0: return t.labelX - width - 11;
    case 1: return t.labelX;
    default: return t.labelX - width / 2;
    }
}

void DrawStippleShadow(int x1, int x2, int y1, int y2) {
    if (x2 - x1 + 1 < 3 || y2 - y1 + 1 < 3) return;
    // Straight into the buffer, inside the kit's clip: a label's shadow is thousands of points.
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    fg_getclip(&minx, &maxx, &miny, &maxy);
    const std::span<uint8_t> pixels = kit::BufferPixels();
    for (int y = std::max(y1, miny); y <= std::min(y2, maxy); ++y) {
        uint8_t* row = pixels.data() + static_cast<size_t>(y) * 640;
        // Every other pixel, with the start shifted by one on odd rows, makes a checkerboard fixed
        // to (x1, y1). The same label drawn again blackens the same pixels.
        int x = x1 + ((y - y1) & 1);
        // Moves right in steps of two, so the pattern keeps its phase at the clip edge: from x -3
        // with minx 0 it adds 4 and starts at 1.
        if (x < minx) x += (minx - x + 1) / 2 * 2;
        for (; x <= std::min(x2, maxx); x += 2) row[x] = 0;
    }
}

void DrawNameLabel(const char* text, int x, int y, int colour, int frameFlag) {
    SIZE size{};
    GetTextExtent(g_fontSmall, text, static_cast<int>(std::strlen(text)), &size);
    const int w = size.cx, h = size.cy;
    // The stipple fills the inside of the inner outline, and half of what was there shows through.
    // Old text would show through too, so a changed name has to be erased first; the same name can
    // be drawn over itself.
    DrawStippleShadow(x + 3, x + w + 8, y + 3, y + h + 8);
    Edges(x - 1, y - 1, x + w + 12, y + h + 12, 253, 254);
    fg_setcolor(frameFlag ? 201 : 200);
    fg_box(x, x + w + 11, y, y + h + 11);
    Edges(x + 1, y + 1, x + w + 10, y + h + 10, 254, 253);
    fg_setcolor(0);
    fg_box(x + 2, x + w + 9, y + 2, y + h + 9);
    // The black copy, one pixel right and down, goes first so the coloured text lies over it.
    PrintSmallText(x + 7, y + h + 6, 0, text);
    PrintSmallText(x + 6, y + h + 5, colour, text);
}

void DrawPatronLabel(int seat, const char* name, int colour, int frameFlag) {
    if (seat < 0 || seat >= kTavernSeats) return;
    const TavernSeat& t = g_tavernSeats[static_cast<size_t>(seat)];
    PatronLabel& l = g_patronLabels[static_cast<size_t>(seat)];
    SIZE size{};
    GetTextExtent(g_fontSmall, name, static_cast<int>(std::strlen(name)), &size);
    // The box is kept as drawn, because ErasePatronLabel needs the old size when the name has
    // since changed. The label's playerIndex is left to RedrawPatrons.
    l.width = size.cx;
    l.height = size.cy;
    l.x = PatronLabelX(seat, l.width);
    l.y = t.labelY;
    DrawNameLabel(name, l.x, l.y, colour, frameFlag);
    // A lineX1 of 0 marks a seat without a pointer line.
    if (t.lineX1 != 0) {
        fg_setcolor(251);
        fg_move(t.lineX1, t.lineY1);
        fg_draw(t.lineX2, t.lineY2);
        fg_move(t.lineX2, t.lineY2);
        fg_circlef(2);
    }
    l.drawn = 1;
    CopyName(l.name, name);
}

void ErasePatronLabel(int seat) {
    if (seat < 0 || seat >= kTavernSeats) return;
    const TavernSeat& t = g_tavernSeats[static_cast<size_t>(seat)];
    PatronLabel& l = g_patronLabels[static_cast<size_t>(seat)];
    int x = 0, y = 0;
    LabelBox(seat, x, y);
    // Copies the saved screen back over the frame with a small margin. Only the buffer changes
    // here; RedrawPatrons pastes it later.
    RestoreScreenBox(x - 1, x + l.width + 13, y - 2, y + l.height + 13);
    // The margin of 4 around the line takes in the dot of radius 2 at its end.
    if (t.lineX1 != 0)
        RestoreScreenBox(std::min(t.lineX1, t.lineX2) - 4, std::max(t.lineX1, t.lineX2) + 4,
                         std::min(t.lineY1, t.lineY2) - 4, std::max(t.lineY1, t.lineY2) + 4);
    l.drawn = 0;
}

void RedrawPatrons() {
    // Nothing is drawn with the song menu open, since labels could go over it; CloseSongMenu calls
    // again once the flag is down.
    if (g_currentScreen != SCR_TAVERN || !g_appActive || g_songMenuOpen) return;
    const bool chat = ChatEntryIsOpen();
    if (chat) HideChatEntry();
    const int count = SeatCount();
    for (int s = 0; s < count; ++s) {
        const TavernSeatState& host = g_tavernBlock.seats[s];
        TavernShownSeat& shown = g_tavernShown.seats[static_cast<size_t>(s)];
        if (host.playerIndex == shown.playerIndex) continue;
        shown.playerIndex = host.playerIndex;
        // The host's 16 bytes may have no NUL, so they go through a longer zeroed buffer.
        char name[17] = {};
        std::memcpy(name, host.name, 16);
        CopyName(shown.name, name);
    }
    // A label that no longer shows its seat's patron goes first, whatever changed it: an emptied
    // seat, another name on it, or a new block with fewer seats.
    for (int s = 0; s < kTavernSeats; ++s) {
        const PatronLabel& l = g_patronLabels[static_cast<size_t>(s)];
        if (!l.drawn) continue;
        const TavernShownSeat& shown = g_tavernShown.seats[static_cast<size_t>(s)];
        const bool stays = s < count && shown.playerIndex >= 0 &&
                           shown.playerIndex == l.playerIndex &&
                           std::strcmp(shown.name, l.name) == 0;
        if (!stays) ErasePatronLabel(s);
    }
    // All patrons are drawn again, not just the changed ones, because an erased box may have cut
    // into a neighbour's label.
    for (int s = 0; s < count; ++s) {
        const TavernShownSeat& shown = g_tavernShown.seats[static_cast<size_t>(s)];
        if (shown.playerIndex < 0) continue;
        const TavernSeatState& host = g_tavernBlock.seats[s];
        DrawPatronLabel(s, shown.name, GetNameColor(host.classCode), host.frameFlag);
        g_patronLabels[static_cast<size_t>(s)].playerIndex = shown.playerIndex;
    }
    if (chat) RestoreChatEntry();
    PasteToDisplay(0, 639, 0, 479);
}

// ---- The screen -------------------------------------------------------------------------------

void EnterTavern() {
    CreateChatBox(314, 639, 286, 479);
    // Drawn as if another screen were current, so that the labels are not drawn yet.
    const int current = g_currentScreen;
    g_currentScreen = g_previousScreen;
    DrawScreen(SCR_TAVERN);
    g_currentScreen = current;
    // Saved after the picture is drawn and before any label, because ErasePatronLabel copies from
    // here.
    SaveScreen();
    for (PatronLabel& l : g_patronLabels) l.drawn = 0;
    FadeToBlack(1);
    PasteToDisplay(0, 639, 0, 479);
    FadeFromBlack(1, g_workPalette.data());
    g_frameWorkOn = 1;
    g_drinkOrdered = 0;
    Arm(g_bardTimer, kBardPauseMs);
    RedrawPatrons();
}

// Returns 1 only for a click on the exit. The places are tested one after another, and each test
// stands alone.
int TavernClick(int x, int y) {
    if (g_chatEntryOpen) return 0;
    if (IsOnBarkeep(x, y)) {
        if (g_drinkOrdered) {
            ShowChatLine("Barkeep: I told ya I'd be with ya in a minute...", 253);
        } else if (Elapsed(g_drinkTimer)) {
            // A served drink starts a wait of 20 seconds. An order before it ends sets
            // g_drinkOrdered, and later clicks then get the impatient answer.
            Arm(g_drinkTimer, kDrinkDelayMs);
            ShowChatLine("The Barkeep gives you your drink.", 253);
            MVDUTextMsg("<grabs another drink>");
            if (RandomRange(1, 9) < 5) {
                ShowChatLine("You get more drunk!", 253);
                MVDUTextMsg("<gets more drunk!>");
                ++g_drunkenness;
            }
        } else {
            ShowChatLine("Barkeep: I'll be with ya in a minute, I'm kinda busy...", 253);
            g_drinkOrdered = 1;
        }
    }
    if (IsOnTavernSign(x, y)) ShowChatLine(g_tavernText, 251);
    if (IsOnBard(x, y)) {
        if (Elapsed(g_bardTimer)) {
            OpenSongMenu();
        } else {
            ShowChatLine("You don't want to bother the bard right now.. try again in a minute.",
                         255);
        }
    }
    if (IsOnTavernExit(x, y)) {
        g_frameWorkOn = 0;
        g_paletteCycling = 0;
        DeleteChatBox();
        MVDUTavExit();
        return 1;
    }
    const int seat = FindPatronSeat(x, y);
    // Only asks for the seat; HandleResTavSeat moves the player once the host agrees.
    if (seat >= 0 && seat != g_ownTavSeat) {
        MVDUTavSeat(static_cast<uint8_t>(seat));
        RedrawPatrons();
    }
    return 0;
}

// ---- The bard's song menu ---------------------------------------------------------------------

void OpenSongMenu() {
    g_songChoice = 0;
    g_songMenuDrawnRow = -1;
    g_songMenuLastY = -1;
    // ClipCursor leaves out the right and bottom edges, so the pointer is held to x 10 and y 95 to
    // 149. Those 55 values are five songs of 11 each for SongMenuMouseMove.
    RECT strip{10, 95, 11, 150};
    ClipCursor(&strip);
    SetCursorPos(10, 96);
    // A second call must not save the area again, or the menu itself would become the background
    // put back on closing.
    if (g_songMenuOpen) return;
    g_songMenuOpen = 1;
    GetMousePosition(&g_songMenuCursorX, &g_songMenuCursorY);
    fg_move(kMenuLeft, kMenuBottom);
    fg_getimage(g_songMenuSave.data(), kMenuWidth, kMenuHeight);
    ShowMouseCursor(0);
    DrawBevelFrame(60, 160, 130, 120);
    PrintCentred(127, 66, 0, "Which Song?");
    PrintCentred(127, 77, 0, "asks the bard...");
    PrintCentred(126, 65, 255, "Which Song?");
    PrintCentred(126, 76, 255, "asks the bard...");
    for (int i = 0; i < kTavernSongs; ++i) {
        PrintCentred(127, 96 + 11 * i, 0, SongTitle(i));
        PrintCentred(126, 95 + 11 * i, 255, SongTitle(i));
    }
    BeginCursorOverlay();
    fg_vbpaste(59, 191, 39, 161, 59, 161);
    EndCursorOverlay();
}

void SongMenuMouseMove(int /*x*/, int y) {
    if (!g_songMenuOpen || y == g_songMenuLastY) return;
    g_songMenuLastY = y;
    // Eleven pixels per song: y 95 to 105 gives 0, and 120 gives 25 / 11 = 2. The clamp keeps the
    // index inside g_tavernSongs, which CloseSongMenu reads without a check.
    g_songChoice = std::clamp((y - 95) / 11, 0, kTavernSongs - 1);
    if (g_songChoice == g_songMenuDrawnRow) return;
    // The old row is wiped first: neighbours share an edge, such as y 94 between rows 0 and 1, and
    // wiping later would cut the new highlight.
    if (g_songMenuDrawnRow >= 0) DrawSongRowBox(g_songMenuDrawnRow, false);
    DrawSongRowBox(g_songChoice, true);
    g_songMenuDrawnRow = g_songChoice;
    PasteSongMenu();
}

void CloseSongMenu(int cancel) {
    if (!g_songMenuOpen) return;
    RECT whole{1, 0, 639, 479};
    ClipCursor(&whole);
    // Cleared early, because RedrawPatrons below returns at once while it is set.
    g_songMenuOpen = 0;
    fg_move(kMenuLeft, kMenuBottom);
    fg_putimage(g_songMenuSave.data(), kMenuWidth, kMenuHeight);
    PasteSongMenu();
    SetCursorPos(g_songMenuCursorX, g_songMenuCursorY);
    if (!cancel) {
        char text[128];
        std::snprintf(text, sizeof text, "The bard agrees to play %s...", SongTitle(g_songChoice));
        ShowChatLine(text, 255);
        MVDUTavSong(static_cast<uint8_t>(g_songChoice));
        if (g_enableMusic) PlayMusic(g_tavernSongs[static_cast<size_t>(g_songChoice)].file);
    } else {
        ShowChatLine("Bard: Ok, some other time then...", 255);
    }
    // Catches up with seats that changed while the menu was open.
    RedrawPatrons();
    ShowMouseCursor(1);
    Arm(g_bardTimer, kBardPauseMs);
}

// ---- Entry ------------------------------------------------------------------------------------

namespace {

struct Tavern {
    int id;
    const char* picture;
    const char* text;
};

constexpr Tavern kTaverns[] = {
    {TAVERN_GOLDEN_SKULL, "TAV1.PCX",
     "The Golden Skull Tavern: This tavern is property of the Morvandel Crown. Established in "
     "the year 1996."},
    {TAVERN_ROUGHHOUSE, "TAV4.PCX",
     "The Roughhouse Tavern: This tavern is property of the Morvandel Crown. Established in the "
     "year 1997."},
    {TAVERN_CASTLE_CREEP, "TAV3.PCX",
     "The Castle Creep Tavern: This tavern is property of the Morvandel Crown. Established in "
     "the year 1996."},
    {TAVERN_STRANGE, "FRAC2.PCX",
     "The Strange Tavern: No one claims responsibility for this place. Established in the year "
     "1996."},
    {TAVERN_COMMON_ROOM, "TAV2.PCX",
     "The Common Room of the Morvandel Inn: This tavern is property of the Morvandel Crown. "
     "Established in the year 1996."},
    {TAVERN_NOBLES_PARLOR, "TAV5.PCX",
     "The Nobles' Parlor: This tavern is property of the Morvandel Crown. Established in the "
     "year 1997."},
};

} // namespace

// An id that is not in the table does nothing. Otherwise the picture and text are set before the
// host has answered, and input is blocked as soon as the request is out.
void RequestTavernEntry(int tavern) {
    for (const auto& t : kTaverns) {
        if (t.id != tavern) continue;
        g_tavernText = t.text;
        g_tavernPicture = t.picture;
        MVDUTavEntry(static_cast<uint8_t>(t.id));
        g_pendingScreenSwitch = 1;
        g_pendingScreen = SCR_TAVERN;
        g_inputBlocked = 1;
        if (tavern == TAVERN_STRANGE) g_paletteCycling = 1;
        return;
    }
}

int EnterWaywardTavern(int number) {
    g_tavernText = kWaywardTavernText;
    g_tavernPicture = kWaywardTavernPicture;
    // The leave message goes out before the entry request. The number is passed on without a look
    // at kTaverns, since the picture and text are the same for each of these taverns.
    MVDUPlrLeave();
    const int result = MVDUTavEntry(static_cast<uint8_t>(number));
    g_pendingScreenSwitch = 1;
    g_pendingScreen = SCR_TAVERN;
    g_inputBlocked = 1;
    return result;
}

// ---- Host messages ----------------------------------------------------------------------------

namespace {

// Byte 1 tells whether entry was granted, byte 2 is the seat or the reason for a refusal, and the
// block follows from byte 3.
constexpr int kBlockInEntry = 3;
constexpr int kEntryLength = kBlockInEntry + static_cast<int>(sizeof(TavCfgBlk));

// The switch follows the admission before the dispatcher returns; a block that arrives while the
// tavern is already shown is drawn at once.
void Admit(const uint8_t* block) {
    // Read before SendMessage, which returns only after the window has handled the message and may
    // have switched the screen by then. The block is taken first so the seats are ready for that
    // switch.
    const bool inside = g_currentScreen == SCR_TAVERN;
    TakeBlock(block);
    SendMessage(g_mainWindow, WM_TAVERN_GRANTED, 0, 0);
    if (inside) RedrawPatrons();
}

bool SeatInRange(int seat) { return seat >= 0 && seat < kTavernSeats; }

} // namespace

void HandleResTavEntry(const uint8_t* payload, int length) {
    if (payload[1] == 0) {
        switch (payload[2]) {
        case 5: ShowGameMessage("You must be a Charter Member to enter that tavern.", 255); break;
        case 6: ShowGameMessage("You do not have access to that tavern.", 255); break;
        default: ShowGameMessage("That room is full", 255); break;
        }
        SendMessage(g_mainWindow, WM_TAVERN_REFUSED, 0, 0);
        // A dungeon script's way in that is refused would leave the dungeon waiting for good.
        if (g_pendingContinuation == kContinueTavern) g_pendingContinuation = kContinueNone;
        return;
    }
    // The block is copied whole, so a shorter message is dropped before anything changes.
    if (length < kEntryLength) return;
    g_ownTavSeat = payload[2];
    Admit(payload + kBlockInEntry);
}

void HandleTavCfgBlk(const uint8_t* payload, int /*length*/) { Admit(payload + 1); }

void HandleResTavSeat(const uint8_t* payload, int /*length*/) {
    // Read as signed, so byte 255 is -1 and leaves everything as it is.
    const int seat = static_cast<int8_t>(payload[1]);
    if (seat <= -1 || !SeatInRange(seat)) return;
    // An own seat the host never gave leaves nothing to move.
    if (SeatInRange(g_ownTavSeat) && g_ownTavSeat != seat) {
        // The record moves as a whole and the old seat is emptied, so the patron is not shown
        // twice.
        g_tavernBlock.seats[seat] = g_tavernBlock.seats[g_ownTavSeat];
        EmptySeat(g_tavernBlock.seats[g_ownTavSeat]);
    }
    g_ownTavSeat = static_cast<int16_t>(seat);
    RedrawPatrons();
}

void HandleTavSit(const uint8_t* payload, int /*length*/) {
    // Bytes 1 and 2 are the player index, 3 to 12 ten more bytes of the record, 13 the seat and 14
    // to 29 the name.
    const int seat = payload[13];
    if (!SeatInRange(seat)) return;
    TavernSeatState& s = g_tavernBlock.seats[seat];
    s.playerIndex = ReadI16LE(payload + 1);
    // Copied by position, so the order and packing of the first fields of TavernSeatState must
    // stay as they are.
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 2, payload + 3, 8); // seat bytes 2 to 9
    std::memcpy(s.bytes10, payload + 11, 2);
    std::memset(s.name, 0, sizeof s.name);
    std::memcpy(s.name, payload + 14, 16);
    RedrawPatrons();
}

// The move counts only if the named player sits at the start and the target is empty; otherwise it
// is dropped.
void HandleTavMove(const uint8_t* payload, int /*length*/) {
    const int from = payload[2], to = payload[3];
    if (!SeatInRange(from) || !SeatInRange(to) || from == to) return;
    TavernSeatState& source = g_tavernBlock.seats[from];
    TavernSeatState& target = g_tavernBlock.seats[to];
    // The one-byte index stands for 0 to 255, never for a negative one.
    if (source.playerIndex != payload[1] || target.playerIndex != -1) return;
    target = source;
    EmptySeat(source);
    RedrawPatrons();
}

void HandleTavExit(const uint8_t* payload, int /*length*/) {
    const int seat = payload[2];
    if (!SeatInRange(seat)) return;
    TavernSeatState& s = g_tavernBlock.seats[seat];
    // An exit that arrives after someone else took the seat must not remove the new patron.
    if (s.playerIndex != payload[1]) return;
    EmptySeat(s);
    RedrawPatrons();
}

void HandleTavSong(const uint8_t* payload, int length) {
    if (g_currentScreen != SCR_TAVERN) return;
    const int index = payload[1];
    if (index >= kTavernSongs) return;
    // The name ends at its NUL or at the end of the message, whichever comes first.
    char name[64] = {};
    // The name starts at byte 2; at most 63 characters are taken, so the last byte stays NUL.
    for (int i = 2, n = 0; i < length && payload[i] != 0 && n < 63; ++i, ++n)
        name[n] = static_cast<char>(payload[i]);
    char text[160];
    std::snprintf(text, sizeof text, "The bard agrees to play %s at %s's request...",
                  g_tavernSongs[static_cast<size_t>(index)].title, name);
    ShowChatLine(text, 253);
    if (g_enableMusic) PlayMusic(g_tavernSongs[static_cast<size_t>(index)].file);
}

void RegisterTavernHostMessages() {
    static constexpr std::array<HostMessageClaim, 7> kClaims{{
        {0x17, HandleTavSong},
        {0x1B, HandleResTavEntry},
        {0x1C, HandleTavCfgBlk},
        {0x1E, HandleResTavSeat},
        {0x1F, HandleTavSit},
        {0x20, HandleTavMove},
        {0x21, HandleTavExit},
    }};
    ClaimHostMessages(kClaims);
}
