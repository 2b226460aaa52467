// The mailbox list on the pigeon-coop screen, the host's mail messages and the notice and
// progress boxes.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/screens.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "toolkit/util/util.h"
#include "town/mail/letters.h"
#include "town/mail/mail.h"

// Host messages arrive through the handlers claimed at the end, which check lengths, update the
// shared list and count, and redraw the coop icons. The same list answers clicks and hover tips:
// an icon's index is its list index, while requests and replies to the host go by letter id, so an
// index must be looked up again once the list may have changed. Boxes save the pixels they cover
// and put them back on closing, which makes the order of opening and closing matter.
std::array<char, 21> g_mailboxNumber{};
std::array<MailboxEntry, kMaxLetters> g_mailbox{};
int32_t g_mailboxCount = 0;
std::array<char, 200> g_letterHeaderSubject{};
std::array<char, 200> g_letterHeader{};
int32_t g_reopenLetter = 0;
int32_t g_readingLetter = -1;
int32_t g_deletePending = 0;
uint32_t g_deletePendingId = 0;

// Two rows of five. Bounds are inclusive, and y2 is the bottom row of pixels, which DrawMailbox
// uses as the drawing position. The rectangles do not overlap, so a point belongs to one slot at
// most.
const std::array<IconRect, kMaxLetters> kLetterIcons{{{444, 471, 73, 106},
                                                      {477, 504, 73, 106},
                                                      {509, 536, 73, 106},
                                                      {541, 569, 73, 106},
                                                      {574, 603, 73, 106},
                                                      {444, 471, 110, 143},
                                                      {476, 503, 110, 143},
                                                      {508, 535, 110, 143},
                                                      {540, 568, 110, 143},
                                                      {573, 602, 110, 143}}};

namespace {

// A saved screen block under a box: its lower-left pixel and size.
struct SavedBlock {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
// A non-null pointer is also the flag that the box is up, so the open state and the saved pixels
// cannot disagree.
std::unique_ptr<SavedBlock> g_mailNoticeOpen;
std::unique_ptr<SavedBlock> g_mailProgressOpen;

std::unique_ptr<SavedBlock> SaveBlock(int x, int y, int width, int height) {
    auto block = std::make_unique<SavedBlock>();
    block->x = x;
    block->y = y;
    block->width = width;
    block->height = height;
    // One byte per pixel.
    block->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    fg_move(x, y);
    fg_getimage(block->pixels.data(), width, height);
    return block;
}

void PutBlockBack(const SavedBlock& block) {
    fg_move(block.x, block.y);
    fg_putimage(block.pixels.data(), block.width, block.height);
    HideWinCursor();
    // The box was saved upwards from its bottom row, so the top is y - height + 1: for y 200 and
    // height 100 the rows pasted are 101 to 200.
    fg_vbpaste(block.x, block.x + block.width - 1, block.y - block.height + 1, block.y, block.x,
               block.y);
    ShowWinCursor();
}

// Small text with a black shadow one pixel down and right.
void ShadowText(int x, int y, const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    // The shadow goes first so that the coloured text lies over it.
    fg_setcolor(0);
    fg_move(x + 1, y + 1);
    WinPrintText(g_fontSmall, text, n);
    fg_setcolor(251);
    fg_move(x, y);
    WinPrintText(g_fontSmall, text, n);
}

void CentredShadowText(int centreX, int y, const char* text) {
    ShadowText(centreX - GetTextWidth(g_fontSmall, text, -1) / 2, y, text);
}

// Light on the left and top, shadow on the right and bottom.
void TwoToneRect(int x1, int x2, int y1, int y2) {
    fg_setcolor(g_frameLightColour);
    // One pen stroke from the lower left, up and then right. The shadow half continues from the
    // upper right corner where this one ends, so the order of the draws matters.
    fg_move(x1, y2);
    fg_draw(x1, y1);
    fg_draw(x2, y1);
    fg_setcolor(g_frameShadowColour);
    fg_draw(x2, y2);
    fg_draw(x1, y2);
}

void PasteBox(int x1, int x2, int y1, int y2) {
    HideWinCursor();
    fg_vbpaste(x1, x2, y1, y2, x1, y2);
    ShowWinCursor();
}

// A NUL-padded text field of a payload into a buffer of width + 1.
template <size_t N>
void CopyField(std::array<char, N>& to, const uint8_t* from, size_t width) {
    // Filling first and copying at most N - 1 bytes keeps the result NUL-terminated even when the
    // field uses its full width. The source is not checked here: the caller must have made sure
    // that the payload holds width bytes.
    to.fill('\0');
    const size_t n = std::min(width, N - 1);
    for (size_t i = 0; i < n && from[i] != 0; ++i) to[i] = static_cast<char>(from[i]);
}

// Works on a copy, so the stored entry keeps its spaces. The temporary lives until the end of the
// calling statement, long enough for its data() to serve as a snprintf argument.
template <size_t N>
std::array<char, N> Trimmed(const std::array<char, N>& text) {
    std::array<char, N> out = text;
    out.back() = '\0';
    TrimTrailingSpaces(out.data());
    return out;
}

// Hours 0 and 12 both give 12, and 13 gives 1; the callers add AM or PM from the original hour.
int TwelveHour(int hour) {
    int h = hour >= 12 ? hour - 12 : hour;
    return h == 0 ? 12 : h;
}

} // namespace

void ClearMailboxNumber() { g_mailboxNumber.fill('\0'); }

void DrawMailbox() {
    // Handlers call this whatever screen is up; the list still changes, only the drawing is
    // skipped.
    if (g_currentScreen != SCR_PIGEON_COOP) return;
    // The background is restored first, so icons of letters no longer listed disappear.
    RestoreScreenBox(444, 604, 72, 143);
    for (int n = 0; n < g_mailboxCount && n < kMaxLetters; ++n) {
        fg_move(kLetterIcons[n].x1, kLetterIcons[n].y2);
        FileBlit("SCRL.PCX", g_gen2Archive);
    }
    PasteBox(444, 603, 73, 143);
}

int LetterIconAt(int x, int y) {
    for (int n = 0; n < kMaxLetters; ++n) {
        const IconRect& r = kLetterIcons[n];
        // A hit on a slot beyond the current count gives -1, as an empty place does.
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return n < g_mailboxCount ? n : -1;
    }
    return -1;
}

uint32_t LetterIdOfIcon(int icon) {
    return icon >= 0 && icon < g_mailboxCount ? g_mailbox[icon].id : 0;
}

void RequestLetter(int icon) {
    // The reply is taken up by HandleResMailRead, which finds the entry again by id because the
    // list may have shifted since.
    if (icon < 0 || icon >= g_mailboxCount) return;
    MVDUMailRead(g_mailbox[icon].id);
}

int FindLetterById(uint32_t id) {
    for (int n = 0; n < g_mailboxCount; ++n)
        if (g_mailbox[n].id == id) return n;
    return -1;
}

void CopyLetterEntry(int to, int from) { g_mailbox[to] = g_mailbox[from]; }

void RemoveLetterEntry(int n) {
    // Also takes the -1 of FindLetterById, so a letter already gone is a harmless no-op.
    if (n < 0 || n >= g_mailboxCount) return;
    // Later letters move down one place and keep their order: removing 1 of 4 copies 2 to 1 and 3
    // to 2, then slot 3 is cleared.
    for (int i = n; i + 1 < g_mailboxCount; ++i) CopyLetterEntry(i, i + 1);
    --g_mailboxCount;
    g_mailbox[g_mailboxCount] = MailboxEntry{};
}

void FormatLetterTip(int n) {
    // Cleared before the range check, so an invalid index leaves empty lines rather than the
    // previous tip.
    g_letterTipSubject.fill('\0');
    g_letterTipSender.fill('\0');
    if (n < 0 || n >= g_mailboxCount) return;
    const MailboxEntry& e = g_mailbox[n];
    std::snprintf(g_letterTipSubject.data(), g_letterTipSubject.size(), "Subject: %s",
                  Trimmed(e.subject).data());
    // The minute is printed as two separate digits to keep the leading zero: 5 becomes 05.
    std::snprintf(g_letterTipSender.data(), g_letterTipSender.size(),
                  "From: MB# %s (%s)     Sent: %i/%i/%i %i:%i%i %s",
                  Trimmed(e.senderMailbox).data(), Trimmed(e.sender).data(), e.month, e.day, e.year,
                  TwelveHour(e.hour), e.minute / 10, e.minute % 10, e.hour < 12 ? "AM" : "PM");
}

void FormatLetterHeader(int n) {
    g_letterHeaderSubject.fill('\0');
    g_letterHeader.fill('\0');
    if (n < 0 || n >= g_mailboxCount) return;
    const MailboxEntry& e = g_mailbox[n];
    std::snprintf(g_letterHeaderSubject.data(), g_letterHeaderSubject.size(), "%s",
                  Trimmed(e.subject).data());
    std::snprintf(g_letterHeader.data(), g_letterHeader.size(),
                  "Mailbox#%s (%s) Sent: %i/%i/%i %i:%i%i%s", Trimmed(e.senderMailbox).data(),
                  Trimmed(e.sender).data(), e.month, e.day, e.year, TwelveHour(e.hour),
                  e.minute / 10, e.minute % 10, e.hour < 12 ? "AM" : "PM");
}

// ---- Boxes ----------------------------------------------------------------------------------

bool MailNoticeOpen() { return g_mailNoticeOpen != nullptr; }
bool MailProgressOpen() { return g_mailProgressOpen != nullptr; }

void ShowMailNotice(const char* text) {
    // Saving again while the box is up would capture the box itself and lose the screen beneath
    // it, so a second text is dropped.
    if (g_mailNoticeOpen) return;
    // Must come before SaveBlock, or the label would be part of the pixels put back on closing.
    EraseHoverLabel();
    g_mailNoticeOpen = SaveBlock(250, 200, 240, 100);
    DrawBevelFrame(255, 195, 230, 90);
    CentredShadowText(370, 133, text);
    CentredShadowText(370, 166, "OK");
    TwoToneRect(340, 400, 153, 168);
    PasteBox(250, 489, 101, 200);
}

void CloseMailNotice() {
    if (!g_mailNoticeOpen) return;
    // Moving the pointer out marks the box closed at once; the pixels are freed when the function
    // returns.
    const std::unique_ptr<SavedBlock> block = std::move(g_mailNoticeOpen);
    PutBlockBack(*block);
}

void MailNoticeClick(int x, int y) {
    // A click anywhere in the box closes it, not just one on OK.
    if (x < 250 || x > 490 || y < 100 || y > 200) return;
    // The screen under the notice is put back before the letter is reopened, so the old pixels
    // cannot land on top of the compose window.
    CloseMailNotice();
    if (g_reopenLetter) {
        g_reopenLetter = 0;
        ReopenLastLetter();
    }
}

void ShowMailProgress(const char* text) {
    if (g_mailProgressOpen) return;
    EraseHoverLabel();
    g_mailProgressOpen = SaveBlock(270, 200, 200, 100);
    DrawBevelFrame(275, 195, 190, 90);
    CentredShadowText(370, 133, text);
    PasteBox(270, 469, 101, 200);
}

void CloseMailProgress() {
    if (!g_mailProgressOpen) return;
    const std::unique_ptr<SavedBlock> block = std::move(g_mailProgressOpen);
    PutBlockBack(*block);
}

bool MailWindowOrBoxOpen() {
    return ComposeWindowOpen() || ReadWindowOpen() || MailNoticeOpen() || MailProgressOpen();
}

// ---- The host's messages --------------------------------------------------------------------

void HandleMailboxNo(const uint8_t* payload, int length) {
    // Byte 0 is skipped and 20 bytes of number follow.
    if (length < 21) return;
    CopyField(g_mailboxNumber, payload + 1, 20);
}

void HandleResMailSend(const uint8_t* payload, int length) {
    if (length < 2) return;
    if (payload[1] == 0) {
        CloseMailProgress();
    } else if (payload[1] == 1) {
        // The progress box lies within the notice's area, so it must go first; otherwise the
        // notice would save its pixels and bring them back on closing.
        CloseMailProgress();
        // Read by MailNoticeClick when the notice is dismissed.
        g_reopenLetter = 1;
        ShowMailNotice("The server can not find that mailbox.");
    }
}

// A notice under an open letter window's controls could not be closed, and every click of the
// coop goes to it first: while a letter window is open the list changes without one.
namespace {
void ListNotice(const char* text) {
    if (!ComposeWindowOpen() && !ReadWindowOpen()) ShowMailNotice(text);
}
} // namespace

void HandleResMailList(const uint8_t* payload, int length) {
    if (length < 2) return;
    const int count = payload[1];
    if (count < 1) {
        g_mailboxCount = 0;
        DrawMailbox();
        ListNotice("Your mailbox is empty.");
        return;
    }
    if (count == g_mailboxCount) {
        DrawMailbox();
        ListNotice("You do not have any new email.");
        return;
    }
    // The local list below has only kMaxLetters slots, so this check must stay ahead of the loop.
    if (count > kMaxLetters) {
        g_mailboxCount = 0;
        DrawMailbox();
        return;
    }
    // Read whole before anything changes: a list that runs past the message is dropped.
    const size_t size = static_cast<size_t>(length);
    // The records start after two leading bytes and a table of 16-bit subject lengths: with 3
    // letters, at 2 + 6 = 8. The check that follows makes the whole table readable.
    size_t at = 2 + 2 * static_cast<size_t>(count);
    if (at > size) return;
    std::array<MailboxEntry, kMaxLetters> list{};
    for (int n = 0; n < count; ++n) {
        const uint16_t subjectLength = ReadU16LE(payload + 2 + 2 * n);
        // A record is 50 fixed bytes followed by its subject, and both must fit before any of it
        // is read.
        if (at + 50 + subjectLength > size) return;
        const uint8_t* r = payload + at;
        MailboxEntry& e = list[n];
        e.id = ReadU32LE(r);
        CopyField(e.sender, r + 4, 20);
        CopyField(e.senderMailbox, r + 24, 20);
        e.year = ReadU16LE(r + 44);
        e.month = r[46];
        e.day = r[47];
        e.hour = r[48];
        e.minute = r[49];
        e.subjectLength = subjectLength;
        CopyField(e.subject, r + 50, std::min<size_t>(subjectLength, kSubjectKept));
        // Advances by the received length, not the kept one: a subject of 130 bytes is stored as
        // 100, but the next record begins 180 further on.
        at += 50 + subjectLength;
    }
    g_mailbox = list;
    g_mailboxCount = count;
    DrawMailbox();
}

void HandleResMailRead(const uint8_t* payload, int length) {
    if (length < 7 || g_currentScreen != SCR_PIGEON_COOP) return;
    const int n = FindLetterById(ReadU32LE(payload + 1));
    if (n < 0) return;
    const int bytes = ReadI16LE(payload + 5);
    // The length is signed; a negative one, or one beyond the bytes that follow the 7-byte head,
    // drops the letter.
    if (bytes < 0 || bytes > length - 7) return;
    // The letter buffer still holds a letter to reopen while the notice is up, and one window
    // at most is open.
    if (MailWindowOrBoxOpen()) return;
    g_letterBuffer.fill('\0');
    // A 16-bit length can reach 32767, above the 32000 the buffer takes; the extra byte of the
    // array stays NUL after the fill.
    g_letterLength = std::min(bytes, kLetterBufferSize);
    std::memcpy(g_letterBuffer.data(), payload + 7, static_cast<size_t>(g_letterLength));
    OpenReadWindow(n);
}

void HandleResMailDelete(const uint8_t* /*payload*/, int /*length*/) {
    CloseMailProgress();
    // The payload is not consulted: the letter to remove is the one remembered in
    // g_deletePendingId, and a reply with no deletion outstanding only closes the progress box.
    if (!g_deletePending) return;
    g_deletePending = 0;
    RemoveLetterEntry(FindLetterById(g_deletePendingId));
    DrawMailbox();
}

void HandleMailNotify(const uint8_t* payload, int length) {
    if (length < 21) return;
    std::array<char, 21> name{};
    CopyField(name, payload + 1, 20);
    // The longest text is 3 + 20 + 20 characters and a NUL, so 64 is enough.
    char text[64];
    std::snprintf(text, sizeof text, "** %s just sent you mail!", name.data());
    ShowGameMessage(text, 251);
}

void RegisterMailHostMessages() {
    static constexpr std::array<HostMessageClaim, 6> kClaims{{
        {0x58, HandleMailboxNo},
        {0x59, HandleResMailSend},
        {0x5A, HandleResMailList},
        {0x5B, HandleResMailRead},
        {0x5C, HandleResMailDelete},
        {0x5D, HandleMailNotify},
    }};
    ClaimHostMessages(kClaims);
}
