#pragma once
// What the dungeon screen shows of the level: the automap in the top-left corner (the explored
// map at 9 pixels a square, the player's arrow, the other users' markers and the level caption),
// the same squares at 18 pixels for the map viewer, and the first-person view laid from the
// current wall set's tiles over the true level map.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// ---- Automap

#pragma pack(push, 1)
// Where a row of the user table was last drawn on the automap.
struct DrawnUser {
    int8_t x;
    int8_t y;
    int8_t level;
    int8_t facing;
    uint16_t playerIndex; // kNoDrawnUser when the row is drawn nowhere
};
#pragma pack(pop)
static_assert(sizeof(DrawnUser) == 6);
inline constexpr uint16_t kNoDrawnUser = 0xFFFF;

// One record per row of g_userTable.
extern std::array<DrawnUser, 210> g_drawnUsers;
// The square on which the player's arrow was last drawn.
extern int32_t g_lastDrawnX;
extern int32_t g_lastDrawnY;
// While set, redrawn cells queue their rectangles on the blit list instead of copying them.
extern int32_t g_automapBatch;
// The caller holds the surface locked: single cell redraws neither lock nor copy.
extern int32_t g_automapLocked;
extern int32_t g_playerArrowColour;

void DrawAutomap(int flush);
// Copies x 0..231, y 0..231 to the display.
void BlitAutomap();
// x and y in 0..24; anything else draws nothing.
void DrawAutomapCell(int x, int y);
// x and y in 0..25.
void DrawNorthWallBar(int x, int y);
void DrawWestWallBar(int x, int y);
void DrawSquareSign(int x, int y);
// A square with every bar and sign that overlaps it, x and y in -1..25, only on the dungeon
// screen.
void RedrawAutomapCell(int x, int y, int flush);
// After a marker was drawn on (x, y): the neighbours' bars and signs over it again.
void RedrawCellRepairs(int x, int y);
// Moves the player's arrow to the current square.
void DrawAutomapOverlay(int flush);
void DrawPlayerArrow(int facing);
void DrawUserMarker(int x, int y, int facing, int colour, int queue);
void DrawUserMarkersAt(int x, int y, int queue);
void RecordDrawnUser(int row);
// Brings every user's marker up to date (while the program window is active).
void RedrawAutomapUsers();
void DrawLevelNameBox(int flush);
// "L:%i - %s" with the level's number (0 outside -100..10,000) and name ("Map Naming Error" unless
// it is 1..29 characters long).
std::array<char, 64> LevelCaption(int level);
// 1 outside the 26 x 26 map, else 1 unless the explored kind is a pit or unknown.
int32_t IsSquareOpen(int x, int y);

// ---- The map viewer's squares: 18 pixels a square from (11, 11), over its own copy of a map.

extern std::array<uint8_t, 2704> g_mapViewerMap;
// The viewer's "Show Unknown Squares" option; starts set.
extern int32_t g_showUnknownSquares;

void DrawMapSquare(int x, int y);
// The north wall of the square.
void DrawMapSquareWalls(int x, int y);
// The west wall of the square.
void DrawMapSquareEdges(int x, int y);
void DrawMapSquareSign(int x, int y);
int32_t IsMapSquareOpen(int x, int y);

// ---- First-person view

inline constexpr int kViewWidth = 294;
inline constexpr int kViewHeight = 274;
inline constexpr int kViewPixels = kViewWidth * kViewHeight; // 80,556
inline constexpr int kViewTileCount = 103;
inline constexpr int kViewBackgroundTile = 74;

// The composed view, one palette index a pixel, top row first (bottom row first right after
// Draw3DView has handed it to the kit).
extern std::array<uint8_t, kViewPixels> g_viewBuffer;
// Every tile of the current set back to back; empty when no set is loaded.
extern std::vector<uint8_t> g_tileBuffer;
// A tile's place in the block (-1 absent) and its size (0 absent).
extern std::array<int32_t, kViewTileCount> g_tileOffsets;
extern std::array<int32_t, kViewTileCount> g_tileSizes;
// -1 the tiles of "DUNGEON.RES", 0 "WALLS2.RES", 1 "WALLS3.RES", 2 "WALLS4.RES".
extern int16_t g_wallSet;
// The palette the view must be shown with, and whether the display holds it.
extern std::array<uint8_t, 768> g_viewPalette;
extern int32_t g_viewPaletteSet;
// A picture shown in the view area: the next drawing of the view is skipped once.
extern int32_t g_skipNextView;
extern std::array<uint8_t, 24> g_wallSlotVisible;
extern std::array<uint8_t, 14> g_squareSlotVisible;

void Draw3DView(int flush);
// Copies x 233..527, y 6..280 to the display.
void Blit3DView();
// The current level (g_dungeonLevel) decides; callers pass that level.
void SelectWallSetForLevel(int level);
const char* GetWallSetFile(int set);
// The wall set's colours into g_workPalette and g_viewPalette.
void ApplyWallSetPalette();
void Load3DTileSet(int set);
void Free3DTileSet();
void Draw3DTile(int index);
// Both decode the run-length data after the 128-byte header into g_viewBuffer and never write
// outside it nor read past the tile.
void DecodeTileTransparent(std::span<const uint8_t> tile);
void DecodeTileOpaque(std::span<const uint8_t> tile);
