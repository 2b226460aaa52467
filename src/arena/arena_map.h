#pragma once
// The arena map of 240 x 240 tiles with its blocks, tile classes and pictures; the 500 arena
// players; the view onto the map with its centring and smooth scroll; the movement keys polled on
// every idle pass, with the move and attack timers; the host's movement, placement, team and map
// messages. Nothing moves on the client's own authority: a key only asks, the answer walks.

#include <array>
#include <cstdint>
#include <span>

#include "toolkit/util/util.h"

constexpr int kArenaSize = 240;
constexpr int kArenaTilePixels = 32;
constexpr int kArenaPlayerCount = 500;
constexpr int kArenaBlockCount = 400;
constexpr int kArenaBlockTiles = 12;
constexpr int kArenaBlocksPerSide = 20;
// The view on the screen: x and y 5..389.
constexpr int kArenaViewMin = 5, kArenaViewMax = 389;
// Tiles drawn for a view: 14 x 14 from the top-left tile.
constexpr int kArenaViewTiles = 14;
constexpr int kArenaMovePeriodStart = 275;
constexpr int kArenaAttackPeriod = 530;

// Tile classes: 0 other, 1 floor, 2 lava, 3 water, 4 wall (the only one that blocks).
enum : int {
    ARENA_TILE_OTHER = 0,
    ARENA_TILE_FLOOR = 1,
    ARENA_TILE_LAVA = 2,
    ARENA_TILE_WATER = 3,
    ARENA_TILE_WALL = 4,
};
constexpr int kArenaLastPictureCode = 54;
constexpr int kArenaNorthDoor = 23, kArenaWestDoor = 24;

inline bool InArenaMap(int x, int y) {
    return x >= 0 && x < kArenaSize && y >= 0 && y < kArenaSize;
}
// Rounds down, also for the negative pixels left of or above the map.
inline int FloorDiv(int value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Cell (x, y) at x * 240 + y.
extern std::array<int8_t, kArenaSize * kArenaSize> g_arenaMap;
inline int8_t ArenaTileCode(int x, int y) { return g_arenaMap[x * kArenaSize + y]; }

#pragma pack(push, 1)
struct ArenaBlock {
    int8_t tiles[144]; // local (i, j) at i * 12 + j
    uint8_t unused[40];
    int8_t blockX, blockY;
    uint8_t spare;
};
#pragma pack(pop)
static_assert(sizeof(ArenaBlock) == 187);

extern std::array<ArenaBlock, kArenaBlockCount> g_arenaBlocks;
extern int32_t g_arenaBlockCount;

struct ArenaPlayer {
    uint8_t x, y, facing;
    char name[17];
    char shortName[17];
    char levelText[10];
    uint8_t charClass, race;
    int32_t level;
    uint8_t team;
    int16_t figureSlot; // -1 for an empty row
};
extern std::array<ArenaPlayer, kArenaPlayerCount> g_arenaPlayers;
inline bool IsArenaPlayerId(int id) { return id >= 0 && id < kArenaPlayerCount; }

// 32 x 32 pictures in the kit's image order: index 0 the grid, 1..54 the codes (23 and 24 the
// doors).
extern std::array<std::array<uint8_t, 32 * 32>, kArenaLastPictureCode + 1> g_arenaTileBitmaps;

struct ArenaPoint {
    int32_t x, y;
};
// Map pixel shown at the view's top-left corner.
extern ArenaPoint g_arenaScroll;
extern ArenaPoint g_arenaLastScroll; // -1, -1 before the first repaint
struct ArenaScrollSteps {
    int32_t steps, dx, dy;
};
extern ArenaScrollSteps g_arenaScrollSteps;
extern int32_t g_arenaRedrawView;
// 0 none, 1 short names, 2 level texts.
extern int32_t g_arenaLabelMode;

extern int16_t g_arenaMovePeriod;
extern TickTimer g_arenaMoveTimer;
extern TickTimer g_arenaAttackTimer;

// ---- Map ---------------------------------------------------------------------------------------
void ResetArenaBlocks();
void ApplyArenaBlock(int k);
// Stores a block from the host as the next one and applies it; a block outside the map or past
// the 400th is dropped (false).
bool AddArenaBlock(std::span<const uint8_t> bytes);
int ArenaTileClass(int x, int y);
bool IsArenaTilePassable(int x, int y);
bool IsArenaTileOpen(int x, int y);
void LoadArenaTilePictures();

// ---- Tiles and view ----------------------------------------------------------------------------
void DrawArenaTile(int x, int y);
void DrawArenaView();
void ArenaCenterView();
// The top-left tile of the view.
int ArenaViewFirstColumn();
int ArenaViewFirstRow();

// ---- Players -----------------------------------------------------------------------------------
void ClearArenaPlayers();
void SetArenaPlayer(int x, int y, int facing, int id, const char* name, int charClass, int race,
                    int level, int team);
int ArenaFitChars(const char* text, int width);
int ArenaClassSlot(int charClass);
const char* GetTeamName(int team);
int GetTeamColour(int team);
// The own arena id (g_battleParams) and its row.
int OwnArenaId();
ArenaPlayer& OwnArenaPlayer();
void ArenaPlayerRelocate(int id, int x, int y, int facing);

// ---- Facings -----------------------------------------------------------------------------------
// The step of a facing 1..4 (0, 0 for any other value) and the facings beside and behind it.
ArenaPoint FacingStep(int facing);
int FacingLeft(int facing);
int FacingRight(int facing);
int FacingBack(int facing);
// Where a figure that arrives on (x, y) with a move of kind 0..3 started, the direction it moves
// in, and whether it backs (keeps facing the other way).
struct ArenaWalk {
    int startX, startY;
    int direction;
    bool backs;
};
ArenaWalk ArenaWalkFor(int kind, int x, int y, int facing);

// ---- Keys and movement -------------------------------------------------------------------------
void PollArenaKeys();
void ArenaKeyDown(int key);
// The melee key's test; the weapon button and the key share it.
bool ArenaMeleeReady();
void OwnArenaMove(int kind, int x, int y, int facing);
void MoveOwnArenaPlayer(int direction);
void BackOwnArenaPlayer(int direction);
void OtherArenaMove(int id, int kind, int x, int y, int facing);
void WalkArenaFigure(int direction, int id);
void BackArenaFigure(int direction, int id);
// The throttle state a new arena starts with.
void ResetArenaMovement();
