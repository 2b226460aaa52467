#pragma once
// Mail on the pigeon-coop screen: the own mailbox number, the letters as icons, the compose and
// read windows and the small notice and progress boxes.

#include <array>

// The own mailbox number, 20 characters and a NUL; the host sends it.
extern std::array<char, 21> g_mailboxNumber;

// Not built yet (pending.cpp).
void ClearMailboxNumber();
void DrawMailbox();
void OpenComposeWindow();
// The id of the letter whose icon is at the point, -1 when none is.
int LetterIdAt(int x, int y);
void MailNoticeClick(int x, int y);
void ComposeWindowClick(int x, int y);
void ReadWindowClick(int x, int y);
bool ComposeWindowOpen();
bool ReadWindowOpen();
bool MailNoticeOpen();
bool MailProgressOpen();
void RegisterMailHostMessages();
