#pragma once
// The small window that shows the progress of the map file conversion at start, before the game
// window exists.

#include "platform/dialogs/dialogs.h"
#include "world/files/map_store.h"

inline constexpr int IDC_UPDATER_HEADER = 1007;
inline constexpr int IDC_UPDATER_LINE1 = 1008; // lines 1 to 4 are 1008 to 1011

extern const DialogTemplate kMapUpdaterTemplate;
// The window while it is up. It is not the connecting dialog: a fatal text of the conversion
// ends the start with that text (WinMain shows it), it is not a failed connecting step.
extern HWND g_mapUpdaterWindow;

void ShowMapUpdaterDialog();
// Line 0 is the header text, 1 to 4 the status lines.
void SetMapUpdaterLine(int line, const char* text);
void ShutMapUpdaterDialog();
// The three, for the map file's conversion at start.
inline constexpr MapUpdaterProgress kMapUpdaterWindow{ShowMapUpdaterDialog, SetMapUpdaterLine,
                                                      ShutMapUpdaterDialog};
INT_PTR MapUpdaterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
