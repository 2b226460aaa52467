#pragma once
// The map comments drawn over the map viewer's map: leaders, labels and the hit test of a label.

#include "world/files/map_comments.h"

// The label of comment n in the small font: width and height, and whether (x, y) lies in its box
// (labelX..labelX + width, labelY - height..labelY).
int MapCommentLabelWidth(int n);
bool MapCommentLabelContains(int n, int x, int y);
// Draws the comments of the current character, module and map: every leader first, then every
// label over them; with paste set, copies the map area to the display.
void DrawMapComments(int mapNo, int paste);
// The first comment (table order) of the current character, module and map whose label holds
// the point; -1 when none.
int FindMapCommentAt(int mapNo, int x, int y);
