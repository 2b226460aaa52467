#include "town/ui_hooks.h"

#include "toolkit/ui/game_message.h"
#include "toolkit/ui/popups.h"

namespace uihook {

void DrawCenteredFrame(int width, int height) { ::DrawCenteredFrame(width, height); }

void OpenTextPrompt(char* buffer, const char* promptText, int maxLength) {
    ::OpenTextPrompt(buffer, promptText, maxLength);
}
bool TextPromptOpen() { return g_textPromptOpen != 0; }
void ShowNoticeBox(const char* line1, const char* line2) { ::ShowNoticeBox(line1, line2); }
void ShowPressAnyKeyNotice(const char* text) { ::ShowPressAnyKeyNotice(text); }
void CloseNoticeBox() { ::CloseNoticeBox(); }
bool NoticeBoxOpen() { return g_noticeBoxOpen != 0; }
void ShowOldestQueuedMessage() { ShowNextQueuedMessage(); }

void ClampPaletteWhite(uint8_t*, int, int) {}

} // namespace uihook
