#pragma once
// The conversation screen (screen 24): a script opens it with a portrait and a name, writes
// text into the right-hand panel, asks a question with two or three answer buttons or waits for
// CONTINUE; each wait suspends the script and the player's click resumes it. When the script
// ends, the screen returns to the one it was opened from.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern int32_t g_npcPortrait;
extern std::array<char, 100> g_npcName;
extern std::array<char, 100> g_npcQuestion;
extern std::array<std::array<char, 100>, 3> g_npcAnswers;
extern int32_t g_npcAnswerCount;
extern int32_t g_npcButtonWidth;
// 0 nothing to click, 1 answer buttons shown, 2 CONTINUE shown.
extern int32_t g_npcMode;
// Lines written since the panel was last cleared.
extern int32_t g_npcLine;
// The answer picked in the last choice: 0..2, -1 while the click missed every answer.
extern int32_t g_dialogueChoice;

// Text panel layout.
inline constexpr int kNpcTextX = 322;
inline constexpr int kNpcLineOrigin = 50;
inline constexpr int kNpcLineHeight = 20;
inline constexpr int kNpcWrapWidth = 287;
inline constexpr int kNpcPanelBottom = 294;
// Lines that fit above the panel's bottom edge; more scroll the panel by whole lines.
inline constexpr int kNpcVisibleLines = (kNpcPanelBottom - kNpcLineOrigin) / kNpcLineHeight;

void SetNpcPortrait(int number);
void SetNpcName(const char* text);
void BeginNpcChoice(int count);
void SetNpcChoiceText(const char* text, int slot);
void ShowNpcText(const char* text);
void ShowNpcChoice();
void ShowNpcContinue();
void ClearNpcTextPanel();
const char* GetNpcPortraitFile();
void ResumeNpcScript();
// Opcode 234: a new speaker. Opens screen 24, or redraws it for the new speaker when it is up.
void OpenNpcConversation(int portrait, uint32_t nameString);
// The one way a conversation ends: back to the screen it was opened from (when it is up).
void CloseNpcConversation();

// One line of the wrap: characters [start, start + count) of the text, then a hyphen or not.
struct NpcLine {
    int start;
    int count;
    bool hyphen;
};
// The word wrap of the panel with the given character widths.
std::vector<NpcLine> WrapNpcText(const char* text, int maxWidth,
                                 const std::function<int(char)>& charWidth);
// The lines the panel shows now, oldest first (at most kNpcVisibleLines).
const std::vector<std::string>& NpcPanelLines();
