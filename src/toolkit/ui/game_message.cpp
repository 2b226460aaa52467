/*
 * Tells the player things during play: ShowGameMessage records a text in the history and then
 * shows it in the chat box, in a single message dialog, or later from a ring of waiting texts, as
 * RouteGameMessage decides. Queued texts come out again through FlushQueuedMessages, or one by one
 * as dialogs are answered with OK. The history outlives the text window, so CreateChatBox can
 * refill a new one.
 */
#include "toolkit/ui/game_message.h"

#include <cstring>

#include "common/program.h"
#include "common/screens.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text_window.h"

ChatHistory g_chatHistory;
MessageQueue g_messageQueue;

bool IsChatScreen(int screen) {
    switch (screen) {
    case SCR_TAVERN:
    case SCR_DUNGEON:
    case SCR_STATISTICS:
    case SCR_EQUIPMENT:
    case SCR_BATTLE:
    case SCR_CARD_TABLE:
    case SCR_CARD_LOBBY:
    case SCR_NPC_TALK:
    case SCR_ARENA_LOBBY:
    case SCR_TEAM_CHOICE:
    case SCR_MAP_VIEWER:
    case SCR_ARENA_BATTLE: return true;
    default: return false;
    }
}

bool CanOpenMessageDialog() {
    return !g_chatEntryOpen && !g_spellShopOpen && g_currentScreen != SCR_PIGEON_COOP &&
           g_messageDialog == nullptr && !g_purchaseListOpen;
}

// The order of the tests matters: character selection keeps only the history, and an inactive
// application queues even on a chat screen.
MessageRoute RouteGameMessage() {
    if (g_currentScreen == SCR_CHARACTER_SELECT) return MessageRoute::HistoryOnly;
    if (!g_appActive) return MessageRoute::Queue;
    if (IsChatScreen(g_currentScreen)) return MessageRoute::ChatBox;
    if (CanOpenMessageDialog()) return MessageRoute::Dialog;
    return MessageRoute::Queue;
}

void ShowGameMessage(const char* text, int colour) {
    AddChatHistory(text, colour);
    switch (RouteGameMessage()) {
    case MessageRoute::HistoryOnly: return;
    case MessageRoute::Queue: PushQueuedMessage(text); return;
    case MessageRoute::ChatBox: ShowChatLine(text, colour); return;
    case MessageRoute::Dialog:
        ShowMouseCursor(0);
        EraseHoverLabel();
        OpenGameMessageDialog(text);
        return;
    }
}

void ShowChatLine(const char* text, int colour) {
    if (!IsChatScreen(g_currentScreen) || g_textWindow == nullptr) return;
    // The cursor state is noted so that it can be put back should adding the text change it.
    const int shown = IsMouseCursorShown();
    g_textWindow->AddText(text, colour);
    if (IsMouseCursorShown() != shown) ShowMouseCursor(shown);
}

void OpenGameMessageDialog(const char* text) {
    if (g_messageDialog != nullptr) {
        // One dialog at a time: the text waits for the open one to close.
        std::array<char, kMessageQueueText> copy{};
        // The copy is needed because text may point into a queue slot: popping from a full ring
        // frees slot oldest, and the push then picks that same slot, (oldest + 1 + 19) % 20, so
        // strncpy would read and write one buffer.
        std::strncpy(copy.data(), text, copy.size() - 1);
        PushQueuedMessage(copy.data());
        return;
    }
    ShowMouseCursor(0);
    g_messageDialog = new MessageDialog(&g_defaultDialogDesc, text, 0, g_mainWindow, 0);
    g_messageDialog->Draw();
    const MessageDialogDesc& d = g_defaultDialogDesc;
    fg_vbpaste(d.x1, d.x2, d.y1, d.y2, d.x1, d.y2);
    ShowMouseCursor(1);
}

void ShowNextQueuedMessage() {
    if (GetQueuedMessageCount() == 0) return;
    OpenGameMessageDialog(PopQueuedMessage());
}

void AddChatHistory(const char* text, int colour) {
    ChatHistory& h = g_chatHistory;
    // When full, entry 249 is freed and count drops to 249; the shift below then moves entries
    // 0..248 up by one and leaves entry 0 free.
    if (h.count >= kChatHistorySize) {
        h.entries[kChatHistorySize - 1].text.reset();
        h.count = kChatHistorySize - 1;
    }
    for (int i = h.count; i > 0; --i)
        h.entries[static_cast<size_t>(i)] = std::move(h.entries[static_cast<size_t>(i - 1)]);
    const size_t n = std::strlen(text);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), text, n + 1);
    h.entries[0] = ChatHistoryEntry{std::move(copy), colour};
    ++h.count;
}

void ReplayChatHistory() {
    if (g_textWindow == nullptr) return;
    for (int i = g_chatHistory.count - 1; i >= 0; --i) {
        const ChatHistoryEntry& e = g_chatHistory.entries[static_cast<size_t>(i)];
        g_textWindow->AddTextQuiet(e.text.get(), e.colour);
    }
}

void ClearChatHistory() {
    for (auto& e : g_chatHistory.entries) e = ChatHistoryEntry{};
    g_chatHistory.count = 0;
}

void ClearMessageQueue() {
    g_messageQueue.count = 0;
    g_messageQueue.oldest = 0;
}

void PushQueuedMessage(const char* text) {
    MessageQueue& q = g_messageQueue;
    if (q.count >= kMessageQueueSlots) return;
    // First free slot, wrapping round: with oldest 18 and count 5 it is slot 3. A full ring drops
    // the new text, and a text over 299 characters is cut.
    auto& slot = q.slots[static_cast<size_t>((q.oldest + q.count) % kMessageQueueSlots)];
    std::strncpy(slot.data(), text, slot.size() - 1);
    slot.back() = '\0';
    ++q.count;
}

int GetQueuedMessageCount() { return g_messageQueue.count; }

const char* PopQueuedMessage() {
    MessageQueue& q = g_messageQueue;
    if (q.count <= 0) return nullptr;
    const char* text = q.slots[static_cast<size_t>(q.oldest)].data();
    q.oldest = (q.oldest + 1) % kMessageQueueSlots;
    --q.count;
    return text;
}

// A chat screen empties the whole queue in colour 255, as the queue holds no colours; elsewhere
// one dialog takes the oldest text and the rest stay queued.
void FlushQueuedMessages() {
    while (GetQueuedMessageCount() > 0) {
        if (IsChatScreen(g_currentScreen)) {
            ShowChatLine(PopQueuedMessage(), 255);
        } else if (CanOpenMessageDialog()) {
            OpenGameMessageDialog(PopQueuedMessage());
            return;
        } else {
            return;
        }
    }
}

void MessageDialogButton(int which) {
    // The old dialog has to go first, because OpenGameMessageDialog queues the text again while
    // one is up.
    CloseMessageDialog();
    if (which == 0) ShowNextQueuedMessage();
    ShowMouseCursor(1);
}

void CreateChatBox(int left, int right, int top, int bottom) {
    DeleteChatBox();
    g_textWindow = new TextWindow(left, right, top, bottom);
    ReplayChatHistory();
}

void DeleteChatBox() {
    TextWindow* window = g_textWindow;
    // Cleared before the window is destroyed, so that g_textWindow does not point at a window
    // being deleted.
    g_textWindow = nullptr;
    DeleteTextWindow(window);
}

void DrawChatBox() {
    if (g_textWindow) g_textWindow->Draw();
}
