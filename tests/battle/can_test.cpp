// Animation files, the shared palette manager, cell turns and the line stepper.
#include <functional>
#include <numeric>

#include "battle_fixture.h"

namespace {

using namespace battletest;

// Each test loads small generated animation files into numbered slots and then reads the globals
// that loading leaves behind: the slot's cells and colour map, the reference counts of the
// 256-entry shared palette, and the presence flags. Loading turns file colour indices into shared
// palette entries and counts each use, so the palette is set up with InitSharedPalette before a
// test that checks entries or counts. The cell turns are tested on plain arrays, and the line
// stepper on coordinates alone. The later tests feed damaged files to the checker and the loader,
// then load the files the client names side by side into one palette.
class CanTest : public BattleTest {};

// A file of one 2 x 2 cell whose pixels are the given colour indices, with palette records.
std::vector<uint8_t> OneCell(std::vector<assetgen::CanColour> colours, std::vector<uint8_t> cell,
                             int n = 2) {
    // The cell must hold n x n pixels, listed with the top row first; the loaded slot holds them
    // bottom row first. Action entry 0 gets a single frame that shows the one cell.
    assetgen::CanAnimation a;
    a.cellSize = n;
    a.colours = std::move(colours);
    a.cells.push_back(std::move(cell));
    a.frames[0] = {0};
    return assetgen::WriteCan(a);
}

TEST_F(CanTest, ColoursMatchWithinTheirToleranceElseTakeAFreeEntry) {
    InitSharedPalette(0);
    // The fields are red, green, blue and the reference count. The count of 1 stands for another
    // user, so a match has to raise it to 2 instead of taking the entry over.
    g_sharedPalette[5] = {81, 121, 162, 1};
    // (20, 30, 40) in 6 bits is (80, 120, 160): one and two steps off, that is the same colour.
    ASSERT_TRUE(LoadCanImage(OneCell({{1, 20, 30, 40}}, {1, 1, 1, 1}), 0));
    EXPECT_EQ(g_canSlots[0].colourMap[0].screenIndex, 5);
    EXPECT_EQ(g_canSlots[0].colourMap[0].nearest, 0);
    EXPECT_EQ(g_sharedPalette[5].refCount, 2u);
    // The loaded pixels are already screen entries: file index 1 has become 5.
    EXPECT_EQ(g_canSlots[0].Cell(0)[0], 5);

    // Red is now two steps from 80 while green and blue are exact, and that is too far. Above,
    // blue was accepted at two steps (162 against 160), so the channels do not share one
    // tolerance.
    g_sharedPalette[5] = {82, 120, 160, 1};
    ASSERT_TRUE(LoadCanImage(OneCell({{1, 20, 30, 40}}, {1, 1, 1, 1}), 1));
    const int taken = g_canSlots[1].colourMap[0].screenIndex;
    EXPECT_NE(taken, 5);
    EXPECT_EQ(taken, 1) << "the lowest free entry";
    // A taken entry gets the file's 6-bit channels times four: 20, 30, 40 become 80, 120, 160.
    EXPECT_EQ(g_sharedPalette[taken].red, 80);
    EXPECT_EQ(g_sharedPalette[taken].green, 120);
    EXPECT_EQ(g_sharedPalette[taken].blue, 160);
    EXPECT_EQ(g_sharedPalette[taken].refCount, 1u);
}

TEST_F(CanTest, AFullPaletteFallsBackToTheNearestColourWithoutCounting) {
    InitSharedPalette(0);
    // Mode 0 leaves nothing free from 131 up, so giving entries 1 to 130 one user each fills the
    // palette. Their reds run from 1 to 130, which makes the expected match easy to work out.
    for (int i = 1; i < 131; ++i) g_sharedPalette[i] = {static_cast<uint8_t>(i), 0, 0, 1};
    // Blue is 252 against the wanted 248, four steps off: too far to be the same colour, yet far
    // closer than any of the dark reds.
    g_sharedPalette[200] = {252, 0, 252, kPaletteReserved};
    // (63, 0, 62) x 4 = (252, 0, 248): nearest to the reserved 200, which keeps no count.
    ASSERT_TRUE(LoadCanImage(OneCell({{1, 63, 0, 62}, {2, 30, 0, 0}}, {1, 2, 1, 2}), 0));
    const auto& map = g_canSlots[0].colourMap;
    EXPECT_EQ(map[0].screenIndex, 200);
    // The value is 2 for this fallback to a reserved entry and 0 for a match within the tolerance.
    EXPECT_EQ(map[0].nearest, 2);
    // The reserved mark sits in the count field itself, so adding a user to it would destroy the
    // mark.
    EXPECT_EQ(g_sharedPalette[200].refCount, kPaletteReserved);
    // (30, 0, 0) x 4 = (120, 0, 0): 119 is the lowest entry within the tolerance.
    EXPECT_EQ(map[1].screenIndex, 119);
    // Entry 120 would match exactly, but the search settles for the first entry that fits, and 119
    // is only one step off in red.
    EXPECT_EQ(map[1].nearest, 0);
    EXPECT_EQ(g_sharedPalette[119].refCount, 2u);
}

TEST_F(CanTest, UnloadingGivesBackWhatLoadingTookAndReloadingReleasesTheOldFile) {
    InitSharedPalette(0);
    // A full copy of the palette, although only the counts are compared later; the test asks
    // nothing about the colours left in released entries.
    const auto before = g_sharedPalette;
    const auto file = OneCell({{1, 10, 10, 10}, {2, 20, 20, 20}}, {1, 2, 2, 1});
    ASSERT_TRUE(LoadCanImage(file, 3));
    // The same file in a second slot must share the entries of the first, which brings the count
    // of each to 2. Both unloads are then needed to get back to the start.
    ASSERT_TRUE(LoadCanImage(file, 4));
    const int shared = g_canSlots[3].colourMap[0].screenIndex;
    EXPECT_EQ(g_canSlots[4].colourMap[0].screenIndex, shared);
    EXPECT_EQ(g_sharedPalette[shared].refCount, 2u);
    UnloadCanSlot(3);
    UnloadCanSlot(4);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g_sharedPalette[i].refCount, before[i].refCount) << i;
    EXPECT_FALSE(g_combatantPresent[3]);
    EXPECT_FALSE(g_canSlots[3].Loaded());

    // A file loaded over another releases the first one's entries.
    ASSERT_TRUE(LoadCanImage(file, 3));
    // Slot 3 is still loaded here and is not unloaded first. The old file's two colours must be
    // released by the load itself, or the sum below would be 3.
    ASSERT_TRUE(LoadCanImage(OneCell({{1, 40, 40, 40}}, {1, 1, 1, 1}), 3));
    uint32_t counted = 0;
    for (const SharedPaletteEntry& e : g_sharedPalette)
        if (e.refCount != kPaletteReserved) counted += e.refCount;
    EXPECT_EQ(counted, 1u) << "only the new file's one colour is in use";
    // Map and pixels are replaced, not appended to: one record, and one 2 x 2 cell of 4 bytes.
    EXPECT_EQ(g_canSlots[3].colourMap.size(), 1u);
    EXPECT_EQ(g_canSlots[3].north.size(), 4u);
}

TEST_F(CanTest, RecolouringKeepsWhiteAndClearsIndicesWithoutARecord) {
    InitSharedPalette(0);
    // Only index 7 has a palette record. 255 stays as it is, 9 has no record and becomes 0, and 0
    // stays 0.
    ASSERT_TRUE(LoadCanImage(OneCell({{7, 10, 10, 10}}, {7, 255, 9, 0}), 0));
    const int screen = g_canSlots[0].colourMap[0].screenIndex;
    const auto cell = g_canSlots[0].Cell(0);
    // The writer stores rows bottom first: {9, 0} is the file's bottom row.
    EXPECT_EQ(std::vector<uint8_t>(cell.begin(), cell.end()),
              (std::vector<uint8_t>{0, 0, static_cast<uint8_t>(screen), 255}));
}

TEST_F(CanTest, TheBattleReservesWhatItsBackgroundShowsAndLeavesOneTo121Free) {
    // Red equals the entry number, so a copied hardware colour can be recognised by its red alone.
    for (int i = 0; i < 256; ++i) fg_setrgb(i, i, 255 - i, 7);
    // Three dots put colours 5, 130 and 200 on the screen. 5 lies in the range kept for animations
    // and stays free although it is shown; 130 and 200 lie above it and are reserved because they
    // are shown.
    fg_setcolor(5);
    fg_point(10, 10);
    fg_setcolor(130);
    fg_point(11, 10);
    fg_setcolor(200);
    fg_point(12, 10);
    InitSharedPalette(1);
    struct Case {
        int entry;
        bool reserved;
    };
    // 122, 150 and 243 are above 121 but not on the screen, so they stay free. 244 to 255 are
    // reserved without being shown, as is 0.
    for (const Case c : {Case{0, true}, Case{5, false}, Case{121, false}, Case{122, false},
                         Case{130, true}, Case{150, false}, Case{200, true}, Case{243, false},
                         Case{244, true}, Case{254, true}, Case{255, true}}) {
        EXPECT_EQ(g_sharedPalette[c.entry].refCount == kPaletteReserved, c.reserved) << c.entry;
        if (c.reserved && c.entry != 0 && c.entry != 255) {
            EXPECT_EQ(g_sharedPalette[c.entry].red, c.entry) << "the hardware colour";
        }
    }
    EXPECT_EQ(g_sharedPalette[255].red, 255);
    // The hardware colour set above for 255 has a blue of 7, so this value cannot be a copy of it.
    EXPECT_EQ(g_sharedPalette[255].blue, 255);

    // Mode 0 goes by a fixed limit and not by the screen: 130 is free although its dot was drawn,
    // and 131 is reserved although nothing shows it.
    InitSharedPalette(0);
    EXPECT_EQ(g_sharedPalette[130].refCount, 0u);
    EXPECT_EQ(g_sharedPalette[131].refCount, kPaletteReserved);
    EXPECT_EQ(g_sharedPalette[131].green, 255 - 131);
}

TEST_F(CanTest, CellsTurnAboutTheirMiddle) {
    std::vector<uint8_t> cell(16);
    std::iota(cell.begin(), cell.end(), 0);
    // Rows bottom first: row r, column c holds 4r + c.
    auto turned = [&](void (*turn)(std::span<uint8_t>, int)) {
        // The turns work in place, so each gets its own copy.
        std::vector<uint8_t> c = cell;
        turn(c, 4);
        return c;
    };
    // The new first row is the old first column read from the last row back: 12, 8, 4, 0. This is
    // clockwise in array order; with rows stored bottom first, the picture on the screen turns the
    // other way.
    EXPECT_EQ(turned(RotateCellClockwise),
              (std::vector<uint8_t>{12, 8, 4, 0, 13, 9, 5, 1, 14, 10, 6, 2, 15, 11, 7, 3}));
    EXPECT_EQ(turned(RotateCellCounterClockwise),
              (std::vector<uint8_t>{3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12}));
    EXPECT_EQ(turned(RotateCell180),
              (std::vector<uint8_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    std::vector<uint8_t> round = cell;
    // Four quarter turns must give the start again, which also shows that no pixel is lost or
    // doubled.
    for (int i = 0; i < 4; ++i) RotateCellClockwise(round, 4);
    EXPECT_EQ(round, cell);
}

TEST_F(CanTest, OrientCellTurnsByModeFacingAndDirection) {
    std::vector<uint8_t> cell(16);
    std::iota(cell.begin(), cell.end(), 0);
    auto by = [&](void (*turn)(std::span<uint8_t>, int)) {
        std::vector<uint8_t> c = cell;
        // No function means the cell is left as it is, which serves as the "same" expectation.
        if (turn) turn(c, 4);
        return c;
    };
    const auto cw = by(RotateCellClockwise), ccw = by(RotateCellCounterClockwise),
               half = by(RotateCell180), same = by(nullptr);
    struct Case {
        int mode, facing, direction;
        const std::vector<uint8_t>* want;
    };
    // In place, missile and effect cells turn by facing 1 to 4, with 3 as the file's own
    // orientation. The walks turn by axis and direction instead, and their facing only tells 1
    // from 0: 0 gives the opposite turn, for a step taken backwards.
    const Case cases[] = {
        {ANIM_IN_PLACE, 1, 0, &half}, {ANIM_IN_PLACE, 2, 0, &cw},  {ANIM_IN_PLACE, 3, 0, &same},
        {ANIM_IN_PLACE, 4, 0, &ccw},  {ANIM_MISSILE, 2, 0, &cw},   {ANIM_EFFECT, 1, 0, &half},
        {ANIM_WALK_X, 1, 1, &cw},     {ANIM_WALK_X, 1, -1, &ccw},  {ANIM_WALK_X, 0, 1, &ccw},
        {ANIM_WALK_X, 0, -1, &cw},    {ANIM_WALK_Y, 1, 1, &same},  {ANIM_WALK_Y, 1, -1, &half},
        {ANIM_WALK_Y, 0, 1, &half},   {ANIM_WALK_Y, 0, -1, &same},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> got = cell;
        OrientCell(got, 4, c.mode, c.facing, c.direction);
        EXPECT_EQ(got, *c.want) << "mode " << c.mode << " facing " << c.facing << " direction "
                                << c.direction;
    }
}

TEST_F(CanTest, TheLineStepperHandsOutEveryPixelOfTheLine) {
    struct Case {
        int x0, y0, x1, y1;
        size_t points;
        std::pair<int, int> last;
    };
    // The number of points is the longer side plus one, as both ends count: 10,10 to 13,20 has
    // sides 3 and 10, so 11 points. A line of no length still gives its single point.
    for (const Case& c : {Case{10, 10, 13, 20, 11, {13, 20}}, Case{20, 5, 5, 20, 16, {5, 20}},
                          Case{0, 0, 7, 0, 8, {7, 0}}, Case{4, 4, 4, 4, 1, {4, 4}}}) {
        // The line is kept inside the stepper between calls, so one line must be finished before
        // the next is set up. LineStepNext returns 0 as long as it hands out a point; the limit of
        // 100 stops a stepper that never ends.
        LineStepInit(c.x0, c.y0, c.x1, c.y1);
        std::vector<std::pair<int, int>> got;
        int x = 0, y = 0;
        while (LineStepNext(&x, &y) == 0 && got.size() < 100) got.emplace_back(x, y);
        ASSERT_EQ(got.size(), c.points) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(got.front(), std::make_pair(c.x0, c.y0));
        EXPECT_EQ(got.back(), c.last);
        // No step may exceed one pixel on either axis, so the line has no gaps.
        for (size_t i = 1; i < got.size(); ++i) {
            EXPECT_LE(std::abs(got[i].first - got[i - 1].first), 1);
            EXPECT_LE(std::abs(got[i].second - got[i - 1].second), 1);
        }
    }
}

// Every field that names a place or a size must fit the entry.
TEST_F(CanTest, FilesWhoseTablesDoNotFitAreRefused) {
    using assetgen::can::kCellCount;
    const std::vector<uint8_t> good = SmallCan(8, 0x03, 2, 3);
    // The untouched file has to pass, otherwise the refusals below would prove nothing about the
    // single change each case makes.
    ASSERT_TRUE(CheckCanImage(good));
    // Values are 16 bits, low byte first, so 0xFFFF reads back as -1 in a signed field.
    auto put16 = [](std::vector<uint8_t>& b, size_t at, int v) {
        b[at] = static_cast<uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    auto get32 = [](const std::vector<uint8_t>& b, size_t at) { return assetgen::GetU32(b, at); };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> breakIt;
    };
    // Offsets 48, 53 and 57 hold the 32-bit positions of the palette, the lengths and the frames,
    // and byte 52 the number of palette records. The palette position 0xFFFFFFF0 is 16 short of
    // the 32-bit limit, so adding a size to it in 32 bits could wrap round to a small number that
    // seems to fit.
    const Case cases[] = {
        {"header cut short", [](auto& b) { b.resize(76); }},
        {"cells not square", [&](auto& b) { put16(b, assetgen::can::kHeight, 9); }},
        {"no width", [&](auto& b) { put16(b, assetgen::can::kWidth, 0), put16(b, 46, 0); }},
        {"wider than the work block",
         [&](auto& b) { put16(b, assetgen::can::kWidth, 101), put16(b, 46, 101); }},
        {"palette past the end", [](auto& b) { assetgen::PutU32(b, 48, 0xFFFFFFF0u); }},
        {"palette records past the end", [](auto& b) { b[52] = 255; }},
        {"lengths past the end",
         [](auto& b) { assetgen::PutU32(b, 53, static_cast<uint32_t>(b.size() - 4)); }},
        {"frames past the end",
         [&](auto& b) { assetgen::PutU32(b, 57, static_cast<uint32_t>(b.size())); }},
        {"cells past the end", [&](auto& b) { put16(b, kCellCount, 200); }},
        {"a frame names a cell that is not there", [&](auto& b) { put16(b, get32(b, 57) + 2, 4); }},
        {"a frame names a negative cell", [&](auto& b) { put16(b, get32(b, 57), 0xFFFF); }},
        {"the file ends inside the cells", [](auto& b) { b.pop_back(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.breakIt(bad);
        EXPECT_FALSE(CheckCanImage(bad)) << c.what;
        // Emptied for each case, so the message found below can only come from this load and not
        // from the case before.
        ClearChatHistory();
        EXPECT_FALSE(LoadCanImage(bad, 9)) << c.what;
        EXPECT_FALSE(g_combatantPresent[9]) << c.what;
        EXPECT_EQ(LastMessage(), kBadCanText) << c.what;
    }
    // The largest cell fits the work block; an action of no frames is not there.
    EXPECT_TRUE(CheckCanImage(SmallCan(100, 0x01, 1, 1)));
    std::vector<uint8_t> empty = good;
    // Lengths are 16-bit entries and action n uses entry n - 1, so two bytes in is action 2. A
    // length of zero does not make the file invalid; the action is merely absent, and action 1 is
    // unaffected.
    put16(empty, get32(empty, 53) + 2, 0);
    ASSERT_TRUE(LoadCanImage(empty, 9));
    EXPECT_FALSE(g_canSlots[9].HasAction(2));
    EXPECT_TRUE(g_canSlots[9].HasAction(1));

    LoadCanFile("NOSUCH.CAN", 10);
    EXPECT_FALSE(g_combatantPresent[10]);
    EXPECT_EQ(LastMessage(), kBadCanText);
}

TEST_F(CanTest, EveryFileTheClientAsksForLoadsWithItsActionsAndFitsOneTo121) {
    // The palette is set up once for the whole test, so the files compete for the same entries as
    // they pile up.
    InitSharedPalette(1);
    std::vector<std::string> names;
    for (int slot = kFirstEffectSlot; slot < kCombatantSlots; ++slot) {
        LoadCanFile(EffectSlotFile(slot), slot);
        ASSERT_TRUE(g_combatantPresent[slot]) << EffectSlotFile(slot);
        EXPECT_TRUE(g_canSlots[slot].HasAction(2)) << EffectSlotFile(slot);
        EXPECT_EQ(g_canSlots[slot].cellSize, 32);
    }
    for (int c = 0; c < 6; ++c) {
        LoadCanFile(ClassAnimFileName(c), c);
        ASSERT_TRUE(g_combatantPresent[c]) << ClassAnimFileName(c);
        for (int action = 1; action <= 8; ++action)
            EXPECT_TRUE(g_canSlots[c].HasAction(action)) << ClassAnimFileName(c) << action;
    }
    for (int type = 0; type < kMonsterTypes; ++type) {
        const MonsterType& m = g_monsterTable[type];
        // Classes take slots 0 to 5 and the 60 monster types 10 to 69, so no load replaces an
        // earlier one and every colour stays in use until the check at the end.
        const int slot = 10 + type;
        LoadCanFile(m.canFile, slot);
        ASSERT_TRUE(g_combatantPresent[slot]) << m.canFile;
        // A monster two squares wide has cells of 64 pixels, the others 32.
        EXPECT_EQ(g_canSlots[slot].cellSize, 32 * m.width) << m.canFile;
        for (int action : {1, 2, 4, 8})
            EXPECT_TRUE(g_canSlots[slot].HasAction(action)) << m.canFile;
    }
    EXPECT_TRUE(g_canSlots[10 + kOcularDemon].HasAction(7));
    // Everything at once still shares entries 1 to 121 without falling back to the nearest.
    for (int slot = 0; slot < kCombatantSlots; ++slot)
        for (const CanColourMapEntry& e : g_canSlots[slot].colourMap) {
            // 0 means each colour found a matching or a free entry. An entry outside 1 to 121
            // would belong to the background or the fixed colours.
            EXPECT_EQ(e.nearest, 0) << slot;
            EXPECT_GE(e.screenIndex, 1);
            EXPECT_LE(e.screenIndex, 121);
        }
    // The turned copies are the file's cells turned.
    const CanSlot& s = g_canSlots[0];
    // Copied first, because the turn works in place and the slot's own cell must stay as loaded.
    // Facing 2 is the clockwise turn, as in OrientCell.
    std::vector<uint8_t> cell(s.Cell(0).begin(), s.Cell(0).end());
    RotateCellClockwise(cell, s.cellSize);
    const auto east = s.TurnedCell(2, 0);
    EXPECT_EQ(std::vector<uint8_t>(east.begin(), east.end()), cell);
}

} // namespace
