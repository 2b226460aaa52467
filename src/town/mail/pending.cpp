// Mail is not built yet: the mailbox shows no letters and no window or box ever opens.

#include "town/mail/mail.h"

std::array<char, 21> g_mailboxNumber{};

void ClearMailboxNumber() { g_mailboxNumber.fill(0); }
void DrawMailbox() {}
void OpenComposeWindow() {}
int LetterIdAt(int, int) { return -1; }
void MailNoticeClick(int, int) {}
void ComposeWindowClick(int, int) {}
void ReadWindowClick(int, int) {}
bool ComposeWindowOpen() { return false; }
bool ReadWindowOpen() { return false; }
bool MailNoticeOpen() { return false; }
bool MailProgressOpen() { return false; }
void RegisterMailHostMessages() {}
