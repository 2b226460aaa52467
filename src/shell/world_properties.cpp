/*
 * Shows a property sheet with two pages, one for the world address and one for the sound options.
 * Each page fills its controls from the settings globals when it opens and reports edits to the
 * sheet, which enables Apply. On Apply the page copies its controls back to the globals, saves
 * them under both registry roots and tells the sheet that nothing is pending. Without an Apply
 * notice, neither the globals nor the registry change.
 */
#include <array>
#include <cstring>

#include "shell/connect.h"
#include "shell/settings.h"
#include "shell/winmain.h"

namespace {

constexpr int IDC_WORLD_ADDRESS = 101;
constexpr int IDC_ENABLE_SOUND = 1001;
constexpr int IDC_ENABLE_MUSIC = 1002;
constexpr int IDC_ENABLE_AUDIO16 = 1003;

// Controls with the id -1 are never addressed by the code; those the page procedure reads or sets
// need an id of their own.
const ControlTemplate kAddressControls[] = {
    {ControlKind::Frame, -1, "Where to connect to:", 7, 7, 218, 40},
    {ControlKind::Static, -1, "World Address:", 14, 24, 56, 10},
    {ControlKind::Edit, IDC_WORLD_ADDRESS, "", 72, 22, 146, 12},
    {ControlKind::Frame, -1, "", 7, 52, 218, 50},
    {ControlKind::Static, -1, "Please enter the Internet address for the Morvandel World Host.", 14,
     62, 204, 18},
    {ControlKind::Static, -1, "For help, write to support@morvandel.net.", 14, 84, 204, 10},
};

const ControlTemplate kSoundControls[] = {
    {ControlKind::Frame, -1, "Do you want to use:", 7, 7, 218, 52},
    {ControlKind::CheckBox, IDC_ENABLE_SOUND, "Enable Sound", 14, 20, 120, 10},
    {ControlKind::CheckBox, IDC_ENABLE_MUSIC, "Enable Music", 14, 32, 120, 10},
    {ControlKind::CheckBox, IDC_ENABLE_AUDIO16, "Enable 16 Bit Audio", 14, 44, 120, 10},
    {ControlKind::Frame, -1, "", 7, 64, 218, 38},
    {ControlKind::Static, -1, "Check the items you wish to turn on.", 14, 74, 204, 10},
    {ControlKind::Static, -1, "For help, write to support@morvandel.net.", 14, 86, 204, 10},
};

// Callers must pass the lParam of a WM_NOTIFY message, which points to a notification header; a
// null pointer counts as not Apply.
bool IsApply(LPARAM lParam) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    return hdr && hdr->code == PSN_APPLY;
}

} // namespace

// Both pages share one size. The frames end at 7 + 218 = 225 across and at 102 down, inside the
// 232 by 110 page, so a larger frame needs a larger page.
const DialogTemplate kWorldAddressPageTemplate{"MVDADDPG", "Morvandel", 232, 110, kAddressControls};
const DialogTemplate kSoundPageTemplate{"MVDSNDDLG", "Sound and Music", 232, 110, kSoundControls};

INT_PTR WorldAddressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // 50 characters and the terminator fill the 51 bytes of g_worldAddress exactly.
        SendDlgItemMessage(page, IDC_WORLD_ADDRESS, EM_LIMITTEXT, 50, 0);
        SetDlgItemText(page, IDC_WORLD_ADDRESS, g_worldAddress.data());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_WORLD_ADDRESS && HIWORD(wParam) == EN_CHANGE)
            SendMessage(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        return TRUE;
    case WM_NOTIFY:
        if (!IsApply(lParam)) return FALSE;
        g_worldAddress.fill(0);
        // The count of 51 includes the terminator, in step with the input limit set above.
        GetDlgItemText(page, IDC_WORLD_ADDRESS, g_worldAddress.data(), 51);
        // Saved under both roots; LoadRegistrySettings reads the address back from
        // HKEY_LOCAL_MACHINE.
        SaveWorldAddress(HKEY_LOCAL_MACHINE);
        SaveWorldAddress(HKEY_CURRENT_USER);
        SendMessage(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR SoundPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Any nonzero setting shows as checked, whatever number the registry held.
        CheckDlgButton(page, IDC_ENABLE_SOUND, g_enableSound ? BST_CHECKED : 0);
        CheckDlgButton(page, IDC_ENABLE_MUSIC, g_enableMusic ? BST_CHECKED : 0);
        CheckDlgButton(page, IDC_ENABLE_AUDIO16, g_enableAudio16 ? BST_CHECKED : 0);
        return TRUE;
    case WM_COMMAND:
        // As the sheet always did: only the first two boxes light Apply.
        if (LOWORD(wParam) == IDC_ENABLE_SOUND || LOWORD(wParam) == IDC_ENABLE_MUSIC)
            SendMessage(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        return TRUE;
    case WM_NOTIFY:
        if (!IsApply(lParam)) return FALSE;
        g_enableSound = IsDlgButtonChecked(page, IDC_ENABLE_SOUND) == BST_CHECKED;
        g_enableMusic = IsDlgButtonChecked(page, IDC_ENABLE_MUSIC) == BST_CHECKED;
        // This box does not enable Apply by itself, but its state is still read whenever Apply
        // comes. The comparison stores 1 or 0.
        g_enableAudio16 = IsDlgButtonChecked(page, IDC_ENABLE_AUDIO16) == BST_CHECKED;
        SaveSoundSettings(HKEY_LOCAL_MACHINE);
        SaveSoundSettings(HKEY_CURRENT_USER);
        // Comes after the saving and clears the pending mark that PSM_CHANGED set for this page.
        SendMessage(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
        return TRUE;
    }
    return FALSE;
}

// Gives no result: changes reach the rest of the client only through the globals that the page
// procedures write.
void ShowWorldProperties(HWND owner) {
    const std::array<PROPSHEETPAGE, 2> pages{{
        {&kWorldAddressPageTemplate, "Morvandel", WorldAddressPageProc, 0},
        {&kSoundPageTemplate, "Sound and Music", SoundPageProc, 0},
    }};
    PROPSHEETHEADER header;
    header.owner = owner;
    header.instance = g_instance;
    header.caption = "World Properties";
    header.pages = pages;
    // An index into pages, so the sheet opens on the address page; reordering the pages changes
    // which one comes first.
    header.startPage = 0;
    PropertySheet(&header);
}
