#pragma once
// What the battle shares with the equipment screen and the arena: the own attack type with the
// weapon kind it was last set for, and the turning of square animation cells.

#include <cstdint>

// The own current attack type (13 Punch when bare-handed) and the weapon kind whose default it
// last took (-1 none).
extern int32_t g_attackType;
extern int32_t g_lastWeaponKind;

// Gives the attack type the default of the weapon now worn, unless the same kind of weapon was
// worn when it was last set: a player keeps the type chosen for that kind.
void ResetAttackType();

// Turns a square cell of width x height bytes (rows bottom first) a quarter turn in place: the
// byte at row r, column c moves to row c, column n - 1 - r. A cell that is not square, or a null
// one, is left as it is.
void RotateCellClockwise(uint8_t* cell, int width, int height);
