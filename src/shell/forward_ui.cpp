#include "shell/forward.h"

#include "platform/kit/fg.h"
#include "toolkit/ui/text.h"

#include <cstring>

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void InitFontsAndTooltips() { ::InitFontsAndTooltips(); }
void SetDefaultDialogDesc() {}
void ShowGameMessage(const char*, int) {}
void ShowChatLine(const char*, int) {}
bool ChatEntryOpen() { return false; }
void HideChatEntry() {}
void RestoreChatEntry() {}
void ChatEntryKey(int) {}
void OpenChatEntry(int, int) {}
void BlinkChatCaret() {}
void FlushQueuedMessages() {}
bool MessageDialogOpen() { return false; }
void MessageDialogButton(int) {}
HWND MessageDialogOwner() { return nullptr; }
bool TextPromptOpen() { return false; }
void TextPromptKey(int, int) {}
void BlinkTextPromptCaret() {}
bool NoticeBoxOpen() { return false; }
void CloseNoticeBox() {}
void ClearHoverLabel() {}
void EraseHoverLabel() {}
void HideHoverRecord(int) {}
void UpdateHoverLabel(int, int, int) {}
void SetHoverLabelColours(int, int, int) {}
void ResetHoverLabelColours() {}
void SetFrameColours(int face, int light, int shadow, int accent) {
    g_frameFaceColour = face;
    g_frameLightColour = light;
    g_frameShadowColour = shadow;
    g_frameAccentColour = accent;
}
void RecentNamesClear(int) {}
void RecentNamesCycleToInput(int) {}
void DeleteChatBox() {}
void CreateChatBox(int, int, int, int) {}
void DrawChatBox() {}
bool ChatBoxExists() { return false; }
void ChatBoxRepeatTick() {}
void ClearMailboxNumber() {}
const char* MailboxNumber() { return nullptr; }
void PrintLarge(int x, int y, int colour, const char* text) {
    if (!text) return;
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(g_fontLarge, text, static_cast<int>(std::strlen(text)));
}
int RandomRange(int, int) { return 0; }
int ClockTimerElapsed(int) { return 0; }
void ArmClockTimer(int, int32_t) {}

} // namespace fwd
