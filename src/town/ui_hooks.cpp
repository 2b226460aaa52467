#include "town/ui_hooks.h"

namespace uihook {

HFONT FontSmall() { return nullptr; }
HFONT FontLarge() { return nullptr; }
void WinPrintText(HFONT, const char*, int) {}
int GetTextWidth(HFONT, const char*, int) { return 0; }

void SetFrameColours(int, int, int, int) {}
void DrawCenteredFrame(int, int) {}
void DrawBevelBox(int, int, int, int, int, int, int) {}

void OpenTextPrompt(char*, const char*, int) {}
bool TextPromptOpen() { return false; }
void ShowNoticeBox(const char*, const char*) {}
void ShowPressAnyKeyNotice(const char*) {}
void CloseNoticeBox() {}
bool NoticeBoxOpen() { return false; }
void ShowOldestQueuedMessage() {}

void ClampPaletteWhite(uint8_t*, int, int) {}

void SelectMapFileCharacter(const char*) {}
void DeleteCharacterMaps(const char*) {}

} // namespace uihook
