#pragma once
// The interface fonts and the text layer every screen prints and measures with, plus the groove
// and bevel outlines of the pop-ups, pick lists and lobby screens. Everything draws into the
// off-screen buffer; callers paste what they drew.

#include "platform/gdi/gdi.h"

#include <cstdint>

// Bold Arial 12, 16 and 24: created once at start-up and kept for the life of the process.
extern HFONT g_fontSmall;
extern HFONT g_fontMedium;
extern HFONT g_fontLarge;

// Interface colours of the outlines and pop-ups (the pigeon coop changes them while shown).
extern int32_t g_frameFaceColour;
extern int32_t g_frameLightColour;
extern int32_t g_frameShadowColour;
extern int32_t g_frameAccentColour;
void ResetFrameColours();

// The shared description of the interface fonts at a height (weight 700, face "Arial").
LOGFONT InterfaceFontDesc(int height);
void CreateInterfaceFonts();
// Start-up: chat history, hover records and their hit tests, fonts, message queue.
void InitFontsAndTooltips();

// Prints the first count bytes (stopping at a terminating zero) at the kit's graphics position,
// in its colour and justification. A count of 0 prints nothing.
void WinPrintText(HFONT font, const char* text, int count);
// The whole text in g_fontSmall and one colour at (x, y), placed by the kit's justification.
void PrintSmallText(int x, int y, int colour, const char* text);
// Width and cell height of the first count bytes; a null font leaves size as it was.
void GetTextExtent(HFONT font, const char* text, int count, SIZE* size);
// The width alone; a negative count measures the whole string.
int GetTextWidth(HFONT font, const char* text, int count);

// The kept measuring context: only MeasureText, FitTextChars and PrintTextRaw between the two.
void BeginTextMeasure(HFONT font);
void EndTextMeasure();
void MeasureText(HFONT font, const char* text, int count, SIZE* size);
// Leading characters of the whole string that fit in width pixels; 0 without a context.
int FitTextChars(const char* text, int width);
void PrintTextRaw(HFONT font, const char* text, int count);

// Letters, digits and . , ? ! ( ) # @ % " ' $: characters a line never breaks after.
bool IsWordChar(int c);

// A groove frame around minx..maxx x miny..maxy, one pixel outside it to one pixel inside.
void DrawBevelBox(int minx, int maxx, int miny, int maxy, int light, int face, int shadow);
void DrawBevelBoxDefault(int minx, int maxx, int miny, int maxy);
void DrawHGroove(int x1, int x2, int y, int light, int face, int shadow);
void DrawHGrooveDefault(int x1, int x2, int y);
void DrawVGroove(int y1, int y2, int x, int light, int face, int shadow);
void DrawVGrooveDefault(int y1, int y2, int x);
// The filled, cut-corner bevelled panel over columns left..left+width, rows bottom-height..bottom.
void DrawBevelFrame(int left, int bottom, int width, int height);
