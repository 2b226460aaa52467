// The town's groups that are not built yet: mail and cards.

#include "standins.h"
#include "town/cards/cards.h"
#include "town/mail/mail.h"

using standin::Answer;
using standin::Record;

std::array<char, 21> g_mailboxNumber{};
void ClearMailboxNumber() {
    Record("ClearMailboxNumber");
    g_mailboxNumber.fill(0);
}
void DrawMailbox() { Record("DrawMailbox"); }
void OpenComposeWindow() { Record("OpenComposeWindow"); }
int LetterIdAt(int x, int y) {
    Record("LetterIdAt", x, y);
    return Answer().letterIdAt;
}
void MailNoticeClick(int x, int y) { Record("MailNoticeClick", x, y); }
void ComposeWindowClick(int x, int y) { Record("ComposeWindowClick", x, y); }
void ReadWindowClick(int x, int y) { Record("ReadWindowClick", x, y); }
bool ComposeWindowOpen() { return Answer().composeWindowOpen; }
bool ReadWindowOpen() { return Answer().readWindowOpen; }
bool MailNoticeOpen() { return Answer().mailNoticeOpen; }
bool MailProgressOpen() { return Answer().mailProgressOpen; }
void RegisterMailHostMessages() {}

int32_t g_cardSeatRequestPending = 0;
int32_t g_cardSelectedTable = -1;
void CardTableScreenInit() { Record("CardTableScreenInit"); }
void CardTableClick(int x, int y) { Record("CardTableClick", x, y); }
void CardLobbyScreenInit() { Record("CardLobbyScreenInit"); }
void CardSelectTableRow(int x, int y) { Record("CardSelectTableRow", x, y); }
void RegisterCardsHostMessages() {}
