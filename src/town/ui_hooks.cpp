#include "town/ui_hooks.h"

#include <cstddef>
#include <cstring>

#include "common/char_record.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/text.h"
#include "world/map_store.h"

namespace uihook {

HFONT FontSmall() { return g_fontSmall; }
HFONT FontLarge() { return g_fontLarge; }
void WinPrintText(HFONT font, const char* text, int count) { ::WinPrintText(font, text, count); }
int GetTextWidth(HFONT font, const char* text, int count) {
    return ::GetTextWidth(font, text, count);
}

void SetFrameColours(int face, int light, int shadow, int accent) {
    g_frameFaceColour = face;
    g_frameLightColour = light;
    g_frameShadowColour = shadow;
    g_frameAccentColour = accent;
}
void DrawCenteredFrame(int width, int height) { ::DrawCenteredFrame(width, height); }
void DrawBevelBox(int minx, int maxx, int miny, int maxy, int light, int face, int shadow) {
    ::DrawBevelBox(minx, maxx, miny, maxy, light, face, shadow);
}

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

void SelectMapFileCharacter(const char*) {
    // The store names the own character by the record's 16-byte name and the 4 bytes after it.
    char name20[20];
    std::memcpy(name20, reinterpret_cast<const char*>(&g_ownChar) + offsetof(CharRecord, name), 20);
    ::SelectMapFileCharacter(name20);
}
void DeleteCharacterMaps(const char* name) { ::DeleteCharacterMaps(name); }

} // namespace uihook
