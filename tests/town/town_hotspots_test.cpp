// The town's hot spots: the two rules of the tables, every screen's hit test at its edges and
// overlaps, and the labels.
#include <gtest/gtest.h>

#include <string>

#include "town/screens/town_screens.h"

namespace {

// One row of the hit table. The hit tests share one signature, which lets a single list cover many
// screens; expected is the spot's number, or -1 where the point is on none.
struct HitCase {
    const char* what;
    int (*hit)(int, int);
    int x, y;
    int expected;
};

// The town map's tables have no overlap, so their rule shows only on rectangles of its own:
// form A keeps the later record, form B the earlier.
TEST(TownHotSpots, LaterRecordsWinOnFormAEarlierOnFormB) {
    // The corners are both part of the spot. The type is local and handed to the templates by
    // name, so the two rules are tested without any screen's table.
    struct Spot {
        int x1, y1, x2, y2;
    };
    // The first three are laid so that 8 to 9 is in all of them and 5 to 10 in the first two. At
    // 8,8 the last holder is therefore 2 and the first is 0; at 20,20 only spot 1 is left and both
    // rules agree.
    const Spot spots[] = {{0, 0, 10, 10}, {5, 5, 20, 20}, {8, 8, 9, 9}, {30, 30, 40, 40}};
    struct Case {
        int x, y, last, first;
    };
    // 10,10, 20,20 and 30,40 lie on far edges and still count, while 21,20 and 41,40 are one pixel
    // beyond and give -1.
    const Case cases[] = {
        {8, 8, 2, 0}, {9, 9, 2, 0},     {6, 6, 1, 0},   {10, 10, 1, 0},   {20, 20, 1, 1},
        {2, 2, 0, 0}, {21, 20, -1, -1}, {30, 40, 3, 3}, {41, 40, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastSpotHolding<Spot>(spots, c.x, c.y), c.last) << c.x << "," << c.y;
        EXPECT_EQ(FirstSpotHolding<Spot>(spots, c.x, c.y), c.first) << c.x << "," << c.y;
    }
}

// Edges are tested in pairs where they matter: 324 is the dungeon's last column and 325 is already
// outside, and the lobby's exit ends at row 311, with 312 giving -1. When a table changes, its
// numbers here change too, because a spot's number is its place in the table.
TEST(TownHotSpots, HitTests) {
    const HitCase cases[] = {
        // Town map: all bounds inclusive.
        {"town dungeon corner", TownHotSpotAt, 242, 18, 0},
        {"town dungeon far edge", TownHotSpotAt, 324, 87, 0},
        {"town just outside", TownHotSpotAt, 325, 87, -1},
        {"town tavern", TownHotSpotAt, 300, 200, 7},
        {"town arena", TownHotSpotAt, 157, 455, 1},
        {"town guild", TownHotSpotAt, 10, 400, 3},
        {"town castle", TownHotSpotAt, 639, 479, 4},
        {"town nothing", TownHotSpotAt, 5, 5, -1},
        {"district portal", DistrictHotSpotAt, 280, 340, 0},
        {"district for sale", DistrictHotSpotAt, 300, 100, 4},
        {"district castle", DistrictHotSpotAt, 319, 45, 3},
        {"district arena", DistrictHotSpotAt, 0, 0, 2},
        // Card lobby: the spots touch at 156/157.
        {"lobby goto", CardLobbyHotSpotAt, 156, 266, 0},
        {"lobby exit", CardLobbyHotSpotAt, 157, 311, 1},
        {"lobby below", CardLobbyHotSpotAt, 157, 312, -1},
        // Form B: the first record wins. The smith's Staffs (103..138) overlaps Polearms
        // (21..109) at x 103..109.
        {"smith polearms over staffs", SmithHotSpotAt, 105, 200, 1},
        {"smith staffs", SmithHotSpotAt, 120, 200, 4},
        {"smith ammo", SmithHotSpotAt, 241, 245, 9},
        {"smith small blades", SmithHotSpotAt, 251, 215, 10},
        {"smith town", SmithHotSpotAt, 93, 479, 2},
        {"study spell book", StudyHotSpotAt, 38, 95, 4},
        {"study specialties", StudyHotSpotAt, 323, 0, 5},
        {"study nothing", StudyHotSpotAt, 600, 10, -1},
        {"gambling plaque", GamblingHallHotSpotAt, 430, 70, 4},
        {"gambling back", GamblingHallHotSpotAt, 639, 0, 0},
        {"coop read", CoopHotSpotAt, 441, 72, 0},
        {"coop scenic", CoopHotSpotAt, 50, 50, 5},
        // The guild hall hides its spots 2 to 4.
        {"guild master", GuildHotSpotAt, 12, 101, 0},
        {"guild invitations", GuildHotSpotAt, 400, 120, -1},
        {"guild rent", GuildHotSpotAt, 400, 170, -1},
        {"guild wait", GuildHotSpotAt, 300, 250, -1},
        {"guild common", GuildHotSpotAt, 639, 234, 5},
        {"guild town", GuildHotSpotAt, 73, 429, 6},
        {"west pub", WestHallHotSpotAt, 3, 418, 0},
        {"west entrance", WestHallHotSpotAt, 0, 448, 2},
        {"intersection great", IntersectionHotSpotAt, 378, 267, 2},
        {"north entry passage", NorthWingEntryHotSpotAt, 300, 250, 4},
        {"north entry west", NorthWingEntryHotSpotAt, 90, 445, 1},
        {"north parlor", NorthWingHotSpotAt, 0, 170, 2},
        {"north hallway", NorthWingHotSpotAt, 470, 329, 3},
        {"elders talk", EldersHotSpotAt, 300, 200, 0},
        {"elders progress", EldersHotSpotAt, 475, 358, 1},
        {"training change", TrainingGroundHotSpotAt, 37, 196, 3},
        {"training stats", TrainingGroundHotSpotAt, 636, 341, 1},
        // One pixel past the screen on the castle entrance.
        {"castle past edge", CastleEntranceHotSpotAt, 640, 480, 2},
        {"castle west hall over training", CastleEntranceHotSpotAt, 256, 310, 0},
        {"castle west hall", CastleEntranceHotSpotAt, 300, 200, 1},
        {"arena combatant", ChallengeArenaHotSpotAt, 310, 130, 2},
        {"arena ranking", ChallengeArenaHotSpotAt, 0, 411, 3},
        {"arena nothing", ChallengeArenaHotSpotAt, 600, 10, -1},
    };
    // A failed case is named by its text and the rest still run, so one run shows each point that
    // a changed rectangle moved.
    for (const auto& c : cases) EXPECT_EQ(c.hit(c.x, c.y), c.expected) << c.what;
}

// The labels take the numbers that the hit tests give, so the two tables must keep the same order.
// North parlor hits 2 above and label 2 is the Nobles' Parlor; the training change hits 3 and
// label 3 is Change Characters.
TEST(TownHotSpots, Labels) {
    EXPECT_STREQ(TownHotSpotLabel(0), "Dungeon Entrance");
    EXPECT_STREQ(TownHotSpotLabel(8), "Black Smith");
    EXPECT_STREQ(DistrictHotSpotLabel(7), "For Sale - Soon");
    // 8 is one past the district's last label and -1 is what a miss gives. Both must return an
    // empty string and not null, which EXPECT_STREQ tells apart, so a caller can pass a miss
    // straight on.
    EXPECT_STREQ(DistrictHotSpotLabel(8), "");
    EXPECT_STREQ(DistrictHotSpotLabel(-1), "");
    EXPECT_STREQ(SmithHotSpotLabel(11), "Shield,Boots,Gauntlets");
    EXPECT_STREQ(SmithHotSpotLabel(3), "Missles");
    EXPECT_STREQ(NorthWingEntryHotSpotLabel(2), "Intersection - North");
    EXPECT_STREQ(NorthWingHotSpotLabel(2), "Nobles' Parlor");
    EXPECT_STREQ(StudyHotSpotLabel(2), "Town of Morvandel");
    EXPECT_STREQ(CoopHotSpotLabel(5), "Scenic Morvandel");
    EXPECT_STREQ(GuildHotSpotLabel(5), "Common Room");
    EXPECT_STREQ(GamblingHallHotSpotLabel(0), "Back To Castle");
    EXPECT_STREQ(ChallengeArenaHotSpotLabel(3), "Ranking Area");
    EXPECT_STREQ(CastleEntranceHotSpotLabel(2), "Town of Morvandel");
    EXPECT_STREQ(EldersHotSpotLabel(1), "Check Progress");
    EXPECT_STREQ(TrainingGroundHotSpotLabel(3), "Change Characters");
    EXPECT_STREQ(IntersectionHotSpotLabel(1), "South Wing Entry");
    EXPECT_STREQ(WestHallHotSpotLabel(1), "Hall of Kings");
}

} // namespace
