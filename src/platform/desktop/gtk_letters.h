#pragma once
// The desktop's side of the letter windows: the rich edit and edit controls as GTK text views
// and entries over the game image, the common dialogs as GTK dialogs, and printing through GTK.

#include <functional>

#include "platform/kit/display.h"
#include "platform/win/win.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;

namespace desktop {

// The game window the controls sit on. Set when the window is made, cleared when it goes.
struct GameSurface {
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    GtkWidget* area = nullptr;
    HWND hwnd = nullptr;
    std::function<kit::ViewMapping()> mapping;
};
void SetGameSurface(const GameSurface* surface);
// Installs the control view, the common dialogs and the printers of the desktop.
void InstallLetterViews();
// A control of the game window was shown or hidden.
void ShowControlView(HWND control, bool visible);
// Runs a modal GTK loop: while body runs, the client's queued messages are dispatched (not the
// per-frame work), as in the message boxes (gtk_backend.cpp).
void RunModal(const std::function<void()>& body);
// Writes what a window shows, its children included, as a binary PPM.
bool SaveGdkWindow(GdkWindow* window, const char* path);

} // namespace desktop
