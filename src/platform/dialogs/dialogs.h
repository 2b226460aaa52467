#pragma once
// Dialogs built from templates of the controls the client uses: statics, edits (plain, password,
// read-only), check boxes, push buttons, pictures, frames, separators and the progress bar; the
// two-page property sheet; modeless and modal. A dialog is a window of the layer with its
// controls as child windows, so GetDlgItem, SetWindowText, PostMessage and socket notices work
// on it as on any window. A view shows it: the desktop back end builds GTK widgets from the
// template; headless, tests read and fill the controls through the model calls below.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/win.h"

using INT_PTR = std::intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

enum class ControlKind {
    Static,
    Edit,
    Password,
    ReadOnlyEdit,
    CheckBox,
    Button,
    DefaultButton,
    Progress,
    Picture,
    Frame,
    Separator,
};

// Positions and sizes in dialog units, as the templates were drawn; views scale them.
struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = -1; // -1 for controls the code never addresses
    const char* text = "";
    int x = 0, y = 0, width = 0, height = 0;
};

struct DialogTemplate {
    const char* name = "";  // the resource name ("CONNECTDLG")
    const char* title = ""; // the caption until the procedure sets one
    int width = 0, height = 0;
    std::span<const ControlTemplate> controls;
};

// ---- Control messages and notices -----------------------------------------------------------
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;
constexpr WORD EN_CHANGE = 0x0300;
constexpr int DWLP_MSGRESULT = 0;

// ---- Dialogs --------------------------------------------------------------------------------
// Creates the dialog hidden unless the procedure shows it; sends WM_INITDIALOG with param.
HWND CreateDialogParam(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                       LPARAM param);
// Runs the dialog modally: its own message loop dispatches every queued message (socket
// notices and timers of other windows included) until EndDialog; returns EndDialog's result.
INT_PTR DialogBoxParam(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                       LPARAM param);
// Ends a dialog: a modal one leaves its loop, a modeless one is destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Keyboard handling of a dialog: Enter presses the default button, Escape Cancel. True when the
// message was taken.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// True for a window made by CreateDialogParam, DialogBoxParam or PropertySheet.
bool IsDialogWindow(HWND hwnd);

// ---- Property sheets ------------------------------------------------------------------------
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
constexpr UINT PSN_SETACTIVE = static_cast<UINT>(-200);
constexpr UINT PSN_KILLACTIVE = static_cast<UINT>(-201);
constexpr UINT PSN_APPLY = static_cast<UINT>(-202);
constexpr UINT PSN_RESET = static_cast<UINT>(-203);
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr INT_PTR PSNRET_NOERROR = 0;

struct PROPSHEETPAGE {
    const DialogTemplate* pTemplate = nullptr;
    const char* title = "";
    DLGPROC proc = nullptr;
    LPARAM lParam = 0;
};
struct PROPSHEETHEADER {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    const char* caption = "";
    std::span<const PROPSHEETPAGE> pages;
    int startPage = 0;
};
// The sheet's buttons: OK (applies and closes), Cancel, Apply (applies). The pages are child
// dialogs of the sheet; a page tells the sheet of changes with PSM_CHANGED to its parent.
// Returns 1 when OK closed it after changes were applied, else 0.
INT_PTR PropertySheet(const PROPSHEETHEADER* header);
// Sheet button ids.
constexpr int IDC_SHEET_APPLY = 0x3021;
constexpr int IDC_SHEET_TAB = 0x3020;

// ---- The model, for views and tests ---------------------------------------------------------
// Everything a view needs to show a dialog, and what a test uses to answer one.
namespace dialogs {

// The dialog's template name ("" for a stale handle) and the controls' kinds.
std::string TemplateName(HWND dialog);
const DialogTemplate* TemplateOf(HWND dialog);
// The open dialogs, oldest first (property sheet pages included).
std::vector<HWND> OpenDialogs();
// The first open dialog made from the template, or null.
HWND FindDialog(std::string_view templateName);

// A user's actions: type into an edit (EN_CHANGE follows), tick a box, press a button
// (WM_COMMAND BN_CLICKED posted to the dialog, as a click does).
void TypeText(HWND dialog, int id, std::string_view text);
void SetChecked(HWND dialog, int id, bool checked);
void PressButton(HWND dialog, int id);
// Property sheet: switch to a page (0 based) and press its OK, Cancel or Apply.
void SelectPage(HWND sheet, int page);
int CurrentPage(HWND sheet);
HWND PageDialog(HWND sheet, int page);
int PageCount(HWND sheet);
const DialogTemplate* PageTemplate(HWND sheet, int page);
bool PageChanged(HWND sheet, int page);
bool SheetChanged(HWND sheet);

std::string ControlText(HWND dialog, int id);
bool Checked(HWND dialog, int id);
int ProgressPos(HWND dialog, int id);
int ProgressMax(HWND dialog, int id);
bool Ended(HWND dialog);

// What shows dialogs. The default does nothing (headless); the desktop back end installs one.
class DialogView {
public:
    virtual ~DialogView() = default;
    virtual void DialogShown(HWND /*dialog*/, bool /*visible*/) {}
    virtual void DialogDestroyed(HWND /*dialog*/) {}
    // A control's text, check or progress changed from the client side.
    virtual void ControlChanged(HWND /*dialog*/, int /*id*/) {}
    virtual void TitleChanged(HWND /*dialog*/) {}
    virtual void PageChanged(HWND /*sheet*/) {}
};
void SetDialogView(DialogView* view);

// Headless answering: called when a dialog becomes visible (and, for a modal one, each time its
// loop finds nothing to do). A modal dialog that is still waiting after its answerer had its
// turn and nothing else can come is cancelled, so a test never hangs on an unanswered dialog.
using Answerer = std::function<void(HWND dialog, const std::string& templateName)>;
void SetAnswerer(Answerer answerer);

// For views: the user edited a control (already applied to the model by the view's call).
void NotifyEdited(HWND dialog, int id, std::string_view text);
void NotifyToggled(HWND dialog, int id, bool checked);

} // namespace dialogs
