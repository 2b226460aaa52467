#pragma once
// The dungeon screen's two drawn areas: the automap of the explored level (top left, 9 pixels a
// square, with the player's arrow, the other users' markers and the caption box under it) and
// the first-person view of the true level (centre top, composed from the wall set's tiles).
// The dungeon, the sight rule, the users and the scripts call these.

#include <array>
#include <cstdint>

// ---- Automap ---------------------------------------------------------------------------------

// Where each row of the user table was last drawn; playerIndex 0xFFFF when nowhere.
struct DrawnUser {
    int8_t x;
    int8_t y;
    int8_t level;
    int8_t facing;
    uint16_t playerIndex;
};
static_assert(sizeof(DrawnUser) == 6);
inline constexpr uint16_t kNoDrawnUser = 0xFFFF;

extern std::array<DrawnUser, 210> g_drawnUsers;
// The square on which the player's arrow was last drawn.
extern int32_t g_lastDrawnX;
extern int32_t g_lastDrawnY;
// While set, redrawn cells queue their rectangles on the blit list instead of being copied.
extern int32_t g_automapBatch;

void DrawAutomap(int flush);
void BlitAutomap();
// One square with every wall bar and sign that overlaps it (x, y in -1..25), on screen 12 only.
void RedrawAutomapCell(int x, int y, int flush);
// The markers of the drawable users last drawn on square (x, y).
void DrawUserMarkersAt(int x, int y, int queue);
// Moves the player's arrow to the current square.
void DrawAutomapOverlay(int flush);
void RecordDrawnUser(int row);
// Brings every user's marker up to date (only while the program window is active).
void RedrawAutomapUsers();
void DrawLevelNameBox(int flush);

// ---- First-person view -----------------------------------------------------------------------

// The palette the view must be shown with, and whether the display shows it now.
extern std::array<uint8_t, 768> g_viewPalette;
extern int32_t g_viewPaletteSet;
// Set by a module picture shown in the view area: the next view drawing is skipped once.
extern int32_t g_skipNextView;
// -1 the tiles of "DUNGEON.RES"; 0, 1, 2 "WALLS2.RES", "WALLS3.RES", "WALLS4.RES".
extern int16_t g_wallSet;

void Draw3DView(int flush);
void Blit3DView();
void SelectWallSetForLevel(int level);
void ApplyWallSetPalette();
void Load3DTileSet(int set);
void Free3DTileSet();
