// The map viewer: the map list and its paging, the screen through the screen manager, leaving
// it, the unknown squares, label placement and drags, and the store's current record while the
// player browses.
#include "toolkit/ui/golden.h"
#include "viewer_fixture.h"

#include <vector>

#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text_window.h"

namespace {

std::vector<uint32_t> Listed() {
    return {g_fsmap.maps.begin(), g_fsmap.maps.begin() + g_fsmap.count};
}

// The middle of map square (x, y) on the screen.
int SquareX(int x) { return 18 * x + 11 + 8; }

constexpr int kPreviousX = 500, kNextX = 600, kArrowY = 410;

class MapListTest : public ViewerTest {};

TEST_F(MapListTest, KeepsTheStoresOrderAndDropsNumbersPastTheModule) {
    Explore({3, 40, 1, 7, 29, 30});
    ASSERT_EQ(BuildFsmapTable(), 1);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{3, 1, 7, 29}));
    EXPECT_EQ(FindFsmapIndex(7), 2);
    EXPECT_EQ(FindFsmapIndex(40), -1);
    EXPECT_EQ(g_quitGameCount, quits0_);
}

TEST_F(MapListTest, AListThatCannotBeBuiltEndsTheProgram) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* earlier; // an exit text set before
        const char* text;
    };
    const Case cases[] = {
        {"no maps", [] { SelectMapFileCharacter(assetgen::MapName20("Brenna").data()); }, nullptr,
         "Error calling MFGetFirstMapNo"},
        {"only maps past the module",
         [] {
             SelectMapFileCharacter(assetgen::MapName20("Corwin").data());
             Explore({30, 31});
         },
         nullptr, "Error detecting character map rasters."},
        {"an earlier text stays",
         [] { SelectMapFileCharacter(assetgen::MapName20("Brenna").data()); }, "Earlier",
         "Earlier"},
        {"the store shut", [] { ShutMapFile(); }, nullptr, "Error calling MFGetFirstMapNo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        g_exitMessage = c.earlier;
        const int quits = g_quitGameCount;
        EXPECT_EQ(BuildFsmapTable(), 0);
        EXPECT_STREQ(g_exitMessage, c.text);
        EXPECT_EQ(g_quitGameCount, quits + 1);
    }
}

TEST_F(MapListTest, TwoHundredMapsFillTheListAndNoMore) {
    for (int i = 0; i < 200; ++i) TestLevel(i, 200);
    for (int n = 0; n < 200; ++n) LoadMapIntoDungeon(n, kViewerModule);
    ASSERT_EQ(BuildFsmapTable(), 1);
    EXPECT_EQ(g_fsmap.count, 200);
    EXPECT_EQ(g_fsmap.maps[199], 199u);
    EXPECT_EQ(g_quitGameCount, quits0_);
    // A module of more levels than the list holds (no loader accepts one) is refused.
    LoadMapIntoDungeon(200, kViewerModule);
    g_gameModule.levelCount = 201;
    EXPECT_EQ(BuildFsmapTable(), 0);
    EXPECT_STREQ(g_exitMessage, "fsmap table exceded capacity");
}

// Entries that repeat a number lead the store's walk round a loop that never returns to the
// first map; the list ends there instead of looping for ever.
TEST_F(MapListTest, AStoreListingAMapTwiceEndsTheWalk) {
    ShutMapFile();
    assetgen::MapFileDesc desc;
    desc.chars = {"Aldric"};
    for (uint16_t n : {2, 4, 6, 4}) {
        assetgen::MapFileMap m;
        m.charId = assetgen::MapCharIdOf("Aldric");
        m.moduleId = kViewerModule;
        m.mapNo = n;
        m.squares.fill(0xFF);
        desc.maps.push_back(m);
    }
    WriteBytes(kMapFileName, assetgen::BuildMapFileBytes(desc));
    OpenMapFile();
    ASSERT_EQ(SelectMapFileCharacter(assetgen::MapName20("Aldric").data()), 1);
    ASSERT_EQ(BuildFsmapTable(), 1);
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{2, 4, 6}));
}

TEST(MapPaging, TurnsByOneOrTenAndWrapsRound) {
    struct Case {
        int count, index;
        bool forward, ten;
        int to;
    };
    const Case cases[] = {
        {25, 3, false, true, 24}, // below the first: the last, not 18
        {25, 3, true, true, 13},  {25, 20, true, true, 0}, {25, 3, false, false, 2},
        {7, 2, true, true, 3}, // fewer than ten maps: one at a time
        {7, 2, false, true, 1},   {7, 0, false, false, 6}, {7, 6, true, false, 0},
        {10, 0, false, true, 9},  {10, 5, true, true, 0},  {1, 0, true, true, 0},
        {3, -1, true, false, 0}, // the shown map not in the list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageFsmapIndex(c.index, c.count, c.forward, c.ten), c.to)
            << c.count << " maps from " << c.index << (c.forward ? " on" : " back")
            << (c.ten ? " by ten" : "");
    }
}

class MapViewerTest : public ViewerTest {
protected:
    static void Ctrl(bool down) {
        if (down) {
            headless::KeyDown(VK_CONTROL);
        } else {
            headless::KeyUp(VK_CONTROL);
        }
    }
    // The map area and the count line on the display are the buffer's.
    static void ExpectPagedOnTheDisplay() {
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 465; x += 11) ASSERT_EQ(Shown(x, y), Px(x, y)) << x << "," << y;
        for (int y = 455; y < 480; ++y)
            for (int x = 465; x < 640; ++x) ASSERT_EQ(Shown(x, y), Px(x, y)) << x << "," << y;
    }
};

TEST_F(MapViewerTest, PagesWithTheArrowsAndControlByTen) {
    for (int n = 0; n < 25; ++n) Explore({n});
    Enter(3);
    Open();
    ASSERT_EQ(g_currentScreen, SCR_MAP_VIEWER);
    EXPECT_EQ(g_fsmap.index, 3);
    EXPECT_EQ(ShownMark(), 3);
    Ctrl(true);
    MapViewerClick(kPreviousX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 24);
    EXPECT_EQ(g_shownMap, 24);
    EXPECT_EQ(ShownMark(), 24);
    ExpectPagedOnTheDisplay();
    MapViewerClick(kNextX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 0); // past the last: the first
    MapViewerClick(kNextX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 10);
    Ctrl(false);
    MapViewerClick(kNextX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 11);
    EXPECT_EQ(ShownMark(), 11);
    MapViewerClick(kPreviousX, kArrowY);
    EXPECT_EQ(ShownMark(), 10);
    ExpectPagedOnTheDisplay();
}

TEST_F(MapViewerTest, SevenMapsTurnOneAtATimeEvenWithControl) {
    for (int n = 0; n < 7; ++n) Explore({n});
    Enter(2);
    Open();
    Ctrl(true);
    MapViewerClick(kNextX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 3);
    MapViewerClick(kPreviousX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 2);
    Ctrl(false);
    for (int i = 0; i < 3; ++i) MapViewerClick(kPreviousX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 6);
    EXPECT_EQ(ShownMark(), 6);
}

// The viewer reads the maps it shows without making them the store's current record: a save of
// the dungeon's map meanwhile (a level change, a death, a party's move) writes the dungeon's
// level, and browsing adds nothing to the store.
TEST_F(MapViewerTest, ASaveWhileBrowsingWritesTheDungeonsLevel) {
    Explore({0, 1, 2});
    Enter(1);
    g_exploredMap[5 * 104 + 5 * 4 + 2] = 4;
    const auto explored = g_exploredMap;
    const size_t size = ReadBytes(kMapFileName).size();
    Open();
    MapViewerClick(kNextX, kArrowY);
    ASSERT_EQ(ShownMark(), 2);
    EXPECT_EQ(g_exploredMap, explored);
    SaveCurrentMap();
    MapViewerClick(kNextX, kArrowY);
    ASSERT_EQ(ShownMark(), 0);
    Click(544, 410); // Exit
    // Not reloaded: nothing the dungeon had is lost (the dungeon drawn again only adds what its
    // sight rule sees).
    EXPECT_EQ(g_exploredMap[5 * 104 + 5 * 4 + 2], 4);
    EXPECT_EQ(g_exploredMap[3], 1);
    EXPECT_EQ(ReadBytes(kMapFileName).size(), size);

    std::array<uint8_t, 2704> map{};
    ReadCharacterMap(1, kViewerModule, map.data());
    EXPECT_EQ(map, explored);
    ReadCharacterMap(2, kViewerModule, map.data());
    EXPECT_EQ(map[3], 2);
    EXPECT_EQ(map[5 * 104 + 5 * 4 + 2], 0xFF);
    EXPECT_EQ(g_quitGameCount, quits0_);
}

TEST_F(MapViewerTest, OpensThroughTheScreenManagerAndLeavesBackToItsScreen) {
    Explore({0, 1});
    Enter(1);
    Open();
    EXPECT_EQ(g_currentScreen, SCR_MAP_VIEWER);
    EXPECT_EQ(g_previousScreen, SCR_DUNGEON);
    EXPECT_TRUE(MapViewerOpen());
    ASSERT_NE(g_textWindow, nullptr);
    // Faded in to the hall's palette with the viewer's own entries and white clamped.
    const auto& shown = kit::ShownFrame();
    EXPECT_EQ(shown.palette, g_workPalette);
    auto entry = [&](int i) {
        return std::array<int, 3>{shown.palette[i * 3], shown.palette[i * 3 + 1],
                                  shown.palette[i * 3 + 2]};
    };
    EXPECT_EQ(entry(51), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(entry(52), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(entry(54), (std::array<int, 3>{0, 0, 180}));
    EXPECT_EQ(entry(55), (std::array<int, 3>{180, 0, 0}));
    EXPECT_EQ(entry(200), (std::array<int, 3>{254, 254, 254}));
    EXPECT_EQ(Shown(SquareX(1), SquareX(1)), 14); // the level's floor square
    EXPECT_EQ(Shown(SquareX(20), SquareX(20)), 8);

    // Back into the dungeon it came from; the comments go to their file.
    AddMapComment(1, 0, 50, 50, 60, 70, "Kept on leaving");
    Click(544, 410);
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    EXPECT_FALSE(MapViewerOpen());
    EXPECT_NE(g_textWindow, nullptr) << "the dungeon's own message log";
    EXPECT_TRUE(Exists(kCommentFileName));

    // From anywhere else, back to that screen through the switch.
    g_currentScreen = SCR_TOWN_MAP;
    Open();
    EXPECT_EQ(g_previousScreen, SCR_TOWN_MAP);
    Click(544, 410);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_FALSE(MapViewerOpen());
    ShutMapViewer(); // a second shut does nothing
    EXPECT_EQ(g_quitGameCount, quits0_);
}

TEST_F(MapViewerTest, TheCheckBoxHidesAndShowsUnknownSquares) {
    Explore({0});
    Enter(0);
    Open();
    ASSERT_EQ(Px(SquareX(20), SquareX(20)), 8);
    Click(610, 375);
    EXPECT_EQ(g_showUnknownSquares, 0);
    EXPECT_NE(Px(SquareX(20), SquareX(20)), 8);
    EXPECT_EQ(Shown(SquareX(20), SquareX(20)), Px(SquareX(20), SquareX(20)));
    EXPECT_EQ(Px(SquareX(0), SquareX(1)), 14); // known squares stay
    EXPECT_EQ(Px(602, 375), 46);               // the box's inner outline
    EXPECT_NE(Px(605, 371), 251);              // and no fill
    Click(610, 375);
    EXPECT_EQ(Px(SquareX(20), SquareX(20)), 8);
    EXPECT_EQ(Px(605, 371), 251);
}

// The shown level must be in the list, else the program ends; the screen is still drawn whole.
TEST_F(MapViewerTest, ALevelMissingFromTheListEndsTheProgram) {
    Explore({0});
    Enter(40); // stored, but past the module's levels
    Open();
    EXPECT_STREQ(g_exitMessage, "Could not locate map in fsm table index.");
    EXPECT_EQ(g_quitGameCount, quits0_ + 1);
    EXPECT_EQ(g_currentScreen, SCR_MAP_VIEWER);
    MapViewerClick(kNextX, kArrowY);
    EXPECT_EQ(g_fsmap.index, 0);
}

// The hall's table under the chat box: the check box, the arrows (the right one mirrored), "Exit"
// and the count line.
TEST_F(MapViewerTest, ThePictureOfTheControls) {
    for (int n = 0; n < 5; ++n) Explore({n});
    Enter(3);
    Open();
    MapViewerClick(610, 375);
    CompareGolden("tests/world/viewer/golden/map_viewer_controls.txt",
                  CaptureGolden(470, 639, 352, 479, ViewerSymbol));
}

TEST(LabelPlace, NewLabelsAndDragsStayOnTheMap) {
    struct Case {
        int anchorX, anchorY, width;
        LabelPlace at;
    };
    const Case cases[] = {
        {100, 100, 50, {105, 114}}, // above the middle: below the anchor
        {100, 300, 50, {105, 294}}, // below it: above
        {100, 235, 50, {105, 249}}, {100, 236, 50, {105, 230}},
        {420, 100, 50, {410, 114}}, // would end at 475: ends at 460
        {405, 100, 50, {410, 114}}, {406, 100, 50, {410, 114}},
        {404, 100, 50, {409, 114}}, {100, 100, 470, {1, 114}}, // wider than the map
    };
    for (const Case& c : cases) {
        const LabelPlace at = PlaceNewLabel(c.anchorX, c.anchorY, c.width);
        EXPECT_EQ(at.x, c.at.x) << c.anchorX << "," << c.anchorY << " width " << c.width;
        EXPECT_EQ(at.y, c.at.y) << c.anchorX << "," << c.anchorY << " width " << c.width;
    }
    EXPECT_EQ(FitLabelX(300, 160), 300);
    EXPECT_EQ(FitLabelX(301, 160), 300);
    EXPECT_EQ(ClampDragX(500, 50), 411);
    EXPECT_EQ(ClampDragX(-5, 50), 1);
    EXPECT_EQ(ClampDragX(200, 50), 200);
    // A label wider than 460 pixels: the range does not turn round.
    for (int x : {-50, 0, 1, 200, 600}) EXPECT_EQ(ClampDragX(x, 500), 1) << x;
    EXPECT_EQ(ClampDragY(5), 20);
    EXPECT_EQ(ClampDragY(470), 460);
}

TEST_F(MapViewerTest, NewCommentsGetTheirLabelsBesideTheAnchor) {
    Explore({0});
    Enter(0);
    Open();
    struct Case {
        int x, y;
        const char* text;
    };
    const Case cases[] = {{100, 100, "Upper"}, {100, 300, "Lower"}, {455, 200, "Far east side"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Click(c.x, c.y);
        ASSERT_EQ(g_commentEditorOpen, 1);
        Type(c.text);
        MapCommentEditorKey(13, 0);
        EXPECT_EQ(g_commentEditorOpen, 0);
    }
    ASSERT_EQ(g_mapComments.count, 3);
    const int w2 = MapCommentLabelWidth(2);
    const MapCommentRec* r[3] = {g_mapComments.Record(0), g_mapComments.Record(1),
                                 g_mapComments.Record(2)};
    EXPECT_EQ(r[0]->labelX, 105);
    EXPECT_EQ(r[0]->labelY, 114);
    EXPECT_EQ(r[1]->labelY, 294);
    EXPECT_EQ(r[2]->labelX, 460 - w2);
    EXPECT_EQ(r[2]->anchorX, 455);
    EXPECT_EQ(r[1]->mapNo, 0);
    EXPECT_EQ(r[1]->charId, g_charMapId);
    // Drawn: the anchor dot and the label over the map.
    EXPECT_EQ(Px(100, 300), 251);
    EXPECT_EQ(Shown(100, 300), 251);
}

class CommentDragTest : public MapViewerTest {
protected:
    void SetUp() override {
        MapViewerTest::SetUp();
        Explore({0});
        Enter(0);
    }
    static void Move(int x, int y) { DragMapComment(x, y); }
};

TEST_F(CommentDragTest, ALabelFollowsThePointerWithAnOutlineAndDropsOnRelease) {
    Open();
    ASSERT_EQ(AddMapComment(0, 4, 60, 60, 100, 150, "Drag me"), 1);
    RedrawMapViewerComments();
    const int w = MapCommentLabelWidth(0);
    const uint8_t corner = Px(200, 239); // where the outline's top-left corner will lie
    BeginMapCommentDrag(105, 145);
    ASSERT_EQ(g_commentDrag.comment, 0);
    EXPECT_EQ(g_commentDrag.width, w);
    Move(205, 245);
    EXPECT_EQ(g_commentDrag.x, 200);
    EXPECT_EQ(g_commentDrag.y, 250);
    EXPECT_EQ(Px(200, 239), corner ^ 255); // XOR: drawn twice, gone
    EXPECT_EQ(Shown(200, 239), corner ^ 255);
    Move(-100, -100);
    EXPECT_EQ(g_commentDrag.x, 1);
    EXPECT_EQ(g_commentDrag.y, 20);
    EXPECT_EQ(Px(200, 239), corner);
    Move(205, 245);
    MapViewerClick(205, 245);
    EXPECT_EQ(g_commentDrag.comment, -1);
    EXPECT_EQ(g_mapComments.Record(0)->labelX, 200);
    EXPECT_EQ(g_mapComments.Record(0)->labelY, 250);
    EXPECT_EQ(FindMapCommentAt(0, 205, 245), 0);
    EXPECT_EQ(g_mapComments.count, 1); // the release made no new comment
    EXPECT_EQ(g_commentEditorOpen, 0);
    // Off the labels a press starts nothing.
    BeginMapCommentDrag(300, 300);
    EXPECT_EQ(g_commentDrag.comment, -1);
}

TEST_F(CommentDragTest, AWideLabelStaysAtTheLeftEdge) {
    std::vector<assetgen::CommentDesc> file(1);
    file[0] = {g_charMapId, kViewerModule, 0, 4, 30, 30, 5, 100, std::string(300, 'W')};
    WriteBytes(kCommentFileName, assetgen::BuildCommentFileBytes(file));
    Open();
    ASSERT_GT(MapCommentLabelWidth(0), 460);
    BeginMapCommentDrag(10, 95);
    ASSERT_EQ(g_commentDrag.comment, 0);
    for (int x : {400, 0, 200}) {
        Move(x, 200);
        EXPECT_EQ(g_commentDrag.x, 1) << x;
        EXPECT_EQ(g_commentDrag.y, 205) << x;
    }
    MapViewerClick(200, 200);
    EXPECT_EQ(g_mapComments.Record(0)->labelX, 1);
}

TEST_F(CommentDragTest, ARightReleaseOnALabelEditsIt) {
    Open();
    ASSERT_EQ(AddMapComment(0, 2, 60, 60, 100, 150, "Edit me"), 1);
    RedrawMapViewerComments();
    EditMapCommentAt(300, 300);
    EXPECT_EQ(g_commentEditorOpen, 0);
    EditMapCommentAt(105, 145);
    ASSERT_EQ(g_commentEditorOpen, 1);
    EXPECT_EQ(g_commentEditor.comment, 0);
    EXPECT_EQ(g_commentEditor.colour, 2);
    EXPECT_EQ(EditorText(), "Edit me");
    EXPECT_EQ(g_commentEditor.caret, 7);
    // While it is up, presses start no drag and clicks go to the editor alone.
    BeginMapCommentDrag(105, 145);
    EXPECT_EQ(g_commentDrag.comment, -1);
    MapViewerClick(kNextX, kArrowY);
    EXPECT_EQ(g_commentEditorOpen, 1);
}

} // namespace
