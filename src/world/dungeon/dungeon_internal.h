#pragma once
// What the dungeon's own files share: the pressed buttons and the message log.

// Draws a movement button (0..5) or a command button (6..11) pressed and shows it at once.
void PressDungeonButton(int index);
// Puts the kept screen back under the pressed button, if one is pressed.
void ReleasePressedButton();
// The dungeon screen's message log, at x 266..635, y 293..475.
void CreateDungeonMessageLog();
void DeleteDungeonMessageLog();
