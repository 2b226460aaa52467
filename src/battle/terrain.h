#pragma once
// The battlefield: the battle block built from the dungeon map around the party, its floors,
// walls and corners with the walkability they give, and every operation on combatants' squares.

#include <array>
#include <cstdint>
#include <vector>

// Fills g_battleBlock from the current level map and returns the party's facing in the battle
// frame (0 when the battle direction is not 1 to 4).
int BuildBattleArena();
int MapCellToBattleRelative(int row, int x, int y, int d);
int MapWallToBattleRelative(int row, int x, int y, int d);
// The room's top (side 1) or left wall is there.
int BattleRoomWall(int rx, int ry, int side);
// 0 none, 1 SWCRNR, 2 SECRNR, 3 HCNR, 4 NWCRNR, 5 NECRNR, 6 VCNR.
int BattleCornerKind(int rx, int ry);
const char* CornerPicture(int kind);
void DrawBattleLavaWater();
void DrawBattleWalls();
void DrawBattleCorners();
void SetRoomWalkable(int rx, int ry, int value);
void SetRoomEdgeWalkable(int rx, int ry, int side, int value);
void LoadDoorSprites();

// The pictures cut at battle start, freed by FreeBattleBuffers.
struct BattlePictures {
    std::vector<uint8_t> northDoor, westDoor;       // 98 x 34, 34 x 98
    std::array<std::vector<uint8_t>, 6> padPressed; // 47 x 52 each
    std::vector<uint8_t> weaponPressed;             // 56 x 64
};
extern BattlePictures g_battlePictures;

void PlaceCombatant(int x, int y, int facing, int slot);
void RemoveCombatant(int slot);
int MoveCombatant(int x, int y, int facing, int slot);
int CanStepForward(int slot);
int CanStepBack(int slot);
int CanStepLeft(int slot);
int CanStepRight(int slot);
int StepForward(int slot);
int StepBack(int slot);
int StepLeft(int slot);
int StepRight(int slot);
void TurnLeft(int slot);
void TurnRight(int slot);
// Facings one turn to the left and to the right; other values are kept.
int FacingLeftOf(int facing);
int FacingRightOf(int facing);
