// The game window's procedure: the key table by screen, typed characters, activation, the
// tavern entry handshake, socket closes and message dialog buttons.

#include "common/char_record.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "platform/kit/display.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "standins.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/recent_names.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "world/dungeon/dungeon.h"
#include "world/files/game_module.h"
#include "world/viewer/map_viewer.h"

namespace {

using namespace shelltest;
using standin::CallsNamed;
using standin::Trace;
using standin::WasCalled;

// What is up when a key or character comes: the subsystems' pop-ups by their flags, the
// toolkit's for real.
enum Up : unsigned {
    kNothing = 0,
    kPurchaseList = 1,
    kCommentEditor = 2,
    kSongMenu = 4,
    kChatEntry = 8,
    kTextPrompt = 16,
    kNoticeBox = 32,
};

class WindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        standin::Reset();
        fg_vbinit();
        fg_vbopen(fg_vballoc(640, 480));
        fg_setclip(0, 639, 0, 479);
        InitFontsAndTooltips();
        g_appActive = 1;
        g_screenShown = 1;
        g_initDone = 1;
        g_currentScreen = SCR_TOWN_MAP;
    }
    void TearDown() override {
        PutDown();
        ShellTest::TearDown();
    }
    void PutUp(unsigned up) {
        g_purchaseListOpen = (up & kPurchaseList) != 0;
        g_commentEditorOpen = (up & kCommentEditor) != 0;
        g_songMenuOpen = (up & kSongMenu) != 0;
        if (up & kChatEntry) OpenChatEntry('a', 0);
        if (up & kTextPrompt) OpenTextPrompt(prompt.data(), "Name?", 15);
        if (up & kNoticeBox) ShowNoticeBox("A notice", "");
    }
    void PutDown() {
        g_purchaseListOpen = g_commentEditorOpen = g_songMenuOpen = 0;
        CloseChatEntry();
        if (g_textPromptOpen) {
            TextPromptKey('x', 0);
            TextPromptKey(13, 0);
        }
        CloseNoticeBox();
        MSG msg;
        while (PeekMessage(&msg, nullptr, WM_TEXT_PROMPT_DONE, WM_TEXT_PROMPT_DONE, PM_REMOVE)) {
        }
    }
    std::array<char, 16> prompt{};
    static LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return MainWndProc(nullptr, message, wParam, lParam);
    }
    static void Key(UINT vk) {
        Send(WM_KEYDOWN, vk);
        Send(WM_KEYUP, vk);
    }
    // The dungeon screen over an open level (floor everywhere, no walls, no scripts) with one
    // other user on it; the player on (12, 12) facing north.
    static void StandInAnOpenLevel() {
        g_levelMap.fill(0);
        for (int x = 0; x <= 24; ++x)
            for (int y = 0; y <= 24; ++y) g_levelMap[static_cast<size_t>(x * 104 + y * 4 + 2)] = 1;
        g_dungeonX = g_dungeonY = 12;
        g_dungeonLevel = 0;
        g_facing = 1;
        g_dungeonFlags = {};
        g_pendingContinuation = kContinueNone;
        g_userTable[0] = PlayerRow{};
        std::strcpy(g_userTable[0].name, "Tamsin");
        g_userTable[0].index = 0;
        g_userTable[0].groupLink = -1;
        g_currentScreen = SCR_DUNGEON;
    }
    static std::string Where() {
        if (g_currentScreen == SCR_TOWN_MAP) return "the town";
        return std::to_string(g_dungeonX) + "," + std::to_string(g_dungeonY) + " facing " +
               std::to_string(g_facing);
    }
};

TEST_F(WindowTest, KeyTableByScreen) {
    struct Case {
        int screen;
        UINT vk;
        unsigned up; // what is up when the key comes
        bool ctrl;
        std::string calls;        // of the subsystems not built yet
        std::string dungeon = ""; // on the dungeon screen: where the player is after the key
        const char* said = "";    // and the game message it showed, if any
    };
    // The player stands on (12, 12) of an open level, facing north.
    const Case cases[] = {
        {SCR_DUNGEON, VK_UP, kNothing, false, "", "12,11 facing 1"},
        {SCR_DUNGEON, VK_NUMPAD8, kNothing, false, "", "12,11 facing 1"},
        {SCR_DUNGEON, VK_DOWN, kNothing, false, "", "12,13 facing 1"},
        {SCR_DUNGEON, VK_NUMPAD2, kNothing, false, "", "12,13 facing 1"},
        {SCR_DUNGEON, VK_LEFT, kNothing, false, "", "11,12 facing 1"},
        {SCR_DUNGEON, VK_RIGHT, kNothing, false, "", "13,12 facing 1"},
        {SCR_DUNGEON, VK_HOME, kNothing, false, "", "12,12 facing 4"},
        {SCR_DUNGEON, VK_NUMPAD7, kNothing, false, "", "12,12 facing 4"},
        {SCR_DUNGEON, VK_PRIOR, kNothing, false, "", "12,12 facing 2"},
        {SCR_DUNGEON, VK_ESCAPE, kNothing, false, "", "the town"},
        {SCR_DUNGEON, VK_F5, kNothing, false, "", "12,12 facing 1", "Solo Player: Tamsin."},
        {SCR_TOWN_MAP, VK_F5, kNothing, false, ""},
        // The battle's keys reach the battle itself (tests/battle checks what they do).
        {SCR_BATTLE, VK_UP, kNothing, false, ""},
        {SCR_BATTLE, VK_ESCAPE, kNothing, false, ""},
        {SCR_ARENA_BATTLE, VK_NEXT, kNothing, false, "ArenaKeyDown(99,0)"},
        {SCR_ARENA_BATTLE, VK_NUMPAD3, kNothing, false, "ArenaKeyDown(99,0)"},
        {SCR_ARENA_BATTLE, VK_END, kNothing, false, "ArenaKeyDown(97,0)"},
        {SCR_ARENA_BATTLE, VK_DECIMAL, kNothing, false, "ArenaKeyDown(110,0)"},
        {SCR_ARENA_BATTLE, VK_ESCAPE, kNothing, false, "ArenaKeyDown(27,0)"},
        {SCR_ARENA_BATTLE, VK_TAB, kNothing, false, "ArenaKeyDown(9,0)"},
        {SCR_ARENA_BATTLE, VK_F11, kNothing, false, "ArenaKeyDown(122,0)"},
        {SCR_TOWN_MAP, VK_TAB, kNothing, false, ""},
        {SCR_TOWN_MAP, VK_UP, kNothing, false, ""},
        // Pop-ups first (Escape closes the purchase list and the song menu too).
        {SCR_DUNGEON, VK_ESCAPE, kPurchaseList | kCommentEditor, false, "MapCommentEditorKey(0,-1)",
         "12,12 facing 1"},
        {SCR_DUNGEON, VK_ESCAPE, kSongMenu, false, "", "12,12 facing 1"},
        {SCR_DUNGEON, VK_ESCAPE, kChatEntry, false, "", "12,12 facing 1"},
        {SCR_TOWN_MAP, VK_RIGHT, kCommentEditor, true, "MapCommentEditorKey(0,-3)"},
        {SCR_TOWN_MAP, VK_LEFT, kCommentEditor, true, "MapCommentEditorKey(0,-2)"},
        {SCR_TOWN_MAP, VK_LEFT, kCommentEditor, false, "MapCommentEditorKey(0,75)"},
        {SCR_TOWN_MAP, VK_RIGHT, kTextPrompt, false, ""},
        {SCR_TOWN_MAP, VK_HOME, kTextPrompt, false, ""},
        {SCR_DUNGEON, VK_RIGHT, kTextPrompt, false, "", "13,12 facing 1"},
        {SCR_DUNGEON, VK_HOME, kTextPrompt, false, "", "12,12 facing 4"},
        // The prompt takes End and Delete from the arena and the battle.
        {SCR_ARENA_BATTLE, VK_END, kTextPrompt, false, ""},
        {SCR_ARENA_BATTLE, VK_END, kCommentEditor, false, "MapCommentEditorKey(0,79)"},
        {SCR_BATTLE, VK_DELETE, kTextPrompt, false, ""},
        {SCR_ARENA_BATTLE, VK_DELETE, kCommentEditor, false,
         "MapCommentEditorKey(0,83) ArenaKeyDown(110,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen) + " key " + std::to_string(c.vk));
        PutUp(c.up);
        g_currentScreen = c.screen;
        if (c.screen == SCR_DUNGEON) StandInAnOpenLevel();
        if (c.ctrl) Send(WM_KEYDOWN, VK_CONTROL);
        standin::ClearCalls();
        const int shown = g_chatHistory.count;
        Key(c.vk);
        EXPECT_EQ(Trace(), c.calls);
        if (c.screen == SCR_DUNGEON) {
            EXPECT_EQ(Where(), c.dungeon);
            if (*c.said) {
                ASSERT_EQ(g_chatHistory.count, shown + 1);
                EXPECT_STREQ(g_chatHistory.entries[0].text.get(), c.said);
            } else {
                EXPECT_EQ(g_chatHistory.count, shown);
            }
        }
        // Escape closes the chat entry, the purchase list and the song menu; the prompt's edit
        // keys leave it as it was.
        EXPECT_EQ(ChatEntryIsOpen(), false);
        if (c.vk == VK_ESCAPE) {
            EXPECT_EQ(g_purchaseListOpen, 0);
            EXPECT_EQ(g_songMenuOpen, 0);
        }
        EXPECT_EQ(g_textPromptOpen != 0, (c.up & kTextPrompt) != 0);
        if (c.ctrl) Send(WM_KEYUP, VK_CONTROL);
        EXPECT_EQ(g_ctrlDown, 0);
        PutDown();
    }
}

// F1, F2 and F4 put the names last addressed into the chat entry, a list each; with Control
// they empty it.
TEST_F(WindowTest, FunctionKeysOfTheRecentNameLists) {
    struct Case {
        UINT vk;
        bool ctrl;
        const char* input; // the chat entry's text after the key, null when it stays closed
        int colon, doubleArrow, arrow; // the lists' sizes after it
    };
    const Case cases[] = {
        {VK_F1, false, "BOB: ", 1, 1, 1}, {VK_F2, false, ">>ANN: ", 1, 1, 1},
        {VK_F4, false, ">ZIZ ", 1, 1, 1}, {VK_F1, true, nullptr, 0, 1, 1},
        {VK_F4, true, nullptr, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.vk) + (c.ctrl ? " with Control" : ""));
        g_colonNames.Clear();
        g_doubleArrowNames.Clear();
        g_arrowNames.Clear();
        g_colonNames.Add("Bob");
        g_doubleArrowNames.Add(">>Ann");
        g_arrowNames.Add(">Ziz");
        ResetRecipientCycles();
        if (c.ctrl) Send(WM_KEYDOWN, VK_CONTROL);
        Key(c.vk);
        if (c.ctrl) Send(WM_KEYUP, VK_CONTROL);
        EXPECT_EQ(ChatEntryIsOpen(), c.input != nullptr);
        if (c.input) {
            EXPECT_STREQ(g_chatInput.data(), c.input);
        }
        EXPECT_EQ(g_colonNames.Count(), c.colon);
        EXPECT_EQ(g_doubleArrowNames.Count(), c.doubleArrow);
        EXPECT_EQ(g_arrowNames.Count(), c.arrow);
        EXPECT_TRUE(standin::Calls().empty());
        PutDown();
    }
}

TEST_F(WindowTest, F12QuitsOnEveryScreenAndF3PingsOnlyWithAScreenUp) {
    for (int screen : {SCR_NONE, SCR_TOWN_MAP, SCR_CHARACTER_SELECT, SCR_DUNGEON, SCR_BATTLE}) {
        g_currentScreen = screen;
        const int before = g_quitGameCount;
        Key(VK_F12);
        EXPECT_EQ(g_quitGameCount, before + 1) << screen;
    }
    for (int screen : {SCR_NONE, SCR_CHARACTER_SELECT, SCR_TOWN_MAP}) {
        g_currentScreen = screen;
        g_pingPending = 0;
        Key(VK_F3);
        EXPECT_EQ(g_pingPending != 0, screen == SCR_TOWN_MAP) << screen;
    }
}

TEST_F(WindowTest, InactiveWindowIgnoresInputButKeepsTheControlKey) {
    g_appActive = 0;
    StandInAnOpenLevel();
    StartDungeonTimer();
    headless::AdvanceClock(10001);
    const int quits = g_quitGameCount;
    Send(WM_KEYDOWN, VK_CONTROL);
    EXPECT_EQ(g_ctrlDown, 1);
    Key(VK_UP);
    Key(VK_F12);
    Send(WM_CHAR, 'a');
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    Send(WM_TIMER, 1);
    EXPECT_EQ(Trace(), "");
    EXPECT_EQ(Where(), "12,12 facing 1");
    EXPECT_NE(g_dungeonTimer.lastTick, GetTickCount());
    EXPECT_FALSE(ChatEntryIsOpen());
    EXPECT_EQ(g_quitGameCount, quits);
    Send(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(g_ctrlDown, 0);
}

TEST_F(WindowTest, TypedCharactersGoThroughTheirChain) {
    struct Case {
        int screen;
        unsigned up;
        std::string calls;  // of the subsystems not built yet
        const char* input;  // the chat entry's text after the character, null when closed
        const char* prompt; // the prompt's text after it, null when no prompt is up
        bool noticeAfter;
    };
    const Case cases[] = {
        {SCR_TOWN_MAP, kNothing, "", "h", nullptr, false},
        {SCR_PIGEON_COOP, kNothing, "", nullptr, nullptr, false},
        {SCR_CHARACTER_SELECT, kNothing, "", nullptr, nullptr, false},
        {SCR_TOWN_MAP, kChatEntry, "", "ah", nullptr, false},
        {SCR_TOWN_MAP, kTextPrompt, "", nullptr, "h", false},
        {SCR_TOWN_MAP, kCommentEditor, "MapCommentEditorKey(104,0)", nullptr, nullptr, false},
        // Any key closes the notice box and does nothing else.
        {SCR_TOWN_MAP, kNoticeBox, "", nullptr, nullptr, false},
        {SCR_TOWN_MAP, kPurchaseList, "", nullptr, nullptr, false},
        {SCR_TOWN_MAP, kSongMenu, "", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        PutUp(c.up);
        g_currentScreen = c.screen;
        standin::ClearCalls();
        Send(WM_CHAR, 'h');
        EXPECT_EQ(Trace(), c.calls);
        EXPECT_EQ(ChatEntryIsOpen(), c.input != nullptr);
        if (c.input) {
            EXPECT_STREQ(g_chatInput.data(), c.input);
        }
        EXPECT_EQ(g_textPromptOpen != 0, c.prompt != nullptr);
        if (c.prompt) {
            EXPECT_STREQ(prompt.data(), c.prompt);
        }
        EXPECT_EQ(g_noticeBoxOpen != 0, c.noticeAfter);
        PutDown();
    }
}

// The character then goes on to the chat entry, which takes no control character.
TEST_F(WindowTest, CtrlZInTheDungeonTeasesAndGoesOnToTheChatEntry) {
    g_currentScreen = SCR_DUNGEON;
    Send(WM_KEYDOWN, VK_CONTROL);
    Send(WM_CHAR, 26);
    ASSERT_EQ(g_chatHistory.count, 1);
    EXPECT_STREQ(g_chatHistory.entries[0].text.get(),
                 "Rather than hitting control+z, why not tell Verudu Ziz to pull the string?");
    EXPECT_EQ(g_chatHistory.entries[0].colour, 251);
    EXPECT_FALSE(ChatEntryIsOpen());
}

// Enter on an open message dialog posts its OK; a second one queued behind it finds no dialog.
TEST_F(WindowTest, MessageDialogButtonsNeedAnOpenDialog) {
    HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
    g_mainWindow = window;
    InitFontsAndTooltips();
    SetDefaultDialogDesc();
    g_messageDialog = new MessageDialog(&g_defaultDialogDesc, "Hello", 0, window, 0);
    Send(WM_CHAR, 13);
    Send(WM_CHAR, 13);
    EXPECT_FALSE(ChatEntryIsOpen()); // no chat entry opened behind the dialog
    MSG msg;
    int posted = 0;
    while (
        PeekMessage(&msg, window, WM_MESSAGE_DIALOG_BUTTON, WM_MESSAGE_DIALOG_BUTTON, PM_REMOVE)) {
        ++posted;
        Send(msg.message, msg.wParam, msg.lParam);
        EXPECT_EQ(g_messageDialog, nullptr);
    }
    EXPECT_EQ(posted, 2);
    // With the dialog gone, a left release reaches the screen again.
    g_currentScreen = SCR_TOWN_MAP;
    Send(WM_LBUTTONUP, 0, MAKELPARAM(200, 460));
    EXPECT_EQ(g_currentScreen, SCR_ARENA_DISTRICT);
    g_mainWindow = nullptr;
}

TEST_F(WindowTest, TavernGrantWhileInactiveSwitchesOnReactivation) {
    g_pendingScreenSwitch = 1;
    g_pendingScreen = SCR_TAVERN;
    g_inputBlocked = 1;
    Send(WM_ACTIVATEAPP, FALSE);
    EXPECT_EQ(g_appActive, 0);
    Send(WM_TAVERN_GRANTED);
    EXPECT_EQ(g_deferredScreenSwitch, 1);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_EQ(g_inputBlocked, 1);
    // Clicks stay blocked meanwhile.
    g_appActive = 1;
    Send(WM_LBUTTONUP, 0, MAKELPARAM(400, 200)); // the castle on the town map
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    g_appActive = 0;
    standin::ClearCalls();
    PushQueuedMessage("While you were away");
    Send(WM_ACTIVATEAPP, TRUE);
    EXPECT_EQ(g_currentScreen, SCR_TAVERN);
    EXPECT_EQ(g_previousScreen, SCR_TOWN_MAP);
    EXPECT_NE(g_textWindow, nullptr); // the tavern's chat box
    EXPECT_EQ(g_frameWorkOn, 1);
    EXPECT_EQ(GetQueuedMessageCount(), 0); // the waiting text went to the tavern's chat
    EXPECT_EQ(g_inputBlocked, 0);
    EXPECT_EQ(g_pendingScreenSwitch, 0);
    EXPECT_EQ(g_deferredScreenSwitch, 0);
}

TEST_F(WindowTest, TavernAnswersWhileActive) {
    // Granted: at once.
    g_pendingScreenSwitch = 1;
    g_pendingScreen = SCR_TAVERN;
    g_inputBlocked = 1;
    Send(WM_TAVERN_GRANTED);
    EXPECT_EQ(g_currentScreen, SCR_TAVERN);
    EXPECT_EQ(g_inputBlocked, 0);
    // A grant with nothing pending does nothing.
    g_currentScreen = SCR_TOWN_MAP;
    Send(WM_TAVERN_GRANTED);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    // Refused: the pending switch and the block go.
    g_pendingScreenSwitch = 1;
    g_inputBlocked = 1;
    Send(WM_TAVERN_REFUSED);
    EXPECT_EQ(g_pendingScreenSwitch, 0);
    EXPECT_EQ(g_inputBlocked, 0);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
}

TEST_F(WindowTest, ReactivationRedrawsTheScreenAndSetsItsPalette) {
    GenerateAssets();
    ASSERT_EQ(OpenResourceArchives(), nullptr);
    g_currentScreen = SCR_GUILD_HALL;
    Send(WM_ACTIVATEAPP, FALSE);
    EXPECT_EQ(g_appActive, 0);
    PushQueuedMessage("While you were away");
    g_workPalette.fill(0);
    fg_setdacs(0, 256, g_workPalette.data());
    Send(WM_ACTIVATEAPP, TRUE);
    EXPECT_EQ(g_appActive, 1);
    EXPECT_EQ(g_currentScreen, SCR_GUILD_HALL);
    std::array<uint8_t, 768> shown{};
    fg_getdacs(0, 256, shown.data());
    EXPECT_EQ(shown, g_workPalette);
    EXPECT_NE(std::count(g_workPalette.begin(), g_workPalette.end(), 0), 768); // the picture's
    // What waited comes up in a message dialog.
    EXPECT_EQ(GetQueuedMessageCount(), 0);
    EXPECT_NE(g_messageDialog, nullptr);
}

TEST_F(WindowTest, HostClosingTheConnectionEndsTheGameOnceWithItsText) {
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {0, "The server has closed your connection."},
        {10054, "The server connection closed unexpectedly."},
        {10053, "Winsock reports that your network connection to Morvandel timed out."},
        {10050, "Winsock reports a network subsystem failure."},
        {10060, "Winsock reports that your connection to Morvandel closed for undefined reasons."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        g_exitMessage = nullptr;
        g_worldSocket = 77;
        const int before = g_quitGameCount;
        Send(WM_WORLD_SOCKET, 77, WSAMAKESELECTREPLY(FD_CLOSE, c.error));
        Send(WM_WORLD_SOCKET, 77, WSAMAKESELECTREPLY(FD_CLOSE, 10054));
        EXPECT_STREQ(g_exitMessage, c.text);
        EXPECT_EQ(g_quitGameCount, before + 1);
        EXPECT_EQ(g_worldSocket, INVALID_SOCKET);
    }
}

// The dungeon takes a character without health back to the restore point with full health.
TEST_F(WindowTest, RightReleaseOnTheDungeonEntranceEntersWithNoHealth) {
    g_ownChar.maxHealth = 40;
    g_ownChar.health = 17;
    g_dungeonX = 3;
    g_restoreX = 9;
    Send(WM_RBUTTONUP, 0, MAKELPARAM(280, 50));
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    EXPECT_EQ(g_ownChar.health, 40);
    EXPECT_EQ(g_dungeonX, 9);
    // Elsewhere on the map nothing happens.
    g_currentScreen = SCR_TOWN_MAP;
    g_ownChar.health = 17;
    Send(WM_RBUTTONUP, 0, MAKELPARAM(400, 300));
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_EQ(g_ownChar.health, 17);
}

// The dungeon's timer trigger is due ten seconds after its last firing; the window's timer
// fires it, unless the player follows a party's leader.
TEST_F(WindowTest, TimerWorkByScreen) {
    g_currentScreen = SCR_DUNGEON;
    StartDungeonTimer();
    headless::AdvanceClock(10001);
    g_inParty = 1;
    g_ownPartySlot = 2;
    Send(WM_TIMER, 1); // a follower does not drive the dungeon
    const uint32_t started = g_dungeonTimer.lastTick;
    EXPECT_NE(started, GetTickCount());
    g_inParty = 0;
    g_ownPartySlot = 0;
    Send(WM_TIMER, 1);
    EXPECT_EQ(g_dungeonTimer.lastTick, GetTickCount());
    // An open chat entry's caret blinks on the timer.
    g_currentScreen = SCR_TOWN_MAP;
    OpenChatEntry('a', 0);
    Send(WM_TIMER, 1);
    const uint32_t presents = kit::ShownFrame().presents;
    headless::AdvanceClock(600);
    Send(WM_TIMER, 1);
    EXPECT_GT(kit::ShownFrame().presents, presents);
    EXPECT_EQ(g_dungeonTimer.lastTick, GetTickCount() - 600);
}

} // namespace
