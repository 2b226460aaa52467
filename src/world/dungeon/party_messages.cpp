// The host's party messages: users opening and closing parties, members added and linked, the
// join answer, the leader's moves, parties shown to a newcomer, drops, and the effects and texts
// of the leader's scripts.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/win/win.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "town/chars/equipment.h"
#include "world/dungeon/char_sheet.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/party.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/sight.h"
#include "world/dungeon/users.h"
#include "world/files/game_module.h"
#include "world/script/npc_talk.h"
#include "world/script/script.h"
#include "world/viewer/map_viewer.h"

namespace {

constexpr int kSlots = 6;

// True for every place in the table, even one no user holds. Handlers that need a user there test
// UserRowInUse instead.
bool ValidIndex(int index) { return index >= 0 && index < static_cast<int>(g_userTable.size()); }

// Row and Slot index without a range check, so a number taken from a message is tested before it
// gets here.
PlayerRow& Row(int index) { return g_userTable[static_cast<size_t>(index)]; }

PartySlot& Slot(int slot) { return g_party[static_cast<size_t>(slot)]; }

bool OnOwnSquare(const PlayerRow& row) {
    return row.x == g_dungeonX && row.y == g_dungeonY && row.dungeonLevel == g_dungeonLevel;
}

// A link of -1 marks a user on their own, -2 a leader, and 0 or above is the table index of the
// leader followed. A row not in use is passed over silently, so callers may hand in an index
// checked for its range alone.
void SetLink(int index, int link) {
    if (UserRowInUse(index)) Row(index).groupLink = static_cast<int16_t>(link);
}

// The slots may change while a sub-screen covers the dungeon; the panel is then left undrawn so
// that it does not paint over that screen.
void RedrawPartyPanel() {
    if (g_currentScreen == SCR_DUNGEON) DrawDungeonPartyPanel(1);
}

// Reads 16 bytes as four little-endian 32-bit numbers; the caller makes sure they are there.
void TakeVitals(PartySlot& slot, const uint8_t* at) {
    slot.health = ReadI32LE(at);
    slot.maxHealth = ReadI32LE(at + 4);
    slot.essence = ReadI32LE(at + 8);
    slot.maxEssence = ReadI32LE(at + 12);
}

// Moves the slots after `slot` up one place and empties the last of the `count` before.
void CloseUpSlots(int slot, int count) {
    // The own slot is compared before anything moves. With a count of 4, slot 1 emptying and the
    // own slot 3, the own slot becomes 2, slots 2 and 3 move to 1 and 2, and slot 3 is cleared. A
    // slot above the own one leaves the own number as it is.
    if (slot < g_ownPartySlot) --g_ownPartySlot;
    for (int i = slot; i + 1 < count; ++i) Slot(i) = Slot(i + 1);
    ClearPartySlot(count - 1);
}

void PasteAutomapAndView() {
    BlitAutomap();
    Blit3DView();
}

// The follower taken to another level by the leader.
void FollowToLevel(int x, int y, int level, int facing, int leader, bool chat) {
    ResetUsersNotInParty();
    g_prevPosition = {g_dungeonX, g_dungeonY, g_dungeonLevel};
    // The explored map is saved under the level being left, so this comes before g_dungeonLevel
    // changes; the loads below then bring in the new level.
    SaveLevelExploredMap(g_dungeonLevel);
    g_dungeonX = x;
    g_dungeonY = y;
    g_dungeonLevel = level;
    g_facing = facing;
    SetPartyPosition(x, y, facing, level, leader);
    LoadLevelMap(level);
    LoadLevelExploredMap(level);
    SelectWallSetForLevel(level);
    // On a sub-screen the position, maps and exploration are brought up to date, but nothing is
    // drawn over it.
    if (g_currentScreen != SCR_DUNGEON) {
        UpdateExploredVisibility(0);
        return;
    }
    // The parts are drawn with 0 first and pasted at the end, so the sheet and the chat entry are
    // back in the picture before the automap and view are pasted.
    UpdateExploredVisibility(0);
    DrawAutomap(0);
    DrawLevelNameBox(0);
    Draw3DView(0);
    if (g_sheetShown) ShowCharacterSheet(g_ownChar, 0);
    DrawAutomapOverlay(0);
    g_lastDrawnX = g_dungeonX;
    g_lastDrawnY = g_dungeonY;
    if (chat) RestoreChatEntry();
    PasteAutomapAndView();
    DrawLevelNameBox(1);
}

// The follower moved on the same level.
void FollowOnLevel(int x, int y, int level, int facing, int leader, bool chat) {
    g_prevPosition.x = g_dungeonX;
    g_prevPosition.y = g_dungeonY;
    g_dungeonX = x;
    g_dungeonY = y;
    SetPartyPosition(x, y, facing, level, leader);
    g_facing = facing;
    if (g_currentScreen != SCR_DUNGEON) {
        UpdateExploredVisibility(0);
        return;
    }
    // With neither the sheet nor the chat entry over the view, one refresh with 1 is enough.
    // Otherwise the refresh takes 0, the covering parts are put back on top, and the paste comes
    // last.
    if (!g_sheetShown && !chat) {
        RefreshDungeonView(1);
        return;
    }
    RefreshDungeonView(0);
    if (g_sheetShown) ShowCharacterSheet(g_ownChar, 0);
    if (chat) RestoreChatEntry();
    PasteAutomapAndView();
}

// Where a party's death may take the player: the dungeon and the sub-screens over it that
// have their own way back to it. Never the battle.
bool CanDieWithParty() {
    if (!g_inParty || g_inBattle) return false;
    switch (g_currentScreen) {
    case SCR_DUNGEON:
    case SCR_NPC_TALK:
    case SCR_MAP_VIEWER: return true;
    case SCR_EQUIPMENT: return g_previousScreen == SCR_DUNGEON;
    default: return false;
    }
}

void DieWithParty() {
    // The sub-screens first go back to the dungeon their own way.
    switch (g_currentScreen) {
    case SCR_NPC_TALK:
        // The suspended script is emptied before the conversation closes, so nothing of it is left
        // to resume.
        g_suspendedScript = SuspendedScript{};
        CloseNpcConversation();
        break;
    case SCR_MAP_VIEWER:
        ShutMapViewer();
        ReturnToDungeonScreen();
        break;
    case SCR_EQUIPMENT: LeaveEquipScreen(); break;
    }
    // A script waiting for the host has nothing left to finish.
    g_pendingContinuation = kContinueNone;
    ShowChatLine("You have died!", 255);
    g_dungeonFlags.died = 0;
    // Saved while g_dungeonLevel still names the level of the death; the next lines overwrite the
    // position with the restore point, and the map loads further down use that level.
    SaveLevelExploredMap(g_dungeonLevel);
    g_dungeonX = g_restoreX;
    g_dungeonY = g_restoreY;
    g_dungeonLevel = g_restoreLevel;
    g_facing = 1;
    MVDUPlrPlace();
    g_ownChar.health = g_ownChar.maxHealth;
    g_ownChar.essence = g_ownChar.maxEssence;
    FadeToGrey(2);
    LoadLevelMap(g_restoreLevel);
    LoadLevelExploredMap(g_restoreLevel);
    // Blocks the thread for one second after the fade, before the dungeon is left.
    Sleep(1000);
    LeaveDungeon();
}

} // namespace

const char* JoinRefusalText(int reason) {
    switch (reason) {
    case 0: return "Unable to join - Other party is full.";
    case 1: return "Unable to join - Not on same space.";
    case 2: return "Unable to join - you are being muted by leader.";
    case 3: return "Unable to join - Party is no longer open for new members.";
    }
    // Static, because the returned pointer must outlive the call; the text is put together once,
    // on the first reason outside 0 to 3.
    static const std::string kUndefined =
        std::string("Unable to join - Undefined join error. Please report this error to ") +
        kSupportAddress + ".";
    return kUndefined.c_str();
}

void HandlePtyOpen(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int index = ReadI16LE(payload + 1);
    if (!UserRowInUse(index)) return;
    PlayerRow& row = Row(index);
    // The flag is set wherever the user stands, while an open list takes in the user only if they
    // share the player's square and level.
    row.openForJoin = 1;
    if (g_joinList && OnOwnSquare(row)) g_joinList->AddEntry(row.name, index);
}

void HandlePtyClose(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int index = ReadI16LE(payload + 1);
    if (!UserRowInUse(index)) return;
    PlayerRow& row = Row(index);
    row.openForJoin = 0;
    if (g_joinList && OnOwnSquare(row)) g_joinList->RemoveEntry(index);
}

void HandlePtyMemberAdd(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int slot = payload[1];
    const int leader = ReadI16LE(payload + 2);
    const int member = ReadI16LE(payload + 4);
    if (!UserRowInUse(member) || !ValidIndex(leader)) return;
    // New members go behind the player. Outside a party ClearParty leaves the own slot at 0, so
    // the first slot accepted is 1.
    if (slot >= kSlots || slot <= g_ownPartySlot) return;
    if (!g_inParty) {
        // A player without a party sees two cases: someone else's party grows, which changes just
        // the two users' links, or the player is the named leader and the party begins with this
        // member.
        if (leader != g_ownPlayerIndex) {
            SetLink(leader, -2);
            SetLink(member, leader);
            return;
        }
        g_inParty = 1;
    }
    SetLink(member, leader);
    PartySlot& s = Slot(slot);
    s.playerIndex = member;
    TakeVitals(s, payload + 6);
    RedrawPartyPanel();
}

void HandlePtyLink(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int leader = ReadI16LE(payload + 1);
    const int member = ReadI16LE(payload + 3);
    if (!UserRowInUse(leader) || !UserRowInUse(member)) return;
    if (Row(leader).groupLink >= 0) return; // a follower leads no one
    // A user on their own (-1) becomes a leader with the first follower; one already at -2 stays
    // as they are.
    Row(leader).groupLink = -2;
    Row(member).groupLink = static_cast<int16_t>(leader);
}

void HandlePtyWaitEnd(const uint8_t* /*payload*/, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    CloseWaitForParty();
}

void HandleResPtyJoin(const uint8_t* payload, int length) {
    if (!IsInDungeonScreens() || g_inParty) return;
    if (payload[1] != 1) {
        ShowGameMessage(JoinRefusalText(payload[2]), 255);
        return;
    }
    // A refusal needs no more than its reason byte, so the longer form is checked after the
    // refusal has been dealt with.
    if (length < 6) return;
    const int leader = ReadI16LE(payload + 2);
    const int own = payload[4];
    // Slot 0 is the leader's: a joiner never leads.
    if (!UserRowInUse(leader) || own < 1 || own >= kSlots) return;
    constexpr int kRecord = 18;
    // There is one record for each slot before the own one: a 16-bit player index and 16 bytes of
    // vitals, 18 in all. For own slot 2 that takes 6 + 36 = 42 bytes. Members behind the player
    // arrive through HandlePtyMemberAdd.
    if (length < 6 + kRecord * own) return;
    g_inParty = 1;
    g_ownPartySlot = own;
    for (int i = 0; i < own; ++i) {
        const uint8_t* record = payload + 6 + kRecord * i;
        const int index = ReadI16LE(record);
        if (!UserRowInUse(index)) break;
        PartySlot& s = Slot(i);
        s.playerIndex = index;
        TakeVitals(s, record + 2);
        // The first record is the leader's and gets -2; the others follow the leader named in the
        // header. The own slot's entry is not filled, as the panel draws that slot from g_ownChar.
        Row(index).groupLink = static_cast<int16_t>(i == 0 ? -2 : leader);
    }
    RedrawPartyPanel();
}

void HandlePtyMove(const uint8_t* payload, int /*length*/) {
    // The leader moves by their own input and ignores this message; a follower obeys it when it
    // names the player in slot 0.
    if (!IsInDungeonScreens() || !g_inParty || g_ownPartySlot == 0) return;
    const int leader = ReadI16LE(payload + 1);
    if (!ValidIndex(leader) || leader != Slot(0).playerIndex) return;
    const int x = payload[3], y = payload[4], level = payload[5], facing = payload[6];
    // A place the module's map does not hold is no place to be taken to.
    if (x > 24 || y > 24 || facing < 1 || facing > 4) return;
    if (!g_gameModule.levels || level >= g_gameModule.levelCount) return;
    // The chat entry is hidden before the redraw, and its state is handed on so that the follower
    // code can put it back over the new picture.
    const bool chat = ChatEntryIsOpen();
    if (chat) HideChatEntry();
    if (level != g_dungeonLevel)
        FollowToLevel(x, y, level, facing, leader, chat);
    else
        FollowOnLevel(x, y, level, facing, leader, chat);
}

void HandlePtyGroupShow(const uint8_t* payload, int length) {
    if (!IsInDungeonScreens()) return;
    const int count = payload[1];
    constexpr int kRecord = 29;
    // A party has at least two members. Each record is 29 bytes after a 6-byte head, so two
    // members need 6 + 58 = 64 bytes.
    if (count < 2 || count > kSlots || length < 6 + kRecord * count) return;
    // One place serves the whole party, and its third byte is the level; parties on other levels
    // are not entered in the table.
    if (payload[4] != g_dungeonLevel) return;
    const uint8_t* place = payload + 2;
    const int leader = ReadI16LE(payload + 6);
    if (!ValidIndex(leader)) return;
    // A record: the 16-bit player index, then the user as PlrEnter describes it.
    FillUserRow(leader, place, payload + 8, -2);
    for (int i = 1; i < count; ++i) {
        const uint8_t* record = payload + 6 + kRecord * i;
        FillUserRow(ReadI16LE(record), place, record + 2, leader);
    }
    if (g_currentScreen == SCR_DUNGEON) RedrawAutomapUsers();
}

// Here a is the leader and b the other user concerned. Kind 0 ends the party and leaves both on
// their own, kind 1 takes a out and makes b the leader, and kind 2 takes b out. The count is the
// party's size before the drop.
void HandlePtyDrop(const uint8_t* payload, int /*length*/) {
    if (!IsInDungeonScreens()) return;
    const int a = ReadI16LE(payload + 1);
    const int b = ReadI16LE(payload + 3);
    const int kind = payload[5];
    const int slot = payload[6];
    const int level = payload[7];
    const int count = payload[8];
    if (!ValidIndex(a) || !ValidIndex(b) || slot >= kSlots || count < 2 || count > kSlots) return;
    if (kind > 2) return;
    // The drop concerns the player's own party when a is its leader: the player in slot 0,
    // otherwise whoever slot 0 holds.
    const bool own =
        g_inParty && (g_ownPartySlot == 0 ? a == g_ownPlayerIndex : a == Slot(0).playerIndex);
    if (own) {
        // Members 1 and 2 close up the slots after the one that empties, which must be a
        // member's other than the own.
        if (kind != 0 && (slot >= count || slot == g_ownPartySlot)) return;
        // A mismatch is reported, but the drop is still carried out.
        if (g_ownPartySlot != 0 && UserRowInUse(a) && Row(a).groupLink != -2)
            ShowGameMessage("Got bad link on local party drop msg(not self led).", 255);
        switch (kind) {
        case 0:
            ReassignPartyLeader(a, -1);
            SetLink(a, -1);
            SetLink(b, -1);
            ClearParty();
            break;
        case 1:
            // The other links are rewritten first, so the marks set for a and b afterwards have
            // the last word. If slot 0 of 3 empties and the player is in slot 1, CloseUpSlots
            // moves the player to slot 0 and they now lead.
            ReassignPartyLeader(a, b);
            SetLink(a, -1);
            SetLink(b, -2);
            CloseUpSlots(slot, count);
            break;
        case 2:
            SetLink(b, -1);
            CloseUpSlots(slot, count);
            break;
        }
        RedrawPartyPanel();
    } else {
        // For strangers just the links change, and just on the player's level; the party slots are
        // left alone.
        if (level != g_dungeonLevel) return;
        switch (kind) {
        case 0:
            ReassignPartyLeader(a, -1);
            SetLink(a, -1);
            SetLink(b, -1);
            break;
        case 1:
            ReassignPartyLeader(a, b);
            SetLink(a, -1);
            SetLink(b, -2);
            break;
        case 2: SetLink(b, -1); break;
        }
    }
    // A battle request does not outlast the party. This also runs after a stranger's drop if the
    // player has no party.
    if (!g_inParty) g_battleRequested = 0;
}

// The number matters for kinds 0 to 2; kinds 3 and 4 refill the own character, and kind 5 is
// dropped where the current screen or a battle rules out the death. Unknown kinds do nothing.
void HandlePtyEffect(const uint8_t* payload, int /*length*/) {
    const int kind = payload[1];
    const int number = ReadU16LE(payload + 2);
    // What the leader's script shows and plays here stays here: sending it on again would
    // come back from every member for ever.
    switch (kind) {
    case 0: ShowModulePictureLocal(number); break;
    case 1: PlayModuleSoundLocal(number); break;
    case 2: PlayModuleMusicLocal(number); break;
    case 3:
        g_ownChar.health = g_ownChar.maxHealth;
        RedrawOwnPartySlot();
        break;
    case 4:
        g_ownChar.essence = g_ownChar.maxEssence;
        RedrawOwnPartySlot();
        break;
    case 5:
        if (CanDieWithParty()) DieWithParty();
        break;
    }
}

// Like the effects, the text is handled without a test of the current screen.
void HandlePtyText(const uint8_t* payload, int /*length*/) {
    ShowModuleString(ReadU32LE(payload + 1));
}

void RegisterPartyHostMessages() {
    // The array size must match the rows: a row too many does not compile, and a missing one
    // leaves an empty claim at the end.
    static constexpr std::array<HostMessageClaim, 11> kClaims{{
        {0x41, HandlePtyOpen},
        {0x42, HandlePtyClose},
        {0x43, HandlePtyMemberAdd},
        {0x44, HandlePtyLink},
        {0x45, HandlePtyWaitEnd},
        {0x46, HandleResPtyJoin},
        {0x47, HandlePtyMove},
        {0x48, HandlePtyGroupShow},
        {0x49, HandlePtyDrop},
        {0x53, HandlePtyEffect},
        {0x54, HandlePtyText},
    }};
    ClaimHostMessages(kClaims);
}
