#pragma once
// The running client without the start's dialogs and opening, for scenarios that drive it
// against a scripted host on the headless back end: the game window as the start makes it (the
// link's part is link/client_link.h).

#include "link/client_link.h"
#include "platform/kit/fg.h"
#include "shell/main_window.h"
#include "shell/winmain.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "world/dungeon/dungeon_view.h"

namespace clienttest {

// The game window with the graphics kit, the start's tile set, fonts and dialog description,
// active and shown.
inline HWND OpenGameWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = "Morvandel";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0,
                                 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    if (!window) return nullptr;
    g_mainWindow = window;
    ShowWindow(window, SW_SHOW);
    fg_vbinit();
    g_screenBuffer = fg_vballoc(640, 480);
    fg_vbopen(g_screenBuffer);
    fg_setclip(0, 639, 0, 479);
    Load3DTileSet(-1);
    InitFontsAndTooltips();
    SetDefaultDialogDesc();
    g_initDone = 1;
    g_appActive = 1;
    g_screenShown = 1;
    return window;
}

} // namespace clienttest
