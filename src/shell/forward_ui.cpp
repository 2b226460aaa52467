/*
 * Forwards the shell's calls for messages, chat, prompts, hover labels and recent names to the
 * toolkit, and owns the life of the chat box. Much of it is a trace entry followed by the real
 * call. The chat box lives in g_textWindow: CreateChatBox replaces it, DeleteChatBox clears it,
 * and DrawChatBox does nothing while it is null.
 */
#include "shell/forward.h"

#include <cstring>

#include "platform/kit/fg.h"
#include "shell/quit.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/recent_names.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "town/mail/mail.h"

// The calls into the toolkit's text, widgets, pop-ups and chat. Each reports its call to the
// shell's trace (for the routing tests) before it forwards.
namespace fwd {

void InitFontsAndTooltips() { ::InitFontsAndTooltips(); }
void SetDefaultDialogDesc() { ::SetDefaultDialogDesc(); }
// The trace gets the colour as its first number and the text last; the 0 between them only fills
// the unused second number.
void ShowGameMessage(const char* text, int colour) {
    Called("ShowGameMessage", colour, 0, text);
    ::ShowGameMessage(text, colour);
}
void ShowChatLine(const char* text, int colour) {
    Called("ShowChatLine", colour, 0, text);
    ::ShowChatLine(text, colour);
}
// A test may also answer "open" for a pop-up that is not really up.
bool ChatEntryOpen() { return ChatEntryIsOpen() || Answer("ChatEntryOpen") != 0; }
void HideChatEntry() {
    Called("HideChatEntry");
    ::HideChatEntry();
}
void RestoreChatEntry() {
    Called("RestoreChatEntry");
    ::RestoreChatEntry();
}
void ChatEntryKey(int key) {
    Called("ChatEntryKey", key);
    ::ChatEntryKey(key);
}
void OpenChatEntry(int ch, int flags) {
    Called("OpenChatEntry", ch, flags);
    ::OpenChatEntry(ch, flags);
}
void BlinkChatCaret() {
    Called("BlinkChatCaret");
    ::BlinkChatCaret();
}
void FlushQueuedMessages() {
    Called("FlushQueuedMessages");
    ::FlushQueuedMessages();
}
bool MessageDialogOpen() { return g_messageDialog != nullptr; }
// The dialog is closed before the next message is shown; in the other order the close would hit
// the new dialog. Button 0 is OK, and the cursor is turned on whichever button was used.
void MessageDialogButton(int which) {
    CloseMessageDialog();
    // After OK the next waiting message comes up; the other close leaves them waiting.
    if (which == 0) ShowNextQueuedMessage();
    ::ShowMouseCursor(1);
}
// Null when no dialog is up, so the caller has to check before using the handle.
HWND MessageDialogOwner() { return g_messageDialog ? g_messageDialog->Owner() : nullptr; }
bool TextPromptOpen() { return g_textPromptOpen != 0 || Answer("TextPromptOpen") != 0; }
void TextPromptKey(int ch, int scan) {
    Called("TextPromptKey", ch, scan);
    ::TextPromptKey(ch, scan);
}
void BlinkTextPromptCaret() {
    Called("BlinkTextPromptCaret");
    ::BlinkTextPromptCaret();
}
bool NoticeBoxOpen() { return g_noticeBoxOpen != 0 || Answer("NoticeBoxOpen") != 0; }
void CloseNoticeBox() {
    Called("CloseNoticeBox");
    ::CloseNoticeBox();
}
// Only drops the pointer and draws nothing. EraseHoverLabel is the separate call into the toolkit.
void ClearHoverLabel() {
    Called("ClearHoverLabel");
    g_hoverLabel = nullptr;
}
void EraseHoverLabel() {
    Called("EraseHoverLabel");
    ::EraseHoverLabel();
}
void HideHoverRecord(int screen) {
    Called("HideHoverRecord", screen);
    ::HideHoverRecord(screen);
}
// The screen number is turned into that screen's label before forwarding. The trace has room for
// two numbers, so y is left out of it.
void UpdateHoverLabel(int screen, int x, int y) {
    Called("UpdateHoverLabel", screen, x);
    ::UpdateHoverLabel(x, y, HoverLabelForScreen(screen));
}
void SetHoverLabelColours(int face, int light, int shadow) {
    Called("SetHoverLabelColours", face, light);
    ::SetHoverLabelColours(face, light, shadow);
}
void ResetHoverLabelColours() {
    Called("ResetHoverLabelColours");
    ::ResetHoverLabelColours();
}
void SetFrameColours(int face, int light, int shadow, int accent) {
    g_frameFaceColour = face;
    g_frameLightColour = light;
    g_frameShadowColour = shadow;
    g_frameAccentColour = accent;
}
// The list number picks one recipient list, and the others are left alone.
void RecentNamesClear(int list) {
    Called("RecentNamesClear", list);
    RecipientList(list).Clear();
}
void RecentNamesCycleToInput(int list) {
    Called("RecentNamesCycleToInput", list);
    RecipientList(list).CycleToInput();
}
// The global is cleared before the window is destroyed, so code that runs during the deletion
// finds no chat box instead of a dying one.
void DeleteChatBox() {
    TextWindow* window = g_textWindow;
    g_textWindow = nullptr;
    DeleteTextWindow(window);
}
// Takes both horizontal edges first, then the vertical ones. Any earlier box goes first, so its
// window isn't leaked, and g_textWindow is set before the replay, which is passed no window.
void CreateChatBox(int left, int right, int top, int bottom) {
    DeleteChatBox();
    g_textWindow = new TextWindow(left, right, top, bottom);
    // The conversation so far, so that it survives the screen change.
    ReplayChatHistory();
}
void DrawChatBox() {
    if (g_textWindow) g_textWindow->Draw();
}
bool ChatBoxExists() { return g_textWindow != nullptr; }
void ChatBoxRepeatTick() { TextWindowRepeatTick(g_textWindow); }
void ClearMailboxNumber() { ::ClearMailboxNumber(); }
// Points into the global buffer and is no copy, so a caller who needs the text after
// ClearMailboxNumber must copy it first.
const char* MailboxNumber() { return g_mailboxNumber.data(); }
// WinPrintText is given neither colour nor position, so both are set just before it. Null text is
// ignored and leaves the two settings untouched.
void PrintLarge(int x, int y, int colour, const char* text) {
    if (!text) return;
    fg_setcolor(colour);
    fg_move(x, y);
    WinPrintText(g_fontLarge, text, static_cast<int>(std::strlen(text)));
}

} // namespace fwd
