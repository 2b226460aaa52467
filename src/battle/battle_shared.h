#pragma once
// What the party battle shares with the arena and the town: the combatant slots with their
// animation files and turned cell copies, the shared palette manager, the attack types, the
// turning of square cells, the standing draw of a combatant, the clean-up of a battle, and the
// spell pick list.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/ui/pick_list.h"

// ---- Combatant slots ---------------------------------------------------------------------------

constexpr int kCombatantSlots = 157;
// Slots 0 to 145 hold combatants, 146 to 156 the effect animations of a battle.
constexpr int kLastCombatantSlot = 145;
constexpr int kFirstEffectSlot = 146;

struct Combatant {
    uint8_t x, y; // the square; a large monster's top-left square
    int8_t facing;
    uint8_t actionsPerTurn;
    const char* name;    // a monster's table name or the player's row name
    int16_t playerIndex; // -1 for a monster
    int16_t monsterType; // -1 for a player
    int32_t health, maxHealth;
};

extern std::array<Combatant, kCombatantSlots> g_combatants;
// Nonzero while the slot holds a loaded animation file.
extern std::array<int32_t, kCombatantSlots> g_combatantPresent;

inline bool IsSlotNumber(int slot) { return slot >= 0 && slot < kCombatantSlots; }

// The battle start's six bytes, as the host sends them.
#pragma pack(push, 1)
struct BattleParams {
    int8_t musicFlag;
    uint8_t ownX, ownY, ownFacing;
    int16_t ownSlot;
};
#pragma pack(pop)
static_assert(sizeof(BattleParams) == 6);
extern BattleParams g_battleParams;

// ---- Attack types ------------------------------------------------------------------------------

extern int32_t g_attackType;
extern int32_t g_lastWeaponKind; // -1 at start
constexpr int kAttackPunch = 13;

const char* AttackTypeName(int type);
// The animation action of an attack type: 3 throwing, 4 striking, 5 chopping, 6 bashing,
// 7 shooting.
int AttackTypeToAction(int type);
const char* AttackVerbForYou(int type);
const char* AttackVerbForOther(int type);
// The item kind in the own weapon hand, -1 for none.
int OwnWeaponKind();
// The default of the weapon worn, unless it is the kind the default was last applied for.
void ResetAttackType();
// One step of the weapon's cycle.
void CycleAttackType();
// The attack type box; show copies it to the display.
void DrawAttackType(int show);

// ---- Animation files ---------------------------------------------------------------------------

constexpr int kCanHeaderSize = 77;
constexpr int kCanMaxCell = 100;
constexpr int kCanActions = 8;
constexpr const char* kBadCanText = "Got bad file size on CAN load.";

struct CanColourMapEntry {
    uint16_t fileIndex;
    int16_t screenIndex;
    uint16_t nearest; // 0 exact or newly taken, 2 the nearest existing colour
};

// What a slot holds while a file is loaded: the file image, its layout, the colour map and the
// three turned copies of the recoloured cells.
struct CanSlot {
    std::vector<uint8_t> image; // empty: no file
    int cellSize = 0;
    int cellCount = 0;
    uint32_t cellOffset = 0;
    uint32_t frameOffset = 0;
    std::array<uint16_t, kCanActions> lengths{};
    std::array<uint16_t, kCanActions> sequenceStart{};
    std::array<uint8_t, kCanActions> hasAction{};
    std::vector<CanColourMapEntry> colourMap;
    std::vector<uint8_t> north, east, west;

    bool Loaded() const { return !image.empty(); }
    int CellBytes() const { return cellSize * cellSize; }
    // Action 1..8 is in the file with at least one frame.
    bool HasAction(int action) const;
    // The cell of frame `offset` of an action, or -1.
    int FrameCell(int action, int offset) const;
    std::span<uint8_t> Cell(int cell);
    std::span<const uint8_t> Cell(int cell) const;
    // The cell as the arena draws it: facing 1 the north copy, 2 east, 3 the file's own, 4 west.
    std::span<const uint8_t> TurnedCell(int facing, int cell) const;
};

extern std::array<CanSlot, kCombatantSlots> g_canSlots;

// Loads an entry of the animation archive into a slot, releasing what the slot held. A failure
// shows its message and leaves the slot without a file.
void LoadCanFile(const char* name, int slot);
// The same from bytes in memory (the loader's checks, the palette, the copies).
bool LoadCanImage(std::vector<uint8_t> image, int slot);
// Gives back the slot's palette entries, frees the file and its copies and clears the presence.
void UnloadCanSlot(int slot);
// 1 when the bytes are a CAN file the client can draw: the header, every table inside the
// entry, square cells of 1 to 100 pixels, every frame naming one of the cells.
bool CheckCanImage(std::span<const uint8_t> image);

// ---- Shared palette ----------------------------------------------------------------------------

struct SharedPaletteEntry {
    uint8_t red, green, blue;
    uint32_t refCount; // 0 free, kPaletteReserved never handed out, else the users
};
constexpr uint32_t kPaletteReserved = 0xFFFFFFFFu;
extern std::array<SharedPaletteEntry, 256> g_sharedPalette;

// Resets the manager: 0 and 255 reserved; with scanScreen the colours the screen shows from 122 up
// and 244..255 are reserved, else 131..255.
void InitSharedPalette(int scanScreen);
bool ColoursEqual(const SharedPaletteEntry& a, const SharedPaletteEntry& b);
int FindPaletteColour(int r, int g, int b);
int FindFreePaletteEntry();
int FindNearestPaletteColour(int r, int g, int b);
void BuildCanColourMap(int slot);
void RecolourCanCells(std::span<uint8_t> cells, int slot);
void SetCanSlotColours(int slot);
void CopyCanSlotColours(int slot);
void SetAllCanColours();

// ---- Cells and lines ---------------------------------------------------------------------------

// Square cells of n x n bytes, rows bottom first, turned in place.
void RotateCellClockwise(std::span<uint8_t> cell, int n);
void RotateCellCounterClockwise(std::span<uint8_t> cell, int n);
void RotateCell180(std::span<uint8_t> cell, int n);

// The pixels of a straight line from (x0, y0) to (x1, y1), the end included.
struct LineStepper {
    int x = 0, y = 0, x1 = 0, y1 = 0;
    int dx = 0, dy = 0, sx = 0, sy = 0;
    int error = 0;
    int mode = 0; // 0 x decreasing, 1 y decreasing, 2 x increasing, 3 y increasing
    void Init(int fromX, int fromY, int toX, int toY);
    // 1 when the line is passed, else 0 with the next point.
    int Next(int* outX, int* outY);
};
// The one walk of the missiles.
void LineStepInit(int x0, int y0, int x1, int y1);
int LineStepNext(int* x, int* y);

// ---- Drawing and clean-up ----------------------------------------------------------------------

// Every frame of a slot's action drawn at once on square (x, y); on the battle and arena screens.
void PlayCombatantAction(int x, int y, int action, int slot, int facing);
// Releases every slot and forgets the tables.
void ClearCombatants();
void FreeCombatants();
// The work block, the battle's pictures, and every combatant.
void FreeBattleBuffers();

// ---- Spell pick list ---------------------------------------------------------------------------

// Fills g_pickListData with the own known spells (ids 1 to 70) and the box.
void FillSpellPickList(int x1, int x2, int y1, int y2);

class SpellList {
public:
    explicit SpellList(PickListData* data) : data_(data) {}
    virtual ~SpellList() = default;
    SpellList(const SpellList&) = delete;
    SpellList& operator=(const SpellList&) = delete;

    void Draw();
    // 1 when the list has finished (cast or cancelled); the owner then deletes it.
    int Click(int x, int y);
    int HitTest(int x, int y) const;
    virtual void OnPick(int cancelled);

    // Layout and view, for the owner and the tests.
    int BoxX1() const { return boxX1_; }
    int BoxX2() const { return boxX2_; }
    int BoxY1() const { return boxY1_; }
    int BoxY2() const { return boxY2_; }
    int RowsTop() const { return top_; }
    int RowsBottom() const { return bottom_; }
    int RowsLeft() const { return left_; }
    int RowsRight() const { return right_; }
    int Selected() const { return selected_; }
    int First() const { return first_; }
    int VisibleRows() const { return visibleRows_; }
    bool UpEnabled() const { return upEnabled_; }
    bool DownEnabled() const { return downEnabled_; }
    // The id of the highlighted entry, -1 for none.
    int SelectedId() const;

protected:
    // Puts the saved screen back and shows the box; frees the block.
    void RestoreBackground(bool show);
    PickListData* data_;

private:
    void DrawRows();
    void DrawScrollUp();
    void DrawScrollDown();
    void DrawRow(const char* label, int row);
    void DrawEmpty();
    void ShowArea(int minx, int maxx, int miny, int maxy);

    int boxX1_ = 0, boxX2_ = 0, boxY1_ = 0, boxY2_ = 0;
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    int selected_ = 0;
    bool upEnabled_ = false, downEnabled_ = false;
    bool upDrawn_ = true, downDrawn_ = true;
    int arrowX_ = 0;
    int first_ = 0;
    int visibleRows_ = 0;
    std::vector<uint8_t> background_;
};

// Most expensive first.
int CompareSpellCost(int a, int b);
