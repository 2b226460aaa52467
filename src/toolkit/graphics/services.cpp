/*
 * Passes the graphics toolkit's calls on to the shell and the chat entry; the first quit text
 * given stays.
 */
#include "toolkit/graphics/services.h"

#include "shell/forward.h"
#include "shell/quit.h"
#include "shell/winmain.h"

void GraphicsQuit(const char* text) {
    if (text && g_exitMessage == nullptr) g_exitMessage = text;
    QuitGame();
}

bool GraphicsExitMessageSet() { return g_exitMessage != nullptr; }
bool GraphicsChatEntryOpen() { return fwd::ChatEntryOpen(); }
bool GraphicsAppActive() { return g_appActive != 0; }
