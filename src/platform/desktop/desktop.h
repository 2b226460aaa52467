#pragma once
// The desktop back end: the GTK game window, keys and mouse, message boxes, dialogs and the
// secret store. Nothing here exposes GTK to the client.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/win/win.h"

namespace desktop {

// Installs the desktop back end (GTK must be able to open a display). False when no display
// can be had; the headless back end then stays.
bool Install();
// True once Install succeeded.
bool Installed();

// A key of the desktop (a GDK key value) as the virtual key and the character the client
// expects. The keypad keys give their navigation keys whatever the Num Lock state.
struct MappedKey {
    unsigned vk = 0;
    uint32_t ch = 0; // Windows-1252 character, 0 when the key makes none
};
MappedKey MapDesktopKey(unsigned keyval, uint32_t unicode, bool control);

// Tests: message boxes go to this answerer (its result is the button) instead of the screen,
// where nobody would press them. Null shows them again.
using MessageBoxAnswerer =
    std::function<int(std::string_view text, std::string_view caption, unsigned type)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// Tests: message boxes are shown and run their modal loop as for the player; about every 10 ms
// while one is up the closer is asked, and a non-zero answer closes it with that button.
void SetMessageBoxCloser(MessageBoxAnswerer closer);

// Saves a screenshot of the game window (what the desktop shows) as a binary PPM; for tests.
bool SaveWindowScreenshot(const char* path);

// Where a shown dialog's (or property sheet page's) controls are, in pixels of its client
// area, once the desktop has laid it out; for tests. False when it is not on the desktop.
struct ControlBox {
    int x = 0, y = 0, width = 0, height = 0;
};
struct DialogBoxes {
    int width = 0, height = 0;           // the client area the template asks for
    int shownWidth = 0, shownHeight = 0; // how much of it its window shows
    std::vector<ControlBox> controls;    // in the template's order
};
bool GetDialogBoxes(HWND dialog, DialogBoxes& out);

// ---- The letter windows, for tests ----------------------------------------------------------

// What the desktop's view of a rich edit or edit control shows: its text (UTF-8, '\n' between
// paragraphs), where it sits in the game window (window pixels) and the colour (0xRRGGBB) the
// character at an offset is shown in.
std::string ControlViewText(HWND control);
bool ControlViewBox(HWND control, ControlBox& out);
std::optional<uint32_t> ControlViewColourAt(HWND control, int offset);
// A screenshot of the game window with the controls over it (binary PPM).
bool SaveScreenshotWithControls(const char* path);

// Probes: called once a common dialog is on the screen, in place of a person; their answer
// closes it (nothing: Cancel).
struct FileDialogProbe {
    bool save = false;
    std::string currentName;
    // Whether the dialog's filter shows a file of this name.
    std::function<bool(std::string_view name)> filterAccepts;
};
void SetFileDialogProbe(std::function<std::optional<std::string>(const FileDialogProbe&)> probe);
struct FontDialogProbe {
    std::string initialFont; // as the dialog shows it ("Arial Bold 12")
    // Whether the dialog lists a family (only scalable faces are).
    std::function<bool(std::string_view family)> lists;
};
void SetFontDialogProbe(
    std::function<std::optional<commdlg::FontChoice>(const FontDialogProbe&)> probe);
struct PrintDialogProbe {
    std::vector<std::string> printers;
    std::string selected;
};
void SetPrintDialogProbe(
    std::function<std::optional<commdlg::PrintChoice>(const PrintDialogProbe&)> probe);

} // namespace desktop
