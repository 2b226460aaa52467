#pragma once
// The usual way to tell the player something during play: every text is kept in the chat history
// and shown in the chat box, a message dialog or the waiting queue, by screen.

#include <array>
#include <cstdint>
#include <memory>

void ShowGameMessage(const char* text, int colour);
// A line for the chat box of a chat screen; nothing elsewhere.
void ShowChatLine(const char* text, int colour);
// Screens with a chat box in g_textWindow.
bool IsChatScreen(int screen);

// Where ShowGameMessage sends a text in the present state (the history takes it in every case).
enum class MessageRoute { HistoryOnly, Queue, ChatBox, Dialog };
MessageRoute RouteGameMessage();
// No chat entry, spell shop, purchase list or dialog is up and the screen is not the pigeon coop.
bool CanOpenMessageDialog();
// Hides the cursor, opens the message dialog with text, draws and shows it.
void OpenGameMessageDialog(const char* text);
// Opens the oldest queued text in a message dialog when one is queued (after a dialog closed).
void ShowNextQueuedMessage();
// The window's answer to a message dialog's button: OK (0) deletes the dialog and opens the next
// waiting text; the other close (1) leaves them waiting.
void MessageDialogButton(int which);

// The chat box of a screen, g_textWindow: a new one holds the conversation so far, so that it
// survives the screen change; deleting and drawing do nothing when there is none.
void CreateChatBox(int left, int right, int top, int bottom);
void DeleteChatBox();
void DrawChatBox();

// The chat history: 250 lines, entry 0 the newest; each text is a copy the history owns.
constexpr int kChatHistorySize = 250;
struct ChatHistoryEntry {
    std::unique_ptr<char[]> text;
    int32_t colour;
};
struct ChatHistory {
    int32_t count = 0;
    std::array<ChatHistoryEntry, kChatHistorySize> entries{};
};
extern ChatHistory g_chatHistory;
void AddChatHistory(const char* text, int colour);
// Writes the history, oldest first, into the new chat box without drawing it.
void ReplayChatHistory();
void ClearChatHistory();

// Texts that could not be shown yet: a ring of 20 slots of 300 bytes; only the text is kept.
constexpr int kMessageQueueSlots = 20;
constexpr int kMessageQueueText = 300;
struct MessageQueue {
    std::array<std::array<char, kMessageQueueText>, kMessageQueueSlots> slots{};
    int32_t count = 0;
    int32_t oldest = 0;
};
extern MessageQueue g_messageQueue;
void ClearMessageQueue();
void PushQueuedMessage(const char* text);
int GetQueuedMessageCount();
// The oldest queued text, or null; valid until its slot is reused.
const char* PopQueuedMessage();
// The application is active again: show what waited, as far as the screen allows.
void FlushQueuedMessages();
