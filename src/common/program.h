#pragma once
// What every layer of the client may call or read: the orderly end of the program with its exit
// text, the screen switch, the game window and its private messages, the program's flags and
// the settings values that code below the shell reads.
//
// The shell puts in what QuitGame, SaveMapIfInDungeon, SwitchScreen and DrawScreen do at start
// (SetProgramCalls); until then QuitGame only counts and the others do nothing, which is what a
// unit test of a lower layer sees.

#include <cstdint>

#include "platform/win/win.h"

// ---- The orderly end ------------------------------------------------------------------------
// The text shown after the window is gone; null when none was set.
extern const char* g_exitMessage;
// How often QuitGame ran (tests look at it).
extern int g_quitGameCount;

void QuitGame();
// Sets g_exitMessage (overwriting an earlier text) and quits.
void QuitGameWith(const char* text);
// Sets g_exitMessage only when none is set yet, then quits.
void QuitGameIfFirst(const char* text);
// Saves the explored map when the current screen is the dungeon or the battle, or the equipment
// screen entered from one of them. The link calls it before a fatal parse error.
void SaveMapIfInDungeon();

// ---- Screens --------------------------------------------------------------------------------
// The change of the current screen (fade out, draw, fade in, flush the input).
void SwitchScreen(int screen);
// A screen's background and fixed content into the buffer (the tavern draws its picture so).
void DrawScreen(int screen);

struct ProgramCalls {
    void (*quitGame)() = nullptr;
    void (*saveMapIfInDungeon)() = nullptr;
    void (*switchScreen)(int screen) = nullptr;
    void (*drawScreen)(int screen) = nullptr;
};
void SetProgramCalls(const ProgramCalls& calls);

// ---- The game window ------------------------------------------------------------------------
// Null until it exists.
extern HWND g_mainWindow;

// Its private messages.
inline constexpr UINT WM_WORLD_SOCKET = WM_USER + 3;
// Sent (not posted) by the tavern's host handlers: the pending switch is granted or refused.
inline constexpr UINT WM_TAVERN_GRANTED = WM_USER + 4;
inline constexpr UINT WM_TAVERN_REFUSED = WM_USER + 5;
// Posted by the text prompt when Enter closes it.
inline constexpr UINT WM_TEXT_PROMPT_DONE = WM_USER + 6;
// Posted by a message dialog's buttons and by Enter while one is open: 0 OK, 1 the other close.
inline constexpr UINT WM_MESSAGE_DIALOG_BUTTON = WM_USER + 10;

// ---- The program's flags --------------------------------------------------------------------
extern int32_t g_initDone;
extern int32_t g_appActive;
extern int32_t g_screenShown;
// The idle loop runs the per-frame work.
extern int32_t g_frameWorkOn;
// A screen switch asked of the host (entering a tavern) waits for its answer; meanwhile clicks
// and hover updates are ignored.
extern int32_t g_pendingScreenSwitch;
extern int32_t g_pendingScreen;
extern int32_t g_inputBlocked;

// The pop-ups of the subsystems that the toolkit's message routing and chat look at.
extern int32_t g_purchaseListOpen;
extern int32_t g_spellShopOpen;
extern int32_t g_songMenuOpen;
// Where typed chat lines go on the arena screen: 1 Ice, 2 Air, 3 Fire, anything else everybody.
extern int32_t g_messageTarget;

// ---- Settings values read below the shell (the shell loads and saves them) -------------------
extern int32_t g_enableSound;
extern int32_t g_enableMusic;
extern int32_t g_enableAudio16;
