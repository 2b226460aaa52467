// The click dispatch of the town's location screens.

#include "common/char_record.h"
#include "common/screens.h"
#include "shell/click.h"
#include "shell/frame_work.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "town/town_screens.h"
#include "world/game_module.h"

namespace {

using namespace shelltest;

constexpr int kStays = -99;

class ClickTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_appActive = 1;
        g_screenShown = 1;
        g_inputBlocked = 0;
        g_pendingScreenSwitch = 0;
    }
};

TEST_F(ClickTest, LocationScreensByHotSpot) {
    struct Case {
        int screen, x, y;
        int goesTo;            // the screen after the click, or kStays
        const char* call = ""; // a stand-in that must have been called
        long arg = 0;
        const char* message = ""; // the start of the game message shown
    };
    const Case cases[] = {
        {0, 280, 50, SCR_DUNGEON, "EnterDungeonScreen"},
        {0, 200, 460, SCR_ARENA_DISTRICT},
        {0, 100, 100, SCR_WIZARDS_STUDY},
        {0, 50, 400, SCR_GUILD_HALL},
        {0, 550, 300, SCR_CASTLE_ENTRANCE},
        {0, 340, 420, SCR_PIGEON_COOP},
        {0, 350, 290, SCR_HOUSE_OF_ELDERS},
        {0, 100, 290, SCR_BLACK_SMITH},
        {0, 5, 5, kStays},
        {18, 100, 50, SCR_CHALLENGE_ARENA},
        {18, 270, 20, SCR_TOWN_MAP},
        {18, 290, 100, kStays, "", 0, "In the very near future, look for these plots"},
        {18, 580, 220, kStays, "", 0, "In the very near future, look for these plots"},
        {25, 300, 450, SCR_ARENA_DISTRICT},
        {25, 150, 200, kStays, "", 0, "The Spectator Area will open"},
        {25, 370, 200, SCR_ARENA_LOBBY},
        {25, 20, 200, kStays, "", 0, "The Ranking Area will open"},
        {3, 500, 250, kStays, "ShowPurchaseList", 1000},
        {3, 60, 250, kStays, "ShowPurchaseList", 1000},
        {3, 120, 200, kStays, "ShowPurchaseList", 1000},
        {3, 280, 230, kStays, "ShowPurchaseList", 1000},
        {3, 225, 235, kStays, "ShowPurchaseList", 20},
        {3, 350, 250, kStays, "ShowPurchaseList", 100},
        {3, 350, 350, kStays, "ShowPurchaseList", 101},
        {3, 160, 120, kStays, "ShowPurchaseList", 4},
        {3, 240, 150, kStays, "ShowPurchaseList", 22},
        {3, 300, 150, kStays, "ShowPurchaseList", 2},
        {3, 390, 150, kStays, "ShowPurchaseList", 0},
        {3, 300, 460, SCR_TOWN_MAP},
        {4, 450, 200, kStays, "ShowPurchaseList", 17},
        {4, 400, 300, kStays, "ShowPurchaseList", 1000},
        {4, 250, 220, kStays, "ShowPurchaseList", 1000},
        {4, 290, 50, kStays, "ShowPurchaseList", 1000},
        {4, 100, 400, SCR_TOWN_MAP},
        {4, 100, 130, kStays, "OpenSpellShop"},
        {8, 300, 150, kStays, "RunScriptTrigger", 112, "The Elders are too busy"},
        {8, 300, 300, kStays, "", 0, "A page hurries forward and hands you a message that reads:"},
        {8, 300, 460, SCR_TOWN_MAP},
        {22, 550, 50, SCR_NORTH_WING_ENTRY},
        {22, 400, 200, SCR_CARD_LOBBY},
        {22, 440, 80, kStays, "", 0, "Gambling Hall #1 - Property of the Morvandel Crown."},
        {22, 50, 300, kStays},
        {7, 300, 250, SCR_EQUIPMENT},
        {7, 550, 250, SCR_STATISTICS},
        {7, 300, 460, SCR_CASTLE_ENTRANCE},
        {6, 200, 340, SCR_TRAINING_GROUND},
        {6, 320, 250, SCR_WEST_HALL},
        {6, 300, 450, SCR_TOWN_MAP},
        {10, 100, 200, SCR_NORTH_WING_ENTRY},
        {10, 500, 200, kStays, "", 0, "A pair of guards prevents you"},
        {10, 300, 240, SCR_GREAT_HALL},
        {10, 300, 460, SCR_WEST_HALL},
        {11, 10, 9, SCR_INTERSECTION},
        {11, 300, 300, SCR_INTERSECTION},
        {5, 50, 200, kStays, "", 0, "The Guild Master is busy"},
        {5, 200, 200, kStays, "", 0, "Later in March, look for the opening of the Inn."},
        {5, 300, 460, SCR_TOWN_MAP},
        {5, 400, 170, kStays}, // "Rent a Room" reports no spot
        {9, 200, 250, kStays, "", 0, "That door is locked.  Perhaps"},
        {9, 300, 460, SCR_CASTLE_ENTRANCE},
        {9, 300, 220, SCR_INTERSECTION},
        {20, 600, 300, kStays, "", 0, "That door is locked and there is no indication"},
        {20, 300, 460, SCR_NORTH_WING_ENTRY},
        {20, 300, 250, kStays, "", 0, "A guard appears from around the corner"},
        {19, 450, 300, kStays, "", 0, "That door is securly locked"},
        {19, 50, 200, SCR_WEST_HALL},
        {19, 600, 200, SCR_INTERSECTION},
        {19, 200, 250, SCR_GAMBLING_HALL},
        {19, 300, 250, SCR_NORTH_WING},
        {34, 300, 300, SCR_ARENA_LOBBY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        g_currentScreen = c.screen;
        Calls().clear();
        ClickScreen(c.x, c.y, nullptr);
        EXPECT_EQ(g_currentScreen, c.goesTo == kStays ? c.screen : c.goesTo);
        EXPECT_EQ(g_pendingScreenSwitch, 0);
        if (*c.call) {
            const auto calls = CallsNamed(c.call);
            ASSERT_EQ(calls.size(), 1u);
            if (c.arg) {
                EXPECT_EQ(calls[0].a, c.arg);
            }
        }
        const auto messages = CallsNamed("ShowGameMessage");
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text.rfind(c.message, 0), 0u) << messages[0].text;
            EXPECT_EQ(messages[0].a, 255);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

// Entering a tavern is asked of the host; the switch waits for its answer, with input blocked.
TEST_F(ClickTest, TavernEntriesWaitForTheHost) {
    struct Case {
        int screen, x, y;
        const char* picture;
        bool cycling;
    };
    const Case cases[] = {
        {SCR_TOWN_MAP, 350, 200, "TAV1.PCX", false},
        {SCR_ARENA_DISTRICT, 350, 200, "TAV4.PCX", false},
        {SCR_WEST_HALL, 50, 300, "TAV3.PCX", false},
        {SCR_GREAT_HALL, 9, 9, "FRAC2.PCX", true},
        {SCR_GREAT_HALL, 0, 0, "FRAC2.PCX", true},
        {SCR_GUILD_HALL, 600, 150, "TAV2.PCX", false},
        {SCR_NORTH_WING, 50, 300, "TAV5.PCX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        g_currentScreen = c.screen;
        g_inputBlocked = g_pendingScreenSwitch = g_paletteCycling = 0;
        g_tavernPicture = "none";
        ClickScreen(c.x, c.y, nullptr);
        EXPECT_STREQ(g_tavernPicture, c.picture);
        EXPECT_EQ(g_pendingScreenSwitch, 1);
        EXPECT_EQ(g_pendingScreen, SCR_TAVERN);
        EXPECT_EQ(g_inputBlocked, 1);
        EXPECT_EQ(g_paletteCycling, c.cycling ? 1 : 0);
        EXPECT_EQ(g_currentScreen, c.screen);
        // Until the host answers, clicks are swallowed by the window.
        Calls().clear();
        MainWndProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(g_currentScreen, c.screen);
        EXPECT_EQ(g_pendingScreenSwitch, 1);
    }
}

TEST_F(ClickTest, StatisticsPortraitCyclesByGenderAndExitReturns) {
    struct Case {
        int gender, start;
        bool right;
        int after;
    };
    const Case cases[] = {{0, 8, true, 0}, {0, 0, false, 8}, {0, 3, true, 4},
                          {1, 5, true, 0}, {1, 0, false, 5}, {1, 2, false, 1}};
    for (const Case& c : cases) {
        g_currentScreen = SCR_STATISTICS;
        g_ownChar.gender = static_cast<uint8_t>(c.gender);
        g_ownChar.portrait = static_cast<uint8_t>(c.start);
        ClickScreen(c.right ? 600 : 370, 300, nullptr);
        EXPECT_EQ(g_ownChar.portrait, c.after) << c.gender << " " << c.start;
    }
    g_previousScreen = SCR_TRAINING_GROUND;
    ClickScreen(160, 220, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_TRAINING_GROUND);
}

TEST_F(ClickTest, PopUpsAndWaitsTakeTheClickFirst) {
    // The chat entry swallows every click.
    fwd::SetAnswer("ChatEntryOpen", 1);
    g_currentScreen = SCR_TOWN_MAP;
    ClickScreen(100, 100, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    fwd::ClearAnswers();
    // The smith's rack is ignored while a purchase list is open.
    fwd::SetAnswer("PurchaseListOpen", 1);
    g_currentScreen = SCR_BLACK_SMITH;
    ClickScreen(390, 150, nullptr);
    EXPECT_FALSE(WasCalled("ShowPurchaseList"));
    fwd::ClearAnswers();
    // The spell shop takes the study's clicks and closes when it says so.
    fwd::SetAnswer("SpellShopOpen", 1);
    fwd::SetAnswer("SpellShopClick", 1);
    g_currentScreen = SCR_WIZARDS_STUDY;
    ClickScreen(100, 400, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_WIZARDS_STUDY);
    EXPECT_TRUE(WasCalled("CloseSpellShop"));
    fwd::ClearAnswers();
    // Elders whose script ran show nothing: the module's trigger ends with END 1.
    g_gameModule.scriptCode = {0x00, 0x01, 0x00};
    g_gameModule.triggers = {ScriptTrigger{0, 0, 0, 0, 2, 112}};
    g_currentScreen = SCR_HOUSE_OF_ELDERS;
    Calls().clear();
    ClickScreen(300, 150, nullptr);
    EXPECT_FALSE(WasCalled("ShowGameMessage"));
}

TEST_F(ClickTest, CardLobbyAsksForOneSeatAtATime) {
    g_currentScreen = SCR_CARD_LOBBY;
    ClickScreen(50, 290, nullptr);
    ASSERT_EQ(CallsNamed("ShowGameMessage").size(), 1u);
    EXPECT_EQ(CallsNamed("ShowGameMessage")[0].text, "You must select a table first.");
    EXPECT_EQ(CallsNamed("ShowGameMessage")[0].a, 251);
    Calls().clear();
    ClickScreen(300, 100, nullptr);
    EXPECT_TRUE(WasCalled("CardSelectTableRow"));
    fwd::SetAnswer("CardSelectedTable", 4);
    Calls().clear();
    ClickScreen(50, 290, nullptr);
    EXPECT_TRUE(WasCalled("SetCardSeatRequestPending"));
    EXPECT_EQ(CallsNamed("ShowGameMessage")[0].text, "Requesting seat at table.");
    fwd::SetAnswer("CardSeatRequestPending", 1);
    Calls().clear();
    ClickScreen(50, 290, nullptr);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ClickTest, ExitPortalEndsTheGame) {
    g_currentScreen = SCR_ARENA_DISTRICT;
    const int before = g_quitGameCount;
    ClickScreen(350, 400, nullptr);
    EXPECT_EQ(g_quitGameCount, before + 1);
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(ClickTest, CoopGoesHomeAndMailSpotsReachTheMail) {
    g_currentScreen = SCR_PIGEON_COOP;
    fwd::SetAnswer("LetterIdAt", 12);
    ClickScreen(500, 100, nullptr);
    EXPECT_TRUE(WasCalled("LetterIdAt"));
    ClickScreen(500, 180, nullptr);
    EXPECT_TRUE(WasCalled("OpenComposeWindow"));
    fwd::SetAnswer("MailProgressOpen", 1);
    Calls().clear();
    ClickScreen(300, 460, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_PIGEON_COOP);
    fwd::ClearAnswers();
    ClickScreen(300, 460, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_TRUE(WasCalled("ResetHoverLabelColours"));
    EXPECT_FALSE(headless::CursorVisible());
}

} // namespace
