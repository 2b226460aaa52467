#pragma once
// The chat entry: a framed pop-up in the upper left in which the player writes a line; Enter
// sends it to the host (to the own team in the arena) and echoes it into the chat box.

#include <array>
#include <cstdint>

// The open flag is g_chatEntryOpen (toolkit/graphics/screen.h): the blit list reads it too.
extern std::array<char, 250> g_chatInput;
extern int32_t g_chatInputLength;
extern int32_t g_chatEntryHidden;

constexpr int kChatInputMax = 238;
// The field's printable rows: eight pixels apart from row 76 down to row 132.
constexpr int kChatEntryRows = 8;
constexpr int kChatWrapWidth = 172;

// Saved area of the entry: 201 x 91 with its lower-left corner at (61, 144).
constexpr int kChatBoxLeft = 61, kChatBoxBottom = 144, kChatBoxWidth = 201, kChatBoxHeight = 91;

void OpenChatEntry(int ch, int keepText);
void ChatEntryKey(int ch);
void CloseChatEntry();
void BlinkChatCaret();
void ShowChatCaret();
void HideChatEntry();
void RestoreChatEntry();
bool ChatEntryIsOpen();
// Refills the field with the input, lays it out and copies the entry to the display (restoring
// it first when hidden, hiding it again afterwards).
void RedrawChatEntry();

// Prints text into the field wrapped to 172 pixels; returns the number of rows it takes.
int LayoutChatEntryText(const char* text);
// The same layout without printing: the rows the text would take.
int CountChatEntryRows(const char* text);

// Arena team echo: the message target 1 Ice, 2 Air, 3 Fire, others everybody. Writes the echo
// format ("To Air> %s", or null for the plain line) and returns the team byte.
uint8_t ArenaChatTarget(int target, const char** echoFormat);
