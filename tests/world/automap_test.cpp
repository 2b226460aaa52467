// The automap: square fills and bevels, wall bars, reads at the map's edge, the cell redraw with
// its clip and copies, the arrow, the users' markers and the level caption; and the map
// viewer's squares.
#include "automap_fixture.h"
#include "town/chars/char_card.h"
#include "world/files/game_module.h"
#include "world_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Square (x, y) of the automap starts at pixel (9x + 4, 9y + 4).
int Sx(int x) { return 9 * x + 4; }

TEST_F(AutomapTest, SquaresFillByTheirKind) {
    const struct {
        int kind;
        uint8_t colour;
    } cases[] = {{-1, 8}, {0, 8}, {1, 14}, {2, 14}, {3, 242}, {4, 243}, {5, 0}, {6, 8}, {-7, 8}};
    for (const auto& c : cases) {
        Cell(5, 5)[2] = static_cast<uint8_t>(c.kind);
        Cell(4, 5)[2] = Cell(5, 4)[2] = Cell(4, 4)[2] = 5; // closed round it: no bevels
        FillScreen(kBackground);
        DrawAutomapCell(5, 5);
        EXPECT_EQ(Px(Sx(5) + 7, Sx(5) + 7), c.colour) << c.kind;
        EXPECT_EQ(Count(Sx(5), Sx(5) + 8, Sx(5), Sx(5) + 8, kBackground), 0) << c.kind;
        EXPECT_EQ(Count(0, 639, 0, 479, kBackground), 640 * 480 - 81) << c.kind;
    }
    // A marked square carries the shadow of its sign; the sign itself comes with the walls.
    Cell(5, 5)[2] = 2;
    DrawAutomapCell(5, 5);
    EXPECT_EQ(Px(Sx(5) + 3, Sx(5) + 1), 7);
    EXPECT_EQ(Px(Sx(5) + 3, Sx(5) + 4), 7);
    DrawSquareSign(5, 5);
    EXPECT_EQ(Px(Sx(5) + 1, Sx(5) - 1), 1);
    EXPECT_EQ(Px(Sx(5) + 2, Sx(5) + 3), 1);
    // Outside 0..24 nothing.
    FillScreen(kBackground);
    for (int x : {-1, 25, 26}) DrawAutomapCell(x, 3), DrawAutomapCell(3, x);
    EXPECT_EQ(Count(0, 639, 0, 479, kBackground), 640 * 480);
}

TEST_F(AutomapTest, LavaWaterAndPitsSinkBelowTheirOpenNeighbours) {
    const struct {
        int kind, left; // the square's kind and its left neighbour's (9: the map's edge)
        uint8_t outer, second, third;
    } cases[] = {
        {3, 1, 6, 5, 242},     {3, 0, 6, 5, 242},      {3, 3, 242, 242, 242}, {3, 4, 6, 5, 242},
        {3, 5, 242, 242, 242}, {3, -1, 242, 242, 242}, {3, 9, 6, 5, 242},     {4, 4, 243, 243, 243},
        {4, 3, 6, 5, 243},     {5, 1, 6, 6, 5},        {5, 5, 0, 0, 0},       {5, 9, 6, 6, 5},
    };
    for (const auto& c : cases) {
        g_exploredMap.fill(0xFF);
        const int x = c.left == 9 ? 0 : 5;
        Cell(x, 5)[2] = static_cast<uint8_t>(c.kind);
        if (c.left != 9) Cell(x - 1, 5)[2] = static_cast<uint8_t>(c.left);
        FillScreen(kBackground);
        DrawAutomapCell(x, 5);
        const int px = Sx(x), py = Sx(5) + 6;
        EXPECT_EQ(Px(px, py), c.outer) << c.kind << " beside " << c.left;
        EXPECT_EQ(Px(px + 1, py), c.second) << c.kind << " beside " << c.left;
        EXPECT_EQ(Px(px + 2, py), c.third) << c.kind << " beside " << c.left;
        // The right and lower sides never carry a bevel.
        EXPECT_EQ(Px(px + 8, py), Px(px + 5, py + 2)) << c.kind;
    }
}

TEST_F(AutomapTest, WallBarsByTheirCode) {
    // Pixels of a north bar from (9x, 9y): line 0 at its start and next to it, line 1 likewise.
    const struct {
        int code;
        uint8_t a, b, c, d;
    } cases[] = {{1, 46, 46, 23, 23},  {2, 46, 255, 23, 11}, {3, 251, 251, 46, 46},
                 {4, 46, 255, 23, 11}, {5, 46, 255, 23, 11}, {0, 3, 3, 3, 3},
                 {6, 3, 3, 3, 3},      {-1, 3, 3, 3, 3}};
    for (const auto& c : cases)
        for (bool west : {false, true}) {
            g_exploredMap.fill(0xFF);
            Cell(6, 6)[west ? 1 : 0] = static_cast<uint8_t>(c.code);
            FillScreen(kBackground);
            west ? DrawWestWallBar(6, 6) : DrawNorthWallBar(6, 6);
            // (u, v): along the wall and across it.
            auto at = [&](int u, int v) { return west ? Px(54 + v, 54 + u) : Px(54 + u, 54 + v); };
            EXPECT_EQ(at(0, 0), c.a) << c.code << west;
            EXPECT_EQ(at(1, 0), c.b) << c.code << west;
            EXPECT_EQ(at(1, 1), c.c) << c.code << west;
            EXPECT_EQ(at(2, 1), c.d) << c.code << west;
            EXPECT_EQ(at(8, 0), c.b) << c.code << west;
            EXPECT_EQ(at(9, 0), 3) << c.code << west;
            // One-way walls tick towards the side they let the player through to.
            EXPECT_EQ(at(5, 2) == 255, c.code == 4) << c.code << west;
            EXPECT_EQ(at(5, -2) == 255, c.code == 5) << c.code << west;
        }
    // No tick beyond the map's edge: code 4 on the last row and column, 5 on the first.
    FillScreen(kBackground);
    Cell(3, 25)[0] = 4;
    Cell(25, 3)[1] = 4;
    DrawNorthWallBar(3, 25);
    DrawWestWallBar(25, 3);
    EXPECT_NE(Px(9 * 3 + 5, 9 * 25 + 2), 255);
    EXPECT_NE(Px(9 * 25 + 2, 9 * 3 + 5), 255);
}

TEST_F(AutomapTest, NothingIsReadOutsideTheMap) {
    // Everything inside says wall, door or marked: bars and signs asked for just outside draw
    // nothing.
    for (int x = 0; x <= 25; ++x)
        for (int y = 0; y <= 25; ++y) Cell(x, y)[0] = 1, Cell(x, y)[1] = 2, Cell(x, y)[2] = 2;
    for (int v : {-1, 26, -100, 1000}) {
        DrawNorthWallBar(v, 3), DrawNorthWallBar(3, v), DrawWestWallBar(v, 3);
        DrawWestWallBar(3, v), DrawSquareSign(v, 3), DrawSquareSign(3, v);
    }
    EXPECT_EQ(Count(0, 639, 0, 479, kBackground), 640 * 480);
    EXPECT_EQ(IsSquareOpen(-1, 0), 1);
    EXPECT_EQ(IsSquareOpen(26, 0), 1);
    // The redraws at the edges stay inside their squares and the map's background.
    for (int v = -1; v <= 25; ++v) {
        RedrawAutomapCell(v, -1, 0), RedrawAutomapCell(-1, v, 0);
        RedrawAutomapCell(v, 25, 0), RedrawAutomapCell(25, v, 0);
    }
    EXPECT_EQ(Count(230, 639, 0, 479, kBackground), 410 * 480);
    EXPECT_EQ(Count(0, 639, 230, 479, kBackground), 640 * 250);
}

TEST_F(AutomapTest, KindsThatCountAsOpen) {
    const struct {
        int kind, open;
    } cases[] = {{-1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}, {9, 0}, {-4, 0}};
    for (const auto& c : cases) {
        Cell(7, 8)[2] = static_cast<uint8_t>(c.kind);
        EXPECT_EQ(IsSquareOpen(7, 8), c.open) << c.kind;
        g_mapViewerMap[7 * 104 + 8 * 4 + 2] = static_cast<uint8_t>(c.kind);
        EXPECT_EQ(IsMapSquareOpen(7, 8), c.open) << c.kind;
    }
}

TEST_F(AutomapTest, ACellRedrawStaysInItsSquareAndCopiesAsItIsAsked) {
    for (int x = 0; x <= 25; ++x)
        for (int y = 0; y <= 25; ++y)
            Cell(x, y)[0] = 1, Cell(x, y)[1] = 3, Cell(x, y)[2] = static_cast<uint8_t>(1 + x % 5);
    RedrawAutomapCell(5, 5, 0);
    const int s = Sx(5);
    EXPECT_EQ(Count(s, s + 8, s, s + 8, kBackground), 0);
    EXPECT_EQ(Count(0, 639, 0, 479, kBackground), 640 * 480 - 81);
    EXPECT_EQ(kit::ShownFrame().pixels[(s + 4) * 640 + s + 4], 0); // nothing copied

    // Outside batch mode the square and its bars reach the display at once.
    RedrawAutomapCell(5, 5, 1);
    EXPECT_EQ(kit::ShownFrame().pixels[(s + 4) * 640 + s + 4], Px(s + 4, s + 4));
    EXPECT_EQ(kit::ShownFrame().pixels[45 * 640 + 45], Px(45, 45));
    EXPECT_EQ(g_blitCount, 0);

    // In batch mode its rectangle is queued instead.
    g_automapBatch = 1;
    RedrawAutomapCell(7, 2, 1);
    ASSERT_EQ(g_blitCount, 1);
    EXPECT_EQ(g_blitList[0].minx, 64);
    EXPECT_EQ(g_blitList[0].maxx, 75);
    EXPECT_EQ(g_blitList[0].miny, 19);
    EXPECT_EQ(g_blitList[0].maxy, 30);
    RedrawAutomapCell(7, 3, 0);
    EXPECT_EQ(g_blitCount, 1);
    // While the caller holds the lock nothing is queued or copied.
    g_automapLocked = 1;
    RedrawAutomapCell(8, 3, 1);
    EXPECT_EQ(g_blitCount, 1);
    g_automapLocked = 0;

    // Only on the dungeon screen.
    g_currentScreen = SCR_MAP_VIEWER;
    FillScreen(kBackground);
    RedrawAutomapCell(5, 5, 1);
    EXPECT_EQ(Count(0, 639, 0, 479, kBackground), 640 * 480);
}

TEST_F(AutomapTest, AMarkedSquareKeepsItsSignWhenTheSquaresRoundItAreRedrawn) {
    for (int x = 3; x <= 7; ++x)
        for (int y = 3; y <= 7; ++y) Cell(x, y)[0] = Cell(x, y)[1] = 1, Cell(x, y)[2] = 1;
    Cell(5, 5)[2] = 2;
    DrawAutomap(0);
    const int s = Sx(5);
    const int sign = Count(s - 1, s + 5, s - 1, s + 5, 1);
    ASSERT_GT(sign, 8);
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y) {
            RedrawAutomapCell(x, y, 0);
            EXPECT_EQ(Count(s - 1, s + 5, s - 1, s + 5, 1), sign) << x << "," << y;
        }
}

TEST_F(AutomapTest, TheArrowMovesWithThePlayer) {
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y) Cell(x, y)[2] = 1;
    DrawAutomap(0);
    g_dungeonX = 3, g_dungeonY = 3, g_facing = 1;
    DrawAutomapOverlay(1);
    // North: the point one pixel above the square, the shadow three right and down.
    EXPECT_EQ(Px(Sx(3) + 2, Sx(3) - 1), 255);
    EXPECT_EQ(Px(Sx(3) + 5, Sx(3) + 8), 7);
    EXPECT_EQ(g_lastDrawnX, 3);
    const int arrow = Count(Sx(3) - 1, Sx(3) + 8, Sx(3) - 1, Sx(3) + 8, 255);
    EXPECT_EQ(arrow, 1 + 3 + 5 + 7 + 9);
    EXPECT_EQ(kit::ShownFrame().pixels[(Sx(3) + 1) * 640 + Sx(3) + 2], 255);

    g_dungeonX = 4, g_facing = 2;
    DrawAutomapOverlay(1);
    EXPECT_EQ(Count(Sx(3) - 1, Sx(3) + 7, Sx(3) - 1, Sx(3) + 8, 255), 0);
    EXPECT_EQ(Count(Sx(3) - 1, Sx(3) + 7, Sx(3) - 1, Sx(3) + 8, 7), 0);
    EXPECT_EQ(Count(Sx(4) - 1, Sx(4) + 8, Sx(3) - 1, Sx(3) + 8, 255), arrow);
    EXPECT_EQ(Px(Sx(4) + 5, Sx(3) + 2), 255);                               // the point, east
    EXPECT_EQ(kit::ShownFrame().pixels[(Sx(3) + 1) * 640 + Sx(3) + 2], 14); // erased on screen
    EXPECT_EQ(g_automapBatch, 0);
    EXPECT_EQ(g_automapLocked, 0);
    EXPECT_EQ(g_blitCount, 0);
}

TEST_F(AutomapTest, WhoIsDrawn) {
    const struct {
        const char* name;
        int x, y, facing, level;
        int groupLink;
        bool partyMember, drawn;
    } cases[] = {
        {"a solo user", 5, 6, 1, 0, -1, false, true},
        {"a party leader", 5, 6, 3, 0, -2, false, true},
        {"a follower", 5, 6, 1, 0, 7, false, false},
        {"a member of the own party", 5, 6, 1, 0, -1, true, false},
        {"on the player's square", 12, 12, 1, 0, -1, false, false},
        {"on another level", 5, 6, 1, 3, -1, false, false},
        {"a facing of 0", 5, 6, 0, 0, -1, false, false},
        {"a facing of 5", 5, 6, 5, 0, -1, false, false},
        {"x 25", 25, 6, 1, 0, -1, false, false},
        {"y -3", 5, -3, 1, 0, -1, false, false},
        {"x 120", 120, 6, 1, 0, -1, false, false},
    };
    for (const auto& c : cases) {
        SetUp();
        PlayerRow& u = User(9, c.x, c.y, c.facing, 4);
        u.groupLink = static_cast<int16_t>(c.groupLink);
        u.dungeonLevel = static_cast<int8_t>(c.level);
        if (c.partyMember) g_inParty = 1, g_party[2].playerIndex = 9;
        RedrawAutomapUsers();
        const int colour = GetNameColor(4);
        EXPECT_EQ(Count(0, 231, 0, 231, static_cast<uint8_t>(colour)) > 0, c.drawn) << c.name;
        // The record follows the row whether or not it is drawn.
        EXPECT_EQ(g_drawnUsers[9].x, c.x) << c.name;
        EXPECT_EQ(g_drawnUsers[9].playerIndex, 9) << c.name;
    }
}

TEST_F(AutomapTest, LevelsAbove127CompareUnsigned) {
    g_dungeonLevel = 150;
    User(4, 6, 6, 2, 1);
    EXPECT_EQ(g_userTable[4].dungeonLevel, -106);
    RedrawAutomapUsers();
    EXPECT_GT(Count(0, 231, 0, 231, static_cast<uint8_t>(GetNameColor(1))), 0);
    // Redrawn from the record: the record's level compares the same way.
    FillScreen(kBackground);
    DrawUserMarkersAt(6, 6, 0);
    EXPECT_GT(Count(0, 231, 0, 231, static_cast<uint8_t>(GetNameColor(1))), 0);
    g_dungeonLevel = 22;
    FillScreen(kBackground);
    DrawUserMarkersAt(6, 6, 0);
    EXPECT_EQ(Count(0, 231, 0, 231, static_cast<uint8_t>(GetNameColor(1))), 0);
}

TEST_F(AutomapTest, MarkersFollowTheUsersAndCatchUpAfterAnInactiveSpell) {
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y) Cell(x, y)[2] = 1;
    DrawAutomap(0);
    const uint8_t colour = static_cast<uint8_t>(GetNameColor(2));
    User(30, 4, 4, 1, 2);
    RedrawAutomapUsers();
    EXPECT_GT(Count(Sx(4), Sx(4) + 8, Sx(4), Sx(4) + 8, colour), 10);
    EXPECT_EQ(kit::ShownFrame().pixels[(Sx(4) + 3) * 640 + Sx(4) + 3], colour);

    // While the window is inactive nothing is drawn and the record stays.
    g_appActive = 0;
    User(30, 7, 4, 2, 2);
    RedrawAutomapUsers();
    EXPECT_EQ(g_drawnUsers[30].x, 4);
    EXPECT_GT(Count(Sx(4), Sx(4) + 8, Sx(4), Sx(4) + 8, colour), 10);
    // Active again: erased where it was, drawn where it is.
    g_appActive = 1;
    RedrawAutomapUsers();
    EXPECT_EQ(Count(Sx(4), Sx(4) + 8, Sx(4), Sx(4) + 8, colour), 0);
    EXPECT_GT(Count(Sx(7), Sx(7) + 8, Sx(4), Sx(4) + 8, colour), 10);
    EXPECT_EQ(g_drawnUsers[30].x, 7);
    EXPECT_EQ(g_blitCount, 0);

    // A second user on the same square stays when the first moves away; one who leaves goes.
    User(31, 7, 4, 3, 2);
    RedrawAutomapUsers();
    User(30, 9, 9, 1, 2);
    RedrawAutomapUsers();
    EXPECT_GT(Count(Sx(7), Sx(7) + 8, Sx(4), Sx(4) + 8, colour), 10);
    g_userTable[31].index = -1;
    RedrawAutomapUsers();
    EXPECT_EQ(Count(Sx(7), Sx(7) + 8, Sx(4), Sx(4) + 8, colour), 0);
    EXPECT_EQ(g_drawnUsers[31].playerIndex, kNoDrawnUser);
    // The player's arrow is never erased by them.
    EXPECT_GT(Count(Sx(12) - 1, Sx(12) + 8, Sx(12) - 1, Sx(12) + 8, 255), 20);
}

TEST_F(AutomapTest, ACrowdMovingAtOnceDoesNotOverflowTheBlitList) {
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y) Cell(x, y)[2] = 1;
    for (int row = 0; row < 210; ++row) {
        User(row, row % 25, row / 25, 1 + row % 4);
        g_drawnUsers[row] =
            DrawnUser{static_cast<int8_t>((row + 3) % 25), static_cast<int8_t>(row / 25 + 10), 0, 1,
                      static_cast<uint16_t>(row)};
    }
    g_exitMessage = nullptr;
    RedrawAutomapUsers();
    EXPECT_EQ(g_exitMessage, nullptr);
    EXPECT_EQ(g_blitCount, 0);
    for (int row = 0; row < 210; ++row) EXPECT_EQ(g_drawnUsers[row].x, row % 25);
}

// The caption of a level: its number and its name.
std::string Caption(int number, const char* name, size_t nameBytes) {
    ModuleLevel& level = TestLevel(2, 5);
    level.levelNumber = static_cast<int16_t>(number);
    std::memset(level.name, 0, sizeof level.name);
    std::memcpy(level.name, name, nameBytes);
    g_dungeonLevel = 2;
    FillScreen(kBackground);
    DrawLevelNameBox(0);
    std::string pixels;
    for (int y = 230; y <= 261; ++y)
        for (int x = 0; x <= 227; ++x) pixels += static_cast<char>(Px(x, y));
    return pixels;
}

TEST_F(AutomapTest, LevelCaptionNumbersAndNames) {
    const std::string thirty(30, 'N'), twentyNine(29, 'N');
    const std::string errorAt0 = Caption(0, "Map Naming Error", 16);
    const std::string errorAt5 = Caption(5, "Map Naming Error", 16);
    EXPECT_NE(errorAt0, errorAt5);
    EXPECT_EQ(Caption(5, "", 0), errorAt5);
    EXPECT_EQ(Caption(5, thirty.data(), 30), errorAt5); // no end within 30 bytes
    EXPECT_EQ(Caption(10001, "", 0), errorAt0);
    EXPECT_EQ(Caption(-101, "", 0), errorAt0);
    EXPECT_NE(Caption(-100, "", 0), errorAt0);
    EXPECT_NE(Caption(10000, "", 0), errorAt0);
    EXPECT_NE(Caption(5, twentyNine.data(), 29), errorAt5);
    EXPECT_EQ(Caption(5, twentyNine.data(), 29).find(static_cast<char>(251)) != std::string::npos,
              true);
    // The box is drawn whole.
    Caption(1, "Deep", 4);
    EXPECT_EQ(Count(0, 227, 230, 261, kBackground), 0);
    EXPECT_EQ(Px(0, 230), 46);
    EXPECT_EQ(Px(2, 233), 23);
    EXPECT_EQ(Count(228, 639, 0, 479, kBackground), 412 * 480);
}

TEST_F(AutomapTest, MapViewerSquaresShowUnknownOnlyWhenAsked) {
    auto square = [](int x, int y) { return &g_mapViewerMap[x * 104 + y * 4]; };
    const struct {
        int kind;
        bool shown;
        uint8_t colour;
    } cases[] = {{-1, false, kBackground}, {0, false, kBackground}, {-1, true, 8},  {0, true, 8},
                 {1, false, 14},           {3, false, 55},          {4, false, 54}, {5, false, 0}};
    for (const auto& c : cases) {
        g_mapViewerMap.fill(0xFF);
        square(3, 2)[2] = static_cast<uint8_t>(c.kind);
        Cell(3, 2)[2] = 1; // the dungeon's explored map is not what the viewer draws
        g_showUnknownSquares = c.shown;
        FillScreen(kBackground);
        DrawMapSquare(3, 2);
        EXPECT_EQ(Px(18 * 3 + 11 + 14, 18 * 2 + 11 + 14), c.colour) << c.kind << c.shown;
    }
    // A wall stands seven lines up and left of its line, the top two its cap.
    g_mapViewerMap.fill(0xFF);
    square(3, 2)[0] = 1;
    FillScreen(kBackground);
    DrawMapSquareWalls(3, 2);
    const int x0 = 18 * 3 + 11, y0 = 18 * 2 + 11;
    EXPECT_EQ(Px(x0, y0), 12);
    EXPECT_EQ(Px(x0 + 8, y0), 23);
    EXPECT_EQ(Px(x0 + 17, y0), 12);
    EXPECT_EQ(Px(x0 + 4, y0 - 6), 46);
    EXPECT_EQ(Count(0, 639, 0, 479, kBackground), 640 * 480 - 7 * 18);
}

} // namespace
