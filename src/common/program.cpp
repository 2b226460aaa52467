/*
 * Holds program-wide flags and forwards quitting, map saving and screen changes to functions
 * installed through SetProgramCalls. A call whose pointer is null is skipped.
 */
#include "common/program.h"

const char* g_exitMessage = nullptr;
int g_quitGameCount = 0;
HWND g_mainWindow = nullptr;

int32_t g_initDone = 0;
int32_t g_appActive = 0;
int32_t g_screenShown = 0;
int32_t g_frameWorkOn = 0;
int32_t g_pendingScreenSwitch = 0;
int32_t g_pendingScreen = 0;
int32_t g_inputBlocked = 0;

int32_t g_purchaseListOpen = 0;
int32_t g_spellShopOpen = 0;
int32_t g_songMenuOpen = 0;
int32_t g_messageTarget = 0;

int32_t g_enableSound = 0;
int32_t g_enableMusic = 0;
int32_t g_enableAudio16 = 0;

namespace {
ProgramCalls g_calls;
} // namespace

// Replaces the whole set, so a member left null in the new one switches that call off.
void SetProgramCalls(const ProgramCalls& calls) { g_calls = calls; }

void QuitGame() {
    ++g_quitGameCount;
    if (g_calls.quitGame) g_calls.quitGame();
}

void QuitGameWith(const char* text) {
    g_exitMessage = text;
    QuitGame();
}

void QuitGameIfFirst(const char* text) {
    // Keeps the pointer, not a copy, so the text must outlive the shutdown. A later failure cannot
    // hide the first one's text.
    if (g_exitMessage == nullptr) g_exitMessage = text;
    QuitGame();
}

void SaveMapIfInDungeon() {
    if (g_calls.saveMapIfInDungeon) g_calls.saveMapIfInDungeon();
}

void SwitchScreen(int screen) {
    if (g_calls.switchScreen) g_calls.switchScreen(screen);
}

void DrawScreen(int screen) {
    if (g_calls.drawScreen) g_calls.drawScreen(screen);
}
