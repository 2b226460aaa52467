// The party pop-ups: the join list's layout, hit tests at their edges, rows added and removed
// while it is open (order and selection kept), its buttons and arrows; the waiting box and the
// party menu with their hit tests; and the party branches of the dungeon's keys and clicks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/login_state.h"
#include "link/dispatch.h"
#include "party_support.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/pick_list.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/party.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/users.h"
#include "world/world_unit.h"

namespace {

using namespace worldtest;

void Seat(int index, const std::string& name, int x = 12, int y = 12, int level = 0,
          bool open = true) {
    partytest::SeatUser(index, name, open, x, y, level);
}

std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int i = g_chatHistory.count - 1; i >= 0; --i)
        out.emplace_back(g_chatHistory.entries[size_t(i)].text.get());
    return out;
}

std::vector<uint8_t> Buffer() {
    const auto pixels = kit::BufferPixels();
    return {pixels.begin(), pixels.end()};
}

void Handle(const Bytes& b) { DispatchHostMessage(b.data(), int(b.size())); }
Bytes Opened(int index) { return {0x41, uint8_t(index), 0}; }
Bytes Closed(int index) { return {0x42, uint8_t(index), 0}; }

class PartyPopups : public WorldUnit {
protected:
    void SetUp() override {
        WorldUnit::SetUp();
        partytest::ClaimTheDungeonsMessages();
        g_currentScreen = SCR_DUNGEON;
        g_dungeonX = 12;
        g_dungeonY = 12;
        g_dungeonLevel = 0;
        for (int i = 0; i < 210; ++i) ClearUserEntry(i);
        ClearParty();
        ForgetPartyPopups();
        g_ownPlayerIndex = 1;
        // A patterned screen, so that what a pop-up puts back is seen to be the same.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                fg_setcolor((x * 7 + y * 3) % 200);
                fg_point(x, y);
            }
        SaveScreen();
        ClearChatHistory();
    }
    void TearDown() override {
        ForgetPartyPopups();
        WorldUnit::TearDown();
    }
    // The names of the list in order, the selected entry's name, the first visible entry.
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        const PickListData& d = g_joinList->Data();
        for (int i = 0; i < d.count; ++i) out.emplace_back(d.entries[size_t(i)].text);
        return out;
    }
    static std::string Selected() {
        const int i = g_joinList->SelectedIndex();
        return i < 0 ? "" : g_joinList->Data().entries[size_t(i)].text;
    }
};

TEST_F(PartyPopups, JoinWhoListsTheOpenUsersOfTheSquareSortedWithoutRegardToCase) {
    Seat(5, "mira");
    Seat(6, "Borin");
    Seat(7, "Closed", 12, 12, 0, false);
    Seat(8, "Elsewhere", 13, 12);
    Seat(9, "Below", 12, 12, 1);
    Seat(10, "Caddock");
    ShowJoinWho();
    ASSERT_TRUE(JoinListOpen());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Borin", "Caddock", "mira"}));
    EXPECT_STREQ(g_pickListData.title, "Join Who?");
    EXPECT_EQ(g_joinList->Data().entries[0].id, 6);
    // The layout of the box 290..440 x 20..165 with a title.
    EXPECT_EQ(g_joinList->Left(), 290);
    EXPECT_EQ(g_joinList->Right(), 439);
    EXPECT_EQ(g_joinList->Top(), 19);
    EXPECT_EQ(g_joinList->InnerLeft(), 302);
    EXPECT_EQ(g_joinList->InnerRight(), 427);
    EXPECT_EQ(g_joinList->FirstBaseline(), 69);
    EXPECT_EQ(g_joinList->VisibleRows(), 3);
    EXPECT_EQ(g_joinList->LastBaseline(), 91);
    EXPECT_EQ(g_joinList->Bottom(), 156);
    EXPECT_FALSE(g_joinList->DownShown());

    // At most 30 rows.
    ForgetPartyPopups();
    for (int i = 0; i < 40; ++i) Seat(20 + i, "U" + std::to_string(100 + i));
    ShowJoinWho();
    EXPECT_EQ(g_joinList->Data().count, 30);
    EXPECT_TRUE(g_joinList->DownShown());
}

TEST_F(PartyPopups, JoinListHitTestsAtTheirEdges) {
    for (int i = 0; i < 5; ++i) Seat(5 + i, "User" + std::to_string(i));
    ShowJoinWho();
    struct Hit {
        int x, y, result;
    };
    constexpr int N = JoinList::kNothing;
    const std::vector<Hit> hits = {
        // The down arrow: x 302..430, y 95..101.
        {302, 95, JoinList::kDownArrow},
        {430, 101, JoinList::kDownArrow},
        {431, 98, N},
        {301, 98, N},
        {350, 94, N},
        {350, 102, N},
        // The up arrow: y 47..53.
        {302, 47, JoinList::kUpArrow},
        {430, 53, JoinList::kUpArrow},
        {350, 46, N},
        {350, 54, N},
        // The buttons: 106..117, 120..131, 134..145.
        {302, 106, JoinList::kJoin},
        {430, 117, JoinList::kJoin},
        {350, 105, N},
        {350, 118, N},
        {302, 120, JoinList::kWaitForParty},
        {430, 131, JoinList::kWaitForParty},
        {350, 119, N},
        {302, 134, JoinList::kCancel},
        {430, 145, JoinList::kCancel},
        {350, 133, N},
        {350, 146, N},
        {301, 110, N},
        // Rows: strictly inside x 302..427, 13 to 3 above the baselines 69, 80, 91.
        {303, 56, 0},
        {426, 66, 0},
        {303, 55, N},
        {303, 67, 1},
        {302, 60, N},
        {427, 60, N},
        {350, 77, 1},
        {350, 78, 2},
        {350, 88, 2},
        {350, 89, N},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(g_joinList->HitTest(h.x, h.y), h.result) << h.x << ", " << h.y;
    // A row shown but not filled is no row.
    ForgetPartyPopups();
    for (int i = 0; i < 210; ++i) ClearUserEntry(i);
    Seat(5, "Only");
    ShowJoinWho();
    EXPECT_EQ(g_joinList->HitTest(350, 60), 0);
    EXPECT_EQ(g_joinList->HitTest(350, 70), JoinList::kNothing);
}

// Rows that come and go while the list is open keep the list sorted and the selection on its
// entry, scrolling when it must.
TEST_F(PartyPopups, RowsAddedAndRemovedKeepOrderAndSelection) {
    struct Step {
        char op; // '+' opens a party on the square (index, name), '-' closes it, 'v' and '^'
                 // scroll, 's' selects a visible row
        int index;
        const char* name;
        std::vector<std::string> names;
        int topRow, selectedRow;
        const char* selected;
    };
    const std::vector<Step> steps = {
        {'+', 10, "Kell", {"Kell"}, 0, 0, "Kell"},
        {'+', 11, "anna", {"anna", "Kell"}, 0, 1, "Kell"},
        {'+', 12, "Zed", {"anna", "Kell", "Zed"}, 0, 1, "Kell"},
        {'s', 2, "", {"anna", "Kell", "Zed"}, 0, 2, "Zed"},
        // Above the selected entry, with the rows not fitting any more: the list scrolls.
        {'+', 13, "Bram", {"anna", "Bram", "Kell", "Zed"}, 1, 2, "Zed"},
        {'+', 14, "Zoe", {"anna", "Bram", "Kell", "Zed", "Zoe"}, 1, 2, "Zed"},
        {'v', 0, "", {"anna", "Bram", "Kell", "Zed", "Zoe"}, 2, 1, "Zed"},
        {'-', 11, "", {"Bram", "Kell", "Zed", "Zoe"}, 1, 1, "Zed"},
        {'-', 14, "", {"Bram", "Kell", "Zed"}, 1, 1, "Zed"},
        {'^', 0, "", {"Bram", "Kell", "Zed"}, 0, 2, "Zed"},
        // On the first page the highlight moves up with its entry.
        {'-', 13, "", {"Kell", "Zed"}, 0, 1, "Zed"},
        {'-', 99, "", {"Kell", "Zed"}, 0, 1, "Zed"},
        {'+', 15, "Abcdefghijklmnop", {"Abcdefghijk", "Kell", "Zed"}, 0, 2, "Zed"},
        // Removing the selected entry selects the one before it.
        {'-', 12, "", {"Abcdefghijk", "Kell"}, 0, 1, "Kell"},
        {'-', 10, "", {"Abcdefghijk"}, 0, 0, "Abcdefghijk"},
        {'-', 15, "", {}, 0, 0, ""},
        {'+', 16, "Last", {"Last"}, 0, 0, "Last"},
        {'+', 30, "Mason", {"Last", "Mason"}, 0, 0, "Last"},
        {'+', 31, "Nell", {"Last", "Mason", "Nell"}, 0, 0, "Last"},
        {'+', 32, "Orrin", {"Last", "Mason", "Nell", "Orrin"}, 0, 0, "Last"},
        {'+', 33, "Piers", {"Last", "Mason", "Nell", "Orrin", "Piers"}, 0, 0, "Last"},
        {'s', 2, "", {"Last", "Mason", "Nell", "Orrin", "Piers"}, 0, 2, "Nell"},
        // The first page with more rows than it shows: the highlight moves all the same.
        {'-', 16, "", {"Mason", "Nell", "Orrin", "Piers"}, 0, 1, "Nell"},
    };
    // A first page with the selection on its second row and an entry beyond the page.
    ShowJoinWho();
    ASSERT_EQ(g_joinList->Data().count, 0);
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        switch (s.op) {
        case '+':
            Seat(s.index, s.name);
            Handle(Opened(s.index));
            break;
        case '-': Handle(Closed(s.index)); break;
        case 'v': JoinListClick(350, 98); break;
        case '^': JoinListClick(350, 50); break;
        case 's': JoinListClick(350, 69 + 11 * s.index - 5); break;
        }
        ASSERT_EQ(Names(), s.names) << "step " << n;
        EXPECT_EQ(g_joinList->TopRow(), s.topRow) << "step " << n;
        EXPECT_EQ(g_joinList->SelectedRow(), s.selectedRow) << "step " << n;
        EXPECT_EQ(Selected(), s.selected) << "step " << n;
        EXPECT_EQ(g_joinList->UpShown(), g_joinList->TopRow() > 0) << "step " << n;
        EXPECT_EQ(g_joinList->DownShown(), g_joinList->TopRow() + 3 < g_joinList->Data().count)
            << "step " << n;
    }
    // Users elsewhere, or not in use, do not reach the list.
    Seat(17, "Away", 3, 3);
    Handle(Opened(17));
    Handle(Opened(18));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mason", "Nell", "Orrin", "Piers"}));
    EXPECT_EQ(g_userTable[17].openForJoin, 1);
    Handle(Closed(17));
    EXPECT_EQ(g_userTable[17].openForJoin, 0);
}

TEST_F(PartyPopups, TheListsButtons) {
    const std::vector<uint8_t> before = Buffer();
    // Nobody here: "Join" does nothing, "Cancel" puts the screen back.
    ShowJoinWho();
    EXPECT_NE(Buffer(), before);
    DropSent();
    EXPECT_EQ(JoinListClick(350, 110), 0);
    EXPECT_EQ(JoinListClick(350, 140), 1);
    DeleteJoinList();
    EXPECT_EQ(Buffer(), before);
    EXPECT_TRUE(Sent().empty());

    // "Join" asks for the selected user's party and says so.
    Seat(5, "Anwen");
    Seat(6, "Brannoc");
    ShowJoinWho();
    JoinListClick(350, 75); // the second row
    EXPECT_EQ(JoinListClick(350, 110), 1);
    DeleteJoinList();
    EXPECT_EQ(Buffer(), before);
    EXPECT_EQ(Sent(), (Messages{{0x46, 6, 0}}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Attempting to join Brannoc."});

    // "Wait For Party" opens one and waits; a click inside the box stops it.
    ShowJoinWho();
    EXPECT_EQ(JoinListClick(350, 125), 1);
    DeleteJoinList();
    EXPECT_TRUE(WaitPopupOpen());
    EXPECT_EQ(Sent(), (Messages{{0x41}}));
    DungeonMouseClick(600, 300); // outside: nothing
    EXPECT_TRUE(WaitPopupOpen());
    DungeonMouseClick(470, 200);
    EXPECT_FALSE(WaitPopupOpen());
    EXPECT_EQ(Sent(), (Messages{{0x42}}));
    EXPECT_EQ(Buffer(), before);

    // The host's end of the wait closes it without a word.
    ShowWaitForParty();
    Handle({0x45});
    EXPECT_FALSE(WaitPopupOpen());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Buffer(), before);
}

TEST_F(PartyPopups, WaitingBoxAndPartyMenuHitTests) {
    struct Hit {
        int x, y;
        bool inWait;
        int menu;
    };
    const std::vector<Hit> hits = {
        {270, 100, true, kPartyMenuNothing},   {470, 200, true, kPartyMenuNothing},
        {269, 150, false, kPartyMenuNothing},  {471, 150, false, kPartyMenuNothing},
        {300, 99, false, kPartyMenuNothing},   {300, 201, false, kPartyMenuNothing},
        {340, 120, true, kPartyMenuOpenParty}, {400, 135, true, kPartyMenuOpenParty},
        {339, 125, true, kPartyMenuNothing},   {401, 125, true, kPartyMenuNothing},
        {370, 119, true, kPartyMenuNothing},   {370, 136, true, kPartyMenuNothing},
        {340, 153, true, kPartyMenuDrop},      {400, 167, true, kPartyMenuDrop},
        {370, 168, true, kPartyMenuNothing},   {370, 152, true, kPartyMenuNothing},
        {370, 99, false, kPartyMenuOutside},   {370, 201, false, kPartyMenuOutside},
        {340, 0, false, kPartyMenuOutside},    {339, 0, false, kPartyMenuNothing},
    };
    for (const Hit& h : hits) {
        EXPECT_EQ(IsInWaitPopup(h.x, h.y) != 0, h.inWait) << h.x << ", " << h.y;
        EXPECT_EQ(PartyMenuHitTest(h.x, h.y), h.menu) << h.x << ", " << h.y;
    }
}

TEST_F(PartyPopups, TheLeadersMenu) {
    const std::vector<uint8_t> before = Buffer();
    // A leader of three: the menu opens on the party button.
    g_inParty = 1;
    g_ownPartySlot = 0;
    Seat(21, "Heir");
    Seat(22, "Third");
    g_userTable[21].groupLink = 1;
    g_userTable[22].groupLink = 1;
    g_party[1].playerIndex = 21;
    g_party[2].playerIndex = 22;
    DropSent();
    DungeonMouseClick(30, 320);
    ASSERT_TRUE(PartyMenuOpen());
    // Keys do nothing under it, and draw nothing under it either.
    const std::vector<uint8_t> withMenu = Buffer();
    for (int scan : {kKeyForward, kKeyTurnLeft, kKeyEscape}) DungeonKey(scan);
    EXPECT_EQ(Buffer(), withMenu);
    EXPECT_TRUE(PartyMenuOpen());
    // A click beside the column, in the box or outside the buttons changes nothing.
    DungeonMouseClick(300, 400);
    DungeonMouseClick(370, 145);
    EXPECT_TRUE(PartyMenuOpen());
    EXPECT_TRUE(Sent().empty());
    // Above the box in its column: closed.
    DungeonMouseClick(370, 60);
    EXPECT_FALSE(PartyMenuOpen());
    EXPECT_EQ(Buffer(), before);

    // "Open Party": the party opens again and the waiting box shows.
    DungeonMouseClick(30, 320);
    DungeonMouseClick(370, 128);
    EXPECT_FALSE(PartyMenuOpen());
    EXPECT_TRUE(WaitPopupOpen());
    EXPECT_EQ(Sent(), (Messages{{0x41}}));
    // Esc stops the wait.
    DungeonKey(kKeyEscape);
    EXPECT_FALSE(WaitPopupOpen());
    EXPECT_EQ(Sent(), (Messages{{0x42}}));

    // "Drop From Party": the heir leads who stays, and the leader is on its own.
    DungeonMouseClick(30, 320);
    DungeonMouseClick(370, 160);
    EXPECT_FALSE(PartyMenuOpen());
    EXPECT_EQ(Sent(), (Messages{{0x49}}));
    EXPECT_EQ(g_inParty, 0);
    EXPECT_EQ(g_userTable[21].groupLink, -2);
    EXPECT_EQ(g_userTable[22].groupLink, 21);
    EXPECT_EQ(g_party[1].playerIndex, -1);
}

TEST_F(PartyPopups, AFollowersKeysDoNothingAndItsPartyButtonLeaves) {
    g_inParty = 1;
    g_ownPartySlot = 1;
    g_party[0].playerIndex = 20;
    Seat(20, "Leader");
    g_userTable[20].groupLink = -2;
    g_dungeonX = 12;
    DropSent();
    for (int scan :
         {kKeyForward, kKeyBack, kKeyLeft, kKeyRight, kKeyTurnLeft, kKeyTurnRight, kKeyEscape})
        DungeonKey(scan);
    EXPECT_EQ(g_dungeonX, 12);
    EXPECT_TRUE(Sent().empty());
    DungeonMouseClick(30, 320);
    EXPECT_FALSE(PartyMenuOpen());
    EXPECT_EQ(g_inParty, 0);
    // The leader's row keeps its mark: the host tells the others.
    EXPECT_EQ(g_userTable[20].groupLink, -2);
    EXPECT_EQ(Sent(), (Messages{{0x49}}));
    // Outside a party the button opens the list.
    DungeonMouseClick(30, 320);
    EXPECT_TRUE(JoinListOpen());
    // Keys wait while it is open; a click goes to it.
    DungeonKey(kKeyForward);
    EXPECT_EQ(g_dungeonX, 12);
    DungeonMouseClick(350, 140);
    EXPECT_FALSE(JoinListOpen());
}

} // namespace
