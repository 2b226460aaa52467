// The click dispatch of the town's location screens.

#include "common/char_record.h"
#include "common/screens.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "shell/click.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "standins.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "town/cards/cards.h"
#include "town/mail/letters.h"
#include "town/screens/town_screens.h"
#include "town/shops/item_shop.h"
#include "town/shops/spell_shop.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon_view.h"
#include "world/files/game_module.h"

namespace {

using namespace shelltest;
using standin::CallsNamed;
using standin::WasCalled;

// The texts shown since the history was last looked at, oldest first, with their colours.
std::vector<std::pair<std::string, int>> Shown(int& seen) {
    std::vector<std::pair<std::string, int>> out;
    // Index 0 is the newest entry, so the new ones lie at count - seen - 1 down to 0. With seen 3
    // and count 5 the loop reads entry 1, then entry 0, which gives them oldest first.
    for (int i = g_chatHistory.count - seen - 1; i >= 0; --i) {
        const ChatHistoryEntry& e = g_chatHistory.entries[static_cast<size_t>(i)];
        out.emplace_back(e.text.get(), e.colour);
    }
    // Moving the caller's mark forward makes the next call return only later texts; the card lobby
    // test calls this several times on one mark.
    seen = g_chatHistory.count;
    return out;
}

// Marks a click that must leave the screen as it was. It has to differ from every SCR_ value used
// as a destination, because the check compares against it to choose what to expect.
constexpr int kStays = -99;

// Tests on this fixture set the client's globals directly, click through ClickScreen and read the
// globals back. Whatever a test needs beyond the flags set here, such as the current screen, it
// must set itself.
class ClickTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        standin::Reset();
        // Set after the base SetUp so these values stand when the test starts: active, shown, no
        // input blocked and no switch pending. The tavern test ends with the last two set to 1, so
        // they must not be carried over.
        g_appActive = 1;
        g_screenShown = 1;
        g_inputBlocked = 0;
        g_pendingScreenSwitch = 0;
    }
    // The shops draw their lists and the book over the screen, from the archives.
    void OpenTheShops() {
        GenerateAssets();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        // The buffer can only be allocated once the virtual buffer system is initialised, and it
        // must be open before anything draws to it. The clip limits are inclusive, so 0..639 and
        // 0..479 cover the whole 640x480 buffer.
        fg_vbinit();
        fg_vbopen(fg_vballoc(640, 480));
        fg_setclip(0, 639, 0, 479);
        InitFontsAndTooltips();
        // A Warrior of every class level: each rack's category shows rows of its own.
        g_ownChar.classLevels[0] = 60;
    }
    // The rows of the purchase list that is up.
    static std::vector<int> ListRows() {
        // Only the first g_purchaseRowCount ids belong to the list that is up. The result is a
        // copy, so it stays valid after the list is closed.
        return {g_purchaseRowIds.begin(), g_purchaseRowIds.begin() + g_purchaseRowCount};
    }
    // The rows the list of a category shows.
    static std::vector<int> RowsOf(int category) {
        // Opens the category's list just to read it and leaves no list open. A caller with a list
        // of its own up must copy the rows and close it first, as the hot-spot test does.
        ShowPurchaseList(category);
        std::vector<int> rows = ListRows();
        ClosePurchaseList();
        return rows;
    }
};

TEST_F(ClickTest, LocationScreensByHotSpot) {
    struct Case {
        int screen, x, y;
        int goesTo; // the screen after the click, or kStays
        // A stand-in that must have been called, or the shop that opens: "ShowPurchaseList" with
        // the category of its rows, "OpenSpellShop".
        const char* call = "";
        long arg = 0;
        // An empty text is a check too: the click must then show no message at all.
        const char* message = ""; // the start of the game message shown
    };
    // Each case sets its own screen, so the order of the rows does not matter. The spot 5,5 on the
    // town map is a plain miss: same screen, no shop and no message.
    const Case cases[] = {
        {SCR_TOWN_MAP, 200, 460, SCR_ARENA_DISTRICT},
        {SCR_TOWN_MAP, 100, 100, SCR_WIZARDS_STUDY},
        {SCR_TOWN_MAP, 50, 400, SCR_GUILD_HALL},
        {SCR_TOWN_MAP, 550, 300, SCR_CASTLE_ENTRANCE},
        {SCR_TOWN_MAP, 340, 420, SCR_PIGEON_COOP},
        {SCR_TOWN_MAP, 350, 290, SCR_HOUSE_OF_ELDERS},
        {SCR_TOWN_MAP, 100, 290, SCR_BLACK_SMITH},
        {SCR_TOWN_MAP, 5, 5, kStays},
        {SCR_ARENA_DISTRICT, 100, 50, SCR_CHALLENGE_ARENA},
        {SCR_ARENA_DISTRICT, 270, 20, SCR_TOWN_MAP},
        {SCR_ARENA_DISTRICT, 290, 100, kStays, "", 0,
         "In the very near future, look for these plots"},
        {SCR_ARENA_DISTRICT, 580, 220, kStays, "", 0,
         "In the very near future, look for these plots"},
        {SCR_CHALLENGE_ARENA, 300, 450, SCR_ARENA_DISTRICT},
        {SCR_CHALLENGE_ARENA, 150, 200, kStays, "", 0, "The Spectator Area will open"},
        {SCR_CHALLENGE_ARENA, 370, 200, SCR_ARENA_LOBBY},
        {SCR_CHALLENGE_ARENA, 20, 200, kStays, "", 0, "The Ranking Area will open"},
        {SCR_BLACK_SMITH, 500, 250, kStays, "ShowPurchaseList", 1000},
        {SCR_BLACK_SMITH, 60, 250, kStays, "ShowPurchaseList", 1000},
        {SCR_BLACK_SMITH, 120, 200, kStays, "ShowPurchaseList", 1000},
        {SCR_BLACK_SMITH, 280, 230, kStays, "ShowPurchaseList", 1000},
        {SCR_BLACK_SMITH, 225, 235, kStays, "ShowPurchaseList", 20},
        {SCR_BLACK_SMITH, 350, 250, kStays, "ShowPurchaseList", 100},
        {SCR_BLACK_SMITH, 350, 350, kStays, "ShowPurchaseList", 101},
        {SCR_BLACK_SMITH, 160, 120, kStays, "ShowPurchaseList", 4},
        {SCR_BLACK_SMITH, 240, 150, kStays, "ShowPurchaseList", 22},
        {SCR_BLACK_SMITH, 300, 150, kStays, "ShowPurchaseList", 2},
        {SCR_BLACK_SMITH, 390, 150, kStays, "ShowPurchaseList", 0},
        {SCR_BLACK_SMITH, 300, 460, SCR_TOWN_MAP},
        {SCR_WIZARDS_STUDY, 450, 200, kStays, "ShowPurchaseList", 17},
        {SCR_WIZARDS_STUDY, 400, 300, kStays, "ShowPurchaseList", 1000},
        {SCR_WIZARDS_STUDY, 250, 220, kStays, "ShowPurchaseList", 1000},
        {SCR_WIZARDS_STUDY, 290, 50, kStays, "ShowPurchaseList", 1000},
        {SCR_WIZARDS_STUDY, 100, 400, SCR_TOWN_MAP},
        {SCR_WIZARDS_STUDY, 100, 130, kStays, "OpenSpellShop"},
        // A module without the Elders' trigger.
        {SCR_HOUSE_OF_ELDERS, 300, 150, kStays, "", 0, "The Elders are too busy"},
        {SCR_HOUSE_OF_ELDERS, 300, 300, kStays, "", 0,
         "A page hurries forward and hands you a message that reads:"},
        {SCR_HOUSE_OF_ELDERS, 300, 460, SCR_TOWN_MAP},
        {SCR_GAMBLING_HALL, 550, 50, SCR_NORTH_WING_ENTRY},
        {SCR_GAMBLING_HALL, 400, 200, SCR_CARD_LOBBY},
        {SCR_GAMBLING_HALL, 440, 80, kStays, "", 0,
         "Gambling Hall #1 - Property of the Morvandel Crown."},
        {SCR_GAMBLING_HALL, 50, 300, kStays},
        {SCR_TRAINING_GROUND, 300, 250, SCR_EQUIPMENT},
        {SCR_TRAINING_GROUND, 550, 250, SCR_STATISTICS},
        {SCR_TRAINING_GROUND, 300, 460, SCR_CASTLE_ENTRANCE},
        {SCR_CASTLE_ENTRANCE, 200, 340, SCR_TRAINING_GROUND},
        {SCR_CASTLE_ENTRANCE, 320, 250, SCR_WEST_HALL},
        {SCR_CASTLE_ENTRANCE, 300, 450, SCR_TOWN_MAP},
        {SCR_INTERSECTION, 100, 200, SCR_NORTH_WING_ENTRY},
        {SCR_INTERSECTION, 500, 200, kStays, "", 0, "A pair of guards prevents you"},
        {SCR_INTERSECTION, 300, 240, SCR_GREAT_HALL},
        {SCR_INTERSECTION, 300, 460, SCR_WEST_HALL},
        {SCR_GREAT_HALL, 10, 9, SCR_INTERSECTION},
        {SCR_GREAT_HALL, 300, 300, SCR_INTERSECTION},
        {SCR_GUILD_HALL, 50, 200, kStays, "", 0, "The Guild Master is busy"},
        {SCR_GUILD_HALL, 200, 200, kStays, "", 0,
         "Later in March, look for the opening of the Inn."},
        {SCR_GUILD_HALL, 300, 460, SCR_TOWN_MAP},
        {SCR_GUILD_HALL, 400, 170, kStays}, // "Rent a Room" reports no spot
        {SCR_WEST_HALL, 200, 250, kStays, "", 0, "That door is locked.  Perhaps"},
        {SCR_WEST_HALL, 300, 460, SCR_CASTLE_ENTRANCE},
        {SCR_WEST_HALL, 300, 220, SCR_INTERSECTION},
        {SCR_NORTH_WING, 600, 300, kStays, "", 0, "That door is locked and there is no indication"},
        {SCR_NORTH_WING, 300, 460, SCR_NORTH_WING_ENTRY},
        {SCR_NORTH_WING, 300, 250, kStays, "", 0, "A guard appears from around the corner"},
        {SCR_NORTH_WING_ENTRY, 450, 300, kStays, "", 0, "That door is securly locked"},
        {SCR_NORTH_WING_ENTRY, 50, 200, SCR_WEST_HALL},
        {SCR_NORTH_WING_ENTRY, 600, 200, SCR_INTERSECTION},
        {SCR_NORTH_WING_ENTRY, 200, 250, SCR_GAMBLING_HALL},
        {SCR_NORTH_WING_ENTRY, 300, 250, SCR_NORTH_WING},
        {SCR_ARENA_RESULTS, 300, 300, SCR_ARENA_LOBBY},
    };
    // Needed before the loop, because the smith and study cases really open their lists and the
    // spell book, which draw from the archives.
    OpenTheShops();
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        // Assigned directly, so a case does not depend on where the previous click led.
        g_currentScreen = c.screen;
        standin::ClearCalls();
        // Taken before the click, so that only messages caused by this click are counted.
        int seen = g_chatHistory.count;
        ClickScreen(c.x, c.y, nullptr);
        EXPECT_EQ(g_currentScreen, c.goesTo == kStays ? c.screen : c.goesTo);
        // These changes of screen happen within the click itself. Tavern entries, tested below,
        // leave a pending switch instead.
        EXPECT_EQ(g_pendingScreenSwitch, 0);
        // A string_view makes the comparisons below compare characters; == on two const char
        // pointers would compare addresses.
        const std::string_view shop = c.call;
        // Both flags are checked in every case, so a click that opens the wrong shop, or opens one
        // where none is expected, fails as well.
        EXPECT_EQ(g_purchaseListOpen, shop == "ShowPurchaseList" ? 1 : 0);
        EXPECT_EQ(g_spellShopOpen, shop == "OpenSpellShop" ? 1 : 0);
        if (shop == "ShowPurchaseList") {
            // Copied before the list is closed, since RowsOf below opens another list in the same
            // globals.
            const std::vector<int> rows = ListRows();
            // A list stays up until a click closes it: each case starts without one.
            ClosePurchaseList();
            // The category is checked through its rows: the smith's 225,235 must show the same ids
            // as a list opened directly for category 20. For category 1000 both lists are empty,
            // and the open flag above is what shows that the click worked.
            EXPECT_EQ(rows, RowsOf(static_cast<int>(c.arg)));
        } else if (shop == "OpenSpellShop") {
            // Left open, the book would make the next case fail its check that no spell shop is
            // open.
            CloseSpellShop();
        } else if (*c.call) {
            const auto calls = CallsNamed(c.call);
            ASSERT_EQ(calls.size(), 1u);
            if (c.arg) {
                EXPECT_EQ(calls[0].a, c.arg);
            }
        }
        const auto messages = Shown(seen);
        if (*c.message) {
            // An ASSERT, because the lines below read messages[0], which does not exist when
            // nothing was shown.
            ASSERT_EQ(messages.size(), 1u);
            // Searching backwards from position 0 can only match at the very start, so a result of
            // 0 means that the text begins with the expected words.
            EXPECT_EQ(messages[0].first.rfind(c.message, 0), 0u) << messages[0].first;
            EXPECT_EQ(messages[0].second, 255);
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
    // The great hall rows mark the edge of a corner spot: 0,0 and 9,9 enter the tavern, while 10,9
    // in the hot-spot test goes to the intersection.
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
        // The previous case leaves input blocked and a switch pending, so without this reset the
        // checks below could pass on old values.
        g_inputBlocked = g_pendingScreenSwitch = g_paletteCycling = 0;
        // A value no case expects. Two rows in succession want FRAC2.PCX, and the second must not
        // pass on the picture left by the first.
        g_tavernPicture = "none";
        ClickScreen(c.x, c.y, nullptr);
        EXPECT_STREQ(g_tavernPicture, c.picture);
        // The click only records the destination, blocks input and leaves the current screen
        // alone.
        EXPECT_EQ(g_pendingScreenSwitch, 1);
        EXPECT_EQ(g_pendingScreen, SCR_TAVERN);
        EXPECT_EQ(g_inputBlocked, 1);
        EXPECT_EQ(g_paletteCycling, c.cycling ? 1 : 0);
        EXPECT_EQ(g_currentScreen, c.screen);
        // Until the host answers, clicks are swallowed by the window.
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
    // Portraits run from 0 to 8 for gender 0 and from 0 to 5 for gender 1, and wrap at both ends.
    // For gender 1, right from 5 gives 0 and left from 0 gives 5.
    const Case cases[] = {{0, 8, true, 0}, {0, 0, false, 8}, {0, 3, true, 4},
                          {1, 5, true, 0}, {1, 0, false, 5}, {1, 2, false, 1}};
    for (const Case& c : cases) {
        g_currentScreen = SCR_STATISTICS;
        g_ownChar.gender = static_cast<uint8_t>(c.gender);
        g_ownChar.portrait = static_cast<uint8_t>(c.start);
        // At y 300, x 600 steps to the next portrait and x 370 to the one before.
        ClickScreen(c.right ? 600 : 370, 300, nullptr);
        EXPECT_EQ(g_ownChar.portrait, c.after) << c.gender << " " << c.start;
    }
    // The exit spot goes to whatever screen is stored here, so it must be set before the click.
    g_previousScreen = SCR_TRAINING_GROUND;
    ClickScreen(160, 220, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_TRAINING_GROUND);
}

TEST_F(ClickTest, PopUpsAndWaitsTakeTheClickFirst) {
    OpenTheShops();
    // The chat entry swallows every click.
    g_chatEntryOpen = 1;
    g_currentScreen = SCR_TOWN_MAP;
    // With no chat entry open, this same spot leads to the wizard's study, so staying on the map
    // shows that the click was taken.
    ClickScreen(100, 100, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    g_chatEntryOpen = 0;
    // The smith's rack is ignored while a purchase list is open (a new list would start without
    // a highlight).
    g_currentScreen = SCR_BLACK_SMITH;
    ShowPurchaseList(1000);
    // A marker value: 390,150 normally opens the list of category 0, and a new list would
    // overwrite it. The row count of 0 below likewise shows that the empty list of category 1000
    // is still the one up.
    g_purchaseHighlight = 5;
    ClickScreen(390, 150, nullptr);
    EXPECT_EQ(g_purchaseHighlight, 5);
    EXPECT_EQ(g_purchaseRowCount, 0);
    ClosePurchaseList();
    // The spell shop takes the study's clicks, and one outside the book closes it.
    g_currentScreen = SCR_WIZARDS_STUDY;
    OpenSpellShop();
    ASSERT_EQ(g_spellShopOpen, 1);
    // In the study this spot normally leaves for the town map. Here the click is used up by
    // closing the book, so the screen stays.
    ClickScreen(100, 400, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_WIZARDS_STUDY);
    EXPECT_EQ(g_spellShopOpen, 0);
    // Elders whose script ran show nothing: the module's trigger ends with END 1.
    g_gameModule.scriptCode = {0x00, 0x01, 0x00};
    // With no trigger in the module, the same click at 300,150 shows that the Elders are too busy.
    // This trigger makes the script run, and the message count must then stay the same.
    g_gameModule.triggers = {ScriptTrigger{0, 0, 0, 0, 2, 112}};
    g_currentScreen = SCR_HOUSE_OF_ELDERS;
    const int shown = g_chatHistory.count;
    ClickScreen(300, 150, nullptr);
    EXPECT_EQ(g_chatHistory.count, shown);
    // Removes the script and trigger made up above, so that they do not stay behind in the global
    // module.
    g_gameModule.Reset();
}

// The town map's dungeon entrance leads into the dungeon of the loaded module.
TEST_F(ClickTest, TheDungeonEntranceLeadsIntoTheDungeon) {
    GenerateAssets();
    ASSERT_EQ(OpenResourceArchives(), nullptr);
    // The module is read from the generated assets, so they must exist by now. The loaded flag is
    // set by hand on the next line.
    ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);
    g_gameModuleLoaded = 1;
    fg_vbinit();
    fg_vbopen(fg_vballoc(640, 480));
    fg_setclip(0, 639, 0, 479);
    InitFontsAndTooltips();
    Load3DTileSet(-1);
    g_ownChar.health = g_ownChar.maxHealth = 10;
    g_currentScreen = SCR_TOWN_MAP;
    ClickScreen(280, 50, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_DUNGEON);
    // Entering the dungeon must also switch on the per-frame work and create the message log, not
    // just change the screen number.
    EXPECT_EQ(g_frameWorkOn, 1);
    EXPECT_NE(g_textWindow, nullptr) << "the dungeon's message log";
    EXPECT_EQ(g_exitMessage, nullptr);
    Free3DTileSet();
    CloseResourceArchives();
}

TEST_F(ClickTest, CardLobbyAsksForOneSeatAtATime) {
    g_currentScreen = SCR_CARD_LOBBY;
    int seen = g_chatHistory.count;
    ClickScreen(50, 290, nullptr);
    EXPECT_EQ(Shown(seen),
              (std::vector<std::pair<std::string, int>>{{"You must select a table first.", 251}}));
    EXPECT_EQ(g_cardSeatRequestPending, 0);
    ClickScreen(300, 100, nullptr); // the third row
    // Tables are numbered from 0, so the third row is table 2.
    EXPECT_EQ(g_cardSelectedTable, 2);
    ClickScreen(50, 290, nullptr);
    EXPECT_EQ(g_cardSeatRequestPending, 1);
    EXPECT_EQ(Shown(seen),
              (std::vector<std::pair<std::string, int>>{{"Requesting seat at table.", 251}}));
    // Clears the calls made so far, so that the empty list below speaks only for the next two
    // clicks.
    standin::ClearCalls();
    ClickScreen(50, 290, nullptr);
    // Aimed at another row while a request is pending: nothing is called or shown, and the
    // selection must stay at table 2.
    ClickScreen(300, 130, nullptr);
    EXPECT_TRUE(standin::Calls().empty());
    EXPECT_TRUE(Shown(seen).empty());
    EXPECT_EQ(g_cardSelectedTable, 2);
}

TEST_F(ClickTest, ExitPortalEndsTheGame) {
    g_currentScreen = SCR_ARENA_DISTRICT;
    // The counter is compared with its value before the click, so quits counted earlier do not
    // matter.
    const int before = g_quitGameCount;
    ClickScreen(350, 400, nullptr);
    EXPECT_EQ(g_quitGameCount, before + 1);
    EXPECT_EQ(g_exitMessage, nullptr);
}

TEST_F(ClickTest, CoopGoesHomeAndMailSpotsReachTheMail) {
    g_currentScreen = SCR_PIGEON_COOP;
    ResetHoverLabelColours();
    // Saved right after the reset, so these are the default colours that leaving the coop must
    // bring back.
    const int32_t fill = g_hoverFillColour, light = g_hoverLightColour, dark = g_hoverDarkColour;
    SetHoverLabelColours(86, 214, 37); // the coop's
    // A letter whose id has the top bit set, at icon 1, asked for with all 32 bits.
    g_mailboxCount = 2;
    g_mailbox[1].id = 0x80000012u;
    // Zeroed before the click, so a first byte other than 0 shows that a message was written.
    g_sendBuffer.fill(0);
    ClickScreen(490, 100, nullptr);
    EXPECT_EQ(g_sendBuffer[0], 0x5B);
    // The id follows the type byte, low byte first: 0x80000012 is sent as 12 00 00 80. Its top bit
    // would be lost or spread if the id passed through a narrower or signed type on the way.
    EXPECT_EQ(ReadU32LE(&g_sendBuffer[1]), 0x80000012u);
    g_sendBuffer.fill(0);
    // Only icons 0 and 1 have letters with a mailbox count of 2, so the buffer must stay zero.
    ClickScreen(590, 130, nullptr); // icon 9: no letter there
    EXPECT_EQ(g_sendBuffer[0], 0);
    ShowMailProgress("Sending Letter");
    // The exit spot is ignored while the progress window is up. The same click after it closes
    // goes to the town map, which shows that the window was what held it back.
    ClickScreen(300, 460, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_PIGEON_COOP);
    CloseMailProgress();
    ClickScreen(300, 460, nullptr);
    EXPECT_EQ(g_currentScreen, SCR_TOWN_MAP);
    EXPECT_EQ(g_hoverFillColour, fill);
    EXPECT_EQ(g_hoverLightColour, light);
    EXPECT_EQ(g_hoverDarkColour, dark);
    EXPECT_EQ(g_frameFaceColour, 252);
    EXPECT_FALSE(headless::CursorVisible());
}

} // namespace
