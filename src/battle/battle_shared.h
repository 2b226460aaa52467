#pragma once
// What the party battle shares with the arena and the town: the own attack type with the weapon
// kind it was last set for, and the turning of square animation cells.

#include <cstdint>
#include <span>

// ---- Attack types ------------------------------------------------------------------------------

extern int32_t g_attackType;
extern int32_t g_lastWeaponKind; // -1 at start
constexpr int kAttackPunch = 13;

// The default of the weapon worn, unless it is the kind the default was last applied for.
void ResetAttackType();

// ---- Cells and lines ---------------------------------------------------------------------------

// Square cells of n x n bytes, rows bottom first, turned in place.
void RotateCellClockwise(std::span<uint8_t> cell, int n);
