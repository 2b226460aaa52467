/*
 * Finds which area of a location screen lies under a point and what that area is called. A
 * screen's hit test sends its constant table of rectangles through HitA or HitB and returns a
 * record index; where the screen has a label function, that index is turned into text. Form A
 * keeps the text in the record, form B in a second array that must stay in the same order. The
 * tables are constants, so the calls share no changing state and may come in any order.
 */
#include "town/screens/town_screens.h"

#include <array>
#include <cstdint>
#include <span>

namespace {

// Form A: the rectangle, six words and the label the client does not read, one more word.
// The hit test keeps the last record that holds the point.
struct SpotRecordA {
    // Constant coordinates must fit 16 bits: in these braced tables a larger one does not compile.
    int16_t x1, y1, x2, y2;
    std::array<int16_t, 6> unused;
    // Points to a string literal, so the label functions can return it without a copy and the
    // caller must not free it.
    const char* label;
    int16_t trailer;
};

// Form B: the rectangle; labels apart. The hit test stops at the first record that holds it.
struct SpotRecordB {
    // All four bounds belong to the rectangle, so a record left out of a table would be filled
    // with zeros and still hold the point (0, 0).
    int32_t x1, y1, x2, y2;
};

// The position in the table is the index callers receive, so inserting a record in the middle
// renumbers those after it. No two of these rectangles overlap, so the last-match rule decides
// nothing with the present numbers.
constexpr std::array<SpotRecordA, 9> kTownSpots{{
    {242, 18, 324, 87, {}, "Dungeon Entrance", 0},
    {157, 450, 252, 479, {}, "Arena District", 0},
    {58, 58, 231, 237, {}, "The Wizards' Study", 0},
    {0, 335, 155, 461, {}, "Guild Hall", 0},
    {473, 142, 639, 479, {}, "Morvandel Castle", 0},
    {286, 381, 401, 469, {}, "Pigeon Coop", 0},
    {266, 245, 440, 348, {}, "House of Elders", 0},
    {293, 153, 400, 235, {}, "Tavern", 0},
    {43, 253, 191, 333, {}, "Black Smith", 0},
}};

// The last four records share one text, so only the index, 4 to 7, tells these plots apart.
constexpr std::array<SpotRecordA, 8> kDistrictSpots{{
    {280, 340, 468, 457, {}, "Exit Portal", 0},
    {263, 138, 435, 262, {}, "Tavern", 0},
    {0, 0, 194, 98, {}, "Challenge Arena", 0},
    {226, 0, 319, 45, {}, "Castle District", 0},
    {276, 88, 320, 119, {}, "For Sale - Soon", 0},
    {437, 94, 479, 129, {}, "For Sale - Soon", 0},
    {558, 201, 602, 239, {}, "For Sale - Soon", 0},
    {454, 203, 489, 236, {}, "For Sale - Soon", 0},
}};

// The two buttons touch without a gap: at y 280, x 156 gives 0 and x 157 gives 1.
constexpr std::array<SpotRecordA, 2> kCardLobbySpots{{
    {0, 266, 156, 311, {}, "Goto Table", 0},
    {157, 266, 313, 311, {}, "Exit Lobby", 0},
}};

// Naming the record type lets a std::array of any length convert to the span; the template could
// not deduce its type from the array itself.
int HitA(std::span<const SpotRecordA> spots, int x, int y) { return LastSpotHolding(spots, x, y); }

// The same conversion for form B. Where rectangles overlap, the order of the table is the
// priority, with the earlier record winning.
int HitB(std::span<const SpotRecordB> spots, int x, int y) { return FirstSpotHolding(spots, x, y); }

// The label arrays are only ever indexed with what the hit test returned; out of range gives
// an empty text rather than reading past the table.
template <size_t N>
const char* LabelOf(const std::array<const char*, N>& labels, int index) {
    // The -1 of a missed hit test ends here as an empty text, so a caller can pass the result on
    // unchecked. The text is never null as long as the label array is filled to its full length.
    return index >= 0 && static_cast<size_t>(index) < N ? labels[index] : "";
}

// Each record pairs with the label at the same position: (400, 200) lies in record 0 and reads
// "Potions".
constexpr std::array<SpotRecordB, 6> kStudySpots{{{378, 156, 559, 265},
                                                  {347, 268, 533, 409},
                                                  {0, 308, 232, 479},
                                                  {176, 180, 300, 279},
                                                  {38, 95, 156, 176},
                                                  {255, 0, 323, 161}}};
// The length is written separately from that of the rectangles, and the compiler does not compare
// the two. A label too few would leave a null pointer at the end, which LabelOf would return.
constexpr std::array<const char*, 6> kStudyLabels{"Potions", "Wands",      "Town of Morvandel",
                                                  "Scrolls", "Spell Book", "Specialties"};

constexpr std::array<SpotRecordB, 5> kGamblingSpots{{{470, 0, 639, 149},
                                                     {275, 167, 538, 253},
                                                     {0, 216, 105, 342},
                                                     {282, 376, 543, 479},
                                                     {425, 61, 462, 102}}};
// Entries 2 and 3 have the same text but remain separate spots with their own index; unlike the
// guild's closed spots they are still reported by the hit test.
constexpr std::array<const char*, 5> kGamblingLabels{"Back To Castle", "Black Axe", "Closed",
                                                     "Closed", "Plaque"};

// Records 1 and 4 overlap for x 103 to 109 and y 158 to 322. The first match wins, so (105, 200)
// gives 1, "Polearms", and swapping the two would hand that strip to "Staffs".
constexpr std::array<SpotRecordB, 12> kSmithSpots{{{450, 147, 575, 365},
                                                   {21, 149, 109, 327},
                                                   {93, 441, 547, 479},
                                                   {140, 90, 179, 236},
                                                   {103, 158, 138, 322},
                                                   {218, 123, 259, 207},
                                                   {269, 121, 346, 211},
                                                   {352, 103, 425, 227},
                                                   {322, 231, 380, 271},
                                                   {211, 228, 241, 245},
                                                   {251, 215, 318, 253},
                                                   {314, 281, 395, 400}}};
// Laid out three to a line, so the index is the line times three plus the column: "Swords" is 2 *
// 3 + 1 = 7, the rectangle that starts at x 352.
constexpr std::array<const char*, 12> kSmithLabels{
    "Specialties", "Polearms",     "Town of Morvandel",
    "Missles",     "Staffs",       "Bludgeons",
    "Axes",        "Swords",       "Helms,Armor",
    "Ammo",        "Small Blades", "Shield,Boots,Gauntlets"};

// Record 2 is the same bottom strip, at the same index, as in the smith, elders and training
// tables.
constexpr std::array<SpotRecordB, 6> kCoopSpots{{{441, 72, 606, 144},
                                                 {438, 166, 628, 205},
                                                 {93, 441, 547, 479},
                                                 {554, 258, 635, 294},
                                                 {160, 159, 359, 340},
                                                 {11, 24, 97, 163}}};
constexpr std::array<const char*, 6> kCoopLabels{"Read Mail",          "Write Mail",
                                                 "Town of Morvandel",  "Hard Seat",
                                                 "Check for New Mail", "Scenic Morvandel"};

// Records 2 to 4 are filtered by position in GuildHotSpotAt, so a record added or moved before
// them requires that range to change too.
constexpr std::array<SpotRecordB, 7> kGuildSpots{{{12, 101, 131, 271},
                                                  {143, 91, 243, 255},
                                                  {384, 108, 450, 151},
                                                  {327, 160, 500, 179},
                                                  {271, 216, 565, 296},
                                                  {572, 98, 639, 234},
                                                  {73, 429, 565, 479}}};
constexpr std::array<const char*, 7> kGuildLabels{
    "Guild Master",    "Rooms Upstairs", "Check Invitations", "Rent a Room",
    "Wait for Others", "Common Room",    "Town of Morvandel"};

// The exit strip at index 2 spans the full width, x 0 to 639, but starts at y 448; a point between
// y 419 and 447 belongs to no spot.
constexpr std::array<SpotRecordB, 4> kWestHallSpots{
    {{3, 190, 131, 418}, {161, 192, 224, 320}, {0, 448, 639, 479}, {248, 178, 407, 272}}};
constexpr std::array<const char*, 4> kWestHallLabels{"Castle Pub", "Hall of Kings",
                                                     "Castle Entrance", "Intersection"};

// The two wing entries have equal height and differ in x alone, so their order must match the
// labels: x 23 to 192 is the north one.
constexpr std::array<SpotRecordB, 4> kIntersectionSpots{
    {{23, 97, 192, 403}, {469, 97, 600, 403}, {260, 210, 378, 267}, {0, 448, 639, 479}}};
constexpr std::array<const char*, 4> kIntersectionLabels{"North Wing Entry", "South Wing Entry",
                                                         "Great Hall", "West Hall"};

// The two side strips end at y 445, so the bottom rows of the screen give -1 here, where other
// halls have an exit.
constexpr std::array<SpotRecordB, 5> kNorthWingEntrySpots{{{433, 216, 482, 342},
                                                           {0, 0, 90, 445},
                                                           {552, 0, 639, 445},
                                                           {160, 187, 223, 334},
                                                           {228, 192, 416, 292}}};
constexpr std::array<const char*, 5> kNorthWingEntryLabels{
    "Locked Door", "West Hall", "Intersection - North", "Gambling Hall", "Passage to North Wing"};

// Records 1 and 2 share the columns 87 to 104 but not the rows, 448 to 479 against 170 to 430, so
// their order does not matter.
constexpr std::array<SpotRecordB, 4> kNorthWingSpots{
    {{538, 193, 639, 429}, {87, 448, 510, 479}, {0, 170, 104, 430}, {181, 199, 470, 329}}};
constexpr std::array<const char*, 4> kNorthWingLabels{"Locked Door", "North Wing Entry",
                                                      "Nobles' Parlor", "North Wing Hallway"};

constexpr std::array<SpotRecordB, 3> kEldersSpots{
    {{243, 95, 403, 243}, {159, 256, 475, 358}, {93, 441, 547, 479}}};
constexpr std::array<const char*, 3> kEldersLabels{"Talk to Elders", "Check Progress",
                                                   "Town of Morvandel"};

// The strip at index 2 has the coordinates used for the way to town elsewhere, but its label here
// is "Castle Entrance".
constexpr std::array<SpotRecordB, 4> kTrainingSpots{
    {{206, 161, 444, 355}, {513, 182, 636, 341}, {93, 441, 547, 479}, {37, 196, 97, 270}}};
constexpr std::array<const char*, 4> kTrainingLabels{"Equipment", "Statistics", "Castle Entrance",
                                                     "Change Characters"};

// The last rectangle reaches one pixel past the screen, as drawn.
constexpr std::array<SpotRecordB, 3> kCastleEntranceSpots{
    {{128, 302, 257, 377}, {255, 180, 393, 322}, {0, 414, 640, 480}}};
// The first two rectangles overlap for x 255 to 257 and y 302 to 322; (256, 310) gives 0,
// "Training Ground", because that record comes first.
constexpr std::array<const char*, 3> kCastleEntranceLabels{"Training Ground", "West Hall",
                                                           "Town of Morvandel"};

// The way back to town is index 0 here, not 2 or 6 as on other screens, so an exit cannot be
// recognised by a fixed number.
constexpr std::array<SpotRecordB, 4> kChallengeSpots{
    {{107, 412, 532, 479}, {74, 68, 248, 326}, {310, 130, 432, 303}, {0, 79, 55, 411}}};
constexpr std::array<const char*, 4> kChallengeLabels{"Town of Morvandel", "Spectator Area",
                                                      "Combatant Area", "Ranking Area"};

} // namespace

int TownHotSpotAt(int x, int y) { return HitA(kTownSpots, x, y); }
const char* TownHotSpotLabel(int index) {
    // Form A has its text inside the record, so the range check is made here and not by LabelOf;
    // -1 gives an empty text.
    return index >= 0 && index < static_cast<int>(kTownSpots.size()) ? kTownSpots[index].label : "";
}
int DistrictHotSpotAt(int x, int y) { return HitA(kDistrictSpots, x, y); }
const char* DistrictHotSpotLabel(int index) {
    // Same bounds rule as the town map, against this table's own size of 8: index 8 already gives
    // an empty text.
    return index >= 0 && index < static_cast<int>(kDistrictSpots.size())
               ? kDistrictSpots[index].label
               : "";
}
int CardLobbyHotSpotAt(int x, int y) { return HitA(kCardLobbySpots, x, y); }

int StudyHotSpotAt(int x, int y) { return HitB(kStudySpots, x, y); }
const char* StudyHotSpotLabel(int index) { return LabelOf(kStudyLabels, index); }
int GamblingHallHotSpotAt(int x, int y) { return HitB(kGamblingSpots, x, y); }
const char* GamblingHallHotSpotLabel(int index) { return LabelOf(kGamblingLabels, index); }
int SmithHotSpotAt(int x, int y) { return HitB(kSmithSpots, x, y); }
const char* SmithHotSpotLabel(int index) { return LabelOf(kSmithLabels, index); }
int CoopHotSpotAt(int x, int y) { return HitB(kCoopSpots, x, y); }
const char* CoopHotSpotLabel(int index) { return LabelOf(kCoopLabels, index); }

// "Check Invitations", "Rent a Room" and "Wait for Others" are not open: no label, no click.
int GuildHotSpotAt(int x, int y) {
    // The filter runs after the search: (400, 120) finds record 2 and becomes -1, while (600, 150)
    // finds 5 and passes. A closed spot would therefore also hide an open one lying behind it.
    const int i = HitB(kGuildSpots, x, y);
    return i >= 2 && i <= 4 ? -1 : i;
}
// Not filtered: index 2 passed directly still gives "Check Invitations". The closed labels stay
// hidden because the hit test does not return their indices.
const char* GuildHotSpotLabel(int index) { return LabelOf(kGuildLabels, index); }
int WestHallHotSpotAt(int x, int y) { return HitB(kWestHallSpots, x, y); }
const char* WestHallHotSpotLabel(int index) { return LabelOf(kWestHallLabels, index); }
int IntersectionHotSpotAt(int x, int y) { return HitB(kIntersectionSpots, x, y); }
const char* IntersectionHotSpotLabel(int index) { return LabelOf(kIntersectionLabels, index); }
int NorthWingEntryHotSpotAt(int x, int y) { return HitB(kNorthWingEntrySpots, x, y); }
const char* NorthWingEntryHotSpotLabel(int index) { return LabelOf(kNorthWingEntryLabels, index); }
int NorthWingHotSpotAt(int x, int y) { return HitB(kNorthWingSpots, x, y); }
const char* NorthWingHotSpotLabel(int index) { return LabelOf(kNorthWingLabels, index); }
int EldersHotSpotAt(int x, int y) { return HitB(kEldersSpots, x, y); }
const char* EldersHotSpotLabel(int index) { return LabelOf(kEldersLabels, index); }
int TrainingGroundHotSpotAt(int x, int y) { return HitB(kTrainingSpots, x, y); }
const char* TrainingGroundHotSpotLabel(int index) { return LabelOf(kTrainingLabels, index); }
// A point at x 640 or y 480 can still hit the last record, so this test does not confine its input
// to a 640 by 480 screen.
int CastleEntranceHotSpotAt(int x, int y) { return HitB(kCastleEntranceSpots, x, y); }
const char* CastleEntranceHotSpotLabel(int index) { return LabelOf(kCastleEntranceLabels, index); }
int ChallengeArenaHotSpotAt(int x, int y) { return HitB(kChallengeSpots, x, y); }
const char* ChallengeArenaHotSpotLabel(int index) { return LabelOf(kChallengeLabels, index); }
