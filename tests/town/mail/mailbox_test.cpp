// The mailbox list, the host's mail messages and the notice and progress boxes.

#include "mail_fixture.h"
#include "toolkit/ui/game_message.h"

namespace {

using namespace mailtest;

// Hands hand-built host messages to the mail code and checks the mailbox globals, the open windows
// and boxes, and the screen pixels that result. A message is a byte vector whose first byte is its
// type, such as 0x5A for the letter list or 0x59 for the answer to a sent letter, and Deliver
// passes it on as if the host had sent it. The tests share g_mailbox and g_mailboxCount, and a
// list with the same count as the current one is not read, so loops zero the count before they
// load a fresh list. Open windows and boxes also change how the next message is handled, so cases
// close what they opened.
class Mailbox : public MailTest {};

TEST_F(Mailbox, ListsAreTakenWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        int countBefore;
        int countAfter;
        const char* notice; // the notice box's text, or "" when none opens
    };
    // Eleven announced letters empty the list without a notice, while the two cut messages leave
    // the old list standing.
    std::vector<uint8_t> eleven = {0x5A, 11};
    std::vector<uint8_t> shortList = ListMessage({Letter(1), Letter(2)});
    shortList.resize(shortList.size() - 3);              // the last subject is cut off
    // A length takes two bytes, low byte first, so 5, 0 announces a subject of five bytes.
    std::vector<uint8_t> shortLengths = {0x5A, 3, 5, 0}; // three lengths announced, one sent
    const Case cases[] = {
        {"empty", {0x5A, 0}, 2, 0, "Your mailbox is empty."},
        {"same count, other letters", ListMessage({Letter(7), Letter(8)}), 2, 2,
         "You do not have any new email."},
        {"eleven", eleven, 2, 0, ""},
        {"two new", ListMessage({Letter(7), Letter(8)}), 1, 2, ""},
        {"cut in a subject", shortList, 1, 1, ""},
        {"cut in the lengths", shortLengths, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the opening list of "eleven" would have the same count of two that
        // the case before it left, and its entries would not be read.
        g_mailboxCount = 0;
        std::vector<ListedLetter> before;
        // Ids from 100 up cannot be confused with the ids 1, 2, 7 and 8 of the messages under
        // test.
        for (int i = 0; i < c.countBefore; ++i) before.push_back(Letter(100 + i, "Old"));
        Deliver(ListMessage(before));
        ASSERT_EQ(g_mailboxCount, c.countBefore);
        // The opening list may have raised a notice of its own. Closing it makes the check below
        // see only the box of the tested message.
        CloseMailNotice();
        Deliver(c.message);
        EXPECT_EQ(g_mailboxCount, c.countAfter);
        EXPECT_EQ(MailNoticeOpen(), *c.notice != '\0');
        CloseMailNotice();
        // The old entries stay when the list is not read again.
        if (c.countAfter == c.countBefore && c.countAfter > 0) {
            // In the case with letters 7 and 8, the count of two matches, so the new letters are
            // not copied in and id 100 stays first.
            EXPECT_EQ(g_mailbox[0].id, 100u);
        }
    }
}

TEST_F(Mailbox, AListWhileALetterWindowIsOpenShowsNoNoticeToBlockIt) {
    Deliver(ListMessage({Letter(1)}));
    OpenComposeWindow();
    ASSERT_TRUE(ComposeWindowOpen());
    // One letter again would normally bring the notice about no new email. The compose window
    // holds it back.
    Deliver(ListMessage({Letter(2)})); // the same count
    // Only the notice is held back: the list itself is still emptied, as the count below shows.
    Deliver({0x5A, 0});
    EXPECT_FALSE(MailNoticeOpen());
    EXPECT_EQ(g_mailboxCount, 0);
    ComposeWindowClick(300, 420); // Cancel still reaches the window
    EXPECT_FALSE(ComposeWindowOpen());
    // The same message now opens the notice, which shows that the open window was what suppressed
    // it.
    Deliver({0x5A, 0});
    EXPECT_TRUE(MailNoticeOpen());
}

TEST_F(Mailbox, EntriesKeepTheirFieldsAndAtMostAHundredSubjectBytes) {
    const std::string subject150(150, 'S');
    // The id is above the largest signed 32-bit value, so any signed or narrower handling would
    // change it.
    ListedLetter far = Letter(0xFFFFFFF0u, subject150);
    // Twenty characters fill the sender field to its last byte, so the stored copy needs a
    // terminator of its own.
    far.sender = std::string(20, 'N'); // no NUL inside the field
    Deliver(ListMessage({Letter(5, "Short  "), far, Letter(6, "After")}));
    ASSERT_EQ(g_mailboxCount, 3);
    EXPECT_EQ(g_mailbox[1].id, 0xFFFFFFF0u);
    // The length keeps the 150 bytes of the message although only 100 of them are stored. It must
    // not be used as the size of the stored text.
    EXPECT_EQ(g_mailbox[1].subjectLength, 150);
    EXPECT_EQ(std::string(g_mailbox[1].subject.data()), std::string(100, 'S'));
    EXPECT_EQ(std::string(g_mailbox[1].sender.data()), std::string(20, 'N'));
    // The record after a long subject starts where that subject ended.
    EXPECT_EQ(g_mailbox[2].id, 6u);
    EXPECT_STREQ(g_mailbox[2].subject.data(), "After");
    EXPECT_EQ(g_mailbox[0].year, 2001);
    EXPECT_EQ(g_mailbox[0].minute, 5);
}

// Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM, and minutes keep two digits. The tip puts a
// space before AM or PM and the header does not, so the two formats cannot share one string.
TEST_F(Mailbox, TipsAndHeadersShowTheTwelveHourClock) {
    struct Case {
        uint8_t hour, minute;
        const char* tip;
        const char* header;
    };
    const Case cases[] = {
        {0, 5, "From: MB# 1002 (Mira)     Sent: 3/14/2001 12:05 AM",
         "Mailbox#1002 (Mira) Sent: 3/14/2001 12:05AM"},
        {12, 0, "From: MB# 1002 (Mira)     Sent: 3/14/2001 12:00 PM",
         "Mailbox#1002 (Mira) Sent: 3/14/2001 12:00PM"},
        {13, 59, "From: MB# 1002 (Mira)     Sent: 3/14/2001 1:59 PM",
         "Mailbox#1002 (Mira) Sent: 3/14/2001 1:59PM"},
        {11, 30, "From: MB# 1002 (Mira)     Sent: 3/14/2001 11:30 AM",
         "Mailbox#1002 (Mira) Sent: 3/14/2001 11:30AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        // Each case sends one letter. With the count left at one, the second list would not be
        // read and the hour of the first case would be shown again.
        g_mailboxCount = 0;
        // Subject, sender and mailbox number end in spaces here, and the expected lines show them
        // trimmed.
        ListedLetter l = Letter(1, "Greetings   ");
        l.sender = "Mira  ";
        l.senderMailbox = "1002 ";
        l.hour = c.hour;
        l.minute = c.minute;
        Deliver(ListMessage({l}));
        FormatLetterTip(0);
        EXPECT_STREQ(g_letterTipSubject.data(), "Subject: Greetings");
        EXPECT_STREQ(g_letterTipSender.data(), c.tip);
        FormatLetterHeader(0);
        EXPECT_STREQ(g_letterHeaderSubject.data(), "Greetings");
        EXPECT_STREQ(g_letterHeader.data(), c.header);
    }
    // Outside the list both lines are empty.
    FormatLetterTip(1);
    EXPECT_STREQ(g_letterTipSubject.data(), "");
    EXPECT_STREQ(g_letterTipSender.data(), "");
}

TEST_F(Mailbox, IconsAreHitOnlyForListedLettersAndDrawnFromTheArchive) {
    Deliver(ListMessage({Letter(1), Letter(2), Letter(3), Letter(4), Letter(5), Letter(6)}));
    // An icon is 28 pixels wide and 34 high. Columns start every 32 pixels from x 444 and rows
    // every 37 from y 73, five icons to a row. Icon 7 is thus column 2 of row 1: x 508 to 535, y
    // 110 to 143.
    EXPECT_EQ(LetterIconAt(444, 73), 0);
    EXPECT_EQ(LetterIconAt(471, 106), 0);
    EXPECT_EQ(LetterIconAt(472, 90), -1);  // between icons 0 and 1
    EXPECT_EQ(LetterIconAt(480, 120), -1); // icon 6 with six letters
    EXPECT_EQ(LetterIconAt(450, 120), 5);
    EXPECT_EQ(LetterIconAt(520, 120), -1); // icon 7 with six letters
    EXPECT_EQ(LetterIconAt(-5, 2000), -1);
    // Icon 5 is the sixth entry, so the id comes from the list and is not the icon number.
    EXPECT_EQ(LetterIdOfIcon(5), 6u);
    // Six scrolls over the saved screen; the rest of the area is the saved screen.
    const auto icon0 = Pixels(444, 471, 73, 106);
    const auto icon7 = Pixels(508, 535, 110, 143);
    // Pixels other than 60 and 70 count as drawn. Icon 0 has some, while the place of icon 7 has
    // none because only six letters are listed.
    EXPECT_NE(
        std::count_if(icon0.begin(), icon0.end(), [](uint8_t p) { return p != 60 && p != 70; }), 0);
    EXPECT_EQ(
        std::count_if(icon7.begin(), icon7.end(), [](uint8_t p) { return p != 60 && p != 70; }), 0);
    // Off the coop nothing is drawn.
    Deliver({0x5A, 0});
    // The notice box reaches into the icon area, so it has to go before the empty area is
    // recorded.
    CloseMailNotice();
    const auto empty = Pixels(444, 603, 73, 143);
    g_currentScreen = SCR_TOWN_MAP;
    // One letter after none is a new list, so an icon drawn on the wrong screen would show up as a
    // difference.
    Deliver(ListMessage({Letter(1)}));
    EXPECT_EQ(Pixels(444, 603, 73, 143), empty);
}

TEST_F(Mailbox, ALetterIsReadOnlyWhenItsLengthFitsAndNothingElseIsUp) {
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        int screen = SCR_PIGEON_COOP;
        const char* up = ""; // "compose", "notice", "progress"
        bool opens;
        int length = 0;
    };
    const std::string text = kShortRtf;
    std::vector<uint8_t> negative = ReadMessage(7, text, 0x8000); // -32,768
    // The announced length is one byte more than the text that follows it.
    std::vector<uint8_t> past = ReadMessage(7, text, static_cast<int>(text.size()) + 1);
    // The message announces 32,767 bytes, the largest positive 16-bit length, and really carries
    // them. It is accepted, but the stored letter is cut to 32,000.
    const std::string big(33000, 'x');
    const Case cases[] = {
        {"fits", ReadMessage(7, text), SCR_PIGEON_COOP, "", true, static_cast<int>(text.size())},
        {"negative length", negative, SCR_PIGEON_COOP, "", false},
        {"past the payload", past, SCR_PIGEON_COOP, "", false},
        {"over 32,000 bytes", ReadMessage(7, big, 32767), SCR_PIGEON_COOP, "", true, 32000},
        {"unknown id", ReadMessage(8, text), SCR_PIGEON_COOP, "", false},
        {"off the coop", ReadMessage(7, text), SCR_TOWN_MAP, "", false},
        {"compose open", ReadMessage(7, text), SCR_PIGEON_COOP, "compose", false},
        {"notice up", ReadMessage(7, text), SCR_PIGEON_COOP, "notice", false},
        {"progress up", ReadMessage(7, text), SCR_PIGEON_COOP, "progress", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left the town map as the screen. The setup runs on the coop,
        // and the case's own screen is set just before its message.
        g_currentScreen = SCR_PIGEON_COOP;
        g_mailboxCount = 0;
        Deliver(ListMessage({Letter(7, "Hi")}));
        // A known filling and a length of 5 let the refused cases prove that nothing was written.
        g_letterBuffer.fill('K');
        g_letterLength = 5;
        const std::string up = c.up;
        if (up == "compose") OpenComposeWindow();
        if (up == "notice") ShowMailNotice("Your mailbox is empty.");
        if (up == "progress") ShowMailProgress("Sending Letter");
        g_currentScreen = c.screen;
        Deliver(c.message);
        EXPECT_EQ(ReadWindowOpen(), c.opens);
        if (c.opens) {
            EXPECT_EQ(g_letterLength, c.length);
            // The terminator stands right after the text, so the buffer needs one byte more than
            // the longest letter kept.
            EXPECT_EQ(g_letterBuffer[c.length], '\0');
        } else {
            // What the buffer held (a letter to reopen) is untouched.
            EXPECT_EQ(g_letterLength, 5);
            EXPECT_EQ(g_letterBuffer[0], 'K');
        }
        // Whatever stayed open would make the next case refuse its letter, as the compose, notice
        // and progress cases show.
        CloseReadWindow();
        CloseComposeWindow();
        CloseMailNotice();
        CloseMailProgress();
    }
}

TEST_F(Mailbox, TheDeleteAnswerRemovesTheLetterThatWasDeleted) {
    Deliver(ListMessage({Letter(1), Letter(2), Letter(3)}));
    Deliver(ReadMessage(2, kShortRtf));
    ASSERT_TRUE(ReadWindowOpen());
    ReadWindowClick(360, 420); // Delete
    EXPECT_FALSE(ReadWindowOpen());
    EXPECT_TRUE(MailProgressOpen());
    EXPECT_EQ(g_sendBuffer[0], 0x5C);
    // The request carries the letter's id in four bytes, low byte first, and not its place in the
    // list.
    EXPECT_EQ(ReadU32LE(&g_sendBuffer[1]), 2u);
    // A list that came in meanwhile moved the letter to another place.
    Deliver(ListMessage({Letter(9), Letter(2)}));
    // The answer is a single byte and names no letter, so the client has to remember which id it
    // asked to delete.
    Deliver({0x5C});
    EXPECT_FALSE(MailProgressOpen());
    ASSERT_EQ(g_mailboxCount, 1);
    EXPECT_EQ(g_mailbox[0].id, 9u);
    // With no deletion outstanding only the progress box closes.
    ShowMailProgress("Deleting Letter");
    Deliver({0x5C});
    EXPECT_FALSE(MailProgressOpen());
    EXPECT_EQ(g_mailboxCount, 1);
}

TEST_F(Mailbox, ARefusedLetterReopensAfterTheNotice) {
    OpenComposeWindow();
    ASSERT_TRUE(ComposeWindowOpen());
    SetWindowText(g_recipientEdit, "9999");
    SetWindowText(g_subjectEdit, "Lost letter");
    Type(g_composeWindow, "Where are you?");
    // Send closes the window before the host has answered, so the letter must be kept until the
    // answer comes.
    ComposeWindowClick(370, 420); // Send
    ASSERT_FALSE(ComposeWindowOpen());
    EXPECT_TRUE(MailProgressOpen());
    Deliver({0x59, 2}); // an answer nobody knows: nothing
    EXPECT_TRUE(MailProgressOpen());
    // Result 1 refuses the letter. The notice comes first, and the compose window returns only
    // once the notice is clicked away.
    Deliver({0x59, 1});
    EXPECT_FALSE(MailProgressOpen());
    ASSERT_TRUE(MailNoticeOpen());
    MailNoticeClick(100, 100); // outside: nothing
    EXPECT_TRUE(MailNoticeOpen());
    MailNoticeClick(370, 160);
    EXPECT_FALSE(MailNoticeOpen());
    ASSERT_TRUE(ComposeWindowOpen());
    std::array<char, 64> text{};
    GetWindowText(g_recipientEdit, text.data(), 64);
    EXPECT_STREQ(text.data(), "9999");
    GetWindowText(g_subjectEdit, text.data(), 64);
    EXPECT_STREQ(text.data(), "Lost letter");
    EXPECT_EQ(richedit::TextUtf8(g_composeWindow), "Where are you?");
    // Delivered: the progress box closes and nothing reopens.
    ComposeWindowClick(370, 420);
    // Result 0 means delivered.
    Deliver({0x59, 0});
    EXPECT_FALSE(MailProgressOpen());
    EXPECT_FALSE(MailNoticeOpen());
    EXPECT_FALSE(ComposeWindowOpen());
}

TEST_F(Mailbox, BoxesPutBackWhatTheyCovered) {
    const auto before = Pixels(240, 500, 90, 210);
    ShowMailNotice("The server can not find that mailbox.");
    // The box must change this area. Otherwise the comparison after closing would pass without
    // proving that anything was restored.
    EXPECT_NE(Pixels(240, 500, 90, 210), before);
    CloseMailNotice();
    EXPECT_EQ(Pixels(240, 500, 90, 210), before);
    ShowMailProgress("Sending Letter");
    EXPECT_NE(Pixels(240, 500, 90, 210), before);
    CloseMailProgress();
    EXPECT_EQ(Pixels(240, 500, 90, 210), before);
}

TEST_F(Mailbox, TheMailboxNumberAndTheNotifyLine) {
    std::vector<uint8_t> number = {0x58};
    // Twenty digits leave no room for a NUL in the field, so the stored number must get its own
    // terminator.
    PutField(number, std::string(20, '7'), 20);
    Deliver(number);
    EXPECT_EQ(std::string(g_mailboxNumber.data()), std::string(20, '7'));
    ClearMailboxNumber();
    EXPECT_STREQ(g_mailboxNumber.data(), "");

    std::vector<uint8_t> notify = {0x5D};
    PutField(notify, std::string(20, 'Z'), 20); // no NUL: at most 20 characters
    Deliver(notify);
    // Entry 0 is read next, so the test stops here if the history is empty.
    ASSERT_GE(g_chatHistory.count, 1);
    EXPECT_EQ(std::string(g_chatHistory.entries[0].text.get()),
              "** " + std::string(20, 'Z') + " just sent you mail!");
    EXPECT_EQ(g_chatHistory.entries[0].colour, 251);
}

} // namespace
