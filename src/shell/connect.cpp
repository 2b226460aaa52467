/*
 * Runs the two start-up dialogs: one collects the login fields, the other works through eleven
 * numbered steps that load the game module, open a socket, look up the host, connect and log in.
 * Both share ConnectDlgProc, which g_progressMode splits in two. Steps that must wait set
 * g_connectPending; a window message later stores g_connectResult and clears the flag, and the
 * following step judges that result. Failures go through ConnectError, which ends in the same
 * state as a cancel, with g_quitRequested set. Success leaves that flag alone and hands on an
 * open, logged-in socket.
 */
#include "shell/connect.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/login_state.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/winmain.h"
#include "world/files/game_module.h"

// The dialog now running, or null once it has ended. The connecting loop stops when it finds this
// null.
HWND g_connectDialog = nullptr;
// 0 for Connect As, 1 for the connecting dialog. It must be set before the dialog is created,
// because WM_INITDIALOG arrives during creation and already depends on it.
int32_t g_progressMode = 0;
HWND g_progressBar = nullptr;
// Number of the step begun last, 0 before the first. ConnectError also reads it to decide whether
// Winsock has to be shut down.
int32_t g_connectStep = 0;
HANDLE g_hostLookupTask = nullptr;
// Winsock fills this after the lookup call has returned, so it has to outlive ConnectStep. Step 7
// reads it.
std::array<char, 1024> g_hostEntryBuffer{};

namespace {

constexpr uint16_t kWorldPort = 5000;
constexpr const char* kWebSite = "www.morvandel.net";

// Filled by step 7 from the lookup and used by step 8 to connect.
uint32_t g_worldAddressIpv4 = 0;
uint16_t g_worldPortUsed = 0;

const ControlTemplate kConnectAsControls[] = {
    {ControlKind::Picture, 118, "", 7, 7, 60, 40},
    {ControlKind::Static, -1, "Quorvex Software", 74, 18, 150, 12},
    {ControlKind::Separator, -1, "", 7, 52, 222, 1},
    {ControlKind::Static, -1, "&Login ID:", 14, 62, 60, 10},
    {ControlKind::Edit, IDC_LOGIN_ID, "", 80, 60, 140, 12},
    {ControlKind::Static, -1, "&Password:", 14, 79, 60, 10},
    {ControlKind::Password, IDC_PASSWORD, "", 80, 77, 140, 12},
    {ControlKind::Separator, -1, "", 7, 95, 222, 1},
    {ControlKind::CheckBox, IDC_SAVE_PASSWORD, "&Save Password", 14, 101, 200, 10},
    {ControlKind::CheckBox, IDC_AUTO_UPDATE, "&Automatically Check For Updates", 14, 113, 200, 10},
    {ControlKind::Separator, -1, "", 7, 128, 222, 1},
    {ControlKind::Button, IDC_WORLD_PROPERTIES, "&World Properties", 7, 134, 108, 14},
    {ControlKind::Button, IDC_UPDATE_NOW, "&Update Morvandel Now", 121, 134, 108, 14},
    {ControlKind::DefaultButton, IDOK, "Connect", 67, 152, 50, 14},
    {ControlKind::Button, IDCANCEL, "Cancel", 121, 152, 50, 14},
};

// Some ids here have the same numbers as in the Connect As dialog: 101 is the login field there
// and the step text here, and 1005 is the update button there and the caption here. The dialog
// procedure must therefore check g_progressMode before it looks at an id.
const ControlTemplate kConnectingControls[] = {
    {ControlKind::Picture, 103, "", 7, 6, 201, 94},
    {ControlKind::Button, IDCANCEL, "Cancel Connection", 215, 6, 73, 14},
    {ControlKind::Static, IDC_STEP_CAPTION, "", 7, 106, 281, 10},
    {ControlKind::ReadOnlyEdit, IDC_STEP_TEXT, "", 7, 118, 281, 14},
    {ControlKind::Progress, IDC_PROGRESS, "", 7, 140, 281, 12},
};

// Indexed by step number. Entry 0 is a filler so that step 1 can use index 1.
constexpr std::array<const char*, 12> kStepTexts{
    "",
    "Loading Resources",
    "Checking Resource Versions",
    "Verifying Resource Integrity ",
    "Preloading Engine",
    "Loading Winsock.dll",
    "Resolving Morvandel Host Address",
    "Initializing VQLink Protocol",
    "Allocating Connection Socket",
    "Binding VQLink to Socket",
    "Logging into Morvandel",
    "Entering Morvandel",
};

std::string g_errorText; // the last composed error, kept alive while its box is up

std::string AddressHint() { return std::string(" (try ") + kDefaultWorldAddress + ")"; }

// Copies one field into a fixed array that always stays zero-terminated. The array is cleared
// first, so no tail of a longer earlier entry remains, and at most N - 1 characters are copied:
// with N = 16, a 19-character entry would keep 15.
template <size_t N>
void ReadField(HWND dialog, int id, std::array<char, N>& out) {
    // At most 19 characters, as the login fields always allowed.
    std::array<char, 20> buffer{};
    GetDlgItemText(dialog, id, buffer.data(), static_cast<int>(buffer.size()));
    out.fill(0);
    std::memcpy(out.data(), buffer.data(), std::min(N - 1, std::strlen(buffer.data())));
}

// Takes what the player entered, before the dialog goes away.
void ReadConnectFields(HWND dialog) {
    ReadField(dialog, IDC_LOGIN_ID, g_loginId);
    ReadField(dialog, IDC_PASSWORD, g_password);
    g_savePassword = IsDlgButtonChecked(dialog, IDC_SAVE_PASSWORD) == BST_CHECKED ? 1 : 0;
    g_autoUpdate = IsDlgButtonChecked(dialog, IDC_AUTO_UPDATE) == BST_CHECKED ? 1 : 0;
}

void SaveConnectFields() {
    SaveLoginSettings(HKEY_LOCAL_MACHINE);
    SaveLoginSettings(HKEY_CURRENT_USER);
}

// Ends either dialog. The global is cleared only if it still refers to this one, so a different
// dialog's handle is not lost. Timer 1 belongs to the connecting dialog; for Connect As there is
// none to kill and the call has no effect.
void EndStartDialog(HWND dialog) {
    if (g_connectDialog == dialog) g_connectDialog = nullptr;
    KillTimer(dialog, 1);
    EndDialog(dialog, 0);
}

// g_quitRequested is what tells a cancel from a normal end, since OK posts a quit message too.
void Cancel(HWND dialog) {
    g_loginAnswerOnly = 0;
    g_quitRequested = 1;
    EndStartDialog(dialog);
    PostQuitMessage(0);
}

} // namespace

const DialogTemplate kConnectAsTemplate{"CONNECTDLG", "Morvandel Connect As", 236, 170,
                                        kConnectAsControls};
const DialogTemplate kConnectingTemplate{"TESTDIAL", "Creating Morvandel Gateway", 295, 173,
                                         kConnectingControls};

// A step outside 1 to 11 gives an empty string, never null.
const char* ConnectStepText(int step) {
    return step >= 1 && step <= 11 ? kStepTexts[static_cast<size_t>(step)] : "";
}

// The result points into a static string that the next call overwrites, so a caller must use or
// copy it before then; ConnectError copies it. Codes without a case share the default text, where
// 5 is shown as error code 12 and any other, such as 6, as 14.
const char* LoginRefusalText(int result) {
    static std::string text;
    switch (result) {
    case 2:
        text = std::string("Your account and password do not match. Please verify your account "
                           "information. To register a login ID, visit ") +
               kWebSite + ". For help, write to " + kSupportAddress + ".";
        break;
    case 3:
        text = std::string("Your account has suspended. Please contact ") + kSupportAddress +
               " for more information.";
        break;
    case 4: text = "Sorry but the host says you suck. Please go away..."; break;
    case 7:
        text = std::string("This version of the Morvandel software is no longer supported. To "
                           "update to the latest version, click the 'UPDATE MORVANDEL NOW' button "
                           "on the Start Up Dialog. For help, write to ") +
               kSupportAddress + " or visit " + kWebSite + ".";
        break;
    default:
        text = std::string("Something strange and unexpected occured during your logon. Please "
                           "try again. If this keeps happening, write to ") +
               kSupportAddress + " (error code " + (result == 5 ? "12" : "14") + ").";
        break;
    }
    return text.c_str();
}

// Returns when the dialog's handler posts a quit message, which GetMessage reports as 0 and
// thereby uses up. The caller learns from g_quitRequested whether to go on.
void RunConnectDialog() {
    g_progressMode = 0;
    g_connectDialog = CreateDialogParam(g_instance, kConnectAsTemplate, nullptr, ConnectDlgProc, 0);
    if (!g_connectDialog) return;
    SendMessage(g_connectDialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_smallIcon));
    SendMessage(g_connectDialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_bigIcon));
    SetWindowText(g_connectDialog, "Morvandel Connect As (Apr98 Ver. 1.9)");
    ShowWindow(g_connectDialog, g_showCommand);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // IsDialogMessage handles keys such as Tab, Enter and Escape. A message it has processed
        // must not be dispatched a second time.
        if (g_connectDialog && IsDialogMessage(g_connectDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    g_connectDialog = nullptr;
}

// Alternates between messages and steps: waiting messages are handled first, and a step runs when
// the queue is empty. This keeps the cancel button working between steps.
void RunConnectingDialog() {
    g_progressMode = 1;
    g_connectStep = 0;
    g_connectPending = 0;
    HWND dialog = CreateDialogParam(g_instance, kConnectingTemplate, nullptr, ConnectDlgProc, 0);
    g_connectDialog = dialog;
    if (!dialog) {
        // Without a dialog no step can run, so this counts as a quit.
        g_quitRequested = 1;
        return;
    }
    // The timer's handler does nothing. Its messages wake WaitMessage about every 100 ms, so the
    // loop gets to look at its conditions again even when nothing else arrives.
    SetTimer(dialog, 1, 100, nullptr);
    SendMessage(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_smallIcon));
    SendMessage(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_bigIcon));
    SetWindowText(dialog, "Creating Morvandel Gateway (Apr98 Ver. 1.9)");
    ShowWindow(dialog, g_showCommand);
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessage returns WM_QUIT like any other message, unlike GetMessage, so the loop
            // has to test for it.
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (!g_connectDialog) break;
        // A step that waits for a notice has nothing to do until a message comes.
        if (g_connectPending) {
            // Sleeps until a message arrives. Without this the loop would spin at full speed
            // during the lookup, the connect and the login.
            WaitMessage();
            continue;
        }
        if (!ConnectStep(g_connectDialog)) break;
    }
    g_connectDialog = nullptr;
}

// Shows the text, then ends the start-up as a cancel would. The text is copied first, so it may
// come from a temporary or from the static string of LoginRefusalText; null becomes an empty text.
void ConnectError(HWND dialog, const char* text) {
    g_errorText = text ? text : "";
    // From step 6 on, WSAStartup has succeeded and needs its matching cleanup. A failure inside
    // step 5 is not covered here, so that step cleans up itself where necessary.
    if (g_connectStep > 5) WSACleanup();
    MessageBox(dialog, g_errorText.c_str(), "Error...", MB_OK | MB_ICONSTOP);
    if (dialog && IsWindow(dialog)) {
        // Acts as a press of Cancel. SendMessage returns after the handler has run, so the dialog
        // has been ended and the quit posted by then.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    } else {
        g_quitRequested = 1;
        PostQuitMessage(0);
    }
}

// Runs the next step and returns 1 to keep the loop going or 0 when the login is complete. Errors
// also return 1, because the loop is then stopped by the quit message that ConnectError caused.
// Steps without a case just advance the text and the bar.
int ConnectStep(HWND dialog) {
    if (g_connectPending) return 1;
    SendMessage(g_progressBar, PBM_STEPIT, 0, 0);
    // The text is for the step about to begin, hence the + 1 ahead of the increment: the first
    // call finds 0 and shows text 1.
    SetDlgItemText(dialog, IDC_STEP_TEXT, ConnectStepText(g_connectStep + 1));
    ++g_connectStep;

    switch (g_connectStep) {
    case 2:
        if (!LoadGameModule("STARTER.VDM")) {
            g_gameModuleLoaded = 0;
            // A loader that quit has had its text reported through QuitGame already.
            if (!g_quitRequested)
                ConnectError(dialog, g_exitMessage ? g_exitMessage : "Could not load STARTER.VDM.");
            // The text has been shown by now, so it is cleared and cannot be reported again later.
            g_exitMessage = nullptr;
            return 1;
        }
        break;
    case 5: {
        WSADATA data;
        if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
            ConnectError(dialog, "Could not initialize Winsock Driver.");
            return 1;
        }
        g_worldSocket = WsSocket();
        if (g_worldSocket == INVALID_SOCKET) {
            // g_connectStep is still 5 here, so ConnectError will not do this cleanup. When
            // WSAStartup itself failed there is nothing to clean up, and the branch above leaves
            // it out.
            WSACleanup();
            ConnectError(dialog, "Could not obtain socket assignment.");
            return 1;
        }
        break;
    }
    case 6:
        // Set before the request is made. The answer comes as WM_HOST_LOOKUP_DONE, which clears it
        // and lets step 7 run.
        g_connectPending = 1;
        if (g_worldAddress[0] == 0) {
            const std::string text =
                "World Address need to be specified in World Properties." + AddressHint();
            ConnectError(dialog, text.c_str());
            return 1;
        }
        g_hostEntryBuffer.fill(0);
        g_hostLookupTask = WSAAsyncGetHostByName(dialog, WM_HOST_LOOKUP_DONE, g_worldAddress.data(),
                                                 g_hostEntryBuffer.data(),
                                                 static_cast<int>(g_hostEntryBuffer.size()));
        if (!g_hostLookupTask) {
            ConnectError(dialog, "Could not init Async Host Query call");
            return 1;
        }
        break;
    case 7: {
        WsHostEntry entry;
        std::memcpy(&entry, g_hostEntryBuffer.data(), sizeof entry);
        // Both tests are needed: the lookup can report an error, or succeed with an empty address
        // list, and entry.addresses[0] may be read only when neither is the case.
        if (g_connectResult != 0 || entry.addressCount == 0) {
            const std::string text = "Error resolving World Address, please verify that the World "
                                     "Address is entered properly in World Properties" +
                                     AddressHint() + ".";
            ConnectError(dialog, text.c_str());
            return 1;
        }
        g_worldAddressIpv4 = entry.addresses[0];
        g_worldPortUsed = kWorldPort;
        break;
    }
    case 8: {
        g_connectPending = 1;
        // WSAAsyncSelect also makes the socket non-blocking, so the connect below normally returns
        // at once with WSAEWOULDBLOCK. That is the ordinary case and leaves the flag set until a
        // notice comes.
        WSAAsyncSelect(g_worldSocket, dialog, WM_CONNECT_EVENT, FD_CONNECT | FD_CLOSE);
        const int r = WsConnect(g_worldSocket, g_worldAddressIpv4, g_worldPortUsed);
        // Connected at once: the result is recorded here and the wait cancelled. A notice that
        // comes after this finds g_connectPending at 0 and is ignored.
        if (r == 0) {
            g_connectResult = 0;
            g_connectPending = 0;
        } else if (const int error = WSAGetLastError(); error != WSAEWOULDBLOCK) {
            // Refused at once: no notice is worth waiting for.
            g_connectResult = error;
            g_connectPending = 0;
        }
        break;
    }
    case 9:
        // Stops the connect notices; the socket gets a different message for the login phase
        // below.
        WSAAsyncSelect(g_worldSocket, dialog, 0, 0);
        if (g_connectResult != 0) {
            ConnectError(dialog, "Winsock reports that it is unable to connect to the Morvandel "
                                 "server. Please verify that your internet connection is "
                                 "funtioning properly.");
            return 1;
        }
        // Set again for the login answer. Step 10 runs once the flag has been cleared and reads
        // g_connectResult: -1 for a closed socket, 0 for success, anything else for a refusal
        // code.
        g_connectPending = 1;
        g_loginAnswerOnly = 1;
        // The link must have its socket before MVDULogin uses it to send.
        g_link.SetSocket(g_worldSocket);
        MVDULogin(g_loginCharName.data(), g_loginId.data(), g_password.data());
        WSAAsyncSelect(g_worldSocket, dialog, WM_LOGIN_SOCKET_EVENT, kLinkSocketEvents);
        break;
    case 10:
        if (g_connectResult == -1) {
            ConnectError(dialog, "The Morvandel network socket closed unexectedly.");
            return 1;
        }
        if (g_connectResult != 0) {
            ConnectError(dialog, LoginRefusalText(g_connectResult));
            return 1;
        }
        break;
    default: break;
    }

    Sleep(100);
    // Step 11 is the last. The order matters: socket notices are detached from the dialog before
    // its window is destroyed, and the global is cleared so that nobody uses the dead handle. The
    // socket itself stays open.
    if (g_connectStep >= 11) {
        g_loginAnswerOnly = 0;
        KillTimer(dialog, 1);
        // The game window takes the socket's notices from here on.
        WSAAsyncSelect(g_worldSocket, nullptr, 0, 0);
        if (g_connectDialog == dialog) g_connectDialog = nullptr;
        DestroyWindow(dialog);
        return 0;
    }
    return 1;
}

// Serves both dialogs. The first half handles Connect As and always returns, so the notices below
// are handled only for the connecting dialog.
INT_PTR ConnectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_progressMode == 0) {
        switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, IDC_LOGIN_ID, g_loginId.data());
            SetDlgItemText(dialog, IDC_PASSWORD, g_password.data());
            // The limit of 19 matches the 20-byte buffer of ReadField, which needs one byte for
            // the terminator.
            SendDlgItemMessage(dialog, IDC_LOGIN_ID, EM_LIMITTEXT, 19, 0);
            SendDlgItemMessage(dialog, IDC_PASSWORD, EM_LIMITTEXT, 19, 0);
            CheckDlgButton(dialog, IDC_SAVE_PASSWORD, g_savePassword ? BST_CHECKED : 0);
            CheckDlgButton(dialog, IDC_AUTO_UPDATE, g_autoUpdate ? BST_CHECKED : 0);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
                ReadConnectFields(dialog);
                EndStartDialog(dialog);
                // Only marks the thread's queue for quitting; the handler carries on, so the
                // settings are still saved before the message loop ends.
                PostQuitMessage(0);
                SaveConnectFields();
                return TRUE;
            case IDCANCEL: Cancel(dialog); return TRUE;
            case IDC_WORLD_PROPERTIES: ShowWorldProperties(dialog); return TRUE;
            case IDC_UPDATE_NOW:
                ReadConnectFields(dialog);
                SaveConnectFields();
                SpawnUpdater();
                EndStartDialog(dialog);
                PostQuitMessage(0);
                // Unlike OK, this ends the program's start-up after the updater has been launched.
                // The flag is set in time because the loop cannot return before this handler does.
                g_quitRequested = 1;
                return TRUE;
            }
            return FALSE;
        }
        return FALSE;
    }

    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, IDC_STEP_CAPTION, "Initializing:");
        SetDlgItemText(dialog, IDC_STEP_TEXT, "Loading Resources...");
        g_progressBar = GetDlgItem(dialog, IDC_PROGRESS);
        // Range 0 to 11 with a step of 1 gives one notch for each connect step, so the bar is full
        // at step 11.
        SendMessage(g_progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 11));
        SendMessage(g_progressBar, PBM_SETSTEP, 1, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            Cancel(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_HOST_LOOKUP_DONE:
        // Answers are matched by task handle, so one from a different lookup is ignored, and a
        // null handle never matches.
        if (reinterpret_cast<HANDLE>(wParam) == g_hostLookupTask && g_hostLookupTask) {
            g_connectResult = WSAGETASYNCERROR(lParam);
            g_connectPending = 0;
        }
        return TRUE;
    case WM_CONNECT_EVENT:
        if (g_connectPending) {
            const WORD event = WSAGETSELECTEVENT(lParam);
            // FD_CONNECT carries Winsock's own error, 0 on success. A close becomes 1 and anything
            // else -1; step 9 treats each nonzero value as a failed connection.
            g_connectResult = event == FD_CONNECT ? WSAGETSELECTERROR(lParam)
                              : event == FD_CLOSE ? 1
                                                  : -1;
            g_connectPending = 0;
        }
        return TRUE;
    case WM_LOGIN_SOCKET_EVENT: {
        const WORD event = WSAGETSELECTEVENT(lParam);
        if (event == FD_READ) {
            g_link.Receive();
        } else if (event == FD_WRITE) {
            g_link.OnWritable();
        } else if (event == FD_CLOSE && g_connectPending) {
            g_connectResult = -1;
            g_connectPending = 0;
        }
        return TRUE;
    }
    case WM_TIMER: return TRUE;
    }
    return FALSE;
}

// Handles what is waiting and returns without blocking, for use inside longer work.
void PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessage has removed the quit message, so it is posted again with its exit code.
            // Otherwise the outer message loop would never see it and would keep running.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}
