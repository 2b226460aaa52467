/*
 * Keeps g_userTable, in which a user's index is also the row number and an index of -1 marks a
 * free row. The groupLink field forms the parties: -1 is a solo player, -2 a leader, and 0 or more
 * the row of the leader being followed. Host messages fill, move and clear rows, and a leader's
 * move or departure carries over to the followers. LookAtSquare finds users by the positions in
 * g_drawnUsers but takes their names and traits from the table, so both arrays must use the same
 * row numbers.
 */
#include "world/dungeon/users.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_card.h"
#include "world/dungeon/dungeon_view.h"

namespace {

constexpr int kRows = static_cast<int>(std::tuple_size_v<decltype(g_userTable)>);

bool ValidIndex(int index) { return index >= 0 && index < kRows; }

PlayerRow& Row(int index) { return g_userTable[static_cast<size_t>(index)]; }

// The row's name, at most 16 characters, always terminated.
std::array<char, 17> RowName(const PlayerRow& row) {
    std::array<char, 17> name{};
    std::memcpy(name.data(), row.name, 16);
    return name;
}

void ForgetDrawnUsers() {
    // With kNoDrawnUser in place, LookAtSquare passes over the record whatever its position says.
    for (DrawnUser& d : g_drawnUsers) d = DrawnUser{0, 0, 0, 0, kNoDrawnUser};
}

void PasteView() {
    BeginCursorOverlay();
    // The last two arguments are the lower left corner of the target, so the area lands on the
    // screen where it lies in the buffer.
    fg_vbpaste(233, 527, 6, 280, 233, 280);
    EndCursorOverlay();
}

} // namespace

// The range test runs first, so a bad index never reaches the table.
bool UserRowInUse(int index) { return ValidIndex(index) && Row(index).index != -1; }

void ClearUserEntry(int index) {
    if (!ValidIndex(index)) return;
    PlayerRow& row = Row(index);
    row = PlayerRow{};
    // Set after the reset, because these two values are what make the row free and unlinked.
    row.index = -1;
    row.groupLink = -1;
}

// The leader must be a row number: -1 would match the link of every solo player.
void RemoveUserAndFollowers(int leader) {
    for (int i = 0; i < kRows; ++i)
        if (UserRowInUse(i) && Row(i).groupLink == leader) ClearUserEntry(i);
    ClearUserEntry(leader);
}

void SetPartyPosition(int x, int y, int facing, int level, int leader) {
    for (int i = 0; i < kRows; ++i) {
        PlayerRow& row = Row(i);
        // The leader's own row is matched by its index, the followers by their link.
        if (!UserRowInUse(i) || (row.index != leader && row.groupLink != leader)) continue;
        row.x = static_cast<int8_t>(x);
        row.y = static_cast<int8_t>(y);
        // Stored as a signed byte: level 200 becomes -56, which is why LookAtSquare casts back to
        // unsigned before it compares.
        row.dungeonLevel = static_cast<int8_t>(level);
        row.facing = static_cast<int8_t>(facing);
    }
}

// Only links equal to oldLeader change. If newLeader was one of the followers, its row now links
// to itself; the leader mark -2 is not set here.
void ReassignPartyLeader(int oldLeader, int newLeader) {
    for (int i = 0; i < kRows; ++i)
        if (UserRowInUse(i) && Row(i).groupLink == oldLeader)
            Row(i).groupLink = static_cast<int16_t>(newLeader);
}

int IsPartyMember(int index) {
    // A free row's index of -1 is turned away here, before it could match a slot.
    if (index < 0 || !g_inParty) return 0;
    for (const PartySlot& slot : g_party)
        if (slot.playerIndex == index) return 1;
    return 0;
}

void ResetUsersNotInParty() {
    // Free rows count as outsiders and are just cleared again. When the player is in no party,
    // this empties the whole table.
    for (int i = 0; i < kRows; ++i)
        if (!IsPartyMember(Row(i).index)) ClearUserEntry(i);
    ForgetDrawnUsers();
}

void ClearDrawnUserPositions() { ForgetDrawnUsers(); }

const char* GetGenderName(int code) { return code == 0 ? "Male" : "Female"; }

const char* GetRaceName(int code) {
    static constexpr const char* kRaces[] = {"Human",   "Elf",      "Halfling", "Dwarf",
                                             "Specter", "Half Orc", "Half Elf"};
    return code >= 0 && code < 7 ? kRaces[code] : "Moronic";
}

const char* GetClassName(int code) {
    static constexpr const char* kClasses[] = {"Warrior", "Questor",  "Scout",
                                               "Brigand", "War Mage", "Mystic"};
    return code >= 0 && code < 6 ? kClasses[code] : "Lamer";
}

void LookAtSquare(int x, int y) {
    // Cells are 9 pixels wide after a margin of 4: x 31 gives 27 / 9 = 3, and x 229 gives 25,
    // which is off the map. Division rounds toward zero, so the margin pixels 0 to 3 count as
    // square 0.
    const int sx = (x - 4) / 9;
    const int sy = (y - 4) / 9;
    if (sx < 0 || sx > 24 || sy < 0 || sy > 24) return;
    // No return here: others on the same square are still listed.
    if (sx == g_dungeonX && sy == g_dungeonY) ShowGameMessage("That is you!", 255);
    int first = -1;
    for (int i = 0; i < kRows; ++i) {
        const DrawnUser& d = g_drawnUsers[static_cast<size_t>(i)];
        if (d.playerIndex == kNoDrawnUser || d.x != sx || d.y != sy ||
            static_cast<uint8_t>(d.level) != g_dungeonLevel)
            continue;
        const PlayerRow& row = Row(i);
        char text[160];
        std::snprintf(text, sizeof text, "That is %s (%s %s %s Level: %i).", RowName(row).data(),
                      GetGenderName(row.gender), GetRaceName(row.race), GetClassName(row.charClass),
                      static_cast<int>(row.level));
        ShowGameMessage(text, 255);
        // Every user on the square gets a line, but only the first gets the portrait, and the
        // closing line names that one.
        if (first < 0) {
            first = i;
            DrawPortrait(row.portrait, row.gender, row.memberKind);
        }
    }
    if (first < 0) return;
    char text[80];
    std::snprintf(text, sizeof text, "(You are looking at %s).", RowName(Row(first)).data());
    ShowGameMessage(text, 255);
}

void DrawPortrait(int portrait, int gender, int memberKind) {
    const bool chat = ChatEntryIsOpen();
    // The chat entry comes off the buffer before anything is drawn under it, and goes back before
    // the final paste so that the same paste shows it.
    if (chat) HideChatEntry();
    // The portrait loads its own colours, so the next Draw3DView has to load the view's palette
    // again.
    g_viewPaletteSet = 0;
    fg_setcolor(0);
    fg_rect(233, 527, 6, 280);
    // The black area reaches the screen before the colours change, so the old picture is never
    // shown in the new palette.
    PasteView();
    const char* picture = PortraitPicture(portrait, gender != 0);
    std::array<uint8_t, 768> palette{};
    GetPcxPalette(picture, palette.data(), g_portraitArchive);
    // Colours 51 to 240, three bytes each, are bytes 153 to 722. The colours outside that range
    // stay as they were.
    std::copy(palette.begin() + 51 * 3, palette.begin() + 241 * 3, g_workPalette.begin() + 51 * 3);
    ClampPaletteWhite(51, 190, g_workPalette.data());
    fg_setdacs(51, 190, g_workPalette.data() + 51 * 3);
    fg_move(233, 6);
    ShowPcxResource(picture, 3, g_portraitArchive);
    if (const char* line = MembershipLine(memberKind)) {
        fg_setcolor(251);
        fg_move(238, 21);
        WinPrintText(g_fontSmall, line, static_cast<int>(std::strlen(line)));
    }
    if (chat) RestoreChatEntry();
    PasteView();
}

void DrawShadowText(int x, int y, const char* text) { PrintShadowText(text, 251, x, y); }

void DumpUserPartyTable() {
    for (int i = 0; i < kRows; ++i) {
        const PlayerRow& row = Row(i);
        if (row.index == -1) continue;
        const auto name = RowName(row);
        char text[120];
        const int link = row.groupLink;
        if (link == -2) {
            std::snprintf(text, sizeof text, "Party Leader: %s.", name.data());
        } else if (link == -1) {
            std::snprintf(text, sizeof text, "Solo Player: %s.", name.data());
        } else if (link >= kRows) {
            std::snprintf(text, sizeof text, "INVALID PARTY LEADER UID FOUND.");
        } else if (link >= 0) {
            const PlayerRow& leader = Row(link);
            // The leader's row may have been freed while a follower still links to it.
            if (leader.index != -1)
                std::snprintf(text, sizeof text, "User: %s following %s.", name.data(),
                              RowName(leader).data());
            else
                std::snprintf(text, sizeof text, "User: %s in party with missing ldr:%i.",
                              name.data(), static_cast<int>(leader.index));
        } else {
            std::snprintf(text, sizeof text, "Bad User Party Table Entry.");
        }
        ShowGameMessage(text, 255);
    }
}

void HandlePlrMove(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int index = ReadI16LE(payload + 1);
    // Users on other levels are not tracked, so their moves are dropped.
    if (!ValidIndex(index) || payload[5] != g_dungeonLevel) return;
    PlayerRow& row = Row(index);
    if (row.groupLink != -1 && row.groupLink != -2) return; // followers move with their leader
    row.x = static_cast<int8_t>(payload[3]);
    row.y = static_cast<int8_t>(payload[4]);
    row.dungeonLevel = static_cast<int8_t>(payload[5]);
    row.facing = static_cast<int8_t>(payload[6]);
    if (row.groupLink == -2)
        SetPartyPosition(payload[3], payload[4], payload[6], payload[5], index);
    // The table is kept current on the other dungeon screens too, but the automap is redrawn only
    // while it shows.
    if (g_currentScreen == SCR_DUNGEON) RedrawAutomapUsers();
}

void FillUserRow(int index, const uint8_t* place, const uint8_t* sheet, int groupLink) {
    if (!ValidIndex(index)) return;
    PlayerRow& row = Row(index);
    // The reset keeps a former user's values out of fields not set below.
    row = PlayerRow{};
    row.index = static_cast<int16_t>(index);
    row.x = static_cast<int8_t>(place[0]);
    row.y = static_cast<int8_t>(place[1]);
    row.dungeonLevel = static_cast<int8_t>(place[2]);
    row.facing = static_cast<int8_t>(place[3]);
    row.charClass = static_cast<int8_t>(sheet[0]);
    row.race = static_cast<int8_t>(sheet[1]);
    row.gender = static_cast<int8_t>(sheet[2]);
    row.portrait = static_cast<int8_t>(sheet[3]);
    std::memcpy(row.unread, sheet + 4, 3);
    row.memberKind = static_cast<int8_t>(sheet[7]);
    row.level = ReadI16LE(sheet + 8);
    row.openForJoin = 0;
    row.groupLink = static_cast<int16_t>(groupLink);
    // A name of 16 characters has no terminator in the row, so it must be read through RowName.
    std::memcpy(row.name, sheet + 10, 16);
}

void HandlePlrEnter(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int index = ReadI16LE(payload + 1);
    if (!ValidIndex(index) || payload[5] != g_dungeonLevel) return;
    // The user enters as a solo player; any earlier link in the row is lost. The place takes
    // payload bytes 3 to 6 and the sheet bytes 7 to 32.
    FillUserRow(index, payload + 3, payload + 7, -1);
    if (g_currentScreen == SCR_DUNGEON) RedrawAutomapUsers();
}

void HandlePlrLeave(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int index = ReadI16LE(payload + 1);
    if (!UserRowInUse(index)) return;
    // Followers are removed along with their leader, so no link to the freed row stays behind.
    if (Row(index).groupLink == -2)
        RemoveUserAndFollowers(index);
    else
        ClearUserEntry(index);
    if (g_currentScreen == SCR_DUNGEON) RedrawAutomapUsers();
}
