#include "town/ui_hooks.h"

namespace uihook {

void DrawCenteredFrame(int, int) {}

void OpenTextPrompt(char*, const char*, int) {}
bool TextPromptOpen() { return false; }
void ShowNoticeBox(const char*, const char*) {}
void ShowPressAnyKeyNotice(const char*) {}
void CloseNoticeBox() {}
bool NoticeBoxOpen() { return false; }
void ShowOldestQueuedMessage() {}

void ClampPaletteWhite(uint8_t*, int, int) {}

} // namespace uihook
