#pragma once
// The two modal pop-ups in the middle of the screen, each over a saved copy of the area beneath
// it in the shared scratch block: the one-line text prompt under a question, and the two-line
// notice box that any key or click closes. Also the prompt's sunken field and centred frames.

#include <cstdint>

extern int32_t g_textPromptOpen;
extern int32_t g_noticeBoxOpen;

// buffer holds at least maxLength + 1 bytes; the typed text is kept there, zero-terminated.
// Completion (Enter with some text) posts WM_USER + 6 to the main window.
void OpenTextPrompt(char* buffer, const char* promptText, int maxLength);
// A typed character (editKey 0) or an edit key (ch 0, editKey Home 0x47, Left 0x4B, Right 0x4D,
// End 0x4F, Delete 0x53; they change nothing).
void TextPromptKey(int ch, int editKey);
void DrawTextPromptField();
void BlinkTextPromptCaret();
// Where the field's text starts for a maximum length, and the caret's column.
int TextPromptTextX();
int TextPromptCaretX();
int TextPromptLength();

void ShowNoticeBox(const char* line1, const char* line2);
void ShowPressAnyKeyNotice(const char* text);
void CloseNoticeBox();

// DrawBevelFrame centred on the screen: columns 319 - (w - 1) / 2 .. + w, rows up from
// 239 + (h - 1) / 2.
void DrawCenteredFrame(int w, int h);
// A black field sunk three pixels into its surroundings; R = left + width, T = bottom - height.
void DrawPolygonBevelBox(int left, int bottom, int width, int height);
