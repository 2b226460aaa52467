#pragma once
// Program start and shutdown.

#include <array>
#include <cstdint>

#include "common/program.h"
#include "platform/win/win.h"

extern HINSTANCE g_instance;
extern int32_t g_showCommand;
extern std::array<char, 261> g_startDirectory;
extern HICON g_smallIcon;
extern HICON g_bigIcon;
// "RICHED32.DLL", held from the start to the end for the mail windows.
extern HMODULE g_richEditLibrary;
extern int32_t g_quitRequested;
// Automatic updates are on: every start not made by the updater is handed to it.
extern int32_t g_updateCheck;

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
void SpawnUpdater();
void ShowDirectDrawError(uint32_t result);
// The message loop with its idle work; returns the quit message's exit code. With the per-frame
// work on, each pass that finds the queue empty runs it once, then waits for the next message
// until the earliest time a timer the work polled falls due (PolledPassDeadline), or for a
// message alone when it polled none: carets, repeats, the tavern and the animations run on time
// and an idle screen sleeps.
int RunMessageLoop();
// How many times the loop went to wait (with the frame work or without).
extern uint64_t g_messageLoopWaits;

// The settings value that holds the public key a new updater's signature is checked against
// (32 bytes, in "SOFTWARE\Quorvex"), and the signature file beside "vqupdate.new".
inline constexpr const char* kUpdaterKeyValue = "UpdaterPublicKey";
inline constexpr const char* kUpdaterSignatureFile = "vqupdate.new.sig";
// True when "vqupdate.new" carries a signature that verifies against the key in the settings.
bool NewUpdaterIsSigned();
