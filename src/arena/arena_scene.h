#pragma once
// The arena scene: everything that moves above the tiles (still, walking, attacking and casting
// figures, missiles, explosions, the target marker and the markers that repaint tiles), a pool of
// 500 objects drawn every 20 ms in the order of their layer. Between full repaints only the tiles
// under what changed are repainted, each once a frame, and only their rectangles are copied.

#include <array>
#include <cstdint>

#include "arena/arena_map.h"
#include "toolkit/util/util.h"

constexpr int kArenaObjectCount = 500;
constexpr const char* kCaaLinkageText = "CAA linkage failure";

enum : uint32_t {
    ARENA_STILL = 0,
    ARENA_ACTION = 1,
    ARENA_WALK = 2,
    ARENA_MARKER = 3,
    ARENA_MISSILE = 4,
    ARENA_REPAINT = 5,
    ARENA_CASTING = 6,
};
enum : int32_t {
    ARENA_END_NOTHING = 0,
    ARENA_END_REMOVE = 1,
    ARENA_END_STILL = 2,
    ARENA_END_REPAINT = 5,
    ARENA_END_EXPLODE = 6,
};
enum : int32_t {
    ARENA_LAYER_REPAINT = 100,
    ARENA_LAYER_MARKER = 150,
    ARENA_LAYER_FIGURE = 200,
    ARENA_LAYER_EXPLOSION = 500,
    ARENA_LAYER_CAST_MISSILE = 600,
};

// The points of a straight line, both ends included, one step along the major axis at a time.
struct LineWalk {
    int32_t x, y;
    int32_t x0, x1, y0, y1;
    int32_t dx, dy; // lengths
    int32_t sx, sy;
    int32_t error;
    int32_t mode; // 0 x decreasing, 1 y decreasing, 2 x increasing, 3 y increasing
};
void LineWalkInit(int x0, int y0, int x1, int y1, LineWalk* walk);
// 1 when the line is finished (nothing written), else the next point and 0.
int LineWalkStep(int* x, int* y, LineWalk* walk);
// Up to n steps; 1 as soon as one reports the end, 0 after n points.
int LineWalkSteps(int* x, int* y, LineWalk* walk, int n);

struct ArenaObject {
    uint32_t used;
    int32_t seat;
    uint32_t state;
    int32_t slot;
    uint32_t facing;
    int32_t x, y;
    int32_t layer;
    int32_t prevX, prevY;
    int32_t targetX, targetY;
    int32_t stepX, stepY;
    int32_t stepsLeft;
    int32_t launchFrame;
    int32_t missileSlot;
    uint8_t hidden;
    TickTimer stillTimer;
    int32_t cycle;
    int32_t frame;
    int32_t first; // the sequence's action 1..8, whose frames the record plays
    int32_t last;
    int32_t cellSize;
    int32_t frameStep;
    int32_t action;
    TickTimer frameTimer;
    LineWalk line;
    int32_t endAction;
};

class CAA {
public:
    CAA() { Clear(); }
    ~CAA() { Clear(); }
    CAA(const CAA&) = delete;
    CAA& operator=(const CAA&) = delete;

    void Clear();
    void Reset() { Clear(); }
    int FindFreeObject() const;
    int FindBySeat(int seat) const;
    int FindMarker() const;
    void SortDrawOrder();

    void AddStillFigure(int seat);
    void SetFacing(int seat, int facing);
    void SetPlace(int seat, int x, int y, int facing);
    void ReleaseSeat(int seat);
    bool IsSeatIdle(int seat) const;
    void ConvertToStill(int object);
    void StartAttackAnim(int seat, int x, int y, int layer, int rate, int facing, int action,
                         int endAction);
    void StartCastAnim(int seat, int layer, int rate, int action, int endAction, int missileSlot,
                       int targetX, int targetY, int missileRate, int explodes, int launchFrame);
    void StartWalkAnim(int seat, int x, int y, int rate, int facing, int steps, int stepX,
                       int stepY, int cycle, int frameStep);
    void StartMissileAnim(int slot, int x0, int y0, int x1, int y1, int rate, int layer, int facing,
                          int explodes, int sort);
    void StartFigureAction(int object, int slot, int layer, int rate, int facing, int action,
                           int endAction);

    void AddMarker(int x, int y);
    void MoveMarker(int x, int y);
    void AddDirtyMarker(int px, int py);

    static int PixelToTile(int p);
    void ClearDrawnTiles();
    void MarkDrawnTiles();
    void RedrawTile(int x, int y, int queue);
    void RedrawTileAt(int px, int py, int queue);
    // The 2 x 2 tiles a cell with its lower-left corner at map pixel (px, py) may cover.
    void RedrawFourTiles(int px, int py);
    static bool IsOnScreen(int sx, int sy, int w, int h);

    void Frame(int visible);
    void Draw(int flush, int visible);

    // For the tests and the bench.
    const ArenaObject& Object(int i) const { return objects_[static_cast<size_t>(i)]; }
    ArenaObject& Object(int i) { return objects_[static_cast<size_t>(i)]; }
    int DrawCount() const { return drawCount_; }
    int UsedCount() const;
    bool TileDrawn(int x, int y) const {
        return InArenaMap(x, y) && tileDrawn_[static_cast<size_t>(x * kArenaSize + y)] != 0;
    }

private:
    struct DrawEntry {
        int32_t object, layer;
    };
    // A new record, or the program ends ("CAA linkage failure") and -1 comes back.
    int NewObject();
    int SeatObject(int seat);
    void LaunchPendingMissile(ArenaObject& o);
    void RepaintUnder(int x, int y);
    void MakeStill(int r, int seat, int facing);
    void DrawFigure(const ArenaObject& o, int sx, int sy, int w, int h, bool clipped, int cell);
    void Finish(int i, bool* rebuild);
    void QueueTileRect(int x, int y);

    std::array<ArenaObject, kArenaObjectCount> objects_{};
    int32_t drawCount_ = 0;
    std::array<DrawEntry, kArenaObjectCount> drawIndex_{};
    std::array<uint8_t, kArenaSize * kArenaSize> tileDrawn_{};
    // Repaint markers wait for the next rebuild of the index.
    bool sortPending_ = false;
};

extern CAA g_arenaScene;
extern TickTimer g_arenaFrameTimer;
void StartArenaFrameTimer();
void DrawArenaMarker(int sx, int sy);
