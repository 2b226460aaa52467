#pragma once
// Mail on the pigeon-coop screen: the own mailbox number, the letters as icons with their tips,
// the compose and read windows and the small notice and progress boxes. The host stores the
// letters; the client keeps the list of at most ten that the host last sent.

#include <array>
#include <cstdint>

// The own mailbox number, 20 characters and a NUL; the host sends it.
extern std::array<char, 21> g_mailboxNumber;

void ClearMailboxNumber();
// Puts the coop's letter icons on the screen (only while the coop is the current screen).
void DrawMailbox();
// The icon (0..9) of a listed letter at the point, -1 when none is there.
int LetterIconAt(int x, int y);
// The host's id of the letter with that icon (the icon must be a listed one).
uint32_t LetterIdOfIcon(int icon);
// The two lines of a letter's hover tip, into the toolkit's tip lines.
void FormatLetterTip(int n);

// The coop's clicks while a box or window is up (the screen's hot spots otherwise).
bool MailNoticeOpen();
bool MailProgressOpen();
bool ComposeWindowOpen();
bool ReadWindowOpen();
void MailNoticeClick(int x, int y);
void ComposeWindowClick(int x, int y);
void ReadWindowClick(int x, int y);
void OpenComposeWindow();
// Asks the host for the letter of an icon.
void RequestLetter(int icon);

// The host's mail messages, claimed at start.
void RegisterMailHostMessages();
void HandleMailboxNo(const uint8_t* payload, int length);
void HandleResMailSend(const uint8_t* payload, int length);
void HandleResMailList(const uint8_t* payload, int length);
void HandleResMailRead(const uint8_t* payload, int length);
void HandleResMailDelete(const uint8_t* payload, int length);
void HandleMailNotify(const uint8_t* payload, int length);

// The address book "ADDRESS.TXT" of the start directory, read once at start.
void AddressBook();
