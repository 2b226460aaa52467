// Mail the player's way, headless, against the scripted host over loopback: the character is
// chosen, the pigeon coop lists two letters, a tip, a letter read and deleted, one sent, one
// refused and reopened, and one to the own mailbox whose notice shows in the chat history.

#include <functional>
#include <string>
#include <vector>

#include "host/char_world.h"
#include "host/host_settings.h"
#include "host/mail_world.h"
#include "mail_fixture.h"
#include "shell/shell_fixture.h"
#include "shell/winmain.h"
#include "toolkit/ui/game_message.h"
#include "town/chars/char_select.h"

namespace {

using namespace shelltest;

// Runs the whole program once through WinMain while a timed callback plays the user. The callback
// walks a table of steps, waiting for the condition of the current one and then performing its
// click or typing. Texts that later steps would change or close are copied into local strings on
// the way. Once the program has ended, those copies, the request log of the scripted host and the
// raw bytes it received are compared with what the steps should have caused. The host must be
// running and the first callback scheduled before WinMain is called, because that call returns
// only when the program quits.
class MailScenario : public ShellTest {};

// A letter line gives the receiving mailbox, the sender, the sender's mailbox, the date, the
// subject and the text. Mira's text is RTF and Thorn's is plain, and the test reads the plain one.
// No mailbox 9999 is set up, which is why the second letter sent is refused.
constexpr const char* kWorld =
    "character = Aldric, 0, 0, 0, 2, 3, 1250\n"
    "mailbox = 1001, Aldric\n"
    "mailbox = 1002, Mira\n"
    "letter = 1001, Mira, 1002, 2001-03-14 00:05, Welcome, "
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear \\b Aldric\\b0 .\\par}\n"
    "letter = 1001, Thorn, 1003, 2001-03-15 13:30, Tavern, Come at dusk.\n";

// One move of the player: ready is asked again and again until it holds, then act runs once. The
// text in what names the step where a stalled run stopped.
struct Step {
    const char* what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Gives the chat line at that place, 0 being the newest, or an empty string when there is no such
// entry or it has no text.
std::string History(int newest) {
    return newest < g_chatHistory.count && g_chatHistory.entries[newest].text
               ? g_chatHistory.entries[newest].text.get()
               : "";
}

TEST_F(MailScenario, ListReadDeleteSendRefuseAndNotify) {
    GenerateAssets();
    host::HostSettings world;
    std::string errors;
    // The errors are joined so that a failed comparison prints them.
    for (const auto& e : host::ParseHostSettings(kWorld, world)) errors += e;
    ASSERT_EQ(errors, "");
    host::CharWorld chars;
    std::shared_ptr<host::MailWorld> mail;
    // The callback fills mail while the host is being set up. The steps and the checks after the
    // run use that same object to see what the host stored.
    auto server = StartHost("mail-scenario", [&](host::ScriptedHost& h) {
        mail = host::InstallSettingsWorld(h, chars, world);
    });
    ASSERT_TRUE(server);
    PointAtHost(*server);
    AnswerConnectAs("Thalia", "secret");

    // Letter ids follow the order of the letter lines, so first is Mira's and second is Thorn's.
    const uint32_t first = host::kFirstLetterId, second = host::kFirstLetterId + 1;
    std::string tipSubject, tipSender, header, readText, reopened;
    int iconsAfterDelete = -1;
    // A step's condition generally waits for the effect of the act before it. Text is typed only
    // after the edit has the focus, and the next click waits until the text has arrived; otherwise
    // keys could land in the wrong control.
    const std::vector<Step> steps = {
        {"the character list",
         [] { return g_currentScreen == SCR_CHARACTER_SELECT && g_charSelectFadeStep == 31; },
         [] { headless::Click(500, 440); }},
        {"the town map", [] { return g_currentScreen == SCR_TOWN_MAP; },
         [] { headless::Click(340, 420); }},
        {"two letters listed",
         [] { return g_currentScreen == SCR_PIGEON_COOP && g_mailboxCount == 2; },
         [] { headless::MouseMove(450, 80); }},
        {"a tip", [] { return g_letterTipSender[0] != '\0'; },
         [&] {
             // The tip is copied before the click, since it belongs to icon 0 and the click opens
             // icon 1.
             tipSubject = g_letterTipSubject.data();
             tipSender = g_letterTipSender.data();
             headless::Click(490, 90); // icon 1: Thorn's letter
         }},
        {"the letter read", [] { return ReadWindowOpen(); },
         [&] {
             header = g_letterHeader.data();
             readText = richedit::TextUtf8(g_readWindow);
             headless::Click(360, 420); // Delete
         }},
        {"the letter deleted", [] { return !MailProgressOpen() && g_mailboxCount == 1; },
         [&] {
             // With one letter left, the place of the second icon should hit nothing.
             iconsAfterDelete = LetterIconAt(490, 90);
             headless::Click(500, 180); // Write Mail
         }},
        {"the compose window", [] { return ComposeWindowOpen() && GetFocus() == g_recipientEdit; },
         [] { headless::TypeText("1002"); }},
        {"the recipient typed", [] { return richedit::TextUtf8(g_recipientEdit) == "1002"; },
         [] { headless::Click(200, 75); }},
        {"the subject focused", [] { return GetFocus() == g_subjectEdit; },
         [] { headless::TypeText("Thanks"); }},
        {"the subject typed", [] { return richedit::TextUtf8(g_subjectEdit) == "Thanks"; },
         [] { headless::Click(200, 200); }},
        {"the letter focused", [] { return GetFocus() == g_composeWindow; },
         [] { headless::TypeText("See you, Mira."); }},
        {"typed", [] { return richedit::TextUtf8(g_composeWindow) == "See you, Mira."; },
         [] { headless::Click(360, 420); }}, // Send
        {"delivered", [&] { return !MailProgressOpen() && mail->LettersIn("1002").size() == 1; },
         [] { headless::Click(500, 180); }},
        {"a second letter", [] { return ComposeWindowOpen() && GetFocus() == g_recipientEdit; },
         [] { headless::TypeText("9999"); }},
        {"its recipient typed", [] { return richedit::TextUtf8(g_recipientEdit) == "9999"; },
         [] { headless::Click(200, 200); }},
        {"its text focused", [] { return GetFocus() == g_composeWindow; },
         [] { headless::TypeText("Anyone?"); }},
        {"its text typed", [] { return richedit::TextUtf8(g_composeWindow) == "Anyone?"; },
         [] { headless::Click(360, 420); }},
        {"refused", [] { return MailNoticeOpen(); }, [] { headless::Click(370, 160); }},
        {"reopened", [] { return ComposeWindowOpen(); },
         [&] {
             reopened = richedit::TextUtf8(g_composeWindow);
             // Only the recipient is replaced. The subject was never filled in and the text stays
             // as it reopened, so the next request has an empty subject.
             SetWindowText(g_recipientEdit, "1001"); // to the own mailbox
             headless::Click(360, 420);
         }},
        {"notified", [] { return History(0).find("just sent you mail!") != std::string::npos; },
         [] { headless::KeyPress(VK_F12); }},
    };
    size_t next = 0;
    std::function<void()> player = [&] {
        // One call performs at most one step, so the program can handle that input before the next
        // condition is asked.
        if (next < steps.size() && steps[next].ready()) steps[next++].act();
        const uint64_t now = headless::NowMs();
        // A step that never comes ends the run (a focused control would take an F12).
        if (next < steps.size() && now < 60000) headless::At(now + 100, player);
        // The exit code 1 makes a stalled run fail the check for code 0 below.
        if (now >= 60000) PostQuitMessage(1);
    };
    headless::At(100, player);
    // WinMain takes a writable character pointer, so it gets a string of its own and not a
    // literal.
    std::string commandLine;
    const int code = WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
    // The dialog answerer is global and must not reach into the next test.
    dialogs::SetAnswerer(nullptr);

    EXPECT_EQ(code, 0);
    // The checks below index the delivered letter and the requests, so an unfinished run has to
    // stop here.
    ASSERT_EQ(next, steps.size()) << "stopped before: "
                                  << steps[std::min(next, steps.size() - 1)].what;
    EXPECT_STREQ(g_mailboxNumber.data(), "1001");
    EXPECT_EQ(tipSubject, "Subject: Welcome");
    EXPECT_EQ(tipSender, "From: MB# 1002 (Mira)     Sent: 3/14/2001 12:05 AM");
    EXPECT_EQ(header, "Mailbox#1003 (Thorn) Sent: 3/15/2001 1:30PM");
    EXPECT_EQ(readText, "Come at dusk.");
    EXPECT_EQ(iconsAfterDelete, -1);
    EXPECT_EQ(reopened, "Anyone?");
    EXPECT_EQ(History(0), "** Aldric just sent you mail!");
    // The log gives recipient, subject and text size. The last two sends are both compared with
    // the size of the last text, so the reopened letter must come to the same length as the
    // refused one.
    EXPECT_EQ(mail->Requests(),
              (std::vector<std::string>{
                  "list", "read " + std::to_string(second), "delete " + std::to_string(second),
                  "send 1002|Thanks|" + std::to_string(mail->LettersIn("1002")[0].text.size()),
                  "send 9999||" + std::to_string(mail->LastSentText().size()),
                  "send 1001||" + std::to_string(mail->LastSentText().size())}));
    // Two letters at the start, less Thorn's deleted one, plus the one the player sent to himself.
    EXPECT_EQ(mail->LettersIn("1001").size(), 2u); // Mira's, and the one to the own mailbox
    EXPECT_EQ(mail->LettersIn("1001")[0].id, first);
    // What went over the wire: the read and delete ask for the id, the letter is our RTF.
    std::vector<host::Message> sent;
    // Types 0x59 to 0x5C cover sending, listing, reading and deleting. The messages come in the
    // order of the log, so index 1 is the read, 2 the delete and 3 the first letter sent.
    for (const host::Message& m : server->Received())
        if (m.type() >= 0x59 && m.type() <= 0x5C) sent.push_back(m);
    ASSERT_EQ(sent.size(), 6u);
    // One type byte and a four-byte id.
    EXPECT_EQ(sent[1].payload.size(), 5u);
    EXPECT_EQ(ReadU32LE(&sent[1].payload[1]), second);
    EXPECT_EQ(ReadU32LE(&sent[2].payload[1]), second);
    const std::vector<uint8_t>& letter = sent[3].payload;
    // The fixed part is 1 type byte, 20 for the recipient and two lengths of 2 bytes, 25 in all.
    // It must be there before the lengths are read.
    ASSERT_GE(letter.size(), 25u);
    // The recipient field is padded with zero bytes: 4 digits and 16 zeros.
    EXPECT_EQ(std::string(letter.begin() + 1, letter.begin() + 21),
              std::string("1002") + std::string(16, '\0'));
    const int subjectLength = ReadU16LE(&letter[21]), textLength = ReadU16LE(&letter[23]);
    EXPECT_EQ(subjectLength, 6);
    // Subject and text follow the fixed part without gap or trailer. With a subject of 6 bytes,
    // the text starts at byte 31.
    EXPECT_EQ(letter.size(), 25u + subjectLength + textLength);
    const std::string rtf(letter.begin() + 25 + subjectLength, letter.end());
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("See you, Mira."), std::string::npos);
    EXPECT_TRUE(server->Errors().empty());
}

} // namespace
