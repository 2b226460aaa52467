/*
 * Shows start-up progress in a dialog of five text controls, driven by Show, then any number of
 * Set calls, then Shut. No message loop runs for it elsewhere in this code, so Show and Set pump
 * messages themselves to let it paint.
 */
#include "shell/map_updater_window.h"

#include "shell/connect.h"
#include "shell/winmain.h"

namespace {

const ControlTemplate kMapUpdaterControls[] = {
    {ControlKind::Static, IDC_UPDATER_HEADER,
     "Please Stand By.  Verifying Map File Integrity and Updating Map File Version.", 10, 10, 311,
     20},
    {ControlKind::Static, IDC_UPDATER_LINE1, ".", 10, 40, 311, 12},
    {ControlKind::Static, IDC_UPDATER_LINE1 + 1, ".", 10, 58, 311, 12},
    {ControlKind::Static, IDC_UPDATER_LINE1 + 2, ".", 10, 76, 311, 12},
    {ControlKind::Static, IDC_UPDATER_LINE1 + 3, ".", 10, 94, 311, 12},
};

} // namespace

HWND g_mapUpdaterWindow = nullptr;

const DialogTemplate kMapUpdaterTemplate{"IDD_DIALOG2", "Morvandel Maintenance Updater", 331, 135,
                                         kMapUpdaterControls};

// FALSE leaves each message to the default dialog handling.
INT_PTR MapUpdaterDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void ShowMapUpdaterDialog() {
    g_mapUpdaterWindow =
        CreateDialogParam(g_instance, kMapUpdaterTemplate, nullptr, MapUpdaterDlgProc, 0);
    // A show command of 0 would hide the window, so SW_SHOW replaces it.
    if (g_mapUpdaterWindow) ShowWindow(g_mapUpdaterWindow, g_showCommand ? g_showCommand : SW_SHOW);
    PumpMessages();
}

void SetMapUpdaterLine(int line, const char* text) {
    if (g_mapUpdaterWindow && line >= 0 && line <= 4)
        SetDlgItemText(g_mapUpdaterWindow,
                       line == 0 ? IDC_UPDATER_HEADER : IDC_UPDATER_LINE1 + line - 1, text);
    PumpMessages();
}

void ShutMapUpdaterDialog() {
    if (g_mapUpdaterWindow && IsWindow(g_mapUpdaterWindow)) EndDialog(g_mapUpdaterWindow, 0);
    g_mapUpdaterWindow = nullptr;
}
