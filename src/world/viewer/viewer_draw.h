#pragma once
// What the viewer's screen and its comment editor draw with.

// Copies the rectangle (edges included, cut to the screen) to the display.
void PasteRect(int minx, int maxx, int miny, int maxy);
// The text in the small font at the graphics position (x, y), with the kit's justification.
void PrintSmall(const char* text, int colour, int x, int y);
