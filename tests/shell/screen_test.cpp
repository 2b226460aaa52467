// SwitchScreen for every screen number, over the generated pictures.

#include "common/screens.h"
#include "platform/kit/display.h"
#include "platform/win/files.h"
#include "shell/main_window.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "shell_fixture.h"
#include "standins.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "town/cards/cards.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon_view.h"
#include "world/files/game_module.h"

namespace {

using namespace shelltest;
using standin::CallsNamed;
using standin::WasCalled;

class ScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        standin::Reset();
        GenerateAssets();
        ASSERT_EQ(OpenResourceArchives(), nullptr);
        ASSERT_EQ(LoadGameModule("STARTER.VDM"), 1);
        g_gameModuleLoaded = 1;
        Load3DTileSet(-1); // as the start does: the dungeon draws its view
        GetCurrentDirectory(260, g_startDirectory.data());
        g_appActive = 1;
        g_screenShown = 1;
    }
    static std::array<uint8_t, 3> Entry(const std::array<uint8_t, 768>& p, int i) {
        return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
    }
    static bool Shows(const std::array<uint8_t, 768>& palette) {
        return kit::ShownFrame().palette == palette;
    }
};

enum class After { Current, Unchanged };

// The dungeon was entered: its message log is up and its per-frame work on.
bool DungeonEntered() { return g_textWindow != nullptr && g_frameWorkOn == 1; }
// The conversation screen drew its background with its palette.
bool ConversationDrawn() {
    std::array<uint8_t, 768> palette{};
    GetPcxPalette("NPCBACK.PCX", palette.data(), g_npcArchive);
    return std::equal(palette.begin(), palette.begin() + 70 * 3, g_workPalette.begin()) &&
           kit::ShownFrame().palette == g_workPalette;
}

TEST_F(ScreenTest, EverySwitchSetsTheScreenAndShowsIt) {
    struct Case {
        int n;
        After after;
        bool previousSet;          // the sub-screens remember where they came from
        const char* entered;       // a call that builds the screen, or ""
        bool (*built)() = nullptr; // or what the screen built shows
    };
    const Case cases[] = {
        {0, After::Current, false, ""},
        {1, After::Current, true, ""},
        {2, After::Current, false, ""},
        {3, After::Current, false, ""},
        {4, After::Current, false, ""},
        {5, After::Current, false, ""},
        {6, After::Current, false, ""},
        {7, After::Current, false, ""},
        {8, After::Current, false, ""},
        {9, After::Current, false, ""},
        {10, After::Current, false, ""},
        {11, After::Current, false, ""},
        {12, After::Current, false, "", DungeonEntered},
        {13, After::Unchanged, false, ""},
        {14, After::Current, true, ""},
        {15, After::Unchanged, false, ""},
        {16, After::Current, true, ""},
        {17, After::Unchanged, false, ""},
        {18, After::Current, false, ""},
        {19, After::Current, false, ""},
        {20, After::Current, false, ""},
        {21, After::Current, false, ""},
        {22, After::Current, false, ""},
        {23, After::Current, false, ""},
        {24, After::Current, true, "", ConversationDrawn},
        {25, After::Current, false, ""},
        {26, After::Current, false, "DrawArenaLobbyScreen"},
        {27, After::Unchanged, false, ""},
        {28, After::Current, false, "DrawTeamChoiceScreen"},
        {29, After::Unchanged, false, ""},
        {30, After::Unchanged, false, ""},
        {31, After::Current, true, "OpenMapViewer"},
        {32, After::Unchanged, false, ""},
        {33, After::Unchanged, false, ""},
        {34, After::Current, false, "DrawMatchResult"},
        {-1, After::Unchanged, false, ""},
        {35, After::Unchanged, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.n));
        g_currentScreen = SCR_GUILD_HALL;
        g_previousScreen = SCR_NONE;
        g_frameWorkOn = 0;
        standin::ClearCalls();
        g_hoverLabel = &g_guildHover; // the label last updated
        SwitchScreen(c.n);
        EXPECT_EQ(g_currentScreen, c.after == After::Current ? c.n : SCR_GUILD_HALL);
        EXPECT_EQ(g_previousScreen, c.previousSet ? SCR_GUILD_HALL : SCR_NONE);
        if (*c.entered) {
            EXPECT_TRUE(WasCalled(c.entered));
        }
        if (c.built) {
            EXPECT_TRUE(c.built());
        }
        // Only the pigeon coop shows the arrow instead of the software cursor.
        EXPECT_EQ(headless::CursorVisible(), c.n == SCR_PIGEON_COOP);
        // The arena lobby, the tavern and the dungeon animate in the per-frame work.
        EXPECT_EQ(g_frameWorkOn,
                  c.n == SCR_ARENA_LOBBY || c.n == SCR_TAVERN || c.n == SCR_DUNGEON ? 1 : 0);
        EXPECT_EQ(g_hoverLabel, nullptr);
        EXPECT_EQ(g_exitMessage, nullptr);
        // The equipment screen's picture takes the item pictures' colours and a grey of its own.
        if (c.n == SCR_EQUIPMENT) {
            EXPECT_EQ(Entry(g_workPalette, 198), (std::array<uint8_t, 3>{254, 254, 254}));
        }
        // The card screens are built by the card game itself.
        if (c.n == SCR_CARD_TABLE) {
            EXPECT_TRUE(CardPicturesLoaded());
            EXPECT_EQ(g_cardSeats[0].occupied, 1);
        }
        if (c.n == SCR_CARD_LOBBY) {
            EXPECT_EQ(g_cardSelectedTable, -1);
        }
    }
}

// The town-style screens fade in to their own picture's palette, with their adjustments.
TEST_F(ScreenTest, TownScreensFadeInToTheirPictures) {
    for (int n : {SCR_TOWN_MAP, SCR_BLACK_SMITH, SCR_WIZARDS_STUDY, SCR_GUILD_HALL,
                  SCR_CASTLE_ENTRANCE, SCR_TRAINING_GROUND, SCR_HOUSE_OF_ELDERS, SCR_WEST_HALL,
                  SCR_INTERSECTION, SCR_GREAT_HALL, SCR_ARENA_DISTRICT, SCR_NORTH_WING_ENTRY,
                  SCR_NORTH_WING, SCR_GAMBLING_HALL, SCR_CHALLENGE_ARENA}) {
        SCOPED_TRACE(n);
        g_currentScreen = SCR_NONE;
        // The screen's label record as a label left it, shown.
        HoverLabel* record = HoverLabelForScreen(n);
        if (record) record->visible = record->width = 1;
        SwitchScreen(n);
        EXPECT_TRUE(Shows(g_workPalette));
        const auto& px = kit::ShownFrame().pixels;
        EXPECT_GT(std::count_if(px.begin(), px.end(), [&](uint8_t v) { return v != px[0]; }), 1000);
        // Its record is marked hidden; the great hall has none.
        EXPECT_EQ(record == nullptr, n == SCR_GREAT_HALL);
        if (record) {
            EXPECT_EQ(record->visible, 0);
            EXPECT_EQ(record->width, 0);
        }
    }
    SwitchScreen(SCR_CHALLENGE_ARENA);
    EXPECT_EQ(Entry(g_workPalette, 200), (std::array<uint8_t, 3>{65, 65, 65}));
    SwitchScreen(SCR_GAMBLING_HALL);
    for (int i = 0; i < 244; ++i)
        EXPECT_NE(Entry(g_workPalette, i), (std::array<uint8_t, 3>{255, 255, 255})) << i;
}

TEST_F(ScreenTest, TavernAndCoopSetTheirOwnColours) {
    g_currentScreen = SCR_TOWN_MAP;
    g_tavernPicture = "TAV4.PCX";
    DrawScreen(SCR_TAVERN); // what the tavern's entry and a reactivation draw
    EXPECT_EQ(Entry(g_workPalette, 200), (std::array<uint8_t, 3>{0, 0, 193}));
    EXPECT_EQ(Entry(g_workPalette, 201), (std::array<uint8_t, 3>{255, 146, 180}));
    ResetHoverLabelColours();
    SwitchScreen(SCR_PIGEON_COOP);
    EXPECT_EQ(g_hoverFillColour, 86);
    EXPECT_EQ(g_hoverLightColour, 214);
    EXPECT_EQ(g_hoverDarkColour, 37);
    EXPECT_EQ(g_frameFaceColour, 86);
    EXPECT_EQ(g_frameAccentColour, 0);
}

TEST_F(ScreenTest, SwitchingClosesTheMapViewerAndDropsQueuedInput) {
    HWND window = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    g_currentScreen = SCR_MAP_VIEWER;
    headless::MouseDown(100, 100);
    headless::KeyDown(VK_UP);
    SwitchScreen(SCR_TOWN_MAP);
    EXPECT_TRUE(WasCalled("ShutMapViewer"));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    DestroyWindow(window);
}

} // namespace
