// Pixel-exact pictures of the dungeon's drawing (tests/world/golden/, see toolkit/ui/golden.h): the
// automap's squares of every kind with bars of every code, its arrows and markers, the level
// caption, the map viewer's squares, and first-person views at a wall, a door and in a hall.
#include "automap_fixture.h"
#include "toolkit/ui/golden.h"
#include "view_fixture.h"

#include <cstring>
#include <string>

namespace {

void Compare(const std::string& name, const std::string& picture) {
    CompareGolden("tests/world/golden/" + name + ".txt", picture);
}

// The automap's colours.
char MapSymbol(uint8_t index) {
    switch (index) {
    case kBackground: return ',';
    case 8: return '.';
    case 14: return ' ';
    case 242: return 'L';
    case 243: return 'W';
    case 0: return '0';
    case 6: return 'b';
    case 5: return 'c';
    case 7: return 's';
    case 1: return 'm';
    case 46: return 'A';
    case 23: return 'a';
    case 255: return '#';
    case 11: return 'd';
    case 251: return 'y';
    case 55: return 'V';
    case 54: return 'U';
    case 12: return 'e';
    case 244: return 'k';
    case 245: return 'l';
    case 246: return 'n';
    case 247: return 'o';
    case 248: return 'p';
    case 249: return 'q';
    default: return '?';
    }
}

// The shades the generated wall sets paint with, a run of symbols per kind of piece.
char ViewSymbol(uint8_t index) {
    const struct {
        int first;
        const char* symbols;
    } ranges[] = {{70, "abcdefghijkl"},  {100, "ABCDEFGHIJKLMNOP"}, {116, "QRSTUV"},
                  {122, "mnopqrstuvwx"}, {134, "012345"},           {140, "6789:;"},
                  {150, "WXYZyz!#$%&*"}, {180, "+,-/<=>@[]^_"}};
    if (index == 0) return '.';
    for (const auto& r : ranges) {
        const int n = index - r.first;
        if (n >= 0 && n < static_cast<int>(std::strlen(r.symbols))) return r.symbols[n];
    }
    return '?';
}

// Squares of every kind beside each other, and bars of every code, north and west.
void CellsFixture(std::array<uint8_t, 2704>& map) {
    map.fill(0xFF);
    const int kinds[5][10] = {{1, 1, 2, 1, 0, -1, 1, 1, 1, 6},
                              {1, 3, 3, 1, 5, 5, 1, 4, 4, 1},
                              {1, 3, 1, 1, 5, 1, 1, 4, 1, 1},
                              {2, 1, -1, 3, 1, 4, 1, 5, 2, 1},
                              {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) MapCell(map, x, y)[2] = static_cast<uint8_t>(kinds[y][x]);
    for (int x = 0; x < 10; ++x) MapCell(map, x, 0)[0] = MapCell(map, x, 5)[0] = 1;
    for (int y = 0; y < 5; ++y) MapCell(map, 0, y)[1] = MapCell(map, 10, y)[1] = 1;
    const int north[10] = {1, 2, 3, 4, 5, 6, -1, 0, 1, 2};
    for (int x = 0; x < 10; ++x) MapCell(map, x, 2)[0] = static_cast<uint8_t>(north[x]);
    const int west[9] = {1, 2, 3, 4, 5, 6, 0, -1, 3};
    for (int x = 1; x < 10; ++x) MapCell(map, x, 3)[1] = static_cast<uint8_t>(west[x - 1]);
    MapCell(map, 9, 0)[0] = 5; // no tick above the map
    MapCell(map, 0, 4)[1] = 4; // a tick to the right
    MapCell(map, 3, 4)[0] = 5;
    MapCell(map, 6, 4)[1] = 5;
}

class AutomapGolden : public AutomapTest {};

TEST_F(AutomapGolden, SquaresOfEveryKindAndBarsOfEveryCode) {
    CellsFixture(g_exploredMap);
    DrawAutomap(0);
    Compare("automap_cells", CaptureGolden(0, 100, 0, 58, MapSymbol));
}

TEST_F(AutomapGolden, ArrowsAndMarkers) {
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y) Cell(x, y)[2] = 1;
    for (int x = 1; x <= 8; ++x) Cell(x, 2)[0] = 1;
    Cell(4, 1)[1] = 2;
    DrawAutomap(0);
    for (int facing = 1; facing <= 4; ++facing) {
        g_dungeonX = facing * 2 - 1, g_dungeonY = 1;
        DrawPlayerArrow(facing);
    }
    g_dungeonX = 20, g_dungeonY = 20;
    for (int facing = 1; facing <= 4; ++facing)
        DrawUserMarker(facing * 2 - 1, 2, facing, 243 + facing, 0);
    DrawUserMarker(9, 1, 2, 249, 0);
    Compare("automap_arrows", CaptureGolden(0, 94, 0, 40, MapSymbol));
}

TEST_F(AutomapGolden, LevelCaption) {
    ModuleLevel& level = TestLevel(7, 10);
    std::memset(level.name, 0, sizeof level.name);
    std::strcpy(level.name, "Halls of Lament");
    level.levelNumber = 3;
    g_dungeonLevel = 7;
    DrawLevelNameBox(0);
    Compare("level_caption", CaptureGolden(0, 227, 230, 261, MapSymbol));
}

TEST_F(AutomapGolden, MapViewerSquaresOfEveryKindAndBarsOfEveryCode) {
    CellsFixture(g_mapViewerMap);
    g_showUnknownSquares = 1;
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x <= 10; ++x) DrawMapSquare(x, y);
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x <= 10; ++x) {
            DrawMapSquareEdges(x, y);
            DrawMapSquareWalls(x, y);
            DrawMapSquareSign(x, y);
        }
    Compare("map_viewer_cells", CaptureGolden(0, 200, 0, 112, MapSymbol));
}

class ViewGolden : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Load3DTileSet(-1);
        OpenFloor();
    }
    static void Corridor(int fromY, int toY) {
        for (int y = fromY; y <= toY; ++y)
            MapCell(g_levelMap, 12, y)[1] = MapCell(g_levelMap, 13, y)[1] = 1;
    }
    static std::string View() {
        Draw3DView(0);
        return CaptureGolden(233, 526, 7, 280, ViewSymbol);
    }
};

TEST_F(ViewGolden, AtAWall) {
    // A corridor north with an opening on the left, closed one square ahead.
    Corridor(9, 12);
    MapCell(g_levelMap, 12, 12)[1] = 0;
    MapCell(g_levelMap, 12, 11)[0] = 1;
    Compare("view_wall", View());
}

TEST_F(ViewGolden, AtADoor) {
    Corridor(12, 12);
    MapCell(g_levelMap, 12, 12)[0] = 2;
    g_facing = 1;
    Compare("view_door", View());
}

TEST_F(ViewGolden, InAHall) {
    // Facing east across a hall: lava, water, a pit and a marked square, the far wall with a
    // secret door and a door in it, and two one-way walls along the way, which look like walls.
    g_facing = 2;
    MapCell(g_levelMap, 13, 11)[2] = 3;
    MapCell(g_levelMap, 14, 13)[2] = 4;
    MapCell(g_levelMap, 15, 12)[2] = 5;
    MapCell(g_levelMap, 13, 12)[2] = 2;
    MapCell(g_levelMap, 15, 14)[2] = 3;
    for (int y = 10; y <= 14; ++y) MapCell(g_levelMap, 16, y)[1] = 1;
    MapCell(g_levelMap, 16, 12)[1] = 3;
    MapCell(g_levelMap, 16, 11)[1] = 2;
    MapCell(g_levelMap, 14, 12)[0] = 4;
    MapCell(g_levelMap, 14, 13)[0] = 5;
    Compare("view_hall", View());
}

} // namespace
