// A party on the real desktop back end under Xvfb: in the dungeon the companion of the host's
// world waits on the start square; the party button's "Join Who?" lists him, "Join" puts him
// and the player on the party panel. Each window compared, every pixel, with the shown image.

#include <cstdlib>
#include <string>

#include "common/screens.h"
#include "common/world_state.h"
#include "host/party_world.h"
#include "link/senders.h"
#include "platform/desktop/desktop.h"
#include "platform/kit/display.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/pick_list.h"
#include "window_compare.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/party.h"

namespace {

using namespace smoketest;

// A timer procedure walks the client through numbered stages, and each tick advances at most one
// stage, once the screen or party state it waits for has arrived. What it sees is stored in this
// record, reached through a global pointer because a window procedure takes no context argument.
// The test sets the pointer before running the client, clears it afterwards, and only then judges
// the stored counts, pixels and window comparisons.
struct PartyWalk {
    std::string shotPath;
    int stage = 0;
    bool asked = false;
    WindowCheck list, panel;
    int listed = 0;
    int shownBars[2] = {};
};
PartyWalk* g_partyWalk = nullptr;

// Used both as an index into the user table and as the expected playerIndex in the party, so it
// must equal the index the party world gives its companion.
constexpr uint16_t kCompanion = 30;

// While a fade is under way the shown palette differs from the work palette, so equality marks its
// end.
bool FadedIn() { return kit::ShownFrame().palette == g_workPalette; }

// Rows are 640 pixels wide and the coordinates are not range-checked: (540, 30) reads element
// 19740.
int ShownPixel(int x, int y) { return kit::ShownFrame().pixels[size_t(y * 640 + x)]; }

LRESULT PartyWalkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || !g_partyWalk) return DefWindowProc(window, message, wParam, lParam);
    PartyWalk& w = *g_partyWalk;
    // The screen may stay the same for several ticks after the request, so the flag keeps the
    // selection from being sent again.
    if (w.stage == 0 && g_currentScreen == SCR_CHARACTER_SELECT && !w.asked) {
        MVDUCharSelect("Aldric");
        w.asked = true;
    }
    if (w.stage == 0 && g_currentScreen == SCR_TOWN_MAP) {
        SwitchScreen(SCR_DUNGEON);
        w.stage = 1;
    } else if (w.stage == 1 && g_currentScreen == SCR_DUNGEON && FadedIn() &&
               g_userTable[kCompanion].openForJoin == 1) {
        DungeonMouseClick(30, 320); // the party button
        w.stage = 2;
    } else if (w.stage == 2 && JoinListOpen()) {
        // The count and the comparison are taken before the click on "Join", while the list is
        // still open.
        w.listed = g_joinList->Data().count;
        CompareWindow(w.shotPath, w.list);
        DungeonMouseClick(350, 110); // "Join"
        w.stage = 3;
    } else if (w.stage == 3 && g_inParty && g_party[0].playerIndex == kCompanion) {
        // Both slots' health bars are on the display.
        w.shownBars[0] = ShownPixel(540, 30);
        // The second slot lies 48 pixels below the first, so the same point of its bar is at y 78.
        w.shownBars[1] = ShownPixel(540, 48 + 30);
        CompareWindow(w.shotPath, w.panel);
        // No branch matches stage 4, so ticks that arrive before the client has quit change
        // nothing.
        w.stage = 4;
        PostMessage(g_mainWindow, WM_KEYDOWN, VK_F12, 0);
    }
    return 0;
}

class DesktopParty : public DesktopRun {};

TEST_F(DesktopParty, TheJoinListAndTheTwoMemberPanelOnTheWindow) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!desktop::Install()) GTEST_SKIP() << "no display";
    PartyWalk walk;
    walk.shotPath = dir + "/window.ppm";
    g_partyWalk = &walk;
    host::PartyWorld party;
    party.LearnPlayersFromSelection(&chars, {1});
    party.AddCompanion(host::DefaultCompanion());
    const int code = RunWithProbe("desktop-party", PartyWalkProc,
                                  [&](host::ScriptedHost& h) { party.Install(h); });
    g_partyWalk = nullptr;
    ASSERT_TRUE(server);
    // The callback gave the host a reference to party, a local that is destroyed before the
    // fixture's server, so the host is stopped while party still exists.
    server->Stop();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_exitMessage, nullptr);
    ASSERT_EQ(walk.stage, 4);
    EXPECT_EQ(walk.listed, 1);
    EXPECT_EQ(walk.shownBars[0], 244);
    EXPECT_EQ(walk.shownBars[1], 244);
    for (const WindowCheck* c : {&walk.list, &walk.panel}) {
        EXPECT_GE(c->checked, 640L * 480);
        EXPECT_GT(c->colours.size(), 8u);
        EXPECT_EQ(c->mismatched, 0) << "of " << c->checked << "; first: " << c->firstMismatch;
    }
}

} // namespace
