// The other users on the level: the host's messages to the rows, the look-at texts, the debug
// listing; and the party panel's slots.
#include <cstring>
#include <string>
#include <vector>

#include "link/dispatch.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "town/chars/char_select.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/users.h"
#include "world_unit.h"

namespace {

using namespace worldtest;

// The texts shown since the history was last cleared, oldest first.
std::vector<std::string> Shown() {
    // Entry 0 is the newest text, so the loop counts down from count - 1 to return the oldest
    // first.
    std::vector<std::string> out;
    for (int i = g_chatHistory.count - 1; i >= 0; --i)
        out.emplace_back(g_chatHistory.entries[size_t(i)].text.get());
    return out;
}

// Builds the 33-byte enter message: type 0x0F, the row index in two bytes with the low one first,
// then position, level and looks. The name takes bytes 17..32.
Bytes Enter(int index, int x, int y, int level, const std::string& name, int charClass = 2) {
    Bytes b(33, 0);
    b[0] = 0x0F;
    b[1] = uint8_t(index);
    b[2] = uint8_t(index >> 8);
    b[3] = uint8_t(x);
    b[4] = uint8_t(y);
    b[5] = uint8_t(level);
    b[6] = 3;
    b[7] = uint8_t(charClass);
    b[8] = 1;   // Elf
    b[9] = 1;   // female
    b[10] = 4;  // portrait
    b[14] = 2;  // staff
    b[15] = 12; // level 12
    // A shorter name leaves zeros behind it, while one of 16 characters fills the field to the
    // message's last byte, so the receiver has to end the string itself.
    for (size_t i = 0; i < name.size() && i < 16; ++i) b[17 + i] = uint8_t(name[i]);
    return b;
}
Bytes Move(int index, int x, int y, int level, int facing) {
    return {0x00,       uint8_t(index), uint8_t(index >> 8), uint8_t(x),
            uint8_t(y), uint8_t(level), uint8_t(facing)};
}
Bytes Leave(int index) { return {0x10, uint8_t(index), uint8_t(index >> 8)}; }

// Picks the handler by the type byte and calls it directly, so these tests need no registered
// dispatch table. A type other than these three does nothing.
void Handle(const Bytes& b) {
    if (b[0] == 0x00) HandlePlrMove(b.data(), int(b.size()));
    if (b[0] == 0x0F) HandlePlrEnter(b.data(), int(b.size()));
    if (b[0] == 0x10) HandlePlrLeave(b.data(), int(b.size()));
}

class Users : public ::testing::Test {
protected:
    // The tables are globals that outlive a test, so all 210 rows, the drawn positions and the
    // chat history are emptied here. Level 140 does not fit a signed byte, so a handler comparing
    // it as signed would miss its own level.
    void SetUp() override {
        headless::Install();
        kit::ResetKit();
        fg_vbinit();
        fg_vbopen(fg_vballoc(640, 480));
        InitFontsAndTooltips();
        g_appActive = 1;
        g_currentScreen = SCR_DUNGEON;
        g_dungeonLevel = 140;
        g_inParty = 0;
        for (int i = 0; i < 210; ++i) ClearUserEntry(i);
        ClearDrawnUserPositions();
        ClearChatHistory();
    }
};

TEST_F(Users, HostMessagesFillMoveAndEmptyTheRows) {
    Handle(Enter(5, 3, 4, 140, "Abcdefghijklmnop")); // 16 characters, no room for a NUL
    ASSERT_EQ(g_userTable[5].index, 5);
    EXPECT_EQ(std::string(g_userTable[5].name), "Abcdefghijklmnop");
    EXPECT_EQ(g_userTable[5].groupLink, -1);
    EXPECT_EQ(g_userTable[5].level, 12);
    Handle(Enter(6, 3, 4, 141, "Other level"));
    // An index of -1 marks an empty row: someone entering on level 141 is not stored while the
    // client is on 140.
    EXPECT_EQ(g_userTable[6].index, -1);
    // Rows run 0..209, so 210 is the first index past the table. Nothing is expected afterwards;
    // the call just has to return without harm.
    Handle(Enter(210, 3, 4, 140, "No such row"));

    // A leader moves its followers; a follower's own move is ignored.
    g_userTable[5].groupLink = -2;
    Handle(Enter(8, 3, 4, 140, "Follower"));
    // groupLink holds -1 for a solo player, -2 for a leader, and otherwise the leader's row. It is
    // set after the enter message because entering writes -1.
    g_userTable[8].groupLink = 5;
    Handle(Move(8, 20, 20, 140, 1));
    EXPECT_EQ(g_userTable[8].x, 3);
    Handle(Move(5, 10, 11, 140, 2));
    EXPECT_EQ(g_userTable[5].x, 10);
    EXPECT_EQ(g_userTable[8].x, 10);
    EXPECT_EQ(g_userTable[8].y, 11);
    EXPECT_EQ(g_userTable[8].facing, 2);
    Handle(Move(5, 1, 1, 141, 2)); // another level
    EXPECT_EQ(g_userTable[5].x, 10);
    // The drawn records follow on screen 12.
    EXPECT_EQ(g_drawnUsers[5].x, 10);
    EXPECT_EQ(g_drawnUsers[5].playerIndex, 5);

    // Entering again overwrites the row and makes it solo.
    Handle(Enter(5, 2, 2, 140, "Again"));
    EXPECT_EQ(g_userTable[5].groupLink, -1);
    EXPECT_EQ(std::string(g_userTable[5].name), "Again");
    // Entering again made row 5 solo, but row 8 still links to it. Marking 5 as leader once more
    // lets its leaving empty both rows.
    g_userTable[5].groupLink = -2;
    Handle(Leave(5));
    EXPECT_EQ(g_userTable[5].index, -1);
    EXPECT_EQ(g_userTable[8].index, -1); // the leader takes its followers
    Handle(Leave(5));                    // an empty row: nothing

    // Outside the dungeon screens the messages are not for the client.
    g_currentScreen = SCR_TOWN_MAP;
    Handle(Enter(9, 3, 4, 140, "Town"));
    EXPECT_EQ(g_userTable[9].index, -1);
    // Talking to an NPC counts as being in the dungeon, so the same message that was dropped on
    // the town map now fills row 9.
    g_currentScreen = SCR_NPC_TALK;
    Handle(Enter(9, 3, 4, 140, "Talking"));
    EXPECT_EQ(g_userTable[9].index, 9);
}

TEST_F(Users, PartyRowsAndTheReset) {
    Handle(Enter(3, 1, 1, 140, "Lead"));
    Handle(Enter(4, 1, 1, 140, "Member"));
    Handle(Enter(7, 1, 1, 140, "Stranger"));
    g_userTable[3].groupLink = -2;
    g_userTable[4].groupLink = 3;
    // The last argument names the leader's row: row 4 links to 3 and moves, the unlinked row 7
    // stays at x 1.
    SetPartyPosition(6, 7, 4, 140, 3);
    EXPECT_EQ(g_userTable[4].x, 6);
    EXPECT_EQ(g_userTable[7].x, 1);
    ReassignPartyLeader(3, -1);
    EXPECT_EQ(g_userTable[4].groupLink, -1);
    g_inParty = 1;
    g_party[0].playerIndex = 3;
    g_party[1].playerIndex = 4;
    g_party[2].playerIndex = -1;
    // Membership is read from the g_party slots and not from groupLink: row 4 was just made solo
    // there and still counts.
    EXPECT_EQ(IsPartyMember(4), 1);
    EXPECT_EQ(IsPartyMember(7), 0);
    // Slot 2 holds -1 as its free mark, and asking for -1 must not match it.
    EXPECT_EQ(IsPartyMember(-1), 0);
    RecordDrawnUser(7);
    ResetUsersNotInParty();
    EXPECT_EQ(g_userTable[3].index, 3);
    EXPECT_EQ(g_userTable[4].index, 4);
    EXPECT_EQ(g_userTable[7].index, -1);
    EXPECT_EQ(g_drawnUsers[7].playerIndex, kNoDrawnUser);
    // The slots still hold 3 and 4, but without g_inParty they count for nothing.
    g_inParty = 0;
    EXPECT_EQ(IsPartyMember(4), 0);
}

TEST_F(Users, LookingAtASquare) {
    g_dungeonX = 0;
    g_dungeonY = 0;
    // The own square alone; a click at x 0..3 of the automap is square 0.
    LookAtSquare(2, 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"That is you!"}));
    ClearChatHistory();
    // Squares are 9 pixels wide after a margin of 4, so x = 229 gives square 25, one past the
    // last.
    LookAtSquare(4 + 9 * 25, 10); // past the map
    EXPECT_TRUE(Shown().empty());

    // Row 20 enters before row 11, yet the texts come in row order, and the closing line names the
    // lowest row. Class 9 has no name of its own and falls back to the same text as -1.
    Handle(Enter(20, 6, 6, 140, "Second", 4));
    Handle(Enter(11, 6, 6, 140, "First", 9));
    Handle(Enter(12, 6, 6, 141, "Elsewhere"));
    // x = 62 gives (62 - 4) / 9 = 6 and y = 58 also gives 6, the square where both stand.
    LookAtSquare(4 + 9 * 6 + 4, 4 + 9 * 6);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "That is First (Female Elf Lamer Level: 12).",
                           "That is Second (Female Elf War Mage Level: 12).",
                           "(You are looking at First).",
                       }));
    // Zero makes the next Draw3DView install the view's palette again.
    EXPECT_EQ(g_viewPaletteSet, 0);
    EXPECT_STREQ(GetGenderName(0), "Male");
    EXPECT_STREQ(GetRaceName(7), "Moronic");
    EXPECT_STREQ(GetRaceName(5), "Half Orc");
    EXPECT_STREQ(GetClassName(-1), "Lamer");
}

TEST_F(Users, TheDebugListing) {
    Handle(Enter(1, 1, 1, 140, "Leader"));
    Handle(Enter(2, 1, 1, 140, "Solo"));
    Handle(Enter(3, 1, 1, 140, "Follows"));
    Handle(Enter(4, 1, 1, 140, "Lost"));
    Handle(Enter(5, 1, 1, 140, "Wild"));
    Handle(Enter(6, 1, 1, 140, "Odd"));
    g_userTable[1].groupLink = -2;
    g_userTable[3].groupLink = 1;
    // Row 150 is inside the table but empty, so its own index, -1, is what the listing prints. 210
    // lies past the table, and -7 is neither a row nor one of the two marks.
    g_userTable[4].groupLink = 150;
    g_userTable[5].groupLink = 210;
    g_userTable[6].groupLink = -7;
    DumpUserPartyTable();
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Party Leader: Leader.",
                           "Solo Player: Solo.",
                           "User: Follows following Leader.",
                           "User: Lost in party with missing ldr:-1.",
                           "INVALID PARTY LEADER UID FOUND.",
                           "Bad User Party Table Entry.",
                       }));
}

class PartyPanel : public WorldUnit {};

TEST_F(PartyPanel, SlotsBarsAndTheClearedParty) {
    struct Bar {
        int value, maximum, width;
    };
    // The width is value * 91 / maximum, rounded down and held to 0..91; a maximum of 0 gives 0.
    // The last case gives 86.67, so 86, and its product of 182,000,000,000 needs more than 32
    // bits.
    for (const Bar& b : {Bar{0, 10, 0}, Bar{5, 0, 0}, Bar{1, 91, 1}, Bar{45, 91, 45},
                         Bar{10, 10, 91}, Bar{20, 10, 91}, Bar{2000000000, 2100000000, 86}})
        EXPECT_EQ(PartyBarWidth(b.value, b.maximum), b.width) << b.value << "/" << b.maximum;

    // Colour 3 over the whole screen shows later which pixels a slot left untouched.
    fg_setcolor(3);
    fg_rect(0, 639, 0, 479);
    SaveScreen();
    g_ownChar.health = 15;
    g_ownChar.maxHealth = 30;
    g_ownChar.essence = 10;
    g_ownChar.maxEssence = 10;
    std::memcpy(g_ownChar.name, "Borin", 6);
    ClearParty();
    DrawDungeonPartySlot(0, 0);
    // Slot 0 of rows 5..51: the health bar half filled, the essence bar full.
    EXPECT_EQ(fg_getpixel(540, 48 * 0 + 30), 244);
    // 15 of 30 health gives 15 * 91 / 30 = 45 pixels: the bar is still filled at 583 and empty at
    // 585.
    EXPECT_EQ(fg_getpixel(538 + 45, 30), 244);
    EXPECT_EQ(fg_getpixel(538 + 47, 30), 252);
    EXPECT_EQ(fg_getpixel(538 + 90, 42), 245);
    EXPECT_EQ(fg_getpixel(540, 28), 243);
    EXPECT_EQ(fg_getpixel(535, 30), 253);
    EXPECT_EQ(fg_getpixel(633, 30), 0);
    // Slot 1 of no one stays as the screen was.
    DrawDungeonPartySlot(1, 0);
    EXPECT_EQ(fg_getpixel(540, 48 + 30), 3);

    g_inParty = 1;
    g_ownPartySlot = 2;
    g_party[0].playerIndex = 4;
    g_party[1].playerIndex = -1;
    EXPECT_EQ(CountPartySlotsBeforeGap(), 1);
    g_party[1].playerIndex = 7;
    // The own slot, 2, counts as taken although its playerIndex is still -1 from ClearParty, so
    // the count runs on to 3.
    EXPECT_EQ(CountPartySlotsBeforeGap(), 3);
    ClearParty();
    EXPECT_EQ(g_inParty, 0);
    EXPECT_EQ(g_ownPartySlot, 0);
    for (const PartySlot& s : g_party) {
        EXPECT_EQ(s.playerIndex, -1);
        EXPECT_EQ(s.health, 0);
    }
}

// The host's refresh of the own record redraws the own slot while the dungeon screen is up.
TEST_F(PartyPanel, ARefreshedRecordRedrawsTheOwnSlot) {
    RegisterCharsHostMessages();
    fg_setcolor(3);
    fg_rect(0, 639, 0, 479);
    SaveScreen();
    g_ownChar.health = g_ownChar.maxHealth = 30;
    ClearParty();
    g_currentScreen = SCR_DUNGEON;
    DrawDungeonPartySlot(0, 0);
    // The full bar covers this pixel first, so finding it empty at the end proves a redraw.
    EXPECT_EQ(fg_getpixel(538 + 47, 30), 244);
    // The change is made in a copy, so g_ownChar keeps 30 health until the message arrives.
    CharRecord record = g_ownChar;
    record.health = 15;
    // The record follows a two-byte head: the type 0x3E and a byte left at zero.
    Bytes refresh(2 + sizeof record, 0);
    refresh[0] = 0x3E;
    std::memcpy(refresh.data() + 2, &record, sizeof record);
    // No slot is drawn by the test after this, so the new pixels must come from the handler.
    DispatchHostMessage(refresh.data(), static_cast<int>(refresh.size()));
    EXPECT_EQ(fg_getpixel(538 + 45, 30), 244);
    EXPECT_EQ(fg_getpixel(538 + 47, 30), 252) << "the health bar half filled";
}

} // namespace
