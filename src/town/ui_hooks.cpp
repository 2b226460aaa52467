#include "town/ui_hooks.h"

#include "toolkit/ui/text.h"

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

} // namespace uihook
