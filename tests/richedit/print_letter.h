#pragma once
// How the letter windows print a control, for the tests of the pages and of the printers: the
// page in twips from the printer's resolution, the margins, the selection or the whole text,
// copies collated or not, the page range, and the message box of a printer that cannot start.

#include "platform/commdlg/commdlg.h"
#include "platform/richedit/richedit.h"

namespace letters {

inline bool PrintControl(HWND owner, HWND control, const PRINTDLG& pd, const char* docName) {
    HDC dc = pd.hDC;
    DOCINFO info;
    info.lpszDocName = docName;
    if (StartDoc(dc, &info) <= 0) {
        MessageBox(owner, "An error occured while trying to print.", "Morvandel", MB_ICONSTOP);
        DeleteDC(dc);
        return false;
    }
    const int width = MulDiv(GetDeviceCaps(dc, HORZRES), 1440, GetDeviceCaps(dc, LOGPIXELSX));
    const int height = MulDiv(GetDeviceCaps(dc, VERTRES), 1440, GetDeviceCaps(dc, LOGPIXELSY));
    FORMATRANGE fr;
    fr.hdc = fr.hdcTarget = dc;
    fr.rcPage = RECT{0, 0, width, height};
    fr.rc = fr.rcPage;
    if (width > 3600) fr.rc.left = 1080, fr.rc.right = width - 1080;
    if (height > 4320) fr.rc.top = 1440, fr.rc.bottom = height - 1440;
    CHARRANGE range{0, GetWindowTextLength(control)};
    if (pd.Flags & PD_SELECTION)
        SendMessage(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    const int copies = pd.nCopies;
    const bool collate = (pd.Flags & PD_COLLATE) != 0;
    for (int pass = 0; pass < (collate ? copies : 1); ++pass) {
        fr.chrg = range;
        for (int page = 1; fr.chrg.cpMin < range.cpMax; ++page) {
            const LONG next = static_cast<LONG>(
                SendMessage(control, EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr)));
            const bool wanted =
                !(pd.Flags & PD_PAGENUMS) || (page >= pd.nFromPage && page <= pd.nToPage);
            if (wanted)
                for (int k = 0; k < (collate ? 1 : copies); ++k) {
                    StartPage(dc);
                    SendMessage(control, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&fr.rc));
                    EndPage(dc);
                }
            if ((pd.Flags & PD_PAGENUMS) && page >= pd.nToPage) break;
            if (next <= fr.chrg.cpMin) break;
            fr.chrg.cpMin = next;
        }
    }
    SendMessage(control, EM_FORMATRANGE, FALSE, 0);
    EndDoc(dc);
    DeleteDC(dc);
    return true;
}

} // namespace letters
