// Game messages: where each goes by screen and state, the 250-line history and the 20-text queue.
#include "toolkit/ui/game_message.h"

#include <gtest/gtest.h>

#include <string>

#include "chat_support.h"
#include "common/program.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text_window.h"

namespace {

struct GameMessages : ::testing::Test {
    void SetUp() override {
        chattest::ResetToolkit(SCR_TOWN_MAP);
        SetDefaultDialogDesc();
    }
    void TearDown() override {
        CloseMessageDialog();
        delete g_textWindow;
        g_textWindow = nullptr;
    }
    static std::string Line(int i) {
        return g_textLines.entries[static_cast<size_t>(i)].text.get();
    }
};

std::string Newest() { return g_chatHistory.entries[0].text.get(); }

TEST_F(GameMessages, RoutingByScreenAndState) {
    struct Case {
        int screen;
        int active;
        int chatEntry;
        MessageRoute route;
        int queued; // after ShowGameMessage
    };
    const Case cases[] = {
        {SCR_CHARACTER_SELECT, 1, 0, MessageRoute::HistoryOnly, 0},
        {SCR_CHARACTER_SELECT, 0, 0, MessageRoute::HistoryOnly, 0},
        {SCR_TOWN_MAP, 0, 0, MessageRoute::Queue, 1},
        {SCR_DUNGEON, 0, 0, MessageRoute::Queue, 1},
        {SCR_DUNGEON, 1, 0, MessageRoute::ChatBox, 0},
        {SCR_ARENA_BATTLE, 1, 1, MessageRoute::ChatBox, 0},
        {SCR_MAP_VIEWER, 1, 0, MessageRoute::ChatBox, 0},
        {SCR_TOWN_MAP, 1, 0, MessageRoute::Dialog, 0},
        {SCR_BLACK_SMITH, 1, 1, MessageRoute::Queue, 1},
        {SCR_PIGEON_COOP, 1, 0, MessageRoute::Queue, 1},
    };
    int history = 0;
    for (const Case& c : cases) {
        ClearMessageQueue();
        g_currentScreen = c.screen;
        g_appActive = c.active;
        g_chatEntryOpen = c.chatEntry;
        EXPECT_EQ(RouteGameMessage(), c.route) << c.screen << " " << c.active << " " << c.chatEntry;
        ShowGameMessage("news", 251);
        EXPECT_EQ(GetQueuedMessageCount(), c.queued) << c.screen;
        // The history takes every message, whatever the route.
        EXPECT_EQ(g_chatHistory.count, ++history);
        EXPECT_EQ(g_chatHistory.entries[0].colour, 251);
    }
    for (int s = -1; s <= SCR_ARENA_RESULTS; ++s) {
        const bool chat = s == 1 || s == 12 || s == 14 || s == 16 || s == 17 || s == 21 ||
                          s == 23 || s == 24 || s == 26 || s == 28 || s == 31 || s == 33;
        EXPECT_EQ(IsChatScreen(s), chat) << s;
    }
}

TEST_F(GameMessages, QueueHoldsTwentyInOrderAndFlushesToTheChatBox) {
    g_appActive = 0;
    for (int i = 1; i <= 21; ++i) ShowGameMessage(("message " + std::to_string(i)).c_str(), 251);
    EXPECT_EQ(GetQueuedMessageCount(), 20);
    EXPECT_EQ(g_chatHistory.count, 21);
    EXPECT_EQ(Newest(), "message 21");

    // Off a chat screen where no dialog may open (the pigeon coop), the queue waits.
    g_appActive = 1;
    g_currentScreen = SCR_PIGEON_COOP;
    FlushQueuedMessages();
    EXPECT_EQ(GetQueuedMessageCount(), 20);

    // The ring keeps the oldest first across its wrap.
    EXPECT_STREQ(PopQueuedMessage(), "message 1");
    EXPECT_STREQ(PopQueuedMessage(), "message 2");
    PushQueuedMessage("late 1");
    PushQueuedMessage("late 2");
    PushQueuedMessage("dropped");
    EXPECT_EQ(GetQueuedMessageCount(), 20);
    for (int i = 3; i <= 20; ++i)
        EXPECT_EQ(std::string(PopQueuedMessage()), "message " + std::to_string(i));
    EXPECT_STREQ(PopQueuedMessage(), "late 1");
    EXPECT_STREQ(PopQueuedMessage(), "late 2");
    EXPECT_EQ(PopQueuedMessage(), nullptr);

    // On a chat screen every waiting text goes to the chat box at once.
    PushQueuedMessage("a");
    PushQueuedMessage("b");
    g_currentScreen = SCR_TAVERN;
    FlushQueuedMessages();
    EXPECT_EQ(GetQueuedMessageCount(), 0);
}

TEST_F(GameMessages, DialogShowsOneTextAndOkBringsTheNext) {
    ShowGameMessage("You can't buy that.", 255);
    ASSERT_NE(g_messageDialog, nullptr);
    EXPECT_EQ(g_dialogLines.count, 1);
    EXPECT_STREQ(g_dialogLines.lines[0].get(), "You can't buy that.");
    // The dialog's rectangle is on the display.
    EXPECT_EQ(chattest::Shown(200, 150), fg_getpixel(200, 150));

    // While it is up the next texts wait.
    ShowGameMessage("second", 255);
    ShowGameMessage("third", 255);
    EXPECT_EQ(GetQueuedMessageCount(), 2);
    MessageDialogButton(0); // OK
    ASSERT_NE(g_messageDialog, nullptr);
    EXPECT_STREQ(g_dialogLines.lines[0].get(), "second");
    EXPECT_EQ(GetQueuedMessageCount(), 1);
    MessageDialogButton(1); // the other close leaves the rest waiting
    EXPECT_EQ(g_messageDialog, nullptr);
    EXPECT_EQ(GetQueuedMessageCount(), 1);

    // Back from an inactive spell: one dialog opens and the rest keep waiting.
    PushQueuedMessage("fourth");
    FlushQueuedMessages();
    ASSERT_NE(g_messageDialog, nullptr);
    EXPECT_STREQ(g_dialogLines.lines[0].get(), "third");
    EXPECT_EQ(GetQueuedMessageCount(), 1);
}

TEST_F(GameMessages, ChatScreensShowTheLineAndNewChatBoxesReplayTheHistory) {
    // On the character-select screen a message only goes to the history...
    g_currentScreen = SCR_CHARACTER_SELECT;
    ShowGameMessage("Welcome.", 255);
    ShowGameMessage("Second.", 251);
    // ... and shows in the first chat box opened later, oldest first, in its colour.
    g_currentScreen = SCR_TAVERN;
    g_textWindow = new TextWindow(398, 633, 5, 303);
    ReplayChatHistory();
    ASSERT_EQ(g_textLines.count, 2);
    EXPECT_EQ(Line(0), "Welcome.");
    EXPECT_EQ(Line(1), "Second.");
    EXPECT_EQ(g_textLines.entries[1].colour, 251);
    g_textWindow->Draw();

    ShowGameMessage("The Barkeep nods.", 253);
    ASSERT_EQ(g_textLines.count, 3);
    EXPECT_EQ(Line(2), "The Barkeep nods.");
    EXPECT_EQ(g_textLines.entries[2].colour, 253);
    EXPECT_EQ(g_messageDialog, nullptr);

    // Waiting texts come out in white.
    PushQueuedMessage("queued");
    FlushQueuedMessages();
    EXPECT_EQ(Line(3), "queued");
    EXPECT_EQ(g_textLines.entries[3].colour, 255);

    // The shell's chat box of the next screen starts with the whole history.
    CreateChatBox(266, 635, 293, 475);
    EXPECT_EQ(g_textLines.count, 3);
    EXPECT_EQ(Line(2), "The Barkeep nods.");

    // Off the chat screens the chat box takes nothing.
    g_currentScreen = SCR_BLACK_SMITH;
    ShowChatLine("nowhere", 255);
    EXPECT_EQ(g_textLines.count, 3);
}

TEST_F(GameMessages, QueuedTextIsCutTo299Characters) {
    const std::string longText(400, 'q');
    PushQueuedMessage(longText.c_str());
    EXPECT_EQ(std::string(PopQueuedMessage()), std::string(299, 'q'));
}

TEST_F(GameMessages, HistoryKeepsOwnCopiesAndDropsTheOldestPast250) {
    char text[16] = "first";
    AddChatHistory(text, 255);
    text[0] = 'X';
    EXPECT_EQ(Newest(), "first");
    for (int i = 2; i <= 251; ++i) AddChatHistory(("line " + std::to_string(i)).c_str(), i % 256);
    EXPECT_EQ(g_chatHistory.count, 250);
    EXPECT_EQ(Newest(), "line 251");
    EXPECT_EQ(std::string(g_chatHistory.entries[249].text.get()), "line 2");
    EXPECT_EQ(g_chatHistory.entries[249].colour, 2);
    ClearChatHistory();
    EXPECT_EQ(g_chatHistory.count, 0);
    EXPECT_EQ(g_chatHistory.entries[0].text, nullptr);
}

} // namespace
