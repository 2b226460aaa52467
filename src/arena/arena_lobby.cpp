/*
 * Keeps the lobby's lists of players and games, draws them and handles clicks on them. Host
 * updates change a list and then redraw its panel from the saved background. DrawArenaGames also
 * records which game each row shows, and ArenaLobbyClick reads that record to select a game for
 * joining. ArenaLobbyTick counts the games' remaining time down between host updates.
 */
#include "arena/arena_lobby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "arena/arena_draw.h"
#include "arena/team_choice.h"
#include "common/program.h"
#include "common/screens.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "town/chars/char_card.h"

std::vector<LobbyPlayer> g_lobbyPlayers;
std::vector<ArenaGame> g_arenaGames;
int32_t g_selectedArenaGame = -1;
// The game id shown in each row, or -1 for an empty row. Clicks go through this table, so they
// select what was last drawn.
int32_t g_lobbyRowIds[kLobbyGameRows] = {};
// The second at which the clocks were last counted, so that repeated ticks within it do nothing.
int32_t g_lobbyClock = 0;

namespace {

// Palette entry for the rules between columns and rows, given its colour in DrawArenaLobbyScreen.
constexpr int kLines = 243;

int32_t Now() { return static_cast<int32_t>(CalendarTime()); }

} // namespace

// Copies a fixed-size field that may lack a closing null. A full 16-byte field gives 16 characters
// and a null at index 16. The output size must be at least 1, and longer text is cut.
void CopyNameField(char* out, size_t outSize, const char* field, size_t size) {
    const size_t n = std::min(strnlen(field, size), outSize - 1);
    std::memcpy(out, field, n);
    out[n] = '\0';
}

// ---- The host's lists --------------------------------------------------------------------------

void AddLobbyPlayer(int id, int level, const char* name, int charClass, int race, int gender) {
    LobbyPlayer p{};
    // A name of 16 characters is stored without a closing null, so readers must use CopyNameField
    // with the field's size.
    std::strncpy(p.name, name, 16);
    p.level = level;
    p.charClass = static_cast<uint8_t>(charClass);
    p.race = static_cast<uint8_t>(race);
    p.gender = static_cast<uint8_t>(gender);
    p.team = 0;
    p.id = id;
    g_lobbyPlayers.push_back(p);
    // The list changes even while the program is inactive; only the drawing is left out.
    if (g_appActive) DrawLobbyPlayers(1);
}

void RemoveLobbyPlayer(int id) {
    const auto it = std::find_if(g_lobbyPlayers.begin(), g_lobbyPlayers.end(),
                                 [id](const LobbyPlayer& p) { return p.id == id; });
    if (it != g_lobbyPlayers.end()) g_lobbyPlayers.erase(it);
    if (g_appActive) DrawLobbyPlayers(1);
}

void AddArenaGame(const uint8_t* record) {
    ArenaGame game{};
    // The record is laid straight over the start of ArenaGame, so the order and sizes of its
    // leading fields must match the host's record, and the caller must supply that many bytes.
    std::memcpy(&game, record, kArenaGameRecordBytes);
    game.clock = Now();
    g_arenaGames.push_back(game);
    if (g_appActive) DrawArenaGames(1);
}

void RemoveArenaGame(int id) {
    // Clearing the selection keeps Join from sending the id of a game that is gone.
    if (id == g_selectedArenaGame) g_selectedArenaGame = -1;
    const auto it = std::find_if(g_arenaGames.begin(), g_arenaGames.end(),
                                 [id](const ArenaGame& g) { return g.id == id; });
    if (it != g_arenaGames.end()) g_arenaGames.erase(it);
    if (g_appActive) DrawArenaGames(1);
}

void UpdateArenaGame(int id, int ice, int air, int fire) {
    const auto it = std::find_if(g_arenaGames.begin(), g_arenaGames.end(),
                                 [id](const ArenaGame& g) { return g.id == id; });
    // Counts for a game not in the list are ignored.
    if (it == g_arenaGames.end()) return;
    it->ice = ice;
    it->air = air;
    it->fire = fire;
    DrawArenaGames(1);
}

// ---- Screen ------------------------------------------------------------------------------------

void ResetArenaLobby() {
    g_lobbyPlayers.clear();
    g_arenaGames.clear();
    std::fill(std::begin(g_lobbyRowIds), std::end(g_lobbyRowIds), -1);
    g_selectedArenaGame = -1;
    g_lobbyClock = Now();
}

// Draws the fixed parts of the screen into the buffer. The game and player rows are left to their
// own functions, and nothing is pasted here.
void DrawArenaLobbyScreen() {
    GetPcxPalette("2HANDSW3.PCX", g_workPalette.data(), g_arenaArchive);
    // Entries 240 to 242 colour the ice, air and fire counts, which DrawArenaGameRow picks as 240
    // plus the column.
    SetArenaPaletteEntry(240, 10, 10, 255, true);
    SetArenaPaletteEntry(241, 240, 240, 255, true);
    SetArenaPaletteEntry(242, 255, 0, 0, true);
    SetArenaPaletteEntry(243, 90, 90, 90, false);
    InstallUiColors();
    fg_setdacs(0, 256, g_workPalette.data());
    ShowPcxResource("2HANDSW3.PCX", 9, g_arenaArchive);
    for (int x : {20, 104, 199, 252, 336}) ArenaLine(kLines, x, 38, x, 276);
    for (int x : {490, 563}) ArenaLine(kLines, x, 450, x, 479);
    ArenaLine(kLines, 515, 38, 515, 450);
    // Saved with the column rules but before any rows, so restoring a panel wipes its rows and
    // keeps the rules.
    SaveScreen();
    static constexpr struct {
        int x;
        const char* text;
    } kHeads[] = {{25, "Players"},
                  {109, "Play Grid"},
                  {204, "Lvl Rng"},
                  {257, "Started By"},
                  {341, "Time Left"}};
    for (const auto& h : kHeads) ArenaPrint(g_fontSmall, -1, h.x, 58, 251, h.text);
    DrawBevelBoxDefault(1, 638, 1, 38);
    DrawVGrooveDefault(38, 479, 1);
    DrawVGrooveDefault(38, 479, 638);
    DrawHGrooveDefault(1, 415, 276);
    DrawHGrooveDefault(1, 415, 60);
    DrawHGrooveDefault(1, 638, 478);
    DrawVGrooveDefault(1, 38, 415);
    DrawVGrooveDefault(38, 478, 415);
    DrawHGrooveDefault(415, 638, 450);
    ArenaPrint(g_fontLarge, -1, 19, 33, 251, "Arena Games In Progress: (Beta Release)");
    ArenaPrint(g_fontLarge, 1, 608, 33, 251, "Players In Lobby:");
    ArenaPrint(g_fontLarge, -1, 434, 476, 255, "Join");
    ArenaPrint(g_fontLarge, -1, 507, 476, 255, "New");
    ArenaPrint(g_fontLarge, -1, 580, 476, 255, "Exit");
    if (g_textWindow != nullptr) g_textWindow->Draw();
}

void DrawArenaGames(int update) {
    const bool chat = g_chatEntryOpen != 0;
    // The chat entry is lifted off before the panel is restored and put back before the paste, so
    // it is neither damaged nor left out.
    if (chat) HideChatEntry();
    RestoreScreenRect(3, 273, 412, 212);
    std::fill(std::begin(g_lobbyRowIds), std::end(g_lobbyRowIds), -1);
    // Games beyond the last row stay in the list but are not shown, and move up when an earlier
    // one is removed.
    const int rows = std::min(static_cast<int>(g_arenaGames.size()), kLobbyGameRows);
    for (int r = 0; r < rows; ++r) {
        const ArenaGame& game = g_arenaGames[static_cast<size_t>(r)];
        DrawArenaGameRow(r, game);
        g_lobbyRowIds[r] = game.id;
        if (game.id == g_selectedArenaGame) {
            fg_setcolor(255);
            // Marks the selected game with a filled block at the left; row 0 covers y 64 to 75 and
            // each further row lies 19 lower.
            fg_rect(4, 16, r * 19 + 64, r * 19 + 75);
        }
    }
    if (chat) RestoreChatEntry();
    if (update) ArenaPaste(3, 414, 62, 275);
}

void DrawArenaGameRow(int row, const ArenaGame& game) {
    const int y = row * 19 + 78;
    ArenaLine(kLines, 20, y + 1, 413, y + 1);
    char text[64];
    const int32_t counts[3] = {game.ice, game.air, game.fire};
    static constexpr int kCountX[3] = {50, 75, 100};
    for (int t = 0; t < 3; ++t) {
        std::snprintf(text, sizeof text, "%i", counts[t]);
        ArenaPrint(g_fontSmall, 1, kCountX[t], y, 240 + t, text);
    }
    CopyNameField(text, sizeof text, game.grid, kArenaGameNameBytes);
    ArenaPrint(g_fontSmall, -1, 109, y, 255, text);
    std::snprintf(text, sizeof text, "%i - %i", game.lowLevel, game.highLevel);
    ArenaPrint(g_fontSmall, -1, 204, y, 255, text);
    CopyNameField(text, sizeof text, game.starter, kArenaGameNameBytes);
    ArenaPrint(g_fontSmall, -1, 256, y, 255, text);
    // Split into hours, minutes and seconds: 3725 gives 1:02:05.
    const int32_t s = game.secondsLeft;
    std::snprintf(text, sizeof text, "%i:%2.2i:%2.2i", s / 3600, s % 3600 / 60, s % 60);
    ArenaPrint(g_fontSmall, -1, 341, y, 255, text);
}

void DrawLobbyPlayers(int update) {
    RestoreScreenRect(417, 447, 220, 406);
    ArenaLine(kLines, 515, 40, 515, 448);
    const int rows = std::min(static_cast<int>(g_lobbyPlayers.size()), kLobbyPlayerRows);
    for (int r = 0; r < rows; ++r) DrawLobbyPlayerRow(r, g_lobbyPlayers[static_cast<size_t>(r)]);
    if (update) ArenaPaste(414, 639, 42, 450);
}

void DrawLobbyPlayerRow(int row, const LobbyPlayer& player) {
    const int y = row * 13 + 54;
    ArenaLine(kLines, 417, y + 1, 636, y + 1);
    char text[64];
    CopyNameField(text, sizeof text, player.name, sizeof player.name);
    ArenaPrint(g_fontSmall, -1, 425, y, GetNameColor(player.charClass), text);
    std::snprintf(text, sizeof text, "%s - %s", GetClassAbbrev(player.charClass),
                  GetRaceAbbrev(player.race));
    ArenaPrint(g_fontSmall, -1, 517, y, 251, text);
    ArenaPrint(g_fontSmall, -1, 573, y, 251, player.gender != 0 ? "F" : "M");
    std::snprintf(text, sizeof text, "Lvl: %i", player.level);
    ArenaPrint(g_fontSmall, -1, 590, y, 251, text);
}

// Tests Exit, New and Join, then the game rows; a click elsewhere drops the selection. Exit and
// Join tell the host first, then delete the text window before switching screens.
void ArenaLobbyClick(int x, int y) {
    if (x >= 566 && x <= 637 && y >= 450 && y <= 479) {
        MVDUArenaLobbyLeave();
        if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
        SwitchScreen(SCR_CHALLENGE_ARENA);
        return;
    }
    if (x >= 493 && x <= 564 && y >= 450 && y <= 479) {
        // Holding Ctrl sends 1 instead of 2 as the first value. The new game is not listed here;
        // it appears through AddArenaGame.
        MVDUArenaGameCreate(g_ctrlDown ? 1 : 2, 0, 200, 901);
        return;
    }
    if (x >= 416 && x <= 491 && y >= 450 && y <= 479) {
        if (g_selectedArenaGame == -1) {
            ShowGameMessage("You must select a game to join.  If no games exist, you must first "
                            "create a game.",
                            255);
            return;
        }
        MVDUArenaGameJoin(static_cast<uint16_t>(g_selectedArenaGame));
        if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
        SwitchScreen(SCR_TEAM_CHOICE);
        return;
    }
    if (x >= 0 && x <= 414 && y >= 59 && y <= 269) {
        // Rows are 19 high from y 59, so y 78 is row 1. The last accepted y, 269, gives 11, and
        // the limit keeps the index inside the table.
        const int row = std::min((y - 59) / 19, kLobbyGameRows - 1);
        // An empty row gives -1, so clicking it also clears the selection.
        const int id = g_lobbyRowIds[row];
        if (id != g_selectedArenaGame) {
            g_selectedArenaGame = id;
            DrawArenaGames(1);
        }
        return;
    }
    g_selectedArenaGame = -1;
    DrawArenaGames(1);
}

void ArenaLobbyTick() { TickArenaGameClocks(); }

// Takes the seconds passed since each game's own clock from its remaining time, then redraws once.
void TickArenaGameClocks() {
    // The loop sleeps until a polled deadline: the clocks want the next second. The calendar
    // time counts the process clock's whole seconds.
    if (!g_arenaGames.empty()) NotePolledDeadline((ProcessClock() / 1000 + 1) * 1000);
    // At 12345 ms the next deadline is 13000. Without games there is nothing to wake for.
    const int32_t now = Now();
    if (now == g_lobbyClock) return;
    for (ArenaGame& game : g_arenaGames) {
        // A late tick makes up for missed seconds: clock 100 and now 103 take off 3. If the
        // calendar time went backwards, a single second is taken off.
        const int32_t elapsed = game.clock > now ? 1 : now - game.clock;
        game.clock = now;
        // A game that reaches 0 stays listed until RemoveArenaGame takes it out.
        game.secondsLeft = std::max(game.secondsLeft - elapsed, 0);
    }
    g_lobbyClock = now;
    DrawArenaGames(1);
}

const char* GetClassAbbrev(int charClass) {
    switch (charClass) {
    case 1: return "Que";
    case 2: return "Sct";
    case 3: return "Brg";
    case 4: return "WMg";
    case 5: return "Mys";
    }
    // Every class number outside 1 to 5 ends up here.
    return "War";
}

const char* GetRaceAbbrev(int race) {
    switch (race) {
    case 0: return "Hum";
    case 1: return "Elf";
    case 2: return "Haf";
    case 3: return "Dwf";
    case 4: return "Spe";
    case 5: return "\xBDOr";
    case 6:
        // The literal is split because E is a hex digit and would be read as part of the \xBD
        // escape. The O in the case above is not one, so that literal needs no split.
        return "\xBD"
               "El";
    }
    return "???";
}
