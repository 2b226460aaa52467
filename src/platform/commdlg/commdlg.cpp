#include "platform/commdlg/commdlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <fnmatch.h>

#include "platform/win/files.h"

// ---- Global memory --------------------------------------------------------------------------

struct HGLOBAL__ {
    // Sized once by GlobalAlloc and not resized until GlobalFree, so a pointer from GlobalLock
    // stays valid for the life of the block.
    std::vector<std::uint8_t> bytes;
    bool freed = false;
};

struct HMENU__ {
    std::vector<UINT> commands;
};

namespace {

// Handles are never freed, so a stale one never aliases a new block.
std::vector<std::unique_ptr<HGLOBAL__>> g_blocks;
std::vector<std::pair<HWND, std::unique_ptr<HMENU__>>> g_systemMenus;

// Compares addresses only and never reads through the handle it is given, so null, stale and
// foreign handles simply find nothing.
HGLOBAL__* LiveBlock(HGLOBAL mem) {
    for (auto& b : g_blocks)
        if (b.get() == mem && !b->freed) return b.get();
    return nullptr;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
    auto block = std::make_unique<HGLOBAL__>();
    // At least one byte is kept, so that GlobalLock has a real address to return even for a
    // request of 0 bytes; GlobalSize then reports 1. The bytes start at zero whatever the flags
    // say, and MakeDevNames counts on that.
    block->bytes.assign(std::max<std::size_t>(bytes, 1), 0);
    g_blocks.push_back(std::move(block));
    return g_blocks.back().get();
}

LPVOID GlobalLock(HGLOBAL mem) {
    HGLOBAL__* b = LiveBlock(mem);
    return b ? b->bytes.data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL mem) { return LiveBlock(mem) ? TRUE : FALSE; }

HGLOBAL GlobalFree(HGLOBAL mem) {
    HGLOBAL__* b = LiveBlock(mem);
    // Handing the handle back is the failure result. A null handle also comes out as null, which
    // reads as success.
    if (!b) return mem;
    b->freed = true;
    b->bytes.clear();
    b->bytes.shrink_to_fit();
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL mem) {
    HGLOBAL__* b = LiveBlock(mem);
    return b ? b->bytes.size() : 0;
}

// ---- Menus and positions ----------------------------------------------------------------------

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd)) return nullptr;
    for (auto& [w, menu] : g_systemMenus)
        if (w == hwnd) {
            // Refills the same menu object, so a handle fetched earlier stays valid and sees the
            // commands again.
            if (revert) menu->commands = {SC_SIZE, SC_MOVE, SC_CLOSE};
            return menu.get();
        }
    auto menu = std::make_unique<HMENU__>();
    menu->commands = {SC_SIZE, SC_MOVE, SC_CLOSE};
    g_systemMenus.emplace_back(hwnd, std::move(menu));
    return g_systemMenus.back().second.get();
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    for (auto& entry : g_systemMenus) {
        if (entry.second.get() != menu) continue;
        auto& c = menu->commands;
        // Positions count what is left, so they shift after each removal: deleting position 0 from
        // size, move, close leaves move at position 0. A caller that deletes several by position
        // has to go from the highest down or allow for the shift.
        if (flags & MF_BYPOSITION) {
            if (item >= c.size()) return FALSE;
            c.erase(c.begin() + item);
            return TRUE;
        }
        const auto n = std::erase(c, item);
        return n ? TRUE : FALSE;
    }
    return FALSE;
}

std::vector<UINT> MenuCommands(HMENU menu) {
    for (auto& entry : g_systemMenus)
        if (entry.second.get() == menu) return menu->commands;
    return {};
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return FALSE;
    HWND parent = GetParent(hwnd);
    RECT p{};
    if (parent) GetWindowRect(parent, &p);
    // The window rectangles share one origin, while MoveWindow is given a position relative to the
    // parent. To stay in place, the parent's corner is subtracted: a child at 130 in a parent at
    // 100 passes x = 30. Without a parent p stays zero and nothing is subtracted.
    if (flags & SWP_NOMOVE) {
        x = r.left - p.left;
        y = r.top - p.top;
    }
    if (flags & SWP_NOSIZE) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    return MoveWindow(hwnd, x, y, width, height, TRUE);
}

// ---- Printers and device contexts ---------------------------------------------------------------

namespace printing {
namespace {

constexpr const char* kRecordingPrinter = "Recording Printer";

// The back end in use until another is set. It accepts each document and keeps a copy of the
// finished ones. Its one sheet adds up as 150 + 4800 + 150 = 5100 units across and 150 + 6300 +
// 150 = 6600 down.
class RecordingPrinter final : public PrinterBackend {
public:
    std::vector<Printer> Printers() override {
        Printer p;
        p.name = kRecordingPrinter;
        p.dpiX = p.dpiY = 600;
        p.paperWidth = 5100;
        p.paperHeight = 6600;
        p.offsetX = p.offsetY = 150;
        p.printableWidth = 4800;
        p.printableHeight = 6300;
        return {p};
    }
    std::string DefaultPrinter() override { return kRecordingPrinter; }
    bool StartDocument(const RecordedDocument&) override { return true; }
    bool FinishDocument(const RecordedDocument& doc) override {
        documents.push_back(doc);
        return true;
    }
    std::vector<RecordedDocument> documents;
};

RecordingPrinter g_recorder;
PrinterBackend* g_printerBackend = &g_recorder;
bool g_failNextStartDoc = false;
int g_lastJob = 0;

} // namespace

// The pointer is borrowed, so the back end must outlive its use here; null goes back to the
// recorder. Contexts do not remember a back end: StartDoc and EndDoc each ask for the current one,
// so a change in the middle of a document sends its end to the new one.
void SetPrinterBackend(PrinterBackend* backend) {
    g_printerBackend = backend ? backend : &g_recorder;
}
PrinterBackend& CurrentPrinterBackend() { return *g_printerBackend; }
// Reads the recorder even while another back end is set. The reference is to the live list, which
// later documents extend and ClearRecordedDocuments empties.
const std::vector<RecordedDocument>& RecordedDocuments() { return g_recorder.documents; }
void ClearRecordedDocuments() { g_recorder.documents.clear(); }
void FailNextStartDoc() { g_failNextStartDoc = true; }

} // namespace printing

namespace {

// The object behind a printer HDC, whose value is this object's address. inPage is set only while
// inDoc is set, and EndDoc and AbortDoc clear both; the page calls rely on that.
struct PrinterDC {
    printing::Printer printer;
    DEVMODE mode;
    bool deleted = false;
    bool inDoc = false;
    bool inPage = false;
    printing::RecordedDocument doc;
};

// Contexts are never freed, so a stale handle is known as one.
std::vector<std::unique_ptr<PrinterDC>> g_printerDCs;
// Exists only for its address, which is the screen's HDC. LivePrinter never matches it, so
// GetDeviceCaps falls through to the screen values and the document calls refuse it.
struct ScreenDC {
    int unused = 0;
} g_screenDC;

PrinterDC* LivePrinter(HDC dc) {
    for (auto& p : g_printerDCs)
        if (reinterpret_cast<HDC>(p.get()) == dc && !p->deleted) return p.get();
    return nullptr;
}

// The match is exact, case included. The printer is returned as a copy because the list it comes
// from is a temporary.
std::optional<printing::Printer> FindPrinter(std::string_view name) {
    for (auto& p : printing::CurrentPrinterBackend().Printers())
        if (p.name == name) return p;
    return std::nullopt;
}

} // namespace

HDC CreateDC(LPCSTR, LPCSTR device, LPCSTR, const DEVMODE* mode) {
    std::string name = device ? device : "";
    // The mode's name counts only when no device name was passed; an unknown device name does not
    // fall back to it. The length is bounded because a name may fill all 32 characters without a
    // NUL.
    if (name.empty() && mode) name.assign(mode->dmDeviceName, strnlen(mode->dmDeviceName, 32));
    auto printer = FindPrinter(name);
    if (!printer) return nullptr;
    auto dc = std::make_unique<PrinterDC>();
    dc->printer = *printer;
    if (mode) {
        dc->mode = *mode;
        // The orientation counts only when dmFields marks it as set. Landscape swaps each pair of
        // the context's own copy, so 5100 x 6600 paper becomes 6600 x 5100 and the back end's
        // printer is unchanged.
        if ((mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE) {
            auto& p = dc->printer;
            std::swap(p.paperWidth, p.paperHeight);
            std::swap(p.printableWidth, p.printableHeight);
            std::swap(p.offsetX, p.offsetY);
            std::swap(p.dpiX, p.dpiY);
        }
    }
    std::strncpy(dc->mode.dmDeviceName, dc->printer.name.c_str(), sizeof dc->mode.dmDeviceName - 1);
    g_printerDCs.push_back(std::move(dc));
    return reinterpret_cast<HDC>(g_printerDCs.back().get());
}

BOOL DeleteDC(HDC dc) {
    PrinterDC* p = LivePrinter(dc);
    if (!p) return FALSE;
    // Only marked, as the object must stay in the list for stale handles. A document still open is
    // dropped without reaching FinishDocument.
    p->deleted = true;
    p->doc = {};
    return TRUE;
}

HDC GetDC(HWND) { return reinterpret_cast<HDC>(&g_screenDC); }
int ReleaseDC(HWND, HDC) { return 1; }

int GetDeviceCaps(HDC dc, int index) {
    if (const PrinterDC* p = LivePrinter(dc)) {
        const printing::Printer& r = p->printer;
        switch (index) {
        case TECHNOLOGY: return DT_RASPRINTER;
        // Device units to millimetres at 25.4 to the inch: 4800 units at 600 dpi are 203.2,
        // reported as 203.
        case HORZSIZE: return static_cast<int>(std::lround(r.printableWidth * 25.4 / r.dpiX));
        case VERTSIZE: return static_cast<int>(std::lround(r.printableHeight * 25.4 / r.dpiY));
        case HORZRES: return r.printableWidth;
        case VERTRES: return r.printableHeight;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case LOGPIXELSX: return r.dpiX;
        case LOGPIXELSY: return r.dpiY;
        case PHYSICALWIDTH: return r.paperWidth;
        case PHYSICALHEIGHT: return r.paperHeight;
        case PHYSICALOFFSETX: return r.offsetX;
        case PHYSICALOFFSETY: return r.offsetY;
        default: return 0;
        }
    }
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return 169;
    case VERTSIZE: return 127;
    case HORZRES: return 640;
    case VERTRES: return 480;
    case BITSPIXEL: return 8;
    case PLANES: return 1;
    case NUMCOLORS: return 256;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

// Opens a document on an idle context. The back end is asked after the printer, mode, name and
// output are filled in but before any page exists. A refusal leaves inDoc false, so the same
// context can try again, and uses up no job number.
int StartDoc(HDC dc, const DOCINFO* info) {
    PrinterDC* p = LivePrinter(dc);
    if (!p || p->inDoc) return SP_ERROR;
    p->doc = {};
    p->doc.printer = p->printer;
    p->doc.mode = p->mode;
    if (info && info->lpszDocName) p->doc.name = info->lpszDocName;
    if (info && info->lpszOutput) p->doc.output = info->lpszOutput;
    if (printing::g_failNextStartDoc) {
        // Cleared as it fires, so one request fails one StartDoc. A call refused earlier, for a
        // bad handle or an open document, does not use it up.
        printing::g_failNextStartDoc = false;
        return SP_ERROR;
    }
    if (!printing::CurrentPrinterBackend().StartDocument(p->doc)) return SP_ERROR;
    p->inDoc = true;
    return ++printing::g_lastJob;
}

int StartPage(HDC dc) {
    PrinterDC* p = LivePrinter(dc);
    if (!p || !p->inDoc || p->inPage) return SP_ERROR;
    // The page is added before inPage is set, so DrawTextOnPage can rely on pages.back() whenever
    // inPage is true.
    p->doc.pages.emplace_back();
    p->inPage = true;
    return 1;
}

int EndPage(HDC dc) {
    PrinterDC* p = LivePrinter(dc);
    if (!p || !p->inPage) return SP_ERROR;
    p->inPage = false;
    return 1;
}

// Also closes a page left open, whose text stays in the document. The context is idle again
// whatever the back end answers, so after a failure the document is gone and has to be printed
// anew from StartDoc.
int EndDoc(HDC dc) {
    PrinterDC* p = LivePrinter(dc);
    if (!p || !p->inDoc) return SP_ERROR;
    p->inPage = false;
    p->inDoc = false;
    const bool ok = printing::CurrentPrinterBackend().FinishDocument(p->doc);
    p->doc = {};
    return ok ? 1 : SP_ERROR;
}

// Drops the recorded pages without calling FinishDocument; the context itself stays usable for
// another StartDoc.
int AbortDoc(HDC dc) {
    PrinterDC* p = LivePrinter(dc);
    if (!p || !p->inDoc) return SP_ERROR;
    p->inPage = false;
    p->inDoc = false;
    p->doc = {};
    return 1;
}

namespace printing {

bool IsPrinterDC(HDC dc) { return LivePrinter(dc) != nullptr; }

bool DrawTextOnPage(HDC dc, int x, int y, int width, std::string utf8, const TextStyle& style) {
    PrinterDC* p = LivePrinter(dc);
    if (!p || !p->inPage) return false;
    p->doc.pages.back().texts.push_back(PlacedText{x, y, width, std::move(utf8), style});
    return true;
}

} // namespace printing

// ---- Common dialogs -------------------------------------------------------------------------

namespace {

// Each dialog function sets this to 0 on entry and to a code only on failure. That is how a caller
// tells a cancel (FALSE with 0) from an error.
DWORD g_lastError = 0;
commdlg::DialogView* g_dialogView = nullptr;
std::function<commdlg::FileAnswer(const commdlg::FileRequest&)> g_fileAnswerer;
std::function<commdlg::FontAnswer(const commdlg::FontRequest&)> g_fontAnswerer;
std::function<commdlg::PrintAnswer(const commdlg::PrintRequest&)> g_printAnswerer;
HWND g_currentDialog = nullptr;

constexpr const char* kStandInClass = "MvCommonDialog";
constexpr int kPrintDialogControl = 1025;

LRESULT StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The window a hook gets: a hidden dialog of the layer, so moving it, its system menu and its
// controls all work and touch nothing on the screen.
class StandIn {
public:
    StandIn(HWND owner, int width, int height, bool printDialog) {
        // The window class is registered once for the process and serves both the dialog window
        // and its child control.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = StandInProc;
            wc.lpszClassName = kStandInClass;
            RegisterClass(&wc);
            registered = true;
        }
        hwnd_ =
            CreateWindowEx(WS_EX_CONTEXTHELP, kStandInClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           0, 0, width, height, owner, nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control's id, which is why the number
        // is cast to HMENU. A hook can then find the control by that id.
        if (hwnd_ && printDialog)
            CreateWindowEx(0, kStandInClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kPrintDialogControl)),
                           nullptr, nullptr);
        // The previous window is remembered, so a dialog opened from within a hook or an answerer
        // gives CurrentDialogWindow back to the outer one when it closes.
        saved_ = g_currentDialog;
        g_currentDialog = hwnd_;
    }
    ~StandIn() {
        // Restored before the window is destroyed, so anything that runs during the destruction no
        // longer sees this one as the current dialog.
        g_currentDialog = saved_;
        if (hwnd_) DestroyWindow(hwnd_);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    void CallHook(UINT_PTR (*hook)(HWND, UINT, WPARAM, LPARAM), LPARAM param) {
        if (hook && hwnd_) hook(hwnd_, WM_INITDIALOG, 0, param);
    }

private:
    HWND hwnd_ = nullptr;
    HWND saved_ = nullptr;
};

// Walks the NUL-separated list up to the empty string at its end: "Text", "*.TXT", "" gives one
// pair. A last description without patterns is dropped, and a null filter gives an empty list.
std::vector<std::pair<std::string, std::string>> ParseFilter(LPCSTR filter) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!filter) return out;
    const char* p = filter;
    while (*p) {
        std::string description = p;
        p += description.size() + 1;
        if (!*p) break;
        std::string patterns = p;
        p += patterns.size() + 1;
        out.emplace_back(std::move(description), std::move(patterns));
    }
    return out;
}

// Accepts both kinds of slash and returns where the last component starts: 5 for "docs/a.rtf", 0
// without a directory, and the full length for a path that ends in a slash.
std::size_t NameOffset(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Shared by the open and save dialogs. The request is filled before the hook runs, so what the
// hook changes in *ofn does not reach the view. The output fields are written only after the last
// check, so this function leaves them alone on a cancel or a refusal.
BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    g_lastError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    commdlg::FileRequest request;
    request.save = save;
    request.owner = ofn->hwndOwner;
    request.filters = ParseFilter(ofn->lpstrFilter);
    request.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (ofn->lpstrDefExt) request.defaultExtension = ofn->lpstrDefExt;
    if (ofn->lpstrTitle) request.title = ofn->lpstrTitle;
    request.flags = ofn->Flags;
    commdlg::FileAnswer answer;
    {
        StandIn standIn(ofn->hwndOwner, 430, 290, false);
        if (ofn->Flags & OFN_ENABLEHOOK)
            standIn.CallHook(ofn->lpfnHook, reinterpret_cast<LPARAM>(ofn));
        if (g_dialogView)
            answer = g_dialogView->RunFile(request);
        else if (g_fileAnswerer)
            answer = g_fileAnswerer(request);
    }
    if (!answer || answer->empty()) return FALSE;
    std::string path = *answer;
    const std::size_t name = NameOffset(path);
    // The search for a dot starts at the name, so dots in directories do not count: "v1.2/notes"
    // with the default "rtf" becomes "v1.2/notes.rtf". This comes before the existence and length
    // checks, which must see the path that is returned.
    if (!request.defaultExtension.empty() && path.find('.', name) == std::string::npos)
        path += "." + request.defaultExtension;
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !FileExists(path)) {
        g_lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    // A bare name has no directory part to check and passes.
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && name > 0 && !FileExists(path.substr(0, name))) {
        g_lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    // A name that does not fit is refused whole: a cut one would name another file.
    if (path.size() + 1 > ofn->nMaxFile) {
        g_lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    // Still right after the extension was added, since that only lengthens the end of the path.
    ofn->nFileOffset = static_cast<WORD>(name);
    const auto dot = path.rfind('.');
    // The index just after the last dot of the name, or 0 when the name has none: for
    // "v1.2/notes.rtf" the name starts at 5, the dot is at 10 and the result is 11.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        const std::string title = path.substr(name);
        // Unlike the path, the title may be cut, as it is not used to open the file: a buffer of 6
        // turns "notes.rtf" into "notes".
        const std::size_t n = std::min<std::size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = '\0';
    }
    return TRUE;
}

std::string PrinterOf(HGLOBAL devNames) {
    const auto* bytes = static_cast<const char*>(GlobalLock(devNames));
    if (!bytes) return {};
    const std::size_t size = GlobalSize(devNames);
    DEVNAMES dn;
    std::memcpy(&dn, bytes, std::min(sizeof dn, size));
    std::string name;
    // The offset comes from the caller's block, so both it and the length of the name are held
    // within the block's size.
    if (dn.wDeviceOffset < size)
        name.assign(bytes + dn.wDeviceOffset,
                    strnlen(bytes + dn.wDeviceOffset, size - dn.wDeviceOffset));
    GlobalUnlock(devNames);
    return name;
}

// Lays out the header, then the driver, device and output strings. For "Recording Printer" the
// 8-byte header is followed by the driver at 8, the device at 17 and the output at 35, 36 bytes in
// all. The final byte is not written: it stays zero from GlobalAlloc and forms the empty output
// name. The caller owns the block.
HGLOBAL MakeDevNames(const std::string& printer, bool isDefault) {
    static constexpr char kDriver[] = "winspool";
    const std::size_t header = sizeof(DEVNAMES);
    const std::size_t size = header + sizeof kDriver + printer.size() + 1 + 1;
    HGLOBAL mem = GlobalAlloc(GHND, size);
    auto* bytes = static_cast<char*>(GlobalLock(mem));
    DEVNAMES dn;
    dn.wDriverOffset = static_cast<WORD>(header);
    dn.wDeviceOffset = static_cast<WORD>(header + sizeof kDriver);
    dn.wOutputOffset = static_cast<WORD>(dn.wDeviceOffset + printer.size() + 1);
    dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    std::memcpy(bytes, &dn, sizeof dn);
    std::memcpy(bytes + dn.wDriverOffset, kDriver, sizeof kDriver);
    std::memcpy(bytes + dn.wDeviceOffset, printer.c_str(), printer.size() + 1);
    GlobalUnlock(mem);
    return mem;
}

// Builds a new block from the old mode, or from the defaults when the old handle is null, freed or
// too small. The old block is only read, so it must still be live here and the caller frees it
// afterwards.
HGLOBAL MakeDevMode(const std::string& printer, HGLOBAL old) {
    DEVMODE mode;
    if (const auto* was = static_cast<const DEVMODE*>(GlobalLock(old));
        was && GlobalSize(old) >= sizeof(DEVMODE)) {
        mode = *was;
        GlobalUnlock(old);
    }
    // Clearing all of the name first removes the old printer's letters and leaves a NUL in the
    // last place, which strncpy is kept from touching.
    std::memset(mode.dmDeviceName, 0, sizeof mode.dmDeviceName);
    std::strncpy(mode.dmDeviceName, printer.c_str(), sizeof mode.dmDeviceName - 1);
    // The caller makes the copies.
    mode.dmCopies = 1;
    mode.dmCollate = 0;
    mode.dmFields |= DM_COPIES;
    HGLOBAL mem = GlobalAlloc(GHND, sizeof(DEVMODE));
    std::memcpy(GlobalLock(mem), &mode, sizeof mode);
    GlobalUnlock(mem);
    return mem;
}

} // namespace

DWORD CommDlgExtendedError() { return g_lastError; }

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }

short GetFileTitle(LPCSTR path, LPSTR title, WORD size) {
    if (!path) return -1;
    const std::string_view p(path);
    const std::string_view name = p.substr(NameOffset(p));
    if (name.empty()) return -1;
    // The size counts the NUL: "docs/a.rtf" needs 6 for "a.rtf", and a smaller or null buffer
    // returns 6 with nothing written.
    if (!title || size < name.size() + 1) return static_cast<short>(name.size() + 1);
    std::memcpy(title, name.data(), name.size());
    title[name.size()] = '\0';
    return 0;
}

BOOL ChooseFont(CHOOSEFONT* cf) {
    g_lastError = 0;
    if (!cf || !cf->lpLogFont) {
        g_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    commdlg::FontRequest request;
    request.owner = cf->hwndOwner;
    request.flags = cf->Flags;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
        request.initial = *cf->lpLogFont;
        // The 720 tenths of a point in an inch over 96 pixels make 7.5 per pixel, so -16 gives
        // 120, or 12 points. A positive height uses the same factor, and 0 starts the dialog at
        // 100, or 10 points.
        const int h = cf->lpLogFont->lfHeight;
        // A negative height is the em in screen pixels (96 an inch).
        request.pointSizeTenths =
            h < 0 ? static_cast<int>(std::lround(-h * 720.0 / 96)) : (h > 0 ? h * 720 / 96 : 100);
    }
    commdlg::FontAnswer answer;
    {
        StandIn standIn(cf->hwndOwner, 400, 330, false);
        if (cf->Flags & CF_ENABLEHOOK) standIn.CallHook(cf->lpfnHook, reinterpret_cast<LPARAM>(cf));
        if (g_dialogView)
            answer = g_dialogView->RunFont(request);
        else if (g_fontAnswerer)
            answer = g_fontAnswerer(request);
    }
    if (!answer) return FALSE;
    LOGFONT& lf = *cf->lpLogFont;
    // Has to be worked out before the face name is overwritten below. The length is bounded
    // because the name may fill its array without a NUL.
    const bool sameFace =
        answer->face ==
        std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::strncpy(lf.lfFaceName, answer->face.c_str(), sizeof lf.lfFaceName - 1);
    const int tenths = std::clamp(answer->pointSizeTenths, 10, 16380);
    // The way back from tenths to pixels, rounded: 120 gives -16, and 125 gives 16.67 and so -17.
    // iPointSize keeps the exact 125.
    lf.lfHeight = -static_cast<int>(std::lround(tenths * 96 / 720.0));
    lf.lfWeight = answer->bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = answer->italic ? 1 : 0;
    // The old pitch and family describe the old face, so they are kept only when the face is
    // unchanged.
    if (!sameFace) lf.lfPitchAndFamily = 0;
    cf->iPointSize = tenths;
    return TRUE;
}

BOOL PrintDlg(PRINTDLG* pd) {
    g_lastError = 0;
    if (!pd) {
        g_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    auto& backend = printing::CurrentPrinterBackend();
    // Answers without a hook, a view or an answerer. Handles passed in are refused rather than
    // replaced, so no block of the caller's is lost.
    if (pd->Flags & PD_RETURNDEFAULT) {
        if (pd->hDevMode || pd->hDevNames) {
            g_lastError = PDERR_RETDEFFAILURE;
            return FALSE;
        }
        const std::string printer = backend.DefaultPrinter();
        if (printer.empty()) {
            g_lastError = PDERR_NODEFAULTPRN;
            return FALSE;
        }
        pd->hDevNames = MakeDevNames(printer, true);
        pd->hDevMode = MakeDevMode(printer, nullptr);
        if (pd->Flags & PD_RETURNDC) {
            pd->hDC = CreateDC(nullptr, printer.c_str(), nullptr,
                               static_cast<const DEVMODE*>(GlobalLock(pd->hDevMode)));
            GlobalUnlock(pd->hDevMode);
        }
        return TRUE;
    }
    commdlg::PrintRequest request;
    request.owner = pd->hwndOwner;
    request.printer = PrinterOf(pd->hDevNames);
    if (request.printer.empty()) request.printer = backend.DefaultPrinter();
    request.flags = pd->Flags;
    request.fromPage = pd->nFromPage;
    request.toPage = pd->nToPage;
    request.minPage = pd->nMinPage;
    request.maxPage = pd->nMaxPage;
    request.copies = std::max<int>(1, pd->nCopies);
    commdlg::PrintAnswer answer;
    {
        StandIn standIn(pd->hwndOwner, 420, 330, true);
        if (pd->Flags & PD_ENABLEPRINTHOOK)
            standIn.CallHook(pd->lpfnPrintHook, reinterpret_cast<LPARAM>(pd));
        if (g_dialogView)
            answer = g_dialogView->RunPrint(request);
        else if (g_printAnswerer)
            answer = g_printAnswerer(request);
    }
    if (!answer) return FALSE;
    // An answer without a printer name keeps the one the dialog started with.
    const std::string printer = answer->printer.empty() ? request.printer : answer->printer;
    // The old mode is copied before its block is freed, as its other settings carry over.
    // Afterwards the handles the caller passed in are dead, and any copies of them must not be
    // used.
    HGLOBAL mode = MakeDevMode(printer, pd->hDevMode);
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevMode = mode;
    pd->hDevNames = MakeDevNames(printer, printer == backend.DefaultPrinter());
    // Cleared first, so that choices from an earlier run do not survive in a structure that is
    // used again.
    pd->Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE);
    if (answer->selection) pd->Flags |= PD_SELECTION;
    if (answer->pageRange) {
        pd->Flags |= PD_PAGENUMS;
        // Held to what a WORD can carry: 70000 becomes 65535, where a bare cast would wrap to
        // 4464. Without a page range both fields keep the caller's values.
        pd->nFromPage = static_cast<WORD>(std::clamp(answer->fromPage, 0, 0xFFFF));
        pd->nToPage = static_cast<WORD>(std::clamp(answer->toPage, 0, 0xFFFF));
    }
    if (answer->collate) pd->Flags |= PD_COLLATE;
    pd->nCopies = static_cast<WORD>(std::clamp(answer->copies, 1, 9999));
    if (pd->Flags & PD_RETURNDC) {
        pd->hDC = CreateDC(nullptr, printer.c_str(), nullptr,
                           static_cast<const DEVMODE*>(GlobalLock(pd->hDevMode)));
        GlobalUnlock(pd->hDevMode);
        // CreateDC found no printer of this name. The old handles are already freed, so even with
        // FALSE pd holds the new blocks, and the caller has to free those.
        if (!pd->hDC) {
            g_lastError = PDERR_PRINTERNOTFOUND;
            return FALSE;
        }
    }
    return TRUE;
}

namespace commdlg {

// The view is borrowed and must outlive its use. While it is set the answerers are not asked; null
// brings them back.
void SetDialogView(DialogView* view) { g_dialogView = view; }
void SetFileAnswerer(std::function<FileAnswer(const FileRequest&)> answerer) {
    g_fileAnswerer = std::move(answerer);
}
void SetFontAnswerer(std::function<FontAnswer(const FontRequest&)> answerer) {
    g_fontAnswerer = std::move(answerer);
}
void SetPrintAnswerer(std::function<PrintAnswer(const PrintRequest&)> answerer) {
    g_printAnswerer = std::move(answerer);
}
// Checked on each call, since a hook or an answerer may have destroyed the window while its dialog
// is still running.
HWND CurrentDialogWindow() { return IsWindow(g_currentDialog) ? g_currentDialog : nullptr; }

// Tries the patterns between semicolons one by one, skipping empty ones. With "*.RTF; *.DOC" the
// first piece ends at 5 and the next starts at 6; its leading space is removed, so "a.doc"
// matches. After the last piece start lies beyond the end, which stops the loop.
bool MatchesFilter(std::string_view fileName, std::string_view patterns) {
    const std::string name(fileName);
    std::size_t start = 0;
    while (start <= patterns.size()) {
        const auto end = std::min(patterns.find(';', start), patterns.size());
        std::string pattern(patterns.substr(start, end - start));
        while (!pattern.empty() && pattern.front() == ' ') pattern.erase(pattern.begin());
        if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace commdlg
