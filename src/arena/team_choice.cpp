/*
 * Runs the two screens around an arena match: picking a team before it and reading the results
 * after it. Players are added to and removed from g_lobbyPlayers, and each change redraws the
 * rosters from that list. A click on a team name only changes g_chosenTeam; the choice is sent
 * when "Go!" is clicked. At the end of a match EndArenaMatch copies the result blocks into
 * globals, tears down the battle state and moves to the results screen, whose drawing decodes
 * those bytes on every call.
 */
#include "arena/team_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "arena/arena_combat.h"
#include "arena/arena_draw.h"
#include "arena/arena_lobby.h"
#include "arena/arena_map.h"
#include "arena/arena_panels.h"
#include "arena/arena_scene.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/audio/music.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/ui/widgets.h"
#include "town/chars/char_card.h"

// -1 means no team is picked yet; 0 to 2 index kTeams and kTeamTitles, and the same number is sent
// when joining.
int32_t g_chosenTeam = -1;
int32_t g_matchWinner = 0;
MatchRecords g_matchRecords;

namespace {

constexpr int kLines = 243;

// One column of the screen. The lineX pair is both the underline and the clickable width of the
// name; the boxX pair is the selection frame, 5 pixels wider on each side.
struct TeamPlace {
    int nameX, colour;
    int lineX1, lineX2;
    int boxX1, boxX2;
    int rosterX;
};
constexpr TeamPlace kTeams[3] = {{49, 240, 39, 142, 34, 147, 11},
                                 {274, 241, 264, 365, 259, 370, 227},
                                 {491, 242, 481, 594, 476, 599, 436}};
constexpr const char* kTeamTitles[3] = {"Ice Team", "Air Team", "Fire Team"};

// Rows are 13 pixels apart starting at y 103, so row 2 is printed at 2 * 13 + 103 = 129. The one
// text buffer is reused, so each string must be printed before the next is built.
void DrawRosterRow(int row, int team, const LobbyPlayer& player) {
    const int y = row * 13 + 103, x = kTeams[team].rosterX;
    char text[64];
    CopyNameField(text, sizeof text, player.name, sizeof player.name);
    ArenaPrint(g_fontSmall, -1, x, y, GetNameColor(player.charClass), text);
    std::snprintf(text, sizeof text, "%s - %s", GetClassAbbrev(player.charClass),
                  GetRaceAbbrev(player.race));
    ArenaPrint(g_fontSmall, -1, x + 92, y, 251, text);
    ArenaPrint(g_fontSmall, -1, x + 148, y, 251, player.gender != 0 ? "F" : "M");
    std::snprintf(text, sizeof text, "Lvl: %i", player.level);
    ArenaPrint(g_fontSmall, -1, x + 165, y, 251, text);
}

// Assembles a little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter: 2C 01 00 00 gives 300. Four bytes must be readable at p.
int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

int32_t Personal(int offset) {
    return ReadI32(&g_matchRecords.personal[static_cast<size_t>(offset)]);
}

} // namespace

// ---- Team choice -------------------------------------------------------------------------------

void AddTeamChoicePlayer(int id, int level, const char* name, int charClass, int race, int gender,
                         int team) {
    LobbyPlayer p{};
    // At most 16 characters are copied, and a name that long gets no terminator from strncpy, so
    // readers must go by the field's size, as DrawRosterRow does.
    std::strncpy(p.name, name, 16);
    p.level = level;
    p.charClass = static_cast<uint8_t>(charClass);
    p.race = static_cast<uint8_t>(race);
    p.gender = static_cast<uint8_t>(gender);
    p.team = static_cast<uint8_t>(team);
    p.id = id;
    g_lobbyPlayers.push_back(p);
    DrawTeamRosters(1);
}

// Erases the first entry with this id. The others keep their order, so those of the same team
// further down move up a row. An unknown id changes nothing but still redraws.
void RemoveTeamChoicePlayer(int id) {
    const auto it = std::find_if(g_lobbyPlayers.begin(), g_lobbyPlayers.end(),
                                 [id](const LobbyPlayer& p) { return p.id == id; });
    if (it != g_lobbyPlayers.end()) g_lobbyPlayers.erase(it);
    DrawTeamRosters(1);
}

void ClearTeamChoicePlayers() { g_lobbyPlayers.clear(); }

// The order matters: the picture's palette is loaded first, then entries 240 to 243 are
// overwritten with the three team colours and the line grey. SaveScreen comes before any text or
// lines, so that later restores bring back the bare picture under names, frame and rosters.
void DrawTeamChoiceScreen() {
    GetPcxPalette("HELM3.PCX", g_workPalette.data(), g_arenaArchive);
    SetArenaPaletteEntry(240, 10, 10, 255, true);
    SetArenaPaletteEntry(241, 240, 240, 255, true);
    SetArenaPaletteEntry(242, 255, 0, 0, true);
    SetArenaPaletteEntry(243, 90, 90, 90, false);
    InstallUiColors();
    ShowPcxResource("HELM3.PCX", 9, g_arenaArchive);
    SaveScreen();
    ArenaLine(kLines, 0, 367, 639, 367);
    ArenaPrint(g_fontLarge, 0, 319, 30, 251, "Choose a Team:");
    DrawTeamNames();
    DrawTeamSelection();
    DrawButton("Go!", 10, 5, 40);
    DrawButton("Cancel", 579, 5, 40);
    if (g_textWindow != nullptr) g_textWindow->Draw();
}

void DrawTeamNames() {
    for (int t = 0; t < 3; ++t) {
        ArenaPrint(g_fontLarge, -1, kTeams[t].nameX, 81, kTeams[t].colour, kTeamTitles[t]);
        ArenaLine(kLines, kTeams[t].lineX1, 85, kTeams[t].lineX2, 85);
    }
}

void DrawTeamSelection() {
    // With no team chosen the index would be -1, outside kTeams.
    if (g_chosenTeam < 0 || g_chosenTeam > 2) return;
    fg_setcolor(251);
    fg_box(kTeams[g_chosenTeam].boxX1, kTeams[g_chosenTeam].boxX2, 52, 90);
}

// A non-zero update means the screen is already showing: an open chat entry is hidden before its
// background is restored and put back before the paste, so that the pasted area includes it. With
// 0 the rosters are drawn without either step.
void DrawTeamRosters(int update) {
    const bool chat = update && g_chatEntryOpen != 0;
    if (chat) HideChatEntry();
    RestoreScreenRect(0, 367, 640, 275);
    for (int team = 0; team < 3; ++team) DrawTeamRoster(team);
    if (chat) RestoreChatEntry();
    if (update) ArenaPaste(0, 639, 85, 367);
}

// The row number advances only for members of this team, so each column has no gaps however the
// teams are mixed in the list.
void DrawTeamRoster(int team) {
    int row = 0;
    for (const LobbyPlayer& p : g_lobbyPlayers)
        if (p.team == team) DrawRosterRow(row++, team, p);
}

// Tests "Go!", then "Cancel", then the band of team names. A click at (300, 70) misses 39..142,
// falls within 264..365 and picks team 1; one between two names changes nothing.
void TeamChoiceClick(int x, int y) {
    if (x >= 10 && x <= 65 && y >= 5 && y <= 30) {
        if (g_chosenTeam == -1) {
            ShowGameMessage("You must first select the team you wish to fight on by clicking the "
                            "team name.",
                            251);
            return;
        }
        MVDUArenaJoin(0, static_cast<uint8_t>(g_chosenTeam));
        return;
    }
    if (x >= 579 && x <= 627 && y >= 5 && y <= 30) {
        LeaveTeamChoice();
        return;
    }
    if (y < 60 || y > 85) return;
    for (int t = 0; t < 3; ++t) {
        if (x < kTeams[t].lineX1 || x > kTeams[t].lineX2) continue;
        if (t == g_chosenTeam) return;
        g_chosenTeam = t;
        // The rectangle is given by its left edge, bottom line, width and height: 41 lines ending
        // at 90 are 50 to 90, the same band that is pasted below. Restoring erases the old frame
        // but also the names, hence both are drawn again.
        RestoreScreenRect(0, 90, 640, 41);
        DrawTeamNames();
        DrawTeamSelection();
        ArenaPaste(0, 639, 50, 90);
        return;
    }
}

void LeaveTeamChoice() {
    if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
    SwitchScreen(SCR_ARENA_LOBBY);
}

// ---- Match result ------------------------------------------------------------------------------

void EndArenaMatch(int winner, const uint8_t* personal, const uint8_t* records) {
    // Both blocks are copied before anything is torn down. The caller must supply the full
    // kPersonalStatsBytes and kMatchRecordsBytes, since no length is passed.
    g_matchWinner = winner;
    std::memcpy(g_matchRecords.personal.data(), personal, kPersonalStatsBytes);
    std::memcpy(g_matchRecords.records.data(), records, kMatchRecordsBytes);
    if (g_appActive) EraseHoverLabel();
    FreeBattleBuffers();
    g_frameWorkOn = 0;
    g_musicLoop = 1;
    if (g_arenaSpellList) {
        // The pick is reported while the list still exists; deleting it first would leave nothing
        // to call.
        g_arenaSpellList->OnPick(1);
        DeleteArenaSpellList();
    }
    // The next entry makes a new bar; this one goes with the screen.
    DeleteArenaButtonBar();
    g_arenaScene.Reset();
    g_castMode = 0;
    // The results screen has no chat box: the arena's would stay over it and take its clicks.
    if (g_currentScreen == SCR_ARENA_BATTLE && g_textWindow != nullptr)
        DeleteTextWindow(g_textWindow);
    // While the program is inactive only the screen number changes, with no switch. Either way
    // this comes after the text window test above, which needs the old value of g_currentScreen.
    if (g_appActive)
        SwitchScreen(SCR_ARENA_RESULTS);
    else
        g_currentScreen = SCR_ARENA_RESULTS;
}

// Winner numbers are not team indexes plus one: 1 is Air and 2 is Ice, while kTeamTitles has Ice
// at 0 and Air at 1. Any other number gives an empty text.
const char* MatchWinnerText(int winner) {
    switch (winner) {
    case 0: return "This match was a draw.";
    case 1: return "The Air Team wins this match.";
    case 2: return "The Ice Team wins this match.";
    case 3: return "The Fire Team wins this match.";
    }
    return "";
}

void DrawMatchResult() {
    ArenaPrint(g_fontLarge, 0, 320, 30, 251, MatchWinnerText(g_matchWinner));
    DrawMatchRecords();
}

// The own name is copied into a static buffer to guarantee a terminator, and the next such call
// overwrites it. Other ids yield a pointer into g_arenaPlayers, or an empty text when the id is
// not valid, so the result is never null.
const char* GetArenaPlayerName(int id) {
    static char own[17];
    if (id == OwnArenaId()) {
        std::memcpy(own, g_ownChar.name, sizeof g_ownChar.name);
        own[16] = '\0';
        return own;
    }
    return IsArenaPlayerId(id) ? g_arenaPlayers[static_cast<size_t>(id)].name : "";
}

// A record takes 6 bytes: a signed 16-bit player id, then a 32-bit value, both low byte first.
// Record 3 has its id at byte 18 and its value at byte 20; id bytes FF FF read as -1.
int MatchRecordHolder(int k) {
    const uint8_t* p = &g_matchRecords.records[static_cast<size_t>(k * 6)];
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

int32_t MatchRecordValue(int k) {
    return ReadI32(&g_matchRecords.records[static_cast<size_t>(k * 6 + 2)]);
}

void DrawMatchRecords() {
    ArenaLine(200, 30, 31, 610, 31);
    ArenaPrint(g_fontMedium, -1, 20, 51, 251, "Match Records:");
    struct Group {
        const char* title;
        int y;
        const char* first;
        int firstRecord;
        const char* second; // null: the record stands on the title's line
        int secondRecord;
    };
    // The record numbers follow the layout of the block, not the display order; 0 to 11 each
    // appear once. A group with two records uses y and y + 20, so the next title must stand lower
    // than that.
    static constexpr Group kGroups[] = {
        {"Physical Damage", 70, "Done", 0, "Taken", 1},
        {"Magical Damage", 120, "Done", 2, "Taken", 3},
        {"Magical Essence", 170, "Burned", 8, "Pulled From Others", 9},
        {"Player Health Healed", 220, "As Healed", 10, "As Healer", 11},
        {"Gate Damage", 270, "Done", 6, "Healed", 7},
        {"Most Kills", 320, nullptr, 5, nullptr, -1},
        {"Most Deaths", 340, nullptr, 4, nullptr, -1},
    };
    const auto holder = [](int record, int y) {
        char value[16];
        std::snprintf(value, sizeof value, "%i", MatchRecordValue(record));
        ArenaPrint(g_fontMedium, 1, 470, y, 255, GetArenaPlayerName(MatchRecordHolder(record)));
        ArenaPrint(g_fontMedium, 1, 590, y, 255, value);
    };
    for (const Group& g : kGroups) {
        ArenaPrint(g_fontMedium, -1, 50, g.y, 251, g.title);
        if (g.first != nullptr) {
            ArenaPrint(g_fontMedium, -1, 235, g.y, 255, g.first);
            ArenaPrint(g_fontMedium, -1, 235, g.y + 20, 255, g.second);
            holder(g.firstRecord, g.y);
            holder(g.secondRecord, g.y + 20);
        } else {
            holder(g.firstRecord, g.y);
        }
    }
    ArenaLine(200, 30, 343, 610, 343);
    ArenaPrint(g_fontMedium, -1, 20, 363, 251, "Personal Statistics:");
    struct Stat {
        int x, y, offset;
        const char* format;
    };
    // Offsets are byte positions of 32-bit values in the personal block, so they are multiples of
    // 4, from 0 to 44.
    static constexpr Stat kStats[] = {
        {50, 379, 8, "You did %i points of damage."},
        {50, 399, 16, "You took %i points of damage."},
        {50, 419, 24, "You did %i points of Gate damage."},
        {50, 439, 28, "You healed %i points of Gate damage."},
        {50, 459, 4, "You were killed %i times."},
        {50, 479, 0, "You killed %i enemies."},
        {355, 379, 12, "You did %i points of magical damage."},
        {355, 399, 20, "You took %i points of magical damage."},
        {355, 419, 36, "You healed others for %i health."},
        {355, 439, 32, "You were healed for %i health."},
        {355, 459, 40, "You burned %i ME."},
        {355, 479, 44, "You leached %i ME."},
    };
    for (const Stat& s : kStats) {
        char text[80];
        // The format comes from the table and gets exactly one integer, so every entry must
        // contain a single %i.
        std::snprintf(text, sizeof text, s.format, Personal(s.offset));
        ArenaPrint(g_fontMedium, -1, s.x, s.y, 255, text);
    }
}
