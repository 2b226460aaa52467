#pragma once
// What the mailbox and the letter windows share inside the mail: the mailbox list, the letter
// buffer, the two windows and their streams, files, printing and formats.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/richedit/richedit.h"
#include "platform/win/files.h"

// ---- The mailbox list -----------------------------------------------------------------------
constexpr int kMaxLetters = 10;
constexpr int kSubjectKept = 100;

struct MailboxEntry {
    uint32_t id = 0;
    std::array<char, 21> sender{};
    std::array<char, 21> senderMailbox{};
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    uint16_t subjectLength = 0; // as received
    std::array<char, kSubjectKept + 1> subject{};
};

extern std::array<MailboxEntry, kMaxLetters> g_mailbox;
extern int32_t g_mailboxCount;

struct IconRect {
    int x1, x2, y1, y2;
};
extern const std::array<IconRect, kMaxLetters> kLetterIcons;

int FindLetterById(uint32_t id);
void CopyLetterEntry(int to, int from);
void RemoveLetterEntry(int n);
// The read window's header: the subject and the line with the sender and the date.
void FormatLetterHeader(int n);
extern std::array<char, 200> g_letterHeaderSubject;
extern std::array<char, 200> g_letterHeader;

// ---- Boxes ----------------------------------------------------------------------------------
void ShowMailNotice(const char* text);
void CloseMailNotice();
void ShowMailProgress(const char* text);
void CloseMailProgress();
// Set when a letter could not be delivered: closing the notice reopens it.
extern int32_t g_reopenLetter;

// ---- The letter being read or sent ----------------------------------------------------------
constexpr int kLetterBufferSize = 32000;
extern std::array<char, kLetterBufferSize + 1> g_letterBuffer;
extern int32_t g_letterLength;
extern int32_t g_letterReadPosition;
// The list entry shown in the read window, and the id of a deletion the host has not answered
// (0 with no deletion outstanding is told apart by g_deletePending).
extern int32_t g_readingLetter;
extern int32_t g_deletePending;
extern uint32_t g_deletePendingId;

// ---- The windows ----------------------------------------------------------------------------
extern HWND g_composeWindow;
extern HWND g_readWindow;
extern HWND g_recipientEdit;
extern HWND g_subjectEdit;
// The recipient and subject of the last letter sent.
extern std::array<char, 21> g_savedRecipient;
extern std::array<char, 101> g_savedSubject;

void OpenReadWindow(int n);
void CloseComposeWindow();
void CloseReadWindow();
void ReopenLastLetter();
// Any mail window or box up: a letter that arrives now is not shown.
bool MailWindowOrBoxOpen();

// ---- Streams and files ----------------------------------------------------------------------
void StreamLetterIn(HWND control);
// False when the letter did not fit the buffer (the letter is then incomplete).
bool StreamLetterOut(HWND control);
DWORD LetterReadCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
DWORD LetterWriteCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
DWORD RtfReadFileCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
DWORD RtfWriteFileCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
void LoadRtfFile(HWND control);
void SaveRtfFile(HWND control);
void SaveRtfFileAs(HWND control);
// The remembered file name of open, save and the print job, empty until the first.
extern std::array<char, MAX_PATH> g_rtfFileName;

// ---- Printing, font, colour, alignment ------------------------------------------------------
struct PrintSettings {
    HGLOBAL devMode = nullptr;
    HGLOBAL devNames = nullptr;
    DWORD flags = 0;
    WORD fromPage = 0xFFFF, toPage = 0xFFFF;
    WORD copies = 1;
};
extern PrintSettings g_printSettings;
void PrintLetter(HWND control);
void PrintRichText(const PRINTDLG& pd, HWND control);
HDC GetPrinterDC();
void ChooseLetterFont(HWND control);
void SetTextColour(int swatch, HWND control);
void AlignLeft(HWND control);
void AlignCentre(HWND control);
void AlignRight(HWND control);
UINT_PTR CommonDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR PrintDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct ColourSwatch {
    int paletteEntry;
    BYTE r, g, b;
};
extern const std::array<ColourSwatch, 8> kColourSwatches;

// ---- The address book -----------------------------------------------------------------------
struct AddressEntry {
    std::array<char, 20> name{};
    std::array<char, 20> mailbox{};
    std::array<char, 100> spare{};
};
extern std::vector<AddressEntry> g_addressBook;
// Reads the book from a text (the file's bytes), for AddressBook and its tests.
void ReadAddressBook(const char* text, std::size_t length);
