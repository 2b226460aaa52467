#include "town/ui_hooks.h"

#include <cstddef>
#include <cstring>

#include "common/char_record.h"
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
void DrawCenteredFrame(int, int) {}
void DrawBevelBox(int minx, int maxx, int miny, int maxy, int light, int face, int shadow) {
    ::DrawBevelBox(minx, maxx, miny, maxy, light, face, shadow);
}

void OpenTextPrompt(char*, const char*, int) {}
bool TextPromptOpen() { return false; }
void ShowNoticeBox(const char*, const char*) {}
void ShowPressAnyKeyNotice(const char*) {}
void CloseNoticeBox() {}
bool NoticeBoxOpen() { return false; }
void ShowOldestQueuedMessage() {}

void ClampPaletteWhite(uint8_t*, int, int) {}

void SelectMapFileCharacter(const char*) {
    // The store names the own character by the record's 16-byte name and the 4 bytes after it.
    char name20[20];
    std::memcpy(name20, reinterpret_cast<const char*>(&g_ownChar) + offsetof(CharRecord, name), 20);
    ::SelectMapFileCharacter(name20);
}
void DeleteCharacterMaps(const char* name) { ::DeleteCharacterMaps(name); }

} // namespace uihook
