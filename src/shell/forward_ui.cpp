#include "shell/forward.h"
#include "toolkit/ui/game_message.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void ShowGameMessage(const char* text, int colour) { ::ShowGameMessage(text, colour); }

void InitFontsAndTooltips() {}
void SetDefaultDialogDesc() {}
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
void SetFrameColours(int, int, int, int) {}
void RecentNamesClear(int) {}
void RecentNamesCycleToInput(int) {}
void DeleteChatBox() {}
void CreateChatBox(int, int, int, int) {}
void DrawChatBox() {}
bool ChatBoxExists() { return false; }
void ChatBoxRepeatTick() {}
void ClearMailboxNumber() {}
const char* MailboxNumber() { return nullptr; }
void PrintLarge(int, int, int, const char*) {}

} // namespace fwd
