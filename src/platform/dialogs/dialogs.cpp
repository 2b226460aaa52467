/*
 * Runs dialogs and property sheets built from templates on ordinary windows, with their state in
 * g_dialogs, looked up by window handle. Create makes the window and its controls, the dialog
 * procedure gets WM_INITDIALOG, and a modal call then stays in RunModal until EndDialog marks the
 * state as ended. Input arrives through the functions in namespace dialogs, which change control
 * state and post WM_COMMAND, while g_view hears of changes and g_answerer can reply in place of a
 * user. Destroying a window erases its state, so a DialogState pointer must not be used after a
 * call that may destroy the dialog.
 */
#include "platform/dialogs/dialogs.h"

#include "platform/backend.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kDialogClass = "MvDialog";
constexpr const char* kControlClass = "MvDialogControl";

// An id of -1 marks a control that cannot be looked up by id. The range, position and step serve
// the progress bar messages; limit is a text length in bytes, where 0 means unlimited.
struct ControlState {
    int id = -1;
    ControlKind kind = ControlKind::Static;
    HWND hwnd = nullptr;
    bool checked = false;
    int low = 0, high = 100, pos = 0, step = 10;
    int limit = 0;
};

// tmpl and header are borrowed, so the caller's objects must outlive the dialog. Each page of a
// sheet is a dialog with its own DialogState, and the sheet holds only the handles.
struct DialogState {
    HWND hwnd = nullptr;
    const DialogTemplate* tmpl = nullptr;
    DLGPROC proc = nullptr;
    std::vector<ControlState> controls;
    bool modal = false;
    bool answered = false; // a modeless dialog was handed to the answerer
    bool ended = false;
    INT_PTR result = 0;
    // RunModal compares this between idle passes to see whether anything happened. Only a
    // difference matters, so a sheet counting one WM_COMMAND twice does no harm.
    int commandsSeen = 0;
    // Property sheet
    bool isSheet = false;
    const PROPSHEETHEADER* header = nullptr;
    std::vector<HWND> pages; // null until a page is first shown
    std::vector<bool> changed;
    int current = 0;
    bool applied = false;
};

// Held through unique_ptr so that a DialogState keeps its address when the vector grows, for
// instance when a sheet creates a page while a reference to the sheet is in use.
std::vector<std::unique_ptr<DialogState>> g_dialogs;
dialogs::DialogView g_nullView;
// Never null, so calls need no check. Pointing at g_nullView also tells RunModal that no user can
// answer.
dialogs::DialogView* g_view = &g_nullView;
dialogs::Answerer g_answerer;
bool g_classesRegistered = false;

DialogState* Find(HWND hwnd) {
    for (auto& d : g_dialogs)
        if (d->hwnd == hwnd) return d.get();
    return nullptr;
}

// Looks only at the dialog's own controls: those on a sheet's page are found through the page's
// window, not the sheet's.
ControlState* FindControl(HWND dialog, int id) {
    DialogState* d = Find(dialog);
    if (!d) return nullptr;
    for (auto& c : d->controls)
        if (c.id == id && c.id != -1) return &c;
    return nullptr;
}

// owner is written only when a control is found.
ControlState* FindControlByWindow(HWND hwnd, DialogState** owner = nullptr) {
    for (auto& d : g_dialogs)
        for (auto& c : d->controls)
            if (c.hwnd == hwnd) {
                if (owner) *owner = d.get();
                return &c;
            }
    return nullptr;
}

// Without a default button the answer is IDOK, so Enter sends IDOK even to a dialog that has no
// such control.
int DefaultButtonId(const DialogState& d) {
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::DefaultButton) return c.id;
    return IDOK;
}

LRESULT CALLBACK_Dialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK_Control(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterClasses() {
    if (g_classesRegistered) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = CALLBACK_Dialog;
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
    WNDCLASS cc{};
    cc.lpfnWndProc = CALLBACK_Control;
    cc.lpszClassName = kControlClass;
    RegisterClass(&cc);
    g_classesRegistered = true;
}

// Pages never shown have a null handle, find no state and are skipped, so their procedures get no
// PSN_APPLY. The procedures' return values are ignored: a page cannot hold the sheet open.
void SendApply(DialogState& sheet) {
    for (HWND page : sheet.pages) {
        DialogState* p = Find(page);
        if (!p || !p->proc) continue;
        NMHDR hdr{sheet.hwnd, 0, PSN_APPLY};
        p->proc(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
    }
    sheet.applied = true;
}

bool AnyChanged(const DialogState& sheet) {
    return std::any_of(sheet.changed.begin(), sheet.changed.end(), [](bool b) { return b; });
}

void ShowPage(DialogState& sheet, int index);

// The sheet's own handling of its buttons and the pages' notices.
bool SheetMessage(DialogState& sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        // wParam carries the page's window. A handle that is not one of the pages changes no flag.
        for (size_t i = 0; i < sheet.pages.size(); ++i)
            if (sheet.pages[i] == reinterpret_cast<HWND>(wParam))
                sheet.changed[i] = message == PSM_CHANGED;
        g_view->PageChanged(sheet.hwnd);
        return true;
    case WM_COMMAND:
        ++sheet.commandsSeen;
        switch (LOWORD(wParam)) {
        case IDOK:
            SendApply(sheet);
            // SendApply has just set applied, so OK ends the sheet with 1.
            EndDialog(sheet.hwnd, sheet.applied ? 1 : 0);
            return true;
        case IDCANCEL: EndDialog(sheet.hwnd, 0); return true;
        case IDC_SHEET_APPLY:
            if (AnyChanged(sheet)) SendApply(sheet);
            return true;
        case IDC_SHEET_TAB: ShowPage(sheet, static_cast<int>(lParam)); return true;
        }
        // Commands with other ids also count as handled and go no further.
        return true;
    }
    (void)lParam;
    return false;
}

void Forget(HWND hwnd);
void Answer(DialogState& d);

LRESULT CALLBACK_Dialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* d = Find(hwnd);
    if (!d) return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // The order matters: the procedure can still reach its controls, then the view is told,
        // and Forget finally frees d, which must not be touched afterwards.
        if (d->proc) d->proc(hwnd, message, wParam, lParam);
        g_view->DialogDestroyed(hwnd);
        Forget(hwnd);
        return 0;
    }
    if (message == WM_COMMAND || message == WM_NOTIFY) ++d->commandsSeen;
    if (d->isSheet) {
        if (SheetMessage(*d, message, wParam, lParam)) return 0;
        if (message == WM_CLOSE) {
            EndDialog(hwnd, 0);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    // Modal dialogs are left out because RunModal calls Answer for them itself.
    if (message == WM_SHOWWINDOW && wParam && !d->modal && !d->answered) {
        // A modeless dialog is answered once, when it first shows.
        d->answered = true;
        Answer(*d);
    }
    // A nonzero return means handled and stops the default processing. The sender gets 0 either
    // way, so the procedure cannot pass a result back through its return value.
    if (d->proc && d->proc(hwnd, message, wParam, lParam)) return 0;
    if (message == WM_CLOSE) {
        // As the dialog manager does: closing is Cancel.
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK_Control(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* owner = nullptr;
    ControlState* c = FindControlByWindow(hwnd, &owner);
    if (!c) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case BM_GETCHECK: return c->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        c->checked = wParam == BST_CHECKED;
        g_view->ControlChanged(owner->hwnd, c->id);
        return 0;
    case BM_CLICK:
        // The box flips before the command is posted, so a procedure that reads it on BN_CLICKED
        // sees the new state.
        if (c->kind == ControlKind::CheckBox) c->checked = !c->checked;
        PostMessage(owner->hwnd, WM_COMMAND, MAKEWPARAM(c->id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case EM_LIMITTEXT: c->limit = static_cast<int>(wParam); return 0;
    case PBM_SETRANGE: {
        // The old range is returned packed as it arrives in lParam, low end in the low word: 0 to
        // 100 is 100 * 65536 = 6553600. The low end must not exceed the high end, as std::clamp
        // requires.
        const int old = MAKELONG(static_cast<WORD>(c->low), static_cast<WORD>(c->high));
        c->low = LOWORD(static_cast<WPARAM>(lParam));
        c->high = HIWORD(static_cast<WPARAM>(lParam));
        c->pos = std::clamp(c->pos, c->low, c->high);
        g_view->ControlChanged(owner->hwnd, c->id);
        return old;
    }
    case PBM_SETSTEP: {
        const int old = c->step;
        c->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_SETPOS:
    case PBM_DELTAPOS:
    case PBM_STEPIT: {
        const int old = c->pos;
        // With a range of 0 to 100, pos 95 and step 10, PBM_STEPIT reaches 105 and wraps to 5,
        // whereas PBM_DELTAPOS with 10 is clamped to 100. Landing exactly on 100 does not wrap.
        int next = message == PBM_SETPOS     ? static_cast<int>(wParam)
                   : message == PBM_DELTAPOS ? old + static_cast<int>(wParam)
                                             : old + c->step;
        // Stepping past the end wraps to the start, as the common control does.
        if (message == PBM_STEPIT && next > c->high) next = c->low + (next - c->high);
        c->pos = std::clamp(next, c->low, c->high);
        g_view->ControlChanged(owner->hwnd, c->id);
        return old;
    }
    case PBM_GETPOS: return c->pos;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Sends no WM_INITDIALOG: the callers do that after setting fields such as modal, which the
// procedure's calls may depend on. The template is kept by address, not copied.
DialogState* Create(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                    bool child) {
    RegisterClasses();
    const DWORD style = child ? WS_CHILD : (WS_POPUP | WS_CAPTION | WS_SYSMENU);
    HWND hwnd = CreateWindowEx(0, kDialogClass, tmpl.title, style, 0, 0, tmpl.width, tmpl.height,
                               owner, nullptr, instance, nullptr);
    if (!hwnd) return nullptr;
    auto state = std::make_unique<DialogState>();
    state->hwnd = hwnd;
    state->tmpl = &tmpl;
    state->proc = proc;
    for (const auto& ct : tmpl.controls) {
        ControlState c;
        c.id = ct.id;
        c.kind = ct.kind;
        // For a child window the menu argument carries the control id, a Win32 convention.
        c.hwnd = CreateWindowEx(
            0, kControlClass, ct.text, WS_CHILD | WS_VISIBLE, ct.x, ct.y, ct.width, ct.height, hwnd,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(ct.id)), instance, nullptr);
        state->controls.push_back(c);
    }
    // The state joins the list only now, so a message reaching these windows during their creation
    // finds no state and takes the default path.
    g_dialogs.push_back(std::move(state));
    return g_dialogs.back().get();
}

// Does nothing for an unknown handle, so a second call is harmless. Otherwise it frees the
// DialogState and every pointer into it.
void Forget(HWND hwnd) {
    auto it = std::find_if(g_dialogs.begin(), g_dialogs.end(),
                           [hwnd](const auto& d) { return d->hwnd == hwnd; });
    if (it != g_dialogs.end()) g_dialogs.erase(it);
}

// WM_DESTROY forgets the dialog and its pages (child windows), whoever destroys it.
void DestroyDialog(HWND hwnd) {
    DestroyWindow(hwnd);
    Forget(hwnd);
}

void Answer(DialogState& d) {
    if (!g_answerer) return;
    // The handle and name are copied out because the answerer may end and destroy the dialog.
    // Callers must likewise expect d to be gone afterwards.
    const HWND hwnd = d.hwnd;
    std::string name = d.tmpl ? d.tmpl->name : "";
    g_answerer(hwnd, name);
}

void ShowPage(DialogState& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return;
    // A page is built on its first visit and kept, so coming back to it preserves its controls and
    // sends no second WM_INITDIALOG.
    if (!sheet.pages[index]) {
        const PROPSHEETPAGE& page = sheet.header->pages[index];
        DialogState* p =
            Create(sheet.header->instance, *page.pTemplate, sheet.hwnd, page.proc, true);
        if (!p) return;
        // Recorded before WM_INITDIALOG so that a PSM_CHANGED sent from there already matches the
        // page.
        sheet.pages[index] = p->hwnd;
        HWND hwnd = p->hwnd;
        if (page.proc) page.proc(hwnd, WM_INITDIALOG, 0, page.lParam);
    }
    sheet.current = index;
    g_view->PageChanged(sheet.hwnd);
}

// The modal loop of DialogBoxParam and PropertySheet. Every queued message is dispatched, so
// socket notices and timers keep working; the per-frame work of the game loop does not run.
INT_PTR RunModal(HWND hwnd, HWND owner) {
    // Remembered so that an owner already disabled, say by an outer modal dialog, is not enabled
    // when this one closes.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    if (DialogState* d = Find(hwnd)) Answer(*d);
    // If no commands arrive, the first idle pass records the count and the next three raise
    // quietIdles to 1, 2 and 3, where the dialog is cancelled. Any new command starts the count
    // again.
    int quietIdles = 0;
    int seenAtIdle = -1;
    INT_PTR result = IDCANCEL;
    for (;;) {
        // Looked up afresh on each pass, because a dispatched message may have destroyed the
        // dialog. In that case the result stays IDCANCEL.
        DialogState* d = Find(hwnd);
        if (!d) break;
        if (d->ended) {
            result = d->result;
            break;
        }
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again so that the loop outside this one also sees the quit.
                PostQuitMessage(static_cast<int>(msg.wParam));
                result = IDCANCEL;
                break;
            }
            if (!IsDialogMessage(hwnd, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            continue;
        }
        if (g_view == &g_nullView) {
            // Nobody can answer but the test's answerer: give it its turns, then give up.
            if (d->commandsSeen == seenAtIdle) {
                if (++quietIdles >= 3) {
                    // For a modal dialog this only marks the state; the next pass picks up the
                    // result and leaves the loop.
                    EndDialog(hwnd, IDCANCEL);
                    continue;
                }
            } else {
                quietIdles = 0;
            }
            seenAtIdle = d->commandsSeen;
            Answer(*d);
            // What the answerer posted is handled before waiting. d may be gone by now and is not
            // used again in this pass.
            if (platform::HasQueuedMessage()) continue;
        }
        WaitMessage();
    }
    // The owner is enabled before the dialog goes, since a disabled window cannot take the
    // activation back.
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    DestroyDialog(hwnd);
    return result;
}

} // namespace

// Leaves the dialog hidden; the caller shows it, and that is when it gets answered.
HWND CreateDialogParam(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                       LPARAM param) {
    DialogState* d = Create(instance, tmpl, owner, proc, false);
    if (!d) return nullptr;
    HWND hwnd = d->hwnd;
    if (proc) proc(hwnd, WM_INITDIALOG, 0, param);
    // The procedure may call EndDialog during WM_INITDIALOG, which destroys a modeless dialog at
    // once; the caller then gets null.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

INT_PTR DialogBoxParam(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                       LPARAM param) {
    DialogState* d = Create(instance, tmpl, owner, proc, false);
    if (!d) return -1;
    // Set before WM_INITDIALOG so that an EndDialog from there only marks the state, and RunModal
    // returns its result on the first pass.
    d->modal = true;
    HWND hwnd = d->hwnd;
    if (proc) proc(hwnd, WM_INITDIALOG, 0, param);
    return RunModal(hwnd, owner);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* d = Find(dialog);
    if (!d) return FALSE;
    d->ended = true;
    d->result = result;
    // A modal dialog must keep its state until RunModal has read the result and destroyed it. A
    // modeless one is destroyed here, and its result with it.
    if (d->modal) {
        ShowWindow(dialog, SW_HIDE);
        g_view->DialogShown(dialog, false);
        // Wake the modal loop if it waits.
        PostMessage(nullptr, WM_NULL, 0, 0);
    } else {
        DestroyDialog(dialog);
    }
    return TRUE;
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it again. Besides the dialog and its controls, a sheet also takes in its pages and
// their direct children.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    DialogState* d = Find(dialog);
    if (!d || !msg) return FALSE;
    HWND target = msg->hwnd;
    bool ours = target == dialog;
    for (const auto& c : d->controls) ours = ours || c.hwnd == target;
    for (HWND p : d->pages) ours = ours || (p && (target == p || GetParent(target) == p));
    if (!ours) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_RETURN) {
            const int id = DefaultButtonId(*d);
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
            return TRUE;
        }
        if (msg->wParam == VK_ESCAPE) {
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        }
    }
    // The key-down of Enter or Escape has already become a command, so its character is dropped
    // before it reaches a control.
    if (msg->message == WM_CHAR && (msg->wParam == '\r' || msg->wParam == 27)) return TRUE;
    DispatchMessage(msg);
    return TRUE;
}

// Null text clears the control. Unlike TypeText, this posts no EN_CHANGE, so the procedure hears
// nothing of it.
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    ControlState* c = FindControl(dialog, id);
    if (!c) return FALSE;
    SetWindowText(c->hwnd, text ? text : "");
    g_view->ControlChanged(dialog, id);
    return TRUE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    // Emptied first, so an unknown id still leaves a valid string in the buffer.
    buffer[0] = 0;
    ControlState* c = FindControl(dialog, id);
    if (!c) return 0;
    return static_cast<UINT>(GetWindowText(c->hwnd, buffer, maxCount));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    ControlState* c = FindControl(dialog, id);
    if (!c) return FALSE;
    // Goes through the control's window procedure, which also tells the view. Any value other than
    // BST_CHECKED clears the box.
    SendMessage(c->hwnd, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    ControlState* c = FindControl(dialog, id);
    return c && c->checked ? BST_CHECKED : BST_UNCHECKED;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlState* c = FindControl(dialog, id);
    return c ? SendMessage(c->hwnd, message, wParam, lParam) : 0;
}

bool IsDialogWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

namespace {
const ControlTemplate kSheetControls[] = {
    {ControlKind::DefaultButton, IDOK, "OK", 0, 0, 50, 14},
    {ControlKind::Button, IDCANCEL, "Cancel", 0, 0, 50, 14},
    {ControlKind::Button, IDC_SHEET_APPLY, "&Apply", 0, 0, 50, 14},
};
} // namespace

// Blocks until the sheet closes. The header must stay unchanged that long, because pages are
// created from it when first visited.
INT_PTR PropertySheet(const PROPSHEETHEADER* header) {
    if (!header || header->pages.empty()) return -1;
    // The sheet's template lives as long as the sheet; its title is the caption.
    DialogTemplate sheetTemplate{"PROPSHEET", header->caption, 0, 0, kSheetControls};
    DialogState* d = Create(header->instance, sheetTemplate, header->owner, nullptr, false);
    if (!d) return -1;
    d->modal = true;
    d->isSheet = true;
    d->header = header;
    d->pages.assign(header->pages.size(), nullptr);
    d->changed.assign(header->pages.size(), false);
    HWND hwnd = d->hwnd;
    // An out-of-range start is brought to the nearest page: with 3 pages, 7 becomes 2. The check
    // for empty pages above keeps the upper bound from being negative.
    ShowPage(*d, std::clamp(header->startPage, 0, static_cast<int>(header->pages.size()) - 1));
    return RunModal(hwnd, header->owner);
}

namespace dialogs {

std::string TemplateName(HWND dialog) {
    DialogState* d = Find(dialog);
    return d && d->tmpl ? d->tmpl->name : "";
}

// Null for a sheet, whose template holds only its buttons; PageTemplate gives those of its pages.
const DialogTemplate* TemplateOf(HWND dialog) {
    DialogState* d = Find(dialog);
    return d && !d->isSheet ? d->tmpl : nullptr;
}

// Includes sheet pages, which are dialogs in the same list, but not a modal dialog that has ended
// and awaits destruction.
std::vector<HWND> OpenDialogs() {
    std::vector<HWND> out;
    for (auto& d : g_dialogs)
        if (!d->ended) out.push_back(d->hwnd);
    return out;
}

HWND FindDialog(std::string_view templateName) {
    for (auto& d : g_dialogs)
        if (!d->ended && d->tmpl && templateName == d->tmpl->name) return d->hwnd;
    return nullptr;
}

void TypeText(HWND dialog, int id, std::string_view text) {
    ControlState* c = FindControl(dialog, id);
    if (!c) return;
    std::string t(text);
    // The limit counts bytes: with a limit of 8, a text of 12 bytes keeps its first 8.
    if (c->limit > 0 && static_cast<int>(t.size()) > c->limit) t.resize(c->limit);
    SetWindowText(c->hwnd, t.c_str());
    g_view->ControlChanged(dialog, id);
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE),
                reinterpret_cast<LPARAM>(c->hwnd));
}

void SetChecked(HWND dialog, int id, bool checked) {
    ControlState* c = FindControl(dialog, id);
    if (!c) return;
    c->checked = checked;
    g_view->ControlChanged(dialog, id);
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(c->hwnd));
}

// Posts the command even when the dialog has no control with that id, so IDCANCEL works without a
// Cancel button. It does not flip a check box; SetChecked does that.
void PressButton(HWND dialog, int id) {
    DialogState* d = Find(dialog);
    if (!d) return;
    HWND ctrl = nullptr;
    if (ControlState* c = FindControl(dialog, id)) ctrl = c->hwnd;
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(ctrl));
}

void SelectPage(HWND sheet, int page) {
    DialogState* d = Find(sheet);
    if (d && d->isSheet) ShowPage(*d, page);
}

int CurrentPage(HWND sheet) {
    DialogState* d = Find(sheet);
    return d && d->isSheet ? d->current : -1;
}

// Also null for a valid page that has not been shown yet.
HWND PageDialog(HWND sheet, int page) {
    DialogState* d = Find(sheet);
    if (!d || !d->isSheet || page < 0 || page >= static_cast<int>(d->pages.size())) return nullptr;
    return d->pages[page];
}

int PageCount(HWND sheet) {
    DialogState* d = Find(sheet);
    return d && d->isSheet ? static_cast<int>(d->pages.size()) : 0;
}

// Read from the header, so it works even before the page's window exists.
const DialogTemplate* PageTemplate(HWND sheet, int page) {
    DialogState* d = Find(sheet);
    if (!d || !d->isSheet || page < 0 || page >= static_cast<int>(d->pages.size())) return nullptr;
    return d->header->pages[page].pTemplate;
}

bool PageChanged(HWND sheet, int page) {
    DialogState* d = Find(sheet);
    if (!d || !d->isSheet || page < 0 || page >= static_cast<int>(d->changed.size())) return false;
    return d->changed[page];
}

bool SheetChanged(HWND sheet) {
    DialogState* d = Find(sheet);
    return d && d->isSheet && AnyChanged(*d);
}

std::string ControlText(HWND dialog, int id) {
    ControlState* c = FindControl(dialog, id);
    if (!c) return "";
    // The extra byte holds the terminating zero, and the string is then cut back to the text
    // itself.
    std::string out(static_cast<size_t>(GetWindowTextLength(c->hwnd)) + 1, '\0');
    GetWindowText(c->hwnd, out.data(), static_cast<int>(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

int ProgressPos(HWND dialog, int id) {
    ControlState* c = FindControl(dialog, id);
    return c ? c->pos : 0;
}

int ProgressMax(HWND dialog, int id) {
    ControlState* c = FindControl(dialog, id);
    return c ? c->high : 0;
}

// A handle with no state counts as ended, so this stays true after the dialog has been destroyed.
bool Ended(HWND dialog) {
    DialogState* d = Find(dialog);
    return !d || d->ended;
}

void SetDialogView(DialogView* view) { g_view = view ? view : &g_nullView; }

void SetAnswerer(Answerer answerer) { g_answerer = std::move(answerer); }

// Records an edit without calling ControlChanged, unlike TypeText, so the view gets no echo. The
// text limit is not applied here.
void NotifyEdited(HWND dialog, int id, std::string_view text) {
    ControlState* c = FindControl(dialog, id);
    if (!c) return;
    std::string t(text);
    SetWindowText(c->hwnd, t.c_str());
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE),
                reinterpret_cast<LPARAM>(c->hwnd));
}

// Like SetChecked, but without telling the view.
void NotifyToggled(HWND dialog, int id, bool checked) {
    ControlState* c = FindControl(dialog, id);
    if (!c) return;
    c->checked = checked;
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(c->hwnd));
}

} // namespace dialogs
