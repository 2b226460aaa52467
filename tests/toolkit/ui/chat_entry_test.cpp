// The chat entry: opening by a typed character, the input's limits (length and rows of the
// field), sending and echoing, the arena's team forms, and hiding around other drawing.
#include "toolkit/ui/chat_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "chat_support.h"
#include "link/link_support.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/recent_names.h"

namespace {

using chattest::Grab;

struct ChatEntry : ::testing::Test {
    std::vector<uint8_t> original;
    void SetUp() override {
        chattest::ResetToolkit(SCR_TAVERN);
        chattest::FillPattern();
        original = Grab(0, 639, 0, 479);
    }
    void Type(const std::string& s) {
        for (unsigned char c : s) ChatEntryKey(c);
    }
    std::string Input() const { return g_chatInput.data(); }
    std::string Newest() const { return g_chatHistory.entries[0].text.get(); }
    std::string SentText() const {
        const auto p = linktest::LastPayload();
        return std::string(p.begin() + 2, p.end() - 1);
    }
};

TEST_F(ChatEntry, PrintableCharacterOpensItAndEscClosesWithoutSending) {
    // Through the shell's forwarders, as the window procedure calls them.
    OpenChatEntry(' ', 0);
    EXPECT_FALSE(ChatEntryIsOpen());
    OpenChatEntry(7, 0);
    EXPECT_FALSE(ChatEntryIsOpen());
    EXPECT_TRUE(Grab(0, 639, 0, 479) == original);

    OpenChatEntry('h', 0);
    ASSERT_TRUE(ChatEntryIsOpen());
    EXPECT_EQ(Input(), "h");
    // The frame covers 61..261 x 54..144 and nothing else.
    EXPECT_EQ(fg_getpixel(61, 144), 250);
    EXPECT_EQ(fg_getpixel(100, 100), 252);
    EXPECT_EQ(fg_getpixel(60, 100), original[100 * 640 + 60]);
    EXPECT_EQ(fg_getpixel(262, 100), original[100 * 640 + 262]);
    EXPECT_GT(chattest::CountColour(72, 250, 65, 133, 251), 0);

    ChatEntryKey('i');
    EXPECT_EQ(Input(), "hi");
    ChatEntryKey(27);
    EXPECT_FALSE(ChatEntryIsOpen());
    EXPECT_TRUE(Grab(0, 639, 0, 479) == original);
    EXPECT_EQ(g_chatHistory.count, 0);

    // The next key starts a new, empty line.
    OpenChatEntry('x', 0);
    EXPECT_EQ(Input(), "x");
    EXPECT_EQ(g_chatInputLength, 1);
}

TEST_F(ChatEntry, BackspaceAndTheLengthLimit) {
    OpenChatEntry('a', 0);
    ChatEntryKey(8);
    EXPECT_EQ(Input(), "");
    ChatEntryKey(8); // nothing left to remove
    EXPECT_EQ(g_chatInputLength, 0);
    // Narrow letters fit 238 characters in the field's rows; the 239th is refused.
    Type(std::string(300, 'i'));
    EXPECT_EQ(g_chatInputLength, kChatInputMax);
    EXPECT_EQ(Input(), std::string(kChatInputMax, 'i'));
    EXPECT_LE(CountChatEntryRows(g_chatInput.data()), kChatEntryRows);
}

TEST_F(ChatEntry, WideTextNeverWrapsBelowTheField) {
    OpenChatEntry('W', 0);
    Type(std::string(300, 'W'));
    EXPECT_LT(g_chatInputLength, kChatInputMax);
    EXPECT_EQ(CountChatEntryRows(g_chatInput.data()), kChatEntryRows);
    // Nothing of the text lies below the field's last text row.
    EXPECT_EQ(chattest::CountColour(61, 261, 134, 144, 251), 0);
    // Words refused by the rows make room again after a backspace.
    const int full = g_chatInputLength;
    ChatEntryKey(8);
    ChatEntryKey('W');
    EXPECT_EQ(g_chatInputLength, full);
}

TEST_F(ChatEntry, WrapRowsByWordsHyphensAndBreaks) {
    struct Case {
        std::string text;
        int rows;
    };
    const Case cases[] = {
        {"", 0},
        {"hello", 1},
        {std::string(20, 'a') + " " + std::string(20, 'b'), 2},
        // One word wider than the line is cut with a hyphen.
        {std::string(40, 'm'), 3},
        {std::string(40, 'm') + " " + std::string(40, 'm'), 6},
    };
    for (const Case& c : cases) EXPECT_EQ(CountChatEntryRows(c.text.c_str()), c.rows) << c.text;
}

TEST_F(ChatEntry, EnterSendsEchoesAndNotesTheRecipient) {
    OpenChatEntry('z', 0);
    Type("iz: hello");
    ChatEntryKey(13);
    EXPECT_FALSE(g_chatEntryOpen);
    EXPECT_EQ(SentText(), "ziz: hello");
    EXPECT_EQ(linktest::LastPayload()[0], 0x02);
    EXPECT_EQ(Newest(), "ziz: hello");
    EXPECT_EQ(g_chatHistory.entries[0].colour, 251);
    EXPECT_EQ(g_colonNames.Find("ZIZ"), 0);
    // A host's or player's text with format signs is only ever data.
    OpenChatEntry('%', 0);
    Type("s%n%x");
    ChatEntryKey(13);
    EXPECT_EQ(Newest(), "%s%n%x");
}

TEST_F(ChatEntry, ArenaTeamTargetsAndTheirEchoes) {
    struct Case {
        int target;
        const char* format;
        int team;
    };
    const Case cases[] = {
        {1, "To Ice> %s", 0}, {2, "To Air> %s", 1}, {3, "To Fire> %s", 2},
        {0, nullptr, 100},    {7, nullptr, 100},
    };
    for (const Case& c : cases) {
        const char* format = "unset";
        EXPECT_EQ(ArenaChatTarget(c.target, &format), c.team) << c.target;
        if (c.format == nullptr) {
            EXPECT_EQ(format, nullptr);
        } else {
            EXPECT_STREQ(format, c.format);
        }
    }
    // The arena (and its equipment screen) sends team chat; everybody while no target is set.
    g_currentScreen = SCR_EQUIPMENT;
    g_previousScreen = SCR_ARENA_BATTLE;
    OpenChatEntry('g', 0);
    Type("o team");
    ChatEntryKey(13);
    const auto payload = linktest::LastPayload();
    EXPECT_EQ(payload[0], 0x7F);
    EXPECT_EQ(payload[1], 100);
    EXPECT_EQ(Newest(), "go team");
}

TEST_F(ChatEntry, HiddenEntryGivesWayAndComesBackOverTheNewDrawing) {
    OpenChatEntry('q', 0);
    const auto entry = Grab(61, 261, 54, 144);
    HideChatEntry();
    EXPECT_EQ(g_chatEntryHidden, 1);
    EXPECT_TRUE(Grab(0, 639, 0, 479) == original);
    HideChatEntry(); // already hidden: nothing
    fg_setcolor(9);
    fg_rect(0, 639, 0, 479);
    // Typing while hidden still lands in the input and leaves the entry hidden.
    ChatEntryKey('r');
    EXPECT_EQ(Input(), "qr");
    EXPECT_EQ(chattest::CountColour(0, 639, 0, 479, 9), 640 * 480);
    RestoreChatEntry();
    EXPECT_EQ(g_chatEntryHidden, 0);
    EXPECT_NE(Grab(61, 261, 54, 144), entry); // it shows the new letter
    ChatEntryKey(27);
    EXPECT_EQ(chattest::CountColour(0, 639, 0, 479, 9), 640 * 480);
}

TEST_F(ChatEntry, MessageWaitsForTheEntryAndOpensWhenItCloses) {
    g_currentScreen = SCR_TOWN_MAP;
    SetDefaultDialogDesc();
    OpenChatEntry('a', 0);
    ShowGameMessage("Your letter was sent.", 255);
    EXPECT_EQ(g_messageDialog, nullptr);
    EXPECT_EQ(GetQueuedMessageCount(), 1);
    ChatEntryKey(27);
    ASSERT_NE(g_messageDialog, nullptr);
    EXPECT_STREQ(g_dialogLines.lines[0].get(), "Your letter was sent.");
    EXPECT_EQ(GetQueuedMessageCount(), 0);
    CloseMessageDialog();
    EXPECT_TRUE(Grab(0, 639, 0, 479) == original);
}

TEST_F(ChatEntry, CaretBlinksEveryHalfSecond) {
    OpenChatEntry('a', 0);
    BlinkChatCaret(); // arms the timer
    const int before = chattest::CountColour(72, 250, 60, 80, 255);
    headless::AdvanceClock(499);
    BlinkChatCaret();
    EXPECT_EQ(chattest::CountColour(72, 250, 60, 80, 255), before);
    headless::AdvanceClock(2);
    BlinkChatCaret();
    EXPECT_EQ(chattest::CountColour(72, 250, 60, 80, 255), before + 7);
    BlinkChatCaret(); // the next half second starts here
    headless::AdvanceClock(500);
    BlinkChatCaret();
    EXPECT_EQ(chattest::CountColour(72, 250, 60, 80, 255), before);
}

} // namespace
