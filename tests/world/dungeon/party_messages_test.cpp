// The host's party messages: drops of every kind against an independent model of the slots,
// the leader's leaving links, the join answer, the leader's moves, the groups shown to a
// newcomer, members and links, the effects and texts of the leader's scripts, and the bars.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/login_state.h"
#include "link/dispatch.h"
#include "party_support.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/pick_list.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/dungeon/party.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/sight.h"
#include "world/dungeon/users.h"
#include "world/files/map_store.h"
#include "world/script/script.h"
#include "world/world_unit.h"

namespace {

using namespace worldtest;

// Writes the low byte first, the order in which the messages carry their numbers. A negative index
// survives the narrowing: -1 becomes FF FF.
void Put16(Bytes& b, size_t at, int v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Little-endian like Put16. The value goes through uint32_t so that shifting a negative one does
// not depend on how signed shifts behave.
void Put32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

// A user in use on a square of a level, solo.
void Seat(int index, const std::string& name, int x = 12, int y = 12, int level = 0) {
    partytest::SeatUser(index, name, false, x, y, level);
}

// The chat history keeps its newest line at entry 0, so walking down from the last entry gives the
// lines oldest first, the order in which a test caused them.
std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int i = g_chatHistory.count - 1; i >= 0; --i)
        out.emplace_back(g_chatHistory.entries[size_t(i)].text.get());
    return out;
}

// Builds a nine-byte drop: the code, leader A and player B as 16-bit indexes, then one byte each
// for kind, slot, level and member count. Nothing is checked here, so that tests can pass values
// out of range.
Bytes Drop(int a, int b, int kind, int slot, int level, int count) {
    Bytes p(9, 0);
    p[0] = 0x49;
    Put16(p, 1, a);
    Put16(p, 3, b);
    p[5] = uint8_t(kind);
    p[6] = uint8_t(slot);
    p[7] = uint8_t(level);
    p[8] = uint8_t(count);
    return p;
}

// Builds an accepted join: a 1 after the code, the leader, the own slot, then 18 bytes for each
// member from offset 6. A refusal has 0 in byte 1 instead. `cut` takes bytes off the end and must
// not exceed the message's size; three members make 60 bytes, so a cut of 1 leaves 59.
Bytes JoinAnswer(int leader, int own, const std::vector<int>& members, size_t cut = 0) {
    Bytes p(6 + 18 * members.size(), 0);
    p[0] = 0x46;
    p[1] = 1;
    Put16(p, 2, leader);
    p[4] = uint8_t(own);
    for (size_t i = 0; i < members.size(); ++i) {
        Put16(p, 6 + 18 * i, members[i]);
        Put32(p, 8 + 18 * i, 10 + int32_t(i)); // health
        Put32(p, 12 + 18 * i, 20);             // maximum
        Put32(p, 16 + 18 * i, 5 + int32_t(i)); // essence
        Put32(p, 20 + 18 * i, 9);              // maximum
    }
    p.resize(p.size() - cut);
    return p;
}

// The two zeros hold the place of the leader's index, which Put16 fills in afterwards. Position,
// level and facing are single bytes.
Bytes PtyMove(int leader, int x, int y, int level, int facing) {
    Bytes p = {0x47, 0, 0, uint8_t(x), uint8_t(y), uint8_t(level), uint8_t(facing)};
    Put16(p, 1, leader);
    return p;
}

// Builds a group of 29-byte records after a six-byte head that gives the count and the one place
// shared by all. `declared` lets the count byte disagree with the records that follow, and `cut`
// shortens the message's end.
Bytes GroupShow(const std::vector<int>& indexes, int x, int y, int level, int facing,
                int declared = -1, size_t cut = 0) {
    Bytes p(6 + 29 * indexes.size(), 0);
    p[0] = 0x48;
    p[1] = uint8_t(declared < 0 ? int(indexes.size()) : declared);
    p[2] = uint8_t(x);
    p[3] = uint8_t(y);
    p[4] = uint8_t(level);
    p[5] = uint8_t(facing);
    for (size_t i = 0; i < indexes.size(); ++i) {
        const size_t at = 6 + 29 * i;
        Put16(p, at, indexes[i]);
        p[at + 2] = 4; // War Mage
        p[at + 3] = 3; // Dwarf
        p[at + 9] = 1; // charter member
        // Each member gets its own level, 7 for the first and 8 for the second, so a record read
        // at the wrong offset shows.
        Put16(p, at + 10, 7 + int(i));
        const std::string name = "Member" + std::to_string(i);
        // The name has the last 17 bytes of the record. The zeros that the message was filled with
        // end it, since memcpy copies no terminator.
        std::memcpy(p.data() + at + 12, name.data(), name.size());
    }
    p.resize(p.size() - cut);
    return p;
}

// Messages go through the real dispatcher, not straight to a handler, so the handlers must have
// been claimed before; SetUp does that.
void Handle(const Bytes& b) { DispatchHostMessage(b.data(), int(b.size())); }

class PartyMessages : public WorldUnit {
protected:
    // Puts the character on the dungeon screen at 12, 12 of level 0, facing 1, solo and with no
    // user in use. The tests rely on this start: a move is recognised by its difference from these
    // values.
    void SetUp() override {
        WorldUnit::SetUp();
        partytest::ClaimTheDungeonsMessages();
        LoadModule(OpenModule({1, 3}));
        g_currentScreen = SCR_DUNGEON;
        g_previousScreen = SCR_TOWN_MAP;
        g_dungeonX = 12;
        g_dungeonY = 12;
        g_dungeonLevel = 0;
        g_facing = 1;
        LoadLevelMap(0);
        for (int i = 0; i < 210; ++i) ClearUserEntry(i);
        ClearParty();
        g_ownPlayerIndex = 1;
        g_battleRequested = 0;
        g_inBattle = 0;
        ClearChatHistory();
    }

    // The own character in slot `own` of a party of `count` whose slot i holds player 20 + i;
    // the own slot's record stays empty, as the join leaves it, and the own row is not in use.
    void FormParty(int count, int own) {
        // Tests call this again and again in one run, so all rows are cleared first. Otherwise the
        // row of the new own character could still be in use from the round before.
        for (int i = 0; i < 210; ++i) ClearUserEntry(i);
        ClearParty();
        g_ownPlayerIndex = 20 + own;
        g_inParty = 1;
        g_ownPartySlot = own;
        for (int i = 0; i < count; ++i) {
            if (i == own) continue;
            Seat(20 + i, "P" + std::to_string(i));
            // A link of -2 marks a leader, -1 someone solo, and any other value is the index of
            // the leader followed. Slot 0's player is 20, so the other members link to 20 even
            // when the own character is that leader.
            g_userTable[size_t(20 + i)].groupLink = int16_t(i == 0 ? -2 : 20);
            g_party[size_t(i)] = PartySlot{10, 20, 5, 9, 20 + i};
        }
        // A player outside the party, whose link shows whether a message touched more than it
        // should.
        Seat(40, "Stranger");
    }
    // The player index of each party slot in order, with -1 for an empty slot. The own slot reads
    // as -1 too, because its record is left empty.
    static std::vector<int> SlotPlayers() {
        std::vector<int> out;
        for (const PartySlot& s : g_party) out.push_back(s.playerIndex);
        return out;
    }
    // The links of players 20 to 25, then the stranger's at position 6. 99 stands for a row not in
    // use, a value that no link takes in these tests, so an unused row cannot be mistaken for a
    // solo player.
    static std::vector<int> Links() {
        std::vector<int> out;
        for (int i = 20; i < 26; ++i)
            out.push_back(UserRowInUse(i) ? g_userTable[size_t(i)].groupLink : 99);
        out.push_back(g_userTable[40].groupLink);
        return out;
    }
};

// Every kind, party size, slot named and own slot, against what the slots and links must become.
TEST_F(PartyMessages, DropsOfTheOwnPartyByKindCountSlotAndOwnSlot) {
    int cases = 0;
    for (int kind = 0; kind <= 2; ++kind)
        for (int count = 2; count <= 6; ++count)
            for (int own = 0; own < count; ++own)
                for (int slot = 0; slot < 6; ++slot) {
                    FormParty(count, own);
                    g_battleRequested = 1;
                    const int a = 20;
                    // Kind 1 names the new leader, slot 1's player; kind 2 the one who left.
                    const int b = kind == 1 ? 21 : slot < count ? 20 + slot : 40;
                    std::vector<int> slots = SlotPlayers();
                    // Both models are read after FormParty and before the message, then changed by
                    // the rules below without calling any party code.
                    std::vector<int> links = Links();
                    int ownAfter = own;
                    bool inParty = true;
                    if (kind == 0) {
                        // Kind 0 ends the whole party whatever slot it names: all slots are
                        // emptied, the own slot returns to 0 and rows in use become solo.
                        slots.assign(6, -1);
                        ownAfter = 0;
                        inParty = false;
                        for (int i = 0; i < 6; ++i)
                            if (links[size_t(i)] != 99) links[size_t(i)] = -1;
                        links[6] = -1;
                    } else if (slot < count && slot != own) {
                        // The slots after the one dropped move down, and the hole reappears at the
                        // end of the old party. With four members, own slot 1 and slot 2 dropped,
                        // {20, -1, 22, 23, -1, -1} becomes {20, -1, 23, -1, -1, -1}. Naming the
                        // own slot or one past the end changes nothing, which is why those cases
                        // never get here.
                        slots.erase(slots.begin() + slot);
                        slots.insert(slots.begin() + (count - 1), -1);
                        slots.resize(6);
                        // The own character moves down with the others when someone before it
                        // leaves.
                        if (slot < own) --ownAfter;
                        // Finds a player's place in the list that Links() returns; the stranger,
                        // 40, sits at 6, outside the run from 20.
                        auto link = [&](int index) -> int& {
                            return links[size_t(index == 40 ? 6 : index - 20)];
                        };
                        if (kind == 1) {
                            // The order matters. B itself followed A, so this first turns B's link
                            // into B's own index, and the line for B below then overwrites it with
                            // the leader's mark. With three members and own slot 2, {-2, 20, 99}
                            // goes to {-2, 21, 99} and ends as {-1, -2, 99}.
                            for (int& l : links)
                                if (l == a) l = b;
                            if (link(a) != 99) link(a) = -1;
                            if (link(b) != 99) link(b) = -2;
                        } else if (link(b) != 99) {
                            // Kind 2 frees only the one who left; the others go on following A.
                            link(b) = -1;
                        }
                    }
                    const Bytes message = Drop(a, b, kind, slot, 0, count);
                    Handle(message);
                    const std::string where = "kind " + std::to_string(kind) + " count " +
                                              std::to_string(count) + " own " +
                                              std::to_string(own) + " slot " + std::to_string(slot);
                    ASSERT_EQ(SlotPlayers(), slots) << where;
                    ASSERT_EQ(g_ownPartySlot, ownAfter) << where;
                    ASSERT_EQ(g_inParty != 0, inParty) << where;
                    ASSERT_EQ(Links(), links) << where;
                    // A requested battle outlives the loss of a member but is withdrawn when the
                    // party ends.
                    ASSERT_EQ(g_battleRequested, inParty ? 1 : 0) << where;
                    ++cases;
                }
    // Guards the loops themselves: 3 kinds, 20 pairs of party size and own slot, and 6 slots make
    // 360 cases.
    EXPECT_EQ(cases, 3 * (2 + 3 + 4 + 5 + 6) * 6);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(PartyMessages, DropsTheOwnPartyDoesNotKnowOrCannotTake) {
    // The leader that the follower knows is not marked so: said, and applied all the same.
    FormParty(3, 2);
    g_userTable[20].groupLink = -1;
    // Slot 1 goes, so the own character moves from slot 2 to slot 1 and player 21 becomes solo,
    // despite the complaint in the chat.
    Handle(Drop(20, 21, 2, 1, 0, 3));
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Got bad link on local party drop msg(not self led)."});
    EXPECT_EQ(g_ownPartySlot, 1);
    EXPECT_EQ(g_userTable[21].groupLink, -1);

    // Out of range: B, the slot, the count, the kind; and outside the dungeon screens.
    for (const Bytes& m :
         {Drop(20, 210, 2, 1, 0, 3), Drop(20, 21, 2, 6, 0, 3), Drop(20, 21, 2, 1, 0, 1),
          Drop(20, 21, 2, 1, 0, 7), Drop(20, 21, 3, 1, 0, 3), Drop(-1, 21, 2, 1, 0, 3)}) {
        // The party is formed afresh for each message, so one that was applied by mistake cannot
        // hide the next. Applied, a drop of slot 1 would take the own slot from 2 to 1 and player
        // 21 out of slot 1.
        FormParty(3, 2);
        Handle(m);
        EXPECT_EQ(g_ownPartySlot, 2);
        EXPECT_EQ(g_party[1].playerIndex, 21);
    }
    FormParty(3, 2);
    g_currentScreen = SCR_TOWN_MAP;
    // A well-formed drop that would be applied in the dungeon; here only the screen differs.
    Handle(Drop(20, 21, 2, 1, 0, 3));
    EXPECT_EQ(g_ownPartySlot, 2);
}

TEST_F(PartyMessages, DropsOfAnotherPartyChangeOnlyItsLinksOnTheOwnLevel) {
    struct Case {
        int kind, level;
        // Before the message the links are -2, 50, 50. Rows that expect these again are drops to
        // be ignored, for another level or an unknown kind.
        std::vector<int> links; // of 50 (the leader A), 51 (B), 52 (another follower)
    };
    const std::vector<Case> cases = {
        {0, 0, {-1, -1, -1}}, {1, 0, {-1, -2, 51}}, {2, 0, {-2, -1, 50}},
        {0, 1, {-2, 50, 50}}, {4, 0, {-2, 50, 50}},
    };
    for (const Case& c : cases) {
        FormParty(2, 0); // the own party is another one
        Seat(50, "A");
        Seat(51, "B");
        Seat(52, "C");
        g_userTable[50].groupLink = -2;
        g_userTable[51].groupLink = 50;
        g_userTable[52].groupLink = 50;
        Handle(Drop(50, 51, c.kind, 1, c.level, 3));
        EXPECT_EQ((std::vector<int>{g_userTable[50].groupLink, g_userTable[51].groupLink,
                                    g_userTable[52].groupLink}),
                  c.links)
            << "kind " << c.kind << " level " << c.level;
        // The own party of 20 and 21 has to come through a stranger party's drop untouched.
        EXPECT_EQ(g_inParty, 1);
        EXPECT_EQ(g_party[1].playerIndex, 21);
    }
}

TEST_F(PartyMessages, TheLeaderLeavingLeavesSlotOnesPlayerInCharge) {
    for (int members = 1; members <= 6; ++members) {
        FormParty(members, 0);
        FixPartyLeaderMarks();
        // The expected links when the own character in slot 0 leaves: its own row is not in use,
        // slot 1's player leads, and the rest follow 21. The loop below then blanks the places
        // beyond the party's size.
        std::vector<int> want = {99, -2, 21, 21, 21, 21, -1};
        for (int i = members; i < 6; ++i) want[size_t(i)] = 99;
        // With two members only one stays behind, and a single player has nobody to lead, so it
        // becomes solo and not a leader.
        if (members == 2) want[1] = -1;
        EXPECT_EQ(Links(), want) << members << " members";
    }
    // A gap ends the party where it is.
    FormParty(5, 0);
    g_party[3].playerIndex = -1;
    FixPartyLeaderMarks();
    // With slot 3 empty the pass stops there: 22 is relinked to the new leader, while 23 and 24
    // keep their old link to 20.
    EXPECT_EQ(Links(), (std::vector<int>{99, -2, 21, 20, 20, 99, -1}));
}

TEST_F(PartyMessages, JoinAnswersByOwnSlotAndEveryRefusal) {
    // The own slot equals the number of members already there, so it has to be 1 to 5. 0 would be
    // the leader's place and 6 lies past the last slot.
    for (int own = 0; own <= 6; ++own) {
        ClearParty();
        for (int i = 0; i < 6; ++i) Seat(30 + i, "M" + std::to_string(i));
        std::vector<int> members;
        for (int i = 0; i < own; ++i) members.push_back(30 + i);
        Handle(JoinAnswer(30, own, members));
        const bool joined = own >= 1 && own <= 5;
        EXPECT_EQ(g_inParty != 0, joined) << "own slot " << own;
        if (!joined) continue;
        EXPECT_EQ(g_ownPartySlot, own);
        for (int i = 0; i < own; ++i) {
            EXPECT_EQ(g_party[size_t(i)].playerIndex, 30 + i);
            EXPECT_EQ(g_party[size_t(i)].health, 10 + i);
            EXPECT_EQ(g_party[size_t(i)].maxEssence, 9);
            EXPECT_EQ(g_userTable[size_t(30 + i)].groupLink, i == 0 ? -2 : 30);
        }
        // The joiner's own record is not filled by the answer; FormParty copies this state.
        EXPECT_EQ(g_party[size_t(own)].playerIndex, -1);
    }

    // Records cut short are dropped whole; an empty row ends the records.
    ClearParty();
    Handle(JoinAnswer(30, 3, {30, 31, 32}, 1));
    EXPECT_EQ(g_inParty, 0);
    Bytes head = JoinAnswer(30, 3, {30, 31, 32});
    // Only the six-byte head is left, which announces a join but carries no members.
    head.resize(6);
    Handle(head);
    EXPECT_EQ(g_inParty, 0);
    ClearUserEntry(31);
    // Player 31 is not in use, so reading stops after 30. The join still stands with the one
    // member read, and 32 is not taken although its row is in use.
    Handle(JoinAnswer(30, 3, {30, 31, 32}));
    EXPECT_EQ(g_inParty, 1);
    EXPECT_EQ(SlotPlayers(), (std::vector<int>{30, -1, -1, -1, -1, -1}));
    // In a party, or for a leader not in use, nothing.
    Handle(JoinAnswer(33, 1, {33}));
    EXPECT_EQ(g_party[0].playerIndex, 30);
    ClearParty();
    // Nobody sits at index 60, so the answer is refused although the message itself is complete.
    Handle(JoinAnswer(60, 1, {60}));
    EXPECT_EQ(g_inParty, 0);

    ClearChatHistory();
    // A refusal is three bytes: the code, 0 and the reason. Reasons 0 to 3 have texts of their
    // own; 4 and 255 show that the rest of the range shares one text.
    for (int reason : {0, 1, 2, 3, 4, 255}) Handle({0x46, 0, uint8_t(reason)});
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Unable to join - Other party is full.",
                           "Unable to join - Not on same space.",
                           "Unable to join - you are being muted by leader.",
                           "Unable to join - Party is no longer open for new members.",
                           "Unable to join - Undefined join error. Please report this error to "
                           "support@morvandel.net.",
                           "Unable to join - Undefined join error. Please report this error to "
                           "support@morvandel.net.",
                       }));
    EXPECT_EQ(g_inParty, 0);
}

TEST_F(PartyMessages, TheLeadersMovesTakeTheFollowerAlongWhenTheyAreAPlace) {
    struct Case {
        const char* what;
        int leader, x, y, level, facing;
        // False means that the position and facing must stay as they were before the message.
        bool moved;
    };
    const std::vector<Case> cases = {
        {"a step", 20, 13, 12, 0, 2, true},
        {"off the map east", 20, 25, 12, 0, 2, false},
        {"off the map south", 20, 12, 25, 0, 2, false},
        {"a level the module lacks", 20, 12, 12, 2, 2, false},
        {"facing 0", 20, 13, 12, 0, 0, false},
        {"facing 5", 20, 13, 12, 0, 5, false},
        {"not the leader", 21, 13, 12, 0, 2, false},
        {"no one's index", -1, 13, 12, 0, 2, false},
    };
    for (const Case& c : cases) {
        FormParty(3, 2);
        g_dungeonX = 12;
        g_dungeonY = 12;
        g_dungeonLevel = 0;
        g_facing = 1;
        Handle(PtyMove(c.leader, c.x, c.y, c.level, c.facing));
        // The level is not part of this comparison, so a row that must not move has to differ from
        // the start of 12, 12, facing 1 in x, y or facing. The row with the missing level does so
        // by its facing of 2 alone.
        EXPECT_EQ(g_dungeonX == c.x && g_facing == c.facing && g_dungeonY == c.y, c.moved)
            << c.what;
        if (!c.moved) continue;
        // The square left behind is remembered as the previous position.
        EXPECT_EQ(g_prevPosition.x, 12) << c.what;
        EXPECT_EQ(g_userTable[21].x, c.x) << c.what; // the other follower too
        EXPECT_EQ(g_userTable[20].facing, c.facing) << c.what;
    }
    // A leader and a player outside a party are never moved.
    FormParty(3, 0);
    // The own character is player 20 here, so this is a leader's own move coming back to it.
    Handle(PtyMove(20, 13, 12, 0, 2));
    EXPECT_EQ(g_dungeonX, 12);
    ClearParty();
    Handle(PtyMove(20, 13, 12, 0, 2));
    EXPECT_EQ(g_dungeonX, 12);
}

TEST_F(PartyMessages, TheLeaderTakesTheFollowerToAnotherLevel) {
    OpenMapFile();
    char name[21] = "Borin";
    SelectMapFileCharacter(name);
    // The map file has to be open and a character selected before this, since the explored map is
    // kept between levels through them.
    LoadLevelExploredMap(0);
    FormParty(2, 1);
    Seat(41, "Stays behind");
    // What the follower saw here is kept for the way back.
    ExploredByte(5, 5, 0) = 1;
    Handle(PtyMove(20, 3, 4, 1, 3));
    EXPECT_EQ(g_dungeonLevel, 1);
    EXPECT_EQ(g_dungeonX, 3);
    EXPECT_EQ(g_facing, 3);
    EXPECT_EQ(g_prevPosition.level, 0);
    // Player 41 was seated on level 0 and is cleared with it, while the leader's row is kept and
    // moved to the new level.
    EXPECT_EQ(g_userTable[41].index, -1); // the old level's users are gone
    EXPECT_EQ(g_userTable[20].dungeonLevel, 1);
    // The same square now belongs to level 1, which nobody has explored. Going back to level 0
    // below must bring the 1 back, which shows that the change of level stored the old map before
    // loading the new one.
    EXPECT_EQ(ExploredByte(5, 5, 0), 0xFF);
    Handle(PtyMove(20, 12, 12, 0, 1));
    EXPECT_EQ(ExploredByte(5, 5, 0), 1);
    ShutMapFile();
}

TEST_F(PartyMessages, GroupsShownToANewcomer) {
    Handle(GroupShow({60, 61, 62}, 4, 5, 0, 2));
    // The first record is the leader's and the others are linked to it; the place in the head
    // applies to all of them.
    EXPECT_EQ(g_userTable[60].groupLink, -2);
    EXPECT_EQ(g_userTable[61].groupLink, 60);
    EXPECT_EQ(g_userTable[62].groupLink, 60);
    EXPECT_EQ(g_userTable[62].x, 4);
    EXPECT_EQ(g_userTable[62].facing, 2);
    EXPECT_EQ(g_userTable[61].charClass, 4);
    EXPECT_EQ(g_userTable[61].memberKind, 1);
    EXPECT_EQ(g_userTable[61].level, 8);
    EXPECT_STREQ(g_userTable[61].name, "Member1");
    // The group also has to reach the table of drawn users, not only the user table.
    EXPECT_EQ(g_drawnUsers[62].playerIndex, 62);

    // Counts outside 2..6, records cut short, another level: nothing.
    struct Case {
        Bytes message;
        const char* what;
    };
    const std::vector<int> six = {70, 71, 72, 73, 74, 75};
    std::vector<int> seven = six;
    seven.push_back(76);
    // In the row "three as two" the cut is exactly one record, so two whole records remain under a
    // count of three. The message is still dropped entirely, not shown as a pair.
    for (const Case& c : {Case{GroupShow({70, 71}, 1, 1, 0, 1, 1), "count 1"},
                          Case{GroupShow(seven, 1, 1, 0, 1), "count 7"},
                          Case{GroupShow(six, 1, 1, 0, 1, -1, 1), "six cut short"},
                          Case{GroupShow({70, 71, 72}, 1, 1, 0, 1, -1, 29), "three as two"},
                          Case{GroupShow({70, 71}, 1, 1, 1, 1), "another level"}}) {
        Handle(c.message);
        EXPECT_EQ(g_userTable[70].index, -1) << c.what;
    }
    // The full group of six is taken, so the refusals above came from the count, length or level
    // and not from these players.
    Handle(GroupShow(six, 1, 1, 0, 1));
    EXPECT_EQ(g_userTable[75].groupLink, 70);
}

TEST_F(PartyMessages, MembersAndLinks) {
    Seat(5, "Leader");
    Seat(6, "Member");
    // Builds and handles a 22-byte member message: slot, leader, member, then health 17 of 30 and
    // essence 4 of 8. The four numbers differ so that a mix-up of the fields would show.
    auto add = [](int slot, int leader, int member) {
        Bytes p(22, 0);
        p[0] = 0x43;
        p[1] = uint8_t(slot);
        Put16(p, 2, leader);
        Put16(p, 4, member);
        Put32(p, 6, 17);
        Put32(p, 10, 30);
        Put32(p, 14, 4);
        Put32(p, 18, 8);
        Handle(p);
    };
    // Outside a party, another's party: only the links.
    add(1, 5, 6);
    EXPECT_EQ(g_userTable[5].groupLink, -2);
    EXPECT_EQ(g_userTable[6].groupLink, 5);
    EXPECT_EQ(g_inParty, 0);
    // The own character leads: the party forms.
    g_userTable[6].groupLink = -1;
    add(1, 1, 6);
    EXPECT_EQ(g_inParty, 1);
    EXPECT_EQ(g_party[1].playerIndex, 6);
    EXPECT_EQ(g_party[1].health, 17);
    EXPECT_EQ(g_party[1].maxEssence, 8);
    EXPECT_EQ(g_userTable[6].groupLink, 1);
    // A slot not above the own one, past 5, or a member not in use: nothing.
    g_ownPartySlot = 2;
    Seat(7, "Late");
    add(2, 1, 7);
    add(6, 1, 7);
    add(3, 1, 8);
    EXPECT_EQ(g_party[2].playerIndex, -1);
    EXPECT_EQ(g_party[3].playerIndex, -1);
    // The same slot as the refused one before, now with a member in use, is accepted.
    add(3, 1, 7);
    EXPECT_EQ(g_party[3].playerIndex, 7);

    // PtyLink: a leader in use that follows no one, a member in use.
    Seat(8, "L");
    Seat(9, "F");
    Seat(10, "G");
    // Player 8 now follows 10, and someone who follows cannot be followed, so the link from 9 is
    // refused.
    g_userTable[8].groupLink = 10;
    Handle({0x44, 8, 0, 9, 0});
    EXPECT_EQ(g_userTable[9].groupLink, -1);
    g_userTable[8].groupLink = -1;
    Handle({0x44, 8, 0, 11, 0});
    // Both players are checked before anything is written: with member 11 not in use, 8 is not
    // marked as a leader either.
    EXPECT_EQ(g_userTable[8].groupLink, -1);
    Handle({0x44, 8, 0, 9, 0});
    EXPECT_EQ(g_userTable[8].groupLink, -2);
    EXPECT_EQ(g_userTable[9].groupLink, 8);
}

TEST_F(PartyMessages, EffectsAndTextsOfTheLeadersScriptsStayHere) {
    FormParty(2, 1);
    // Empties the record of sent messages, so that the checks below see only what the effects
    // cause.
    DropSent();
    g_ownChar.health = 3;
    g_ownChar.essence = 1;
    // Kind 5 is left out because it is the party's death, which has its own test below. Health and
    // essence start low so that the restoring effects among these kinds are visible.
    for (int kind = 0; kind <= 4; ++kind) Handle({0x53, uint8_t(kind), 1, 0});
    Handle({0x54, 1, 0, 0, 0});
    EXPECT_EQ(g_ownChar.health, g_ownChar.maxHealth);
    EXPECT_EQ(g_ownChar.essence, g_ownChar.maxEssence);
    // Nothing goes back to the host: not the picture, the sound, the song or the text.
    EXPECT_TRUE(Sent().empty());
    // A number the index files do not know does nothing.
    Handle({0x53, 1, 0xFF, 0xFF});
    Handle({0x53, 9, 1, 0});
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PartyMessages, APartysDeathOnlyInAPartyOnTheDungeonScreensAndNeverInBattle) {
    struct Case {
        const char* what;
        // The previous screen counts as well: the equipment screen is refused when it lies over
        // the battle.
        int screen, previous;
        bool party, battle;
    };
    for (const Case& c :
         {Case{"outside a party", SCR_DUNGEON, SCR_TOWN_MAP, false, false},
          Case{"in battle", SCR_DUNGEON, SCR_TOWN_MAP, true, true},
          Case{"the battle screen", SCR_BATTLE, SCR_DUNGEON, true, false},
          Case{"the equipment over the battle", SCR_EQUIPMENT, SCR_BATTLE, true, false},
          Case{"the town", SCR_TOWN_MAP, SCR_DUNGEON, true, false},
          Case{"the character list", SCR_CHARACTER_SELECT, SCR_NONE, true, false}}) {
        FormParty(2, 1);
        g_currentScreen = c.screen;
        g_previousScreen = c.previous;
        // Overrides what FormParty has just set, so this has to come after it.
        g_inParty = c.party;
        g_inBattle = c.battle;
        // A square other than SetUp's 12, used as a marker: a death would take the character to
        // its restore square.
        g_dungeonX = 9;
        DropSent();
        Handle({0x53, 5, 0, 0});
        EXPECT_EQ(g_dungeonX, 9) << c.what;
        EXPECT_EQ(g_currentScreen, c.screen) << c.what;
        EXPECT_TRUE(Sent().empty()) << c.what;
    }
}

TEST_F(PartyMessages, BarsAtZeroOneTheMaximumAndTwoToTheThirty) {
    struct Bar {
        int value, maximum, width;
    };
    // Multiplying this by the full width of 91 does not fit in 32 bits, so these rows catch a
    // width computed in plain int.
    constexpr int k30 = 1 << 30;
    // Widths are rounded down and held between 0 and 91: 1 of 100 gives 0.91 and so 0, and a half
    // gives 45.5 and so 45. A value above its maximum fills the bar, while a negative value or a
    // maximum of 0 leaves it empty. The maximum 2 * (k30 - 1) + 1 is the largest int, written so
    // that no step overflows.
    const std::vector<Bar> bars = {
        {0, 100, 0},    {1, 100, 0},        {1, 1, 91},
        {100, 100, 91}, {k30, k30, 91},     {k30, 1, 91},
        {1, k30, 0},    {k30 / 2, k30, 45}, {k30, 2 * (k30 - 1) + 1, 45},
        {-k30, k30, 0}, {k30, 0, 0},
    };
    fg_setcolor(3);
    // Takes left, right, top, bottom. One even colour under the bars keeps leftovers of an earlier
    // screen out of the pixels read below.
    fg_rect(0, 639, 0, 479);
    SaveScreen();
    std::memcpy(g_ownChar.name, "Borin", 6);
    for (const Bar& b : bars) {
        EXPECT_EQ(PartyBarWidth(b.value, b.maximum), b.width) << b.value << "/" << b.maximum;
        // The own slot's health bar as drawn: filled to its width, the track after it.
        g_ownChar.health = b.value;
        g_ownChar.maxHealth = b.maximum;
        DrawDungeonPartySlot(0, 0);
        // The column at 538 plus the width is still filled, so even an empty bar shows one column
        // and a full one reaches 629. The track's colour starts in the next column.
        EXPECT_EQ(fg_getpixel(538 + b.width, 30), 244) << b.value;
        EXPECT_EQ(fg_getpixel(538 + b.width + 1, 30), 252) << b.value << "/" << b.maximum;
    }
}

// The start's registration hands every party message to its handler here.
TEST_F(PartyMessages, TheDungeonClaimsThePartyMessages) {
    const std::pair<uint8_t, HostMessageHandler> claims[] = {
        {0x41, HandlePtyOpen},   {0x42, HandlePtyClose},     {0x43, HandlePtyMemberAdd},
        {0x44, HandlePtyLink},   {0x45, HandlePtyWaitEnd},   {0x46, HandleResPtyJoin},
        {0x47, HandlePtyMove},   {0x48, HandlePtyGroupShow}, {0x49, HandlePtyDrop},
        {0x53, HandlePtyEffect}, {0x54, HandlePtyText},
    };
    for (const auto& [code, handler] : claims)
        EXPECT_EQ(ClaimedHostMessageHandler(code), handler) << int(code);
}

} // namespace
