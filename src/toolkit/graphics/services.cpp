#include "toolkit/graphics/services.h"

#include <string>

namespace {
std::string g_pendingExit;
} // namespace

void GraphicsQuit(const char* text) {
    if (text && g_pendingExit.empty()) g_pendingExit = text;
}

bool GraphicsExitMessageSet() { return !g_pendingExit.empty(); }
bool GraphicsChatEntryOpen() { return false; }
bool GraphicsAppActive() { return true; }
