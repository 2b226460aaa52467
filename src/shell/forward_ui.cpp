#include "shell/forward.h"

#include <cstring>

#include "platform/kit/fg.h"
#include "shell/quit.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/recent_names.h"
#include "toolkit/ui/text.h"

// The calls into the toolkit's text, widgets, pop-ups and chat; those still marked below are not
// built yet and do what the shell can live with.
namespace fwd {

void InitFontsAndTooltips() { ::InitFontsAndTooltips(); }
void SetDefaultDialogDesc() { Called("SetDefaultDialogDesc"); }
void ShowGameMessage(const char* text, int colour) { ::ShowGameMessage(text, colour); }
void ShowChatLine(const char* text, int colour) { ::ShowChatLine(text, colour); }
bool ChatEntryOpen() { return ChatEntryIsOpen(); }
void HideChatEntry() { ::HideChatEntry(); }
void RestoreChatEntry() { ::RestoreChatEntry(); }
void ChatEntryKey(int key) { ::ChatEntryKey(key); }
void OpenChatEntry(int ch, int flags) { ::OpenChatEntry(ch, flags); }
void BlinkChatCaret() { ::BlinkChatCaret(); }
void FlushQueuedMessages() { ::FlushQueuedMessages(); }
bool MessageDialogOpen() { return Answer("MessageDialogOpen") != 0; }
void MessageDialogButton(int a) { Called("MessageDialogButton", a); }
HWND MessageDialogOwner() { return g_mainWindow; }
bool TextPromptOpen() { return g_textPromptOpen != 0; }
void TextPromptKey(int ch, int scan) { ::TextPromptKey(ch, scan); }
void BlinkTextPromptCaret() { ::BlinkTextPromptCaret(); }
bool NoticeBoxOpen() { return g_noticeBoxOpen != 0; }
void CloseNoticeBox() { ::CloseNoticeBox(); }
void ClearHoverLabel() { g_hoverLabel = nullptr; }
void EraseHoverLabel() { ::EraseHoverLabel(); }
void HideHoverRecord(int screen) { ::HideHoverRecord(screen); }
void UpdateHoverLabel(int screen, int x, int y) {
    ::UpdateHoverLabel(x, y, HoverLabelForScreen(screen));
}
void SetHoverLabelColours(int face, int light, int shadow) {
    ::SetHoverLabelColours(face, light, shadow);
}
void ResetHoverLabelColours() { ::ResetHoverLabelColours(); }
void SetFrameColours(int face, int light, int shadow, int accent) {
    g_frameFaceColour = face;
    g_frameLightColour = light;
    g_frameShadowColour = shadow;
    g_frameAccentColour = accent;
}
void RecentNamesClear(int list) { RecipientList(list).Clear(); }
void RecentNamesCycleToInput(int list) { RecipientList(list).CycleToInput(); }
void DeleteChatBox() { Called("DeleteChatBox"); }
void CreateChatBox(int a, int b, int, int) { Called("CreateChatBox", a, b); }
void DrawChatBox() { Called("DrawChatBox"); }
bool ChatBoxExists() { return Answer("ChatBoxExists") != 0; }
void ChatBoxRepeatTick() { Called("ChatBoxRepeatTick"); }
void ClearMailboxNumber() { Called("ClearMailboxNumber"); }
const char* MailboxNumber() { return ""; }
void PrintLarge(int x, int y, int colour, const char* text) {
    if (!text) return;
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(g_fontLarge, text, static_cast<int>(std::strlen(text)));
}

} // namespace fwd
