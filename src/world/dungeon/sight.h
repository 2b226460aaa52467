#pragma once
// What the player learns of the current level: the sight rule that records the walls and the
// dangerous squares in front of the player after every move and turn, the walls a party member
// shares, and the explored map's load and save through the character map store.
// g_exploredMap itself is declared in world/dungeon/explored_map.h.

#include <cstdint>

// Fills the explored map with unknown and loads the stored map of (character, module, level).
void LoadLevelExploredMap(int level);
// Writes the explored map into the record last loaded; the level is not used.
void SaveLevelExploredMap(int level);

// -1 when the true code is 0 (sight goes on through the wall), else 0.
int RecordNorthWall(int x, int y, int flush);
int RecordWestWall(int x, int y, int flush);
void RecordSquareKind(int x, int y, int flush);
void UpdateExploredVisibility(int flush);
// Unless the player is leaving: the sight rule, the player's arrow and the view.
void RefreshDungeonView(int flush);

// A byte of the explored cell (x, y) (0 north wall, 1 west wall, 2 kind); x, y in 0..25.
uint8_t& ExploredByte(int x, int y, int byte);

// The square (or wall) in the player's frame: f squares ahead, r squares to the right.
struct FrameSquare {
    int x, y;
};
FrameSquare FrameToMap(int f, int r);

// MapCellShare 0x62 from a party member: [1] kind, [2] x, [3] y, [4] level.
void HandleMapCellShare(const uint8_t* payload, int length);
