// The game window's procedure: the key table by screen, typed characters, activation, the
// tavern entry handshake, socket closes and message dialog buttons.

#include "common/char_record.h"
#include "common/screens.h"
#include "link/connection.h"
#include "link/dispatch.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/text.h"

namespace {

using namespace shelltest;

std::string Trace() {
    std::string out;
    for (const Call& c : Calls()) {
        if (!out.empty()) out += " ";
        out += c.name + "(" + std::to_string(c.a) + "," + std::to_string(c.b) + ")";
    }
    return out;
}

class WindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_appActive = 1;
        g_screenShown = 1;
        g_initDone = 1;
        g_currentScreen = SCR_TOWN_MAP;
    }
    static LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return MainWndProc(nullptr, message, wParam, lParam);
    }
    static void Key(UINT vk) {
        Send(WM_KEYDOWN, vk);
        Send(WM_KEYUP, vk);
    }
};

TEST_F(WindowTest, KeyTableByScreen) {
    struct Case {
        int screen;
        UINT vk;
        std::vector<const char*> open; // stand-ins that report an open pop-up
        bool ctrl;
        std::string calls;
    };
    const Case cases[] = {
        {SCR_DUNGEON, VK_UP, {}, false, "DungeonKey(72,0)"},
        {SCR_DUNGEON, VK_NUMPAD8, {}, false, "DungeonKey(72,0)"},
        {SCR_DUNGEON, VK_DOWN, {}, false, "DungeonKey(80,0)"},
        {SCR_DUNGEON, VK_NUMPAD2, {}, false, "DungeonKey(80,0)"},
        {SCR_DUNGEON, VK_LEFT, {}, false, "DungeonKey(75,0)"},
        {SCR_DUNGEON, VK_RIGHT, {}, false, "DungeonKey(77,0)"},
        {SCR_DUNGEON, VK_HOME, {}, false, "DungeonKey(71,0)"},
        {SCR_DUNGEON, VK_NUMPAD7, {}, false, "DungeonKey(71,0)"},
        {SCR_DUNGEON, VK_PRIOR, {}, false, "DungeonKey(73,0)"},
        // Esc leaves the dungeon for the town map.
        {SCR_DUNGEON,
         VK_ESCAPE,
         {},
         false,
         "DungeonKey(27,0) ClearHoverLabel(0,0) HideHoverRecord(0,0)"},
        {SCR_DUNGEON, VK_F5, {}, false, "DumpUserPartyTable(0,0)"},
        {SCR_TOWN_MAP, VK_F5, {}, false, ""},
        {SCR_BATTLE, VK_UP, {}, false, "BattleKey(38,0)"},
        {SCR_BATTLE, VK_NUMPAD0, {}, false, "BattleKey(45,0)"},
        {SCR_BATTLE, VK_DELETE, {}, false, "BattleKey(110,0)"},
        {SCR_BATTLE, VK_ESCAPE, {}, false, "AbortSpellIfCasting(0,0)"},
        {SCR_ARENA_BATTLE, VK_NEXT, {}, false, "ArenaKeyDown(99,0)"},
        {SCR_ARENA_BATTLE, VK_NUMPAD3, {}, false, "ArenaKeyDown(99,0)"},
        {SCR_ARENA_BATTLE, VK_END, {}, false, "ArenaKeyDown(97,0)"},
        {SCR_ARENA_BATTLE, VK_DECIMAL, {}, false, "ArenaKeyDown(110,0)"},
        {SCR_ARENA_BATTLE, VK_ESCAPE, {}, false, "ArenaKeyDown(27,0)"},
        {SCR_ARENA_BATTLE, VK_TAB, {}, false, "ArenaKeyDown(9,0)"},
        {SCR_ARENA_BATTLE, VK_F11, {}, false, "ArenaKeyDown(122,0)"},
        {SCR_TOWN_MAP, VK_TAB, {}, false, ""},
        {SCR_TOWN_MAP, VK_UP, {}, false, ""},
        // Pop-ups first.
        {SCR_DUNGEON,
         VK_ESCAPE,
         {"PurchaseListOpen", "CommentEditorOpen"},
         false,
         "MapCommentEditorKey(0,-1) ClosePurchaseList(0,0)"},
        {SCR_DUNGEON, VK_ESCAPE, {"SongMenuOpen"}, false, "CloseSongMenu(1,0)"},
        {SCR_DUNGEON, VK_ESCAPE, {"ChatEntryOpen"}, false, "ChatEntryKey(27,0)"},
        {SCR_TOWN_MAP, VK_RIGHT, {"TextPromptOpen"}, false, "TextPromptKey(0,77)"},
        {SCR_TOWN_MAP, VK_RIGHT, {"CommentEditorOpen"}, true, "MapCommentEditorKey(0,-3)"},
        {SCR_TOWN_MAP, VK_LEFT, {"CommentEditorOpen"}, true, "MapCommentEditorKey(0,-2)"},
        {SCR_TOWN_MAP, VK_LEFT, {"CommentEditorOpen"}, false, "MapCommentEditorKey(0,75)"},
        {SCR_TOWN_MAP, VK_HOME, {"TextPromptOpen"}, false, "TextPromptKey(0,71)"},
        {SCR_ARENA_BATTLE, VK_END, {"TextPromptOpen"}, false, "TextPromptKey(0,79)"},
        {SCR_ARENA_BATTLE, VK_END, {"CommentEditorOpen"}, false, "MapCommentEditorKey(0,79)"},
        {SCR_BATTLE, VK_DELETE, {"TextPromptOpen"}, false, "TextPromptKey(0,83)"},
        {SCR_ARENA_BATTLE,
         VK_DELETE,
         {"CommentEditorOpen"},
         false,
         "MapCommentEditorKey(0,83) ArenaKeyDown(110,0)"},
        // The recent-name lists: F1 colon, F2 double arrow, F4 arrow; Control empties.
        {SCR_TOWN_MAP, VK_F1, {}, false, "RecentNamesCycleToInput(0,0)"},
        {SCR_TOWN_MAP, VK_F2, {}, false, "RecentNamesCycleToInput(1,0)"},
        {SCR_TOWN_MAP, VK_F4, {}, false, "RecentNamesCycleToInput(2,0)"},
        {SCR_TOWN_MAP, VK_F1, {}, true, "RecentNamesClear(0,0)"},
        {SCR_TOWN_MAP, VK_F4, {}, true, "RecentNamesClear(2,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen) + " key " + std::to_string(c.vk));
        fwd::ClearAnswers();
        for (const char* name : c.open) fwd::SetAnswer(name, 1);
        g_currentScreen = c.screen;
        if (c.ctrl) Send(WM_KEYDOWN, VK_CONTROL);
        Calls().clear();
        Key(c.vk);
        EXPECT_EQ(Trace(), c.calls);
        if (c.ctrl) Send(WM_KEYUP, VK_CONTROL);
        EXPECT_EQ(g_ctrlDown, 0);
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
    g_currentScreen = SCR_DUNGEON;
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
    EXPECT_EQ(g_quitGameCount, quits);
    Send(WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(g_ctrlDown, 0);
}

TEST_F(WindowTest, TypedCharactersGoThroughTheirChain) {
    struct Case {
        int screen;
        std::vector<const char*> open;
        int ch;
        std::string calls;
    };
    const Case cases[] = {
        {SCR_TOWN_MAP, {}, 'h', "EraseHoverLabel(0,0) OpenChatEntry(104,0)"},
        {SCR_PIGEON_COOP, {}, 'h', ""},
        {SCR_CHARACTER_SELECT, {}, 'h', ""},
        {SCR_TOWN_MAP, {"ChatEntryOpen"}, 'h', "ChatEntryKey(104,0)"},
        {SCR_TOWN_MAP, {"TextPromptOpen"}, 'h', "TextPromptKey(104,0)"},
        {SCR_TOWN_MAP, {"CommentEditorOpen"}, 'h', "MapCommentEditorKey(104,0)"},
        {SCR_TOWN_MAP, {"NoticeBoxOpen"}, 'h', "CloseNoticeBox(0,0)"},
        {SCR_TOWN_MAP, {"PurchaseListOpen"}, 'h', ""},
        {SCR_TOWN_MAP, {"SongMenuOpen"}, 'h', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        fwd::ClearAnswers();
        for (const char* name : c.open) fwd::SetAnswer(name, 1);
        g_currentScreen = c.screen;
        CloseChatEntry(); // the case that opened the real entry leaves it up
        Calls().clear();
        Send(WM_CHAR, c.ch);
        EXPECT_EQ(Trace(), c.calls);
    }
}

TEST_F(WindowTest, CtrlZInTheDungeonTeasesAndStillOpensTheChat) {
    g_currentScreen = SCR_DUNGEON;
    Send(WM_KEYDOWN, VK_CONTROL);
    Send(WM_CHAR, 26);
    ASSERT_FALSE(CallsNamed("ShowGameMessage").empty());
    EXPECT_EQ(CallsNamed("ShowGameMessage")[0].text,
              "Rather than hitting control+z, why not tell Verudu Ziz to pull the string?");
    EXPECT_EQ(CallsNamed("ShowGameMessage")[0].a, 251);
    EXPECT_TRUE(WasCalled("OpenChatEntry"));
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
    EXPECT_TRUE(Calls().empty()); // no chat entry opened behind the dialog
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
    Calls().clear();
    Send(WM_ACTIVATEAPP, TRUE);
    EXPECT_EQ(g_currentScreen, SCR_TAVERN);
    EXPECT_EQ(g_previousScreen, SCR_TOWN_MAP);
    EXPECT_TRUE(WasCalled("EnterTavern"));
    EXPECT_TRUE(WasCalled("FlushQueuedMessages"));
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
    ASSERT_EQ(fwd::OpenResourceArchives(), nullptr);
    g_currentScreen = SCR_GUILD_HALL;
    Send(WM_ACTIVATEAPP, FALSE);
    EXPECT_EQ(g_appActive, 0);
    g_workPalette.fill(0);
    fg_setdacs(0, 256, g_workPalette.data());
    Send(WM_ACTIVATEAPP, TRUE);
    EXPECT_EQ(g_appActive, 1);
    EXPECT_EQ(g_currentScreen, SCR_GUILD_HALL);
    std::array<uint8_t, 768> shown{};
    fg_getdacs(0, 256, shown.data());
    EXPECT_EQ(shown, g_workPalette);
    EXPECT_NE(std::count(g_workPalette.begin(), g_workPalette.end(), 0), 768); // the picture's
    EXPECT_TRUE(WasCalled("FlushQueuedMessages"));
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

TEST_F(WindowTest, RightReleaseOnTheDungeonEntranceEntersWithNoHealth) {
    g_ownChar.health = 17;
    Send(WM_RBUTTONUP, 0, MAKELPARAM(280, 50));
    EXPECT_EQ(g_ownChar.health, 0);
    EXPECT_TRUE(WasCalled("EnterDungeonScreen"));
    // Elsewhere on the map nothing happens.
    g_ownChar.health = 17;
    Calls().clear();
    Send(WM_RBUTTONUP, 0, MAKELPARAM(400, 300));
    EXPECT_EQ(g_ownChar.health, 17);
    EXPECT_FALSE(WasCalled("EnterDungeonScreen"));
}

TEST_F(WindowTest, TimerWorkByScreen) {
    g_currentScreen = SCR_DUNGEON;
    Send(WM_TIMER, 1);
    fwd::SetAnswer("InParty", 1);
    fwd::SetAnswer("OwnPartySlot", 2);
    Send(WM_TIMER, 1); // a follower does not drive the dungeon
    fwd::SetAnswer("ChatEntryOpen", 1);
    g_currentScreen = SCR_TOWN_MAP;
    Send(WM_TIMER, 1);
    EXPECT_EQ(Trace(), "DungeonTimerTick(0,0) BlinkChatCaret(0,0)");
}

} // namespace
