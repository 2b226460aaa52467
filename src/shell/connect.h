#pragma once
// The start-up dialogs: Connect As, the connecting dialog with its steps and the login, and the
// small window of the map file conversion.

#include <array>
#include <cstdint>

#include "platform/dialogs/dialogs.h"
#include "platform/net/winsock.h"
#include "platform/win/win.h"

extern HWND g_connectDialog;
extern int32_t g_progressMode;
extern HWND g_progressBar;
extern int32_t g_connectStep;
extern HANDLE g_hostLookupTask;
extern std::array<char, 1024> g_hostEntryBuffer;

// Control ids of the dialogs.
inline constexpr int IDC_LOGIN_ID = 101;
inline constexpr int IDC_PASSWORD = 102;
inline constexpr int IDC_SAVE_PASSWORD = 1001;
inline constexpr int IDC_AUTO_UPDATE = 1002;
inline constexpr int IDC_WORLD_PROPERTIES = 1004;
inline constexpr int IDC_UPDATE_NOW = 1005;
inline constexpr int IDC_STEP_TEXT = 101;
inline constexpr int IDC_STEP_CAPTION = 1005;
inline constexpr int IDC_PROGRESS = 1003;

// The private notices of the connecting dialog.
inline constexpr UINT WM_HOST_LOOKUP_DONE = WM_USER + 1;
inline constexpr UINT WM_CONNECT_EVENT = WM_USER + 2;
inline constexpr UINT WM_LOGIN_SOCKET_EVENT = WM_USER + 3;

extern const DialogTemplate kConnectAsTemplate;
extern const DialogTemplate kConnectingTemplate;

void RunConnectDialog();
void RunConnectingDialog();
int ConnectStep(HWND dialog);
void ConnectError(HWND dialog, const char* text);
INT_PTR ConnectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void PumpMessages();

// The text of a refused login.
const char* LoginRefusalText(int result);
// The text shown before a step (1 to 11).
const char* ConnectStepText(int step);

// World Properties: the modal two-page sheet.
void ShowWorldProperties(HWND owner);
INT_PTR WorldAddressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SoundPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
extern const DialogTemplate kWorldAddressPageTemplate;
extern const DialogTemplate kSoundPageTemplate;
