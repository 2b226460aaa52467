#pragma once
// The rich edit control ("RICHEDIT", registered by loading "RICHED32.DLL") and the plain edit
// control ("EDIT", always there), as child windows over a document model: runs of face, size in
// twips, bold, italic, underline, colour (or automatic) and vertical offset, and paragraphs ranged
// left, centred or right. Letters go in and out as RTF through chunked stream callbacks.
//
// A view shows the controls (the desktop's text views and entries); headless, tests read the
// model and type through the ordinary key messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialogs/dialogs.h"
#include "platform/win/win.h"

using DWORD_PTR = std::uintptr_t;
using LPBYTE = BYTE*;

// ---- Libraries and the clipboard's formats --------------------------------------------------

// Only "RICHED32.DLL" (any case) is known: loading it registers the "RICHEDIT" class for as long
// as one load is held. Other names give null.
HMODULE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// The same name gives the same number (0xC000 and up); an empty name gives 0.
UINT RegisterClipboardFormat(LPCSTR name);

// (a * b) / c rounded to the nearest, in 64 bits; -1 when c is 0 or the result overflows.
int MulDiv(int a, int b, int c);

// ---- Styles ---------------------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// ---- Messages -------------------------------------------------------------------------------
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_DISPLAYBAND = WM_USER + 51;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_STREAMIN = WM_USER + 73;
constexpr UINT EM_STREAMOUT = WM_USER + 74;

// ---- Character and paragraph formats ----------------------------------------------------------
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_ALL = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_CHARSET | CFM_OFFSET |
                          CFM_FACE | CFM_COLOR | CFM_SIZE;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_PROTECTED = 0x00000010;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// EM_SETCHARFORMAT's wParam: the control's default format, the selection (or, with none, the
// format of what is typed next), the word at the caret (treated as the selection), everything.
constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_WORD = 0x0002;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr int LF_FACESIZE = 32;

struct CHARFORMAT {
    UINT cbSize = sizeof(CHARFORMAT);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0; // twips
    LONG yOffset = 0; // twips, up when positive
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    char szFaceName[LF_FACESIZE] = {};
};

constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;

struct PARAFORMAT {
    UINT cbSize = sizeof(PARAFORMAT);
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wReserved = 0;
    LONG dxStartIndent = 0;
    LONG dxRightIndent = 0;
    LONG dxOffset = 0;
    WORD wAlignment = 0;
    short cTabCount = 0;
    LONG rgxTabs[32] = {};
};

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r | (g << 8) | (static_cast<DWORD>(b) << 16));
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---- Selections and ranges --------------------------------------------------------------------
// Character positions count a paragraph break as one character. cpMax -1 means the end.
struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
};

// EM_FORMATRANGE: lays out chrg from cpMin on one page of rc (twips, in the device's page of
// rcPage) and returns the first position that did not fit (cpMax, clamped to the text, when all
// did). A non-zero wParam also draws the page on hdc; zero only measures, and EM_DISPLAYBAND
// (lParam a RECT* in twips) then draws what was measured. lParam null releases the layout.
struct FORMATRANGE {
    HDC hdc = nullptr;
    HDC hdcTarget = nullptr;
    RECT rc;
    RECT rcPage;
    CHARRANGE chrg;
};

// ---- Streams ----------------------------------------------------------------------------------
// The control calls the callback with a buffer of cb bytes; it reports in *pcb how many it moved
// (in: bytes it put in the buffer, 0 at the end; out: bytes it took, which may be fewer than
// offered) and returns 0 to go on, anything else to stop (kept in dwError).
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
struct EDITSTREAM {
    DWORD_PTR dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};
constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SFF_SELECTION = 0x8000;

// EM_STREAMIN replaces the text (with SFF_SELECTION only the selection) and returns the number of
// characters taken; EM_STREAMOUT writes the whole text (or the selection) and returns the number
// of bytes the callback took. Input that does not begin with "{\rtf" is read as plain text.
// Neither pasting nor stream-in goes past the EM_EXLIMITTEXT limit (32,767 by default).

// ---- The model, for views and tests --------------------------------------------------------
namespace richedit {

class Document;

enum class ControlKind { RichEdit, Edit };

// True for a live "RICHEDIT" or "EDIT" control.
bool IsControl(HWND hwnd);
ControlKind KindOf(HWND hwnd);
bool IsReadOnly(HWND hwnd);
// The control's document (null for other windows); valid until the next change.
const Document* DocumentOf(HWND hwnd);
// The selection (anchor and caret as cpMin / cpMax in order) and where the caret is.
CHARRANGE SelectionOf(HWND hwnd);
LONG CaretOf(HWND hwnd);
// The text as UTF-8 (paragraph breaks as '\n'), for views and tests.
std::string TextUtf8(HWND hwnd);

// What shows the controls. The default shows nothing (headless); the desktop installs its own.
class ControlView {
public:
    virtual ~ControlView() = default;
    virtual void ControlCreated(HWND /*control*/) {}
    virtual void ControlDestroyed(HWND /*control*/) {}
    // Text or formats changed (the whole model is to be shown again).
    virtual void ContentChanged(HWND /*control*/) {}
    virtual void SelectionChanged(HWND /*control*/) {}
    virtual void FocusChanged(HWND /*control*/, bool /*focused*/) {}
};
void SetControlView(ControlView* view);

// For views, from any of their callbacks: the user put the caret or a selection somewhere with the
// mouse, or clicked into the control. Posted, so the client's thread applies them in order.
void PostSelect(HWND control, LONG anchor, LONG caret);
void PostClickFocus(HWND control);

// The layer's clipboard, shared by every control: RTF and the plain text of the last cut or copy.
// A view may put text there that came from the desktop's clipboard.
void SetClipboardText(std::u32string_view text);
std::u32string ClipboardText();
// Called when a control cut or copied (a view hands the text on to the desktop).
using ClipboardListener = void (*)(std::u32string_view text);
void SetClipboardListener(ClipboardListener listener);

} // namespace richedit
