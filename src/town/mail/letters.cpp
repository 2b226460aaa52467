// The compose and read windows: a rich edit and two edit controls over a panel of the game
// image, with letters streamed through g_letterBuffer, RTF files, printing, fonts, colours and
// alignment; and the address book read at start.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/program.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/widgets.h"
#include "town/mail/letters.h"
#include "town/mail/mail.h"

HWND g_composeWindow = nullptr;
HWND g_readWindow = nullptr;
HWND g_recipientEdit = nullptr;
HWND g_subjectEdit = nullptr;
std::array<char, kLetterBufferSize + 1> g_letterBuffer{};
int32_t g_letterLength = 0;
int32_t g_letterReadPosition = 0;
std::array<char, 21> g_savedRecipient{};
std::array<char, 101> g_savedSubject{};
std::array<char, MAX_PATH> g_rtfFileName{};
PrintSettings g_printSettings{nullptr,
                              nullptr,
                              PD_RETURNDC | PD_NOWARNING | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK |
                                  PD_HIDEPRINTTOFILE,
                              0xFFFF,
                              0xFFFF,
                              1};
std::vector<AddressEntry> g_addressBook;

const std::array<ColourSwatch, 8> kColourSwatches{{{0, 0, 0, 0},
                                                   {248, 128, 128, 128},
                                                   {249, 255, 0, 0},
                                                   {250, 0, 255, 0},
                                                   {251, 255, 255, 0},
                                                   {252, 0, 0, 255},
                                                   {253, 255, 0, 255},
                                                   {254, 0, 255, 255}}};

namespace {

constexpr int kComposeTextLimit = 10000;
constexpr const char* kRtfFilter = "Rich-Text File (*.RTF)\0*.RTF\0";
constexpr int kAlignButtonX[3] = {307, 337, 367};

// Large text with a black shadow one pixel down and right.
void Label(HFONT font, const char* text, int x, int y) {
    const int n = static_cast<int>(std::strlen(text));
    fg_setcolor(0);
    fg_move(x + 1, y + 1);
    WinPrintText(font, text, n);
    fg_setcolor(255);
    fg_move(x, y);
    WinPrintText(font, text, n);
}

void PastePanel() {
    HideWinCursor();
    fg_vbpaste(5, 420, 12, 462, 5, 462);
    ShowWinCursor();
}

void BeginPanel() {
    HideWinCursor();
    EraseHoverLabel();
    ShowWinCursor();
    DrawBevelFrame(10, 450, 400, 430);
}

// Five short black lines ranged left, centred or ranged right.
void DrawAlignButton(int which) {
    const int x = kAlignButtonX[which];
    DrawBevelOutline(x, x + 20, 385, 400);
    fg_setcolor(0);
    const int widths[5] = {12, 8, 12, 8, 12};
    for (int i = 0; i < 5; ++i) {
        const int w = widths[i];
        const int left = which == 0 ? x + 4 : which == 1 ? x + 10 - w / 2 : x + 16 - w;
        const int y = 389 + 2 * i;
        fg_move(left, y);
        fg_draw(left + w, y);
    }
}

HWND MakeRichEdit(DWORD extraStyle, int height) {
    return CreateWindowEx(WS_EX_CLIENTEDGE, "RICHEDIT", "",
                          WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                              ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | extraStyle,
                          35, 90, 352, height, g_mainWindow, nullptr, nullptr, nullptr);
}

HWND MakeEdit(int x, int y, int width) {
    return CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", "",
                          WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, x, y, width, 25,
                          g_mainWindow, nullptr, nullptr, nullptr);
}

void DestroyChild(HWND& hwnd) {
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
}

void RestorePanel() {
    RestoreScreenBox(5, 421, 11, 462);
    PastePanel();
}

void Tell(const char* text) { MessageBox(g_mainWindow, text, "Morvandel", MB_OK | MB_ICONSTOP); }

void SendLetter() {
    std::array<char, 20> recipient{};
    std::array<char, 100> subject{};
    GetWindowText(g_recipientEdit, recipient.data(), static_cast<int>(recipient.size()));
    GetWindowText(g_subjectEdit, subject.data(), static_cast<int>(subject.size()));
    g_savedRecipient.fill('\0');
    g_savedSubject.fill('\0');
    std::memcpy(g_savedRecipient.data(), recipient.data(), strnlen(recipient.data(), 19));
    std::memcpy(g_savedSubject.data(), subject.data(), strnlen(subject.data(), 99));
    // A letter cut at the buffer's end would reach the recipient as a broken document.
    if (!StreamLetterOut(g_composeWindow)) {
        Tell("This letter is too long to send. Please make it shorter.");
        SetFocus(g_composeWindow);
        return;
    }
    MVDUMailSend(g_savedRecipient.data(), g_savedSubject.data(), g_letterBuffer.data(),
                 static_cast<int16_t>(g_letterLength));
    CloseComposeWindow();
    ShowMailProgress("Sending Letter");
}

int32_t g_readingLetterId = 0;

void DeleteLetter() {
    g_deletePending = 1;
    g_deletePendingId = static_cast<uint32_t>(g_readingLetterId);
    MVDUMailDelete(g_deletePendingId);
    CloseReadWindow();
    ShowMailProgress("Deleting Letter");
}

bool FileDialog(bool save) {
    OPENFILENAME ofn;
    ofn.hwndOwner = g_mainWindow;
    ofn.lpstrFilter = kRtfFilter;
    ofn.lpstrFile = g_rtfFileName.data();
    ofn.nMaxFile = static_cast<DWORD>(g_rtfFileName.size());
    ofn.lpstrDefExt = "RTF";
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_NONETWORKBUTTON |
                (save ? OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST);
    ofn.lpfnHook = CommonDialogHook;
    g_rtfFileName.back() = '\0';
    const BOOL ok = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    if (!ok && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) Tell("That file name is too long.");
    g_rtfFileName.back() = '\0';
    return ok != FALSE;
}

void CentreDialog(HWND dialog) {
    RECT r{};
    GetWindowRect(dialog, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    SetWindowPos(dialog, nullptr, 320 - width / 2, 240 - height / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// The address book's line reader: blanks are spaces.
std::string_view TrimLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

template <size_t N>
void PutField(std::array<char, N>& to, std::string_view text) {
    to.fill('\0');
    if (!text.empty()) std::memcpy(to.data(), text.data(), std::min(text.size(), N - 1));
}

void AddressBookLine(std::string_view raw, bool& inSection) {
    const std::string_view line = TrimLine(raw);
    if (!line.empty() && line.front() == '[') {
        inSection = EqualNoCase(line, "[Addresses]");
        return;
    }
    if (!inSection || line.empty()) return;
    const size_t tab = line.find('\t');
    std::string_view name = line.substr(0, tab);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    name = name.substr(0, 19);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string_view mailbox;
    if (tab != std::string_view::npos) {
        mailbox = line.substr(tab + 1);
        mailbox = mailbox.substr(0, mailbox.find('\t')).substr(0, 19);
    }
    AddressEntry entry;
    PutField(entry.name, name);
    PutField(entry.mailbox, mailbox);
    g_addressBook.push_back(entry);
}

constexpr size_t kAddressLineMax = 1000;

} // namespace

// ---- Windows --------------------------------------------------------------------------------

bool ComposeWindowOpen() { return g_composeWindow != nullptr; }
bool ReadWindowOpen() { return g_readWindow != nullptr; }

void OpenComposeWindow() {
    if (g_composeWindow || g_readWindow) return;
    BeginPanel();
    Label(g_fontLarge, "TO:", 35, 60);
    Label(g_fontLarge, "SUBJECT:", 35, 89);
    DrawTextButton("Address Book", 290, 34);
    DrawTextButton("Print", 25, 410);
    DrawTextButton("Font", 78, 410);
    DrawTextButton("Save File", 130, 410);
    DrawTextButton("Load File", 209, 410);
    DrawTextButton("Cancel", 289, 410);
    DrawTextButton("Send", 352, 410);
    for (int n = 0; n < 8; ++n) {
        fg_setcolor(kColourSwatches[n].paletteEntry);
        fg_rect(35 + 30 * n, 55 + 30 * n, 385, 400);
        DrawBevelOutline(35 + 30 * n, 55 + 30 * n, 385, 400);
    }
    for (int which = 0; which < 3; ++which) DrawAlignButton(which);
    PastePanel();

    g_composeWindow = MakeRichEdit(WS_TABSTOP, 285);
    if (!g_composeWindow) {
        // Without the rich edit library no letter can be written.
        RestorePanel();
        return;
    }
    SendMessage(g_composeWindow, EM_EXLIMITTEXT, 0, kComposeTextLimit);
    g_recipientEdit = MakeEdit(138, 34, 147);
    g_subjectEdit = MakeEdit(138, 63, 249);
    RegisterClipboardFormat("Rich Text Format");
    SetFocus(g_recipientEdit);
}

void OpenReadWindow(int n) {
    if (MailWindowOrBoxOpen() || n < 0 || n >= g_mailboxCount) return;
    FormatLetterHeader(n);
    if (g_letterHeader[0] == '\0') return;
    BeginPanel();
    g_readingLetter = n;
    g_readingLetterId = static_cast<int32_t>(g_mailbox[n].id);
    Label(g_fontLarge, "FROM:", 35, 60);
    Label(g_fontLarge, "SUBJECT:", 35, 89);
    Label(g_fontMedium, g_letterHeader.data(), 103, 56);
    Label(g_fontMedium, g_letterHeaderSubject.data(), 138, 85);
    DrawTextButton("Print", 25, 410);
    DrawTextButton("Reply", 74, 410);
    DrawTextButton("Save File", 129, 410);
    DrawTextButton("Cancel", 280, 410);
    DrawTextButton("Delete", 344, 410);
    PastePanel();
    g_readWindow = MakeRichEdit(ES_READONLY, 315);
    if (!g_readWindow) {
        RestorePanel();
        return;
    }
    RegisterClipboardFormat("Rich Text Format");
    StreamLetterIn(g_readWindow);
}

void CloseComposeWindow() {
    if (!g_composeWindow) return;
    DestroyChild(g_recipientEdit);
    DestroyChild(g_subjectEdit);
    DestroyChild(g_composeWindow);
    RestorePanel();
}

void CloseReadWindow() {
    if (!g_readWindow) return;
    DestroyChild(g_readWindow);
    RestorePanel();
}

void ReopenLastLetter() {
    OpenComposeWindow();
    if (!g_composeWindow) return;
    SetWindowText(g_recipientEdit, g_savedRecipient.data());
    SetWindowText(g_subjectEdit, g_savedSubject.data());
    StreamLetterIn(g_composeWindow);
}

void ComposeWindowClick(int x, int y) {
    if (!g_composeWindow) return;
    if (y >= 410 && y <= 435) {
        if (x >= 26 && x <= 70)
            PrintLetter(g_composeWindow);
        else if (x >= 79 && x <= 122)
            ChooseLetterFont(g_composeWindow);
        else if (x >= 131 && x <= 201)
            SaveRtfFileAs(g_composeWindow);
        else if (x >= 210 && x <= 281)
            LoadRtfFile(g_composeWindow);
        else if (x >= 290 && x <= 344)
            CloseComposeWindow();
        else if (x >= 353 && x <= 391)
            SendLetter();
        return;
    }
    if (y < 385 || y > 400) return;
    if (x >= 307 && x <= 336) return AlignLeft(g_composeWindow);
    if (x >= 337 && x <= 366) return AlignCentre(g_composeWindow);
    if (x >= 367 && x <= 396) return AlignRight(g_composeWindow);
    for (int n = 0; n < 8; ++n)
        if (x >= 34 + 30 * n && x <= 63 + 30 * n) return SetTextColour(n, g_composeWindow);
}

void ReadWindowClick(int x, int y) {
    if (!g_readWindow || y < 410 || y > 435) return;
    if (x >= 26 && x <= 70)
        PrintLetter(g_readWindow);
    else if (x >= 130 && x <= 200)
        SaveRtfFileAs(g_readWindow);
    else if (x >= 281 && x <= 336)
        CloseReadWindow();
    else if (x >= 345 && x <= 391)
        DeleteLetter();
}

// ---- Streams and files ----------------------------------------------------------------------

DWORD LetterReadCallback(DWORD_PTR, LPBYTE buffer, LONG cb, LONG* pcb) {
    const LONG left = std::max<LONG>(0, g_letterLength - g_letterReadPosition);
    const LONG n = std::clamp<LONG>(cb, 0, left);
    if (n > 0) std::memcpy(buffer, g_letterBuffer.data() + g_letterReadPosition, n);
    g_letterReadPosition += n;
    *pcb = n;
    return 0;
}

DWORD LetterWriteCallback(DWORD_PTR, LPBYTE buffer, LONG cb, LONG* pcb) {
    if (cb < 0 || g_letterLength + cb >= kLetterBufferSize) {
        *pcb = 0;
        return 1;
    }
    std::memcpy(g_letterBuffer.data() + g_letterLength, buffer, cb);
    g_letterLength += cb;
    *pcb = cb;
    return 0;
}

DWORD RtfReadFileCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) {
    auto* file = reinterpret_cast<std::FILE*>(cookie);
    *pcb = cb > 0 ? static_cast<LONG>(std::fread(buffer, 1, static_cast<size_t>(cb), file)) : 0;
    return 0;
}

DWORD RtfWriteFileCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) {
    auto* file = reinterpret_cast<std::FILE*>(cookie);
    const size_t n = cb > 0 ? std::fwrite(buffer, 1, static_cast<size_t>(cb), file) : 0;
    *pcb = static_cast<LONG>(n);
    return n == static_cast<size_t>(std::max<LONG>(cb, 0)) ? 0 : 1;
}

void StreamLetterIn(HWND control) {
    g_letterReadPosition = 0;
    EDITSTREAM stream;
    stream.pfnCallback = LetterReadCallback;
    SendMessage(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    SendMessage(control, EM_SETMODIFY, 0, 0);
}

bool StreamLetterOut(HWND control) {
    g_letterLength = 0;
    g_letterReadPosition = 0;
    g_letterBuffer.fill('\0');
    EDITSTREAM stream;
    stream.pfnCallback = LetterWriteCallback;
    SendMessage(control, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    SendMessage(control, EM_SETMODIFY, 0, 0);
    return stream.dwError == 0;
}

void LoadRtfFile(HWND control) {
    if (!FileDialog(false)) return;
    std::FILE* file = OpenFile(g_rtfFileName.data(), "rb");
    if (!file) return;
    EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(file);
    stream.pfnCallback = RtfReadFileCallback;
    SendMessage(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    SendMessage(control, EM_SETMODIFY, 0, 0);
    std::fclose(file);
}

void SaveRtfFile(HWND control) {
    if (g_rtfFileName[0] == '\0') return SaveRtfFileAs(control);
    // Written beside the old file and put in its place only when whole.
    const std::string target = ResolveFileName(g_rtfFileName.data());
    const std::string partial = target + ".saving";
    std::FILE* file = OpenFile(partial, "wb");
    bool ok = file != nullptr;
    if (file) {
        EDITSTREAM stream;
        stream.dwCookie = reinterpret_cast<DWORD_PTR>(file);
        stream.pfnCallback = RtfWriteFileCallback;
        SendMessage(control, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
        ok = stream.dwError == 0 && FlushFileBuffers(file);
        ok = std::fclose(file) == 0 && ok;
        ok = ok && RenameReplacing(partial.c_str(), target.c_str());
        if (!ok) DeleteFile(partial.c_str());
    }
    if (!ok) {
        Tell("The letter could not be saved; the file was left as it was.");
        return;
    }
    SendMessage(control, EM_SETMODIFY, 0, 0);
}

void SaveRtfFileAs(HWND control) {
    if (FileDialog(true)) SaveRtfFile(control);
}

// ---- Printing -------------------------------------------------------------------------------

void PrintLetter(HWND control) {
    PRINTDLG pd;
    pd.hwndOwner = g_mainWindow;
    pd.hDevMode = g_printSettings.devMode;
    pd.hDevNames = g_printSettings.devNames;
    pd.Flags = g_printSettings.flags;
    pd.nFromPage = g_printSettings.fromPage;
    pd.nToPage = g_printSettings.toPage;
    pd.nMinPage = 0;
    pd.nMaxPage = 0xFFFF;
    pd.nCopies = g_printSettings.copies;
    pd.lpfnPrintHook = PrintDialogHook;
    pd.lpfnSetupHook = CommonDialogHook;
    if (!PrintDlg(&pd)) return;
    PrintRichText(pd, control);
    g_printSettings = {pd.hDevMode, pd.hDevNames, pd.Flags, pd.nFromPage, pd.nToPage, pd.nCopies};
}

void PrintRichText(const PRINTDLG& pd, HWND control) {
    HDC dc = pd.hDC;
    std::array<char, MAX_PATH> title{};
    if (GetFileTitle(g_rtfFileName.data(), title.data(), static_cast<WORD>(title.size())) != 0)
        std::memcpy(title.data(), g_rtfFileName.data(), title.size());
    title.back() = '\0';
    DOCINFO info;
    info.lpszDocName = title.data();
    if (pd.Flags & PD_PRINTTOFILE) info.lpszOutput = "FILE: ";
    if (StartDoc(dc, &info) <= 0) {
        MessageBox(g_mainWindow, "An error occured while trying to print.", "Morvandel",
                   MB_OK | MB_ICONSTOP);
        DeleteDC(dc);
        return;
    }
    const int width = MulDiv(GetDeviceCaps(dc, HORZRES), 1440, GetDeviceCaps(dc, LOGPIXELSX));
    const int height = MulDiv(GetDeviceCaps(dc, VERTRES), 1440, GetDeviceCaps(dc, LOGPIXELSY));
    FORMATRANGE range;
    range.hdc = range.hdcTarget = dc;
    range.rcPage = RECT{0, 0, width, height};
    range.rc = range.rcPage;
    if (width > 3600) range.rc.left = 1080, range.rc.right = width - 1080;
    if (height > 4320) range.rc.top = 1440, range.rc.bottom = height - 1440;
    CHARRANGE text{0, GetWindowTextLength(control)};
    if (pd.Flags & PD_SELECTION)
        SendMessage(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&text));
    const bool collate = (pd.Flags & PD_COLLATE) != 0;
    const bool pageRange = (pd.Flags & PD_PAGENUMS) != 0;
    const int copies = std::max<int>(pd.nCopies, 1);
    for (int pass = 0; pass < (collate ? copies : 1); ++pass) {
        range.chrg = text;
        for (int page = 1; range.chrg.cpMin < text.cpMax; ++page) {
            const LONG next = static_cast<LONG>(
                SendMessage(control, EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&range)));
            if (!pageRange || (page >= pd.nFromPage && page <= pd.nToPage))
                for (int k = 0; k < (collate ? 1 : copies); ++k) {
                    StartPage(dc);
                    SendMessage(control, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&range.rc));
                    EndPage(dc);
                }
            if ((pageRange && page >= pd.nToPage) || next <= range.chrg.cpMin) break;
            range.chrg.cpMin = next;
        }
    }
    SendMessage(control, EM_FORMATRANGE, FALSE, 0);
    EndDoc(dc);
    DeleteDC(dc);
}

HDC GetPrinterDC() {
    if (g_printSettings.devNames) {
        const auto* names = static_cast<const DEVNAMES*>(GlobalLock(g_printSettings.devNames));
        const auto* mode = g_printSettings.devMode
                               ? static_cast<const DEVMODE*>(GlobalLock(g_printSettings.devMode))
                               : nullptr;
        HDC dc = nullptr;
        if (names) {
            const char* base = reinterpret_cast<const char*>(names);
            const size_t size = GlobalSize(g_printSettings.devNames);
            const auto at = [&](WORD offset) {
                return offset < size && std::memchr(base + offset, 0, size - offset) != nullptr
                           ? base + offset
                           : "";
            };
            dc = CreateDC(at(names->wDriverOffset), at(names->wDeviceOffset),
                          at(names->wOutputOffset), mode);
        }
        if (mode) GlobalUnlock(g_printSettings.devMode);
        GlobalUnlock(g_printSettings.devNames);
        return dc;
    }
    PRINTDLG pd;
    pd.hwndOwner = g_mainWindow;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlg(&pd)) return nullptr;
    g_printSettings.devMode = pd.hDevMode;
    g_printSettings.devNames = pd.hDevNames;
    return pd.hDC;
}

// ---- Font, colour, alignment ----------------------------------------------------------------

void ChooseLetterFont(HWND control) {
    CHARFORMAT format;
    SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    LOGFONT font;
    HDC screen = GetDC(g_mainWindow);
    font.lfHeight = MulDiv(format.yHeight, GetDeviceCaps(screen, LOGPIXELSY), -1440);
    ReleaseDC(g_mainWindow, screen);
    font.lfWeight = (format.dwEffects & CFE_BOLD) ? 700 : 400;
    font.lfItalic = (format.dwEffects & CFE_ITALIC) ? 1 : 0;
    font.lfUnderline = (format.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    font.lfPitchAndFamily = format.bPitchAndFamily;
    std::memcpy(font.lfFaceName, format.szFaceName, sizeof font.lfFaceName);
    font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
    CHOOSEFONT choose;
    choose.hwndOwner = g_mainWindow;
    choose.hDC = GetPrinterDC();
    choose.lpLogFont = &font;
    choose.lpfnHook = CommonDialogHook;
    choose.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT |
                   CF_NOVECTORFONTS | CF_WYSIWYG | CF_SCALABLEONLY;
    if (ChooseFont(&choose)) {
        CHARFORMAT chosen;
        chosen.dwMask = CFM_SIZE | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_OFFSET;
        chosen.yHeight = choose.iPointSize * 2;
        std::memcpy(chosen.szFaceName, font.lfFaceName, sizeof chosen.szFaceName);
        chosen.szFaceName[sizeof chosen.szFaceName - 1] = '\0';
        chosen.bPitchAndFamily = font.lfPitchAndFamily;
        if (font.lfWeight >= 700) chosen.dwEffects |= CFE_BOLD;
        if (font.lfItalic) chosen.dwEffects |= CFE_ITALIC;
        chosen.yOffset = format.yOffset;
        SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&chosen));
    }
    if (choose.hDC) DeleteDC(choose.hDC);
    SetFocus(control);
}

void SetTextColour(int swatch, HWND control) {
    if (swatch < 0 || swatch >= static_cast<int>(kColourSwatches.size())) return;
    CHARFORMAT format;
    SendMessage(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    format.dwMask = CFM_COLOR;
    format.dwEffects &= ~CFE_AUTOCOLOR;
    const ColourSwatch& s = kColourSwatches[swatch];
    format.crTextColor = RGB(s.r, s.g, s.b);
    SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    SetFocus(control);
}

namespace {
void Align(HWND control, WORD alignment) {
    PARAFORMAT format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = alignment;
    SendMessage(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    SetFocus(control);
}
} // namespace

void AlignLeft(HWND control) { Align(control, PFA_LEFT); }
void AlignCentre(HWND control) { Align(control, PFA_CENTER); }
void AlignRight(HWND control) { Align(control, PFA_RIGHT); }

UINT_PTR CommonDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        DeleteMenu(GetSystemMenu(dialog, FALSE), SC_MOVE, MF_BYCOMMAND);
        CentreDialog(dialog);
        SetWindowLongPtr(dialog, GWL_EXSTYLE,
                         GetWindowLongPtr(dialog, GWL_EXSTYLE) & ~LONG_PTR{WS_EX_CONTEXTHELP});
        return 0;
    case WM_HELP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return 1;
    case WM_KEYDOWN: return wParam == VK_F1 ? 1 : 0;
    default: return 0;
    }
}

UINT_PTR PrintDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) EnableWindow(GetDlgItem(dialog, 1025), FALSE);
    return CommonDialogHook(dialog, message, wParam, lParam);
}

// ---- The address book -----------------------------------------------------------------------

void ReadAddressBook(const char* text, std::size_t length) {
    bool inSection = false;
    std::string_view rest(text, length);
    while (!rest.empty()) {
        size_t end = std::min(rest.find('\n'), kAddressLineMax);
        if (end == std::string_view::npos || end > rest.size()) end = rest.size();
        const size_t take = end < rest.size() && rest[end] == '\n' ? end + 1 : end;
        AddressBookLine(rest.substr(0, end), inSection);
        rest.remove_prefix(std::max<size_t>(take, 1));
    }
}

void AddressBook() {
    std::FILE* file = OpenFile("ADDRESS.TXT", "rb");
    if (!file) return;
    std::string text;
    std::array<char, 4096> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) text.append(chunk.data(), n);
    std::fclose(file);
    ReadAddressBook(text.data(), text.size());
}
