#pragma once
// Stand-ins for the toolkit's text, frames and pop-ups and the map store, until their own
// functions land; each one does nothing (or reports "closed"). The character screens call only
// these, so wiring them is a change of this file alone.

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace uihook {

// Text output in the interface fonts.
HFONT FontSmall();
HFONT FontLarge();
void WinPrintText(HFONT font, const char* text, int count);
int GetTextWidth(HFONT font, const char* text, int count);

// Frames and the frame colours of the pop-ups.
void SetFrameColours(int face, int light, int shadow, int accent);
void DrawCenteredFrame(int width, int height);
void DrawBevelBox(int minx, int maxx, int miny, int maxy, int light, int face, int shadow);

// The text prompt and the notice box.
void OpenTextPrompt(char* buffer, const char* promptText, int maxLength);
bool TextPromptOpen();
void ShowNoticeBox(const char* line1, const char* line2);
void ShowPressAnyKeyNotice(const char* text);
void CloseNoticeBox();
bool NoticeBoxOpen();
// Opens the message dialog with the oldest waiting message, if one waits.
void ShowOldestQueuedMessage();

// Every pure white entry of first..last becomes 254, 254, 254.
void ClampPaletteWhite(uint8_t* palette, int first, int last);

// The character map store.
void SelectMapFileCharacter(const char* name);
void DeleteCharacterMaps(const char* name);

} // namespace uihook
