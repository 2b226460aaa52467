#include "shell/forward.h"

#include "platform/kit/fg.h"
#include "shell/quit.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"

#include <cstring>

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void InitFontsAndTooltips() { ::InitFontsAndTooltips(); }
void SetDefaultDialogDesc() { ::SetDefaultDialogDesc(); }
void ShowGameMessage(const char* text, int colour) {
    Called("ShowGameMessage", colour, 0, text);
    ::ShowGameMessage(text, colour);
}
void ShowChatLine(const char* text, int colour) { Called("ShowChatLine", colour, 0, text); }
bool ChatEntryOpen() { return Answer("ChatEntryOpen") != 0; }
void HideChatEntry() { Called("HideChatEntry"); }
void RestoreChatEntry() { Called("RestoreChatEntry"); }
void ChatEntryKey(int a) { Called("ChatEntryKey", a); }
void OpenChatEntry(int a, int b) { Called("OpenChatEntry", a, b); }
void BlinkChatCaret() { Called("BlinkChatCaret"); }
void FlushQueuedMessages() { Called("FlushQueuedMessages"); }
bool MessageDialogOpen() { return g_messageDialog != nullptr; }
void MessageDialogButton(int) { CloseMessageDialog(); }
HWND MessageDialogOwner() { return g_messageDialog ? g_messageDialog->Owner() : nullptr; }
bool TextPromptOpen() { return Answer("TextPromptOpen") != 0; }
void TextPromptKey(int a, int b) { Called("TextPromptKey", a, b); }
void BlinkTextPromptCaret() { Called("BlinkTextPromptCaret"); }
bool NoticeBoxOpen() { return Answer("NoticeBoxOpen") != 0; }
void CloseNoticeBox() { Called("CloseNoticeBox"); }
void ClearHoverLabel() { Called("ClearHoverLabel"); }
void EraseHoverLabel() { Called("EraseHoverLabel"); }
void HideHoverRecord(int a) { Called("HideHoverRecord", a); }
void UpdateHoverLabel(int a, int b, int) { Called("UpdateHoverLabel", a, b); }
void SetHoverLabelColours(int a, int b, int) { Called("SetHoverLabelColours", a, b); }
void ResetHoverLabelColours() { Called("ResetHoverLabelColours"); }
void SetFrameColours(int face, int light, int shadow, int accent) {
    g_frameFaceColour = face;
    g_frameLightColour = light;
    g_frameShadowColour = shadow;
    g_frameAccentColour = accent;
}
void RecentNamesClear(int a) { Called("RecentNamesClear", a); }
void RecentNamesCycleToInput(int a) { Called("RecentNamesCycleToInput", a); }
void DeleteChatBox() {
    TextWindow* window = g_textWindow;
    g_textWindow = nullptr;
    DeleteTextWindow(window);
}
void CreateChatBox(int left, int right, int top, int bottom) {
    DeleteChatBox();
    g_textWindow = new TextWindow(left, right, top, bottom);
}
void DrawChatBox() {
    if (g_textWindow) g_textWindow->Draw();
}
bool ChatBoxExists() { return g_textWindow != nullptr; }
void ChatBoxRepeatTick() { TextWindowRepeatTick(g_textWindow); }
void ClearMailboxNumber() { Called("ClearMailboxNumber"); }
const char* MailboxNumber() { return ""; }
void PrintLarge(int x, int y, int colour, const char* text) {
    if (!text) return;
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(g_fontLarge, text, static_cast<int>(std::strlen(text)));
}

} // namespace fwd
