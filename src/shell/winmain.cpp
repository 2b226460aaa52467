/*
 * Takes the program from launch to exit. A waiting new updater is installed first, then the
 * settings decide whether this start is handed to the updater instead. Otherwise resources are
 * opened, the connection dialogs run, and only then are the main window, drawing, sound and timer
 * set up and the opening shown. After that the message loop has control until the quit message,
 * and the teardown follows. The steps depend on each other through globals, such as the start
 * directory, the quit flag and the exit message, so their order matters.
 */
#include "shell/winmain.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sodium.h>

#include "common/screens.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "platform/dialogs/icons.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "platform/richedit/richedit.h"
#include "platform/settings/registry.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "shell/connect.h"
#include "shell/frame_work.h"
#include "shell/host_message_owners.h"
#include "shell/hover_pairs.h"
#include "shell/main_window.h"
#include "shell/map_updater_window.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"
#include "toolkit/util/util.h"
#include "town/chars/char_select.h"
#include "town/mail/mail.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"

HINSTANCE g_instance = nullptr;
int32_t g_showCommand = 0;
std::array<char, 261> g_startDirectory{};
HICON g_smallIcon = nullptr;
HICON g_bigIcon = nullptr;
HMODULE g_richEditLibrary = nullptr;
uint64_t g_messageLoopWaits = 0;
int32_t g_quitRequested = 0;
// Starts on and is cleared by LoadRegistrySettings when an existing settings key has automatic
// updates off. A first start, with no key yet, therefore goes to the updater.
int32_t g_updateCheck = 1;

namespace {

void StopBox(const char* text, const char* title) {
    MessageBox(nullptr, text, title, MB_OK | MB_ICONSTOP);
}

// Tries a rename twice, 3 ms apart, as a file still held by an ending updater may need.
bool RenameWithRetry(const char* from, const char* to) {
    if (MoveFile(from, to)) return true;
    Sleep(3);
    return MoveFile(from, to);
}

// Installs a new updater program when one is waiting. Returns true when the start ends here.
bool ReplaceUpdater(int& exitCode) {
    if (!FileExists("vqupdate.new")) return false;
    if (!NewUpdaterIsSigned()) return false; // not ours: leave it and start as usual
    // The old backup goes first because MoveFile does not replace an existing file.
    DeleteFile("vqupdate.bak");
    // A first updater has nothing to back up.
    const bool hadOld = FileExists("vqupdate.exe");
    // On failure vqupdate.new stays in place, so the next start tries the replacement again.
    if (hadOld && !RenameWithRetry("vqupdate.exe", "vqupdate.bak")) {
        StopBox("Can not back up VQUPDATE.EXE to VQUPDATE.BAK.", "Update Auto Updater Error");
        exitCode = 0;
        return true;
    }
    if (!RenameWithRetry("vqupdate.new", "vqupdate.exe")) {
        // Tries to put the old updater back under its name, so that a failed replacement does not
        // leave the program without one.
        if (hadOld) MoveFile("vqupdate.bak", "vqupdate.exe");
        StopBox("Can not rename VQUPDATE.NEW to VQUPDATE.EXE.", "Update Auto Updater Error");
        exitCode = 0;
        return true;
    }
    // The signature belongs to vqupdate.new, which no longer exists under that name.
    DeleteFile(kUpdaterSignatureFile);
    SpawnUpdater();
    // The same code WinMain returns when it hands a start to the updater; the failures above give
    // 0.
    exitCode = 1;
    return true;
}

// Reads in blocks of up to 64 KB and fails when the file cannot be opened or holds more than limit
// bytes. With a limit of 1024, a file of 1024 bytes passes and one of 1025 fails. After passing
// the limit, out still holds the blocks read so far, so callers must look at the result first.
bool ReadWholeFile(const char* name, std::vector<unsigned char>& out, size_t limit) {
    std::FILE* f = OpenFile(name, "rb");
    if (!f) return false;
    out.clear();
    unsigned char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > limit) {
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    std::fclose(f);
    return ok;
}

// Clearing the handle makes a second call do nothing.
void FreeRichEditLibrary() {
    if (g_richEditLibrary) FreeLibrary(g_richEditLibrary);
    g_richEditLibrary = nullptr;
}

// Undoes the start for exits between the opening of the archives and the creation of the main
// window.
void ReleaseStart() {
    CloseResourceArchives();
    FreeRichEditLibrary();
    CloseFgiMutex();
}

} // namespace

bool NewUpdaterIsSigned() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) return false;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvex", &k) != REG_RESULT_OK) return false;
    uint32_t size = key.size();
    // The stored key must have exactly the size of the array; a shorter or longer value counts as
    // no key.
    const bool haveKey =
        RegQueryValueEx(k, kUpdaterKeyValue, nullptr, key.data(), &size) == REG_RESULT_OK &&
        size == key.size();
    RegCloseKey(k);
    if (!haveKey) return false;
    std::vector<unsigned char> program, signature;
    // The limit is 256 * 1,048,576 = 268,435,456 bytes. The whole program is held in memory
    // because the check below takes it in one piece.
    if (!ReadWholeFile("vqupdate.new", program, 256u << 20)) return false;
    if (!ReadWholeFile(kUpdaterSignatureFile, signature, 1024) ||
        signature.size() != crypto_sign_BYTES)
        return false;
    // The signature is detached and covers every byte of the program file; 0 means that it
    // verifies.
    return crypto_sign_verify_detached(signature.data(), program.data(), program.size(),
                                       key.data()) == 0;
}

void SpawnUpdater() {
    // By its full path in the start directory, never through a search.
    std::string dir = g_startDirectory.data();
    // Still empty when ReplaceUpdater calls this, since WinMain fills the start directory only
    // afterwards.
    if (dir.empty()) {
        std::array<char, 261> cwd{};
        GetCurrentDirectory(static_cast<DWORD>(cwd.size()), cwd.data());
        dir = cwd.data();
    }
    std::string program = dir + "/VQUPDATE.EXE";
    // ReplaceUpdater installs the file under a lower-case name, which a case-sensitive file system
    // would not match. When nothing is found, the path stays as composed.
    if (auto found = FindFileNoCase(program)) program = *found;
    if (!SpawnProcess(program, {"PATCHOK"}, "QUORVEX.EXE"))
        MessageBox(nullptr, "Error spawning Morvandel Updater.", "Fatal Error", MB_OK);
}

// Codes not listed keep the general text. The parameter is unsigned so that failure codes with the
// top bit set match the case labels; WinMain casts the int result for this.
void ShowDirectDrawError(uint32_t result) {
    const char* text = "An unspecified Direct Draw error has occured during startup.";
    switch (result) {
    case 0x80004005u: text = "There is an undefined error condition within Direct Draw."; break;
    case 0x88760232u:
        text = "A DirectDraw object representing this driver has already been created for this "
               "process.";
        break;
    case 0x80070057u:
        text = "One or more of the parameters passed to the Direct Draw method are incorrect.";
        break;
    case 0x88760231u:
        text = "The GUID passed to the DirectDrawCreatefunction is not a valid DirectDraw driver "
               "identifier. ";
        break;
    case 0x88760233u:
        text = "Hardware-only DirectDraw object creation is not possible; the driver does not "
               "support any hardware.";
        break;
    case 0x8007000Eu:
        text = "DirectDraw does not have enough memory to perform the operation.";
        break;
    }
    StopBox(text, "Morvandel");
}

int RunMessageLoop() {
    MSG msg;
    for (;;) {
        // The peek leaves the message in the queue, so GetMessage returns at once. The continue
        // below drains the queue before any frame work is done.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // GetMessage returns 0 for the quit message, whose wParam is the exit code.
            if (!GetMessage(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        PaceWindowTimer();
        // The frame work stops while the program is in the background, except on the arena screen,
        // where it goes on.
        if (g_frameWorkOn && (g_appActive || g_currentScreen == SCR_CHALLENGE_ARENA)) {
            BeginPolledPass();
            RunFrameWork();
            const auto due = PolledPassDeadline();
            // Read after the work, so the time the pass took counts against the wait. With due at
            // 1040 and now at 1025, 15 is left to wait.
            const long now = ProcessClock();
            if (due && *due <= now) continue; // due again at once: the next pass runs now
            ++g_messageLoopWaits;
            if (due) {
                // The test above has sent off deadlines already reached, so the difference is
                // positive; a negative one would turn into a huge wait in the cast.
                WaitMessageTimeout(static_cast<DWORD>(*due - now));
            } else {
                WaitMessage();
            }
            continue;
        }
        ++g_messageLoopWaits;
        WaitMessage();
    }
}

// Returns 1 when the start is handed to the updater, 0 when it fails or the player quits in a
// dialog, and otherwise the quit message's code.
int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    InstallProgramCalls();
    // The owners claim their host messages once in the life of the process (a test may start
    // the client more than once); a second claim of a type is a fault.
    [[maybe_unused]] static const bool claimed = [] {
        RegisterHostMessageOwners();
        return true;
    }();
    int exitCode = 0;
    g_startDirectory.fill(0); // the updater is then found in the current directory
    if (ReplaceUpdater(exitCode)) return exitCode;

    // Two separate generators are seeded here. LoadRegistrySettings seeds std::rand once more.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CrtSrand(static_cast<unsigned>(CalendarTime()));
    g_startDirectory.fill(0);
    const DWORD n = GetCurrentDirectory(260, g_startDirectory.data());
    // GetCurrentDirectory returns 0 on failure and the size it needs when the buffer is too small,
    // so neither case leaves a usable path.
    if (n == 0 || n > 260) {
        g_startDirectory.fill(0);
        StopBox("Windows is unable to report working directory.", "Error");
        return 0;
    }
    g_instance = instance;
    g_showCommand = showCommand;

    RunMapFileUpdater(kMapUpdaterWindow);
    // A fatal text of the map store ends the start here, as every failure before the window.
    if (g_exitMessage) {
        StopBox(g_exitMessage, "Morvandel");
        return 0;
    }
    // Must come before the update check below, which uses the g_updateCheck this call may clear.
    LoadRegistrySettings();

    const char* cmd = commandLine ? commandLine : "";
    // With updates on, an empty command line goes to the updater, while "patchok" in any case
    // starts the game. The whole line is compared, so further arguments would break the match.
    if (g_updateCheck && strcasecmp(cmd, "PATCHOK") != 0) {
        SpawnUpdater();
        return 1;
    }

    // The mail windows need it; without it they do not open.
    g_richEditLibrary = LoadLibrary("RICHED32.DLL");
    if (!CreateFgiMutex()) {
        FreeRichEditLibrary();
        StopBox("FGI Mutex could not be created.", "Morvandel");
        return 0;
    }
    // The call returns the name of the file that failed, or null when all is open.
    if (const char* failed = OpenResourceArchives()) {
        const std::string text = std::string("Could not open file: ") + failed + ".";
        StopBox(text.c_str(), "Morvandel");
        return 0;
    }
    g_smallIcon = LoadProgramIcon(125);
    if (!g_smallIcon) {
        StopBox("Unable to bind small icon...", "Morvandel");
        return 0;
    }
    g_bigIcon = LoadProgramIcon(106);
    if (!g_bigIcon) {
        StopBox("Unable to bind big icon...", "Morvandel");
        return 0;
    }
    ClearMailboxNumber();
    SetDefaultDialogDesc();

    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = g_bigIcon;
    wc.lpszClassName = "Morvandel";
    if (!RegisterClass(&wc)) return 0;

    // Both dialogs run before the main window exists; a quit in either is seen through
    // g_quitRequested and ends the start.
    RunConnectDialog();
    if (g_quitRequested) {
        ReleaseStart();
        return 0;
    }
    g_gameModuleLoaded = 1;
    RunConnectingDialog();
    if (g_quitRequested) {
        ReleaseStart();
        return 0;
    }

    ClearMouseRegions();
    // The size matches the 640 by 480 display mode, the drawing buffer and the clip limits of 0 to
    // 639 and 0 to 479 set below; they have to change together.
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "Morvandel", "Morvandel Full Screen", WS_POPUP, 0,
                                 0, 640, 480, nullptr, nullptr, instance, nullptr);
    if (!window) {
        ReleaseStart();
        return 0;
    }
    g_link.SetWindow(window);
    g_mainWindow = window;
    ShowWindow(window, g_showCommand);
    SendMessage(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_smallIcon));
    SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_bigIcon));
    // From here on, socket events arrive as WM_USER + 3 messages through the message loop. The
    // call needs a window handle, so it cannot move above CreateWindowEx.
    WSAAsyncSelect(g_worldSocket, window, WM_USER + 3, FD_READ | FD_WRITE | FD_CLOSE);

    fg_ddsetup(640, 480, 8, 0);
    fg_vbinit();
    // Checked before the drawing buffer is allocated, as nothing can be drawn without the display
    // set up.
    if (const int dd = FgDirectDrawResult(); dd != 0) {
        ShowDirectDrawError(static_cast<uint32_t>(dd));
        CloseResourceArchives();
        ShowCursor(TRUE);
        WSACleanup();
        return 0;
    }
    g_screenBuffer = fg_vballoc(640, 480);
    // Makes the new buffer the target of the drawing calls; the fill below then clears it to
    // colour 0.
    fg_vbopen(g_screenBuffer);
    FgAttachDDPalette();
    fg_setclip(0, 639, 0, 479);
    ShowCursor(FALSE);
    fg_setcolor(0);
    fg_fillpage();

    InitMouseCursor(g_genArchive, instance);
    SetMouseMovePassThrough(1);
    Load3DTileSet(-1);
    InitSound();
    InitFontsAndTooltips();
    InstallHoverLabelPairs();

    SetTimer(window, 1, kWindowTimerMs, nullptr);
    ClockTimerElapsed(&g_drinkTimer.counter, &g_drinkTimer.lastClock);

    // Set once drawing, sound, fonts and the timer are ready. RunMessageLoop tests g_appActive
    // before it does any frame work.
    g_initDone = 1;
    g_appActive = 1;
    g_screenShown = 1;

    // The opening.
    PlayMusic("MVDOPEN.MDS");
    // The opening runs on this thread and dispatches no messages during its sleeps, 9 seconds in
    // all besides the fade.
    Sleep(5000);
    ShowMouseCursor(0);
    uint8_t* palette = g_workPalette.data();
    GetPcxPalette("VQ_WELC.PCX", palette, g_genArchive);
    ClampPaletteWhite(0, 256, palette);
    ShowPcxResource("VQ_WELC.PCX", 9, g_genArchive);
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    FadeFromBlack(2, palette);
    if (g_enableSound) PlaySoundEffect("THNDR.WAV", -1);
    Sleep(4000);

    MVDUCharList();
    OpenMapFile();
    // Drops the keys and clicks queued up during the opening, which would otherwise reach the
    // first screen.
    FlushInputMessages();

    const int code = RunMessageLoop();

    Free3DTileSet();
    FreeCharList();
    ShutMapFile();
    FreeGameModule();
    CloseResourceArchives();
    // Balances the ShowCursor(FALSE) from the start, since Windows keeps a display count.
    ShowCursor(TRUE);
    WSACleanup();
    FreeRichEditLibrary();
    CloseFgiMutex();
    // Shown last, when the cursor is back and the resources are released.
    if (g_exitMessage) StopBox(g_exitMessage, "Morvandel");
    return code;
}
