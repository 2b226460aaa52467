#pragma once
// The common dialogs (open, save, font, print), printer device contexts and documents, and the
// few GDI calls around them. A view shows the dialogs (the desktop's GTK dialogs); headless, a
// test's answerer answers them. Printer device contexts record what is drawn on them page by
// page; a printer back end gets each finished document (headless: kept for tests; the desktop
// prints it).
//
// Every dialog first calls the caller's hook with WM_INITDIALOG on a stand-in window of the
// layer (with a system menu and, for the print dialog, its control 1025), so the hook's work on
// the dialog runs as written; the desktop centres its dialogs on the game image.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

// ---- Global memory --------------------------------------------------------------------------
struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes (null for a freed or unknown handle).
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
// Null on success, as on Windows.
HGLOBAL GlobalFree(HGLOBAL mem);
std::size_t GlobalSize(HGLOBAL mem);

// ---- Menus the dialog hooks touch -----------------------------------------------------------
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CONTEXTMENU = 0x007B;
// The window's menu of commands (SC_MOVE, SC_CLOSE ...); revert restores it.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// The commands left in a menu, for tests.
std::vector<UINT> MenuCommands(HMENU menu);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// ---- Device contexts ------------------------------------------------------------------------
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

struct DEVMODE {
    char dmDeviceName[32] = {};
    WORD dmSpecVersion = 0x0401;
    WORD dmDriverVersion = 0;
    WORD dmSize = sizeof(DEVMODE);
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    short dmOrientation = 1; // DMORIENT_PORTRAIT
    short dmPaperSize = 0;
    short dmPaperLength = 0; // tenths of a millimetre
    short dmPaperWidth = 0;
    short dmScale = 100;
    short dmCopies = 1;
    short dmDefaultSource = 0;
    short dmPrintQuality = 0;
    short dmColor = 2; // DMCOLOR_COLOR
    short dmDuplex = 1;
    short dmYResolution = 0;
    short dmTTOption = 0;
    short dmCollate = 0;
};
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

// The strings follow the header at the offsets (in characters from its start).
struct DEVNAMES {
    WORD wDriverOffset = 0;
    WORD wDeviceOffset = 0;
    WORD wOutputOffset = 0;
    WORD wDefault = 0;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

// A printer of the printer back end by its name (device); driver and output are not needed.
// The device mode's orientation, paper and resolution fields are used when present. Null for a
// printer nobody knows.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* mode);
BOOL DeleteDC(HDC dc);
// The screen's device context of a window (one for all; releasing it does nothing).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Printer contexts report their printer; anything else (null included) the 640 x 480 screen at
// 96 pixels an inch.
int GetDeviceCaps(HDC dc, int index);

struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    LPCSTR lpszDocName = nullptr;
    LPCSTR lpszOutput = nullptr;
    LPCSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};
constexpr int SP_ERROR = -1;
// The job number (above 0), or SP_ERROR.
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// ---- Common dialogs -------------------------------------------------------------------------
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Why the last common dialog failed (0 for a cancel).
DWORD CommDlgExtendedError();
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1009;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;
constexpr DWORD CFERR_NOFONTS = 0x2001;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCSTR lpstrFilter = nullptr; // pairs of description and pattern ("*.RTF"), each NUL-ended,
                                  // then a second NUL
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;
    LPSTR lpstrFile = nullptr; // in: the initial name; out: the full path chosen
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
};
// TRUE with the chosen path in lpstrFile; FALSE on cancel or failure (CommDlgExtendedError: a
// path that does not fit nMaxFile is FNERR_BUFFERTOOSMALL, never a cut one). The default
// extension is added to a name that has none; OFN_FILEMUSTEXIST and OFN_PATHMUSTEXIST are kept.
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// The file's name without its directory; 0 on success, else the buffer size it needs (or -1).
short GetFileTitle(LPCSTR path, LPSTR title, WORD size);

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
constexpr DWORD CF_WYSIWYG = 0x00008000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;

struct CHOOSEFONT {
    DWORD lStructSize = sizeof(CHOOSEFONT);
    HWND hwndOwner = nullptr;
    HDC hDC = nullptr;
    LOGFONT* lpLogFont = nullptr;
    int iPointSize = 0; // tenths of a point, out
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
    HINSTANCE hInstance = nullptr;
    LPSTR lpszStyle = nullptr;
    WORD nFontType = 0;
    int nSizeMin = 0;
    int nSizeMax = 0;
};
// With CF_INITTOLOGFONTSTRUCT the dialog starts at *lpLogFont. On OK the LOGFONT holds the face,
// the height for the screen (negative: the em), weight and italic, and iPointSize the size.
BOOL ChooseFont(CHOOSEFONT* cf);

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 0;
    HINSTANCE hInstance = nullptr;
    LPARAM lCustData = 0;
    LPPRINTHOOKPROC lpfnPrintHook = nullptr;
    LPSETUPHOOKPROC lpfnSetupHook = nullptr;
    LPCSTR lpPrintTemplateName = nullptr;
    LPCSTR lpSetupTemplateName = nullptr;
    HGLOBAL hPrintTemplate = nullptr;
    HGLOBAL hSetupTemplate = nullptr;
};
// On OK: new device-mode and device-names handles (the old ones given in are freed), the chosen
// range flags (PD_SELECTION, PD_PAGENUMS with the pages), PD_COLLATE, nCopies, and with
// PD_RETURNDC a device context of the printer. The printer makes one copy (dmCopies 1): the
// caller prints nCopies itself. PD_RETURNDEFAULT shows nothing and gives the default printer
// (the handles given in must be null).
BOOL PrintDlg(PRINTDLG* pd);

// ---- The model, for views and tests -----------------------------------------------------------
namespace commdlg {

struct FileRequest {
    bool save = false;
    HWND owner = nullptr;
    std::vector<std::pair<std::string, std::string>> filters; // description, patterns
    std::string initialName;                                  // the name given in, or empty
    std::string defaultExtension;
    std::string title;
    DWORD flags = 0;
};
// The path chosen (absolute or relative), or nothing for Cancel.
using FileAnswer = std::optional<std::string>;

struct FontRequest {
    HWND owner = nullptr;
    LOGFONT initial; // the caller's font, when CF_INITTOLOGFONTSTRUCT
    int pointSizeTenths = 0;
    DWORD flags = 0;
};
struct FontChoice {
    std::string face;
    int pointSizeTenths = 120;
    bool bold = false;
    bool italic = false;
};
using FontAnswer = std::optional<FontChoice>;

struct PrintRequest {
    HWND owner = nullptr;
    std::string printer; // the kept one, or the default
    DWORD flags = 0;
    int fromPage = 0, toPage = 0, minPage = 0, maxPage = 0;
    int copies = 1;
};
struct PrintChoice {
    std::string printer;
    bool selection = false; // print the selection
    bool pageRange = false; // print fromPage..toPage
    int fromPage = 1, toPage = 1;
    int copies = 1;
    bool collate = false;
};
using PrintAnswer = std::optional<PrintChoice>;

// What shows the dialogs. Headless (the default), the answerers below decide; none means Cancel.
class DialogView {
public:
    virtual ~DialogView() = default;
    virtual FileAnswer RunFile(const FileRequest& request) = 0;
    virtual FontAnswer RunFont(const FontRequest& request) = 0;
    virtual PrintAnswer RunPrint(const PrintRequest& request) = 0;
};
void SetDialogView(DialogView* view);

void SetFileAnswerer(std::function<FileAnswer(const FileRequest&)> answerer);
void SetFontAnswerer(std::function<FontAnswer(const FontRequest&)> answerer);
void SetPrintAnswerer(std::function<PrintAnswer(const PrintRequest&)> answerer);
// The stand-in window of the dialog running now (null when none): a test's answerer may look at
// what the hook did to it.
HWND CurrentDialogWindow();

// Whether a file name passes a dialog filter's patterns ("*.RTF;*.DOC"), ignoring case as the
// desktop's file systems would not.
bool MatchesFilter(std::string_view fileName, std::string_view patterns);

} // namespace commdlg

// ---- Printers ---------------------------------------------------------------------------------
namespace printing {

struct Printer {
    std::string name;
    int dpiX = 600, dpiY = 600;
    // The paper and the printable area in device units.
    int paperWidth = 5100, paperHeight = 6600;
    int offsetX = 0, offsetY = 0;
    int printableWidth = 5100, printableHeight = 6600;
};

struct TextStyle {
    std::string face;
    int heightTwips = 200;
    bool bold = false, italic = false, underline = false;
    bool autoColour = true;
    COLORREF colour = 0;
    bool operator==(const TextStyle&) const = default;
};

// Text placed on a page: x of its left edge and y of its baseline, in device units of the
// printable area; width of the text as laid out.
struct PlacedText {
    int x = 0, y = 0, width = 0;
    std::string utf8;
    TextStyle style;
};

struct RecordedPage {
    std::vector<PlacedText> texts;
};

struct RecordedDocument {
    Printer printer;
    std::string name;
    std::string output; // "FILE: " when printing to a file, else empty
    DEVMODE mode;
    std::vector<RecordedPage> pages;
};

// What receives printed documents. Headless (the default) keeps them for tests.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    virtual std::vector<Printer> Printers() = 0;
    virtual std::string DefaultPrinter() = 0;
    // False refuses the document (StartDoc fails).
    virtual bool StartDocument(const RecordedDocument& doc) = 0;
    // The whole document, after EndDoc. False when it could not be printed.
    virtual bool FinishDocument(const RecordedDocument& doc) = 0;
};
void SetPrinterBackend(PrinterBackend* backend);
PrinterBackend& CurrentPrinterBackend();

// Headless: the printer ("Recording Printer", 600 dpi, US Letter with quarter-inch margins),
// the documents it finished, and a StartDoc that fails next.
const std::vector<RecordedDocument>& RecordedDocuments();
void ClearRecordedDocuments();
void FailNextStartDoc();

// For the rich edit control: draws on a printer context's current page. False for any other
// context (the screen draws nothing here).
bool DrawTextOnPage(HDC dc, int x, int y, int width, std::string utf8, const TextStyle& style);
bool IsPrinterDC(HDC dc);

} // namespace printing
