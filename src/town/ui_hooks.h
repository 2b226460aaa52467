#pragma once
// Stand-ins for the toolkit's pop-ups and the palette clamp, until their own functions land; each
// one does nothing (or reports "closed"). The character screens call only these, so wiring them is
// a change of this file alone.

#include <cstdint>

namespace uihook {

// A frame centred on the screen.
void DrawCenteredFrame(int width, int height);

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

} // namespace uihook
