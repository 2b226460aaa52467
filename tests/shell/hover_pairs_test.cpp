// The start-up's wiring of the labelled screens' hit tests and labels to their hover records.
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "common/screens.h"
#include "shell/hover_pairs.h"
#include "toolkit/ui/chat_support.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "town/screens/town_screens.h"

namespace {

TEST(HoverRegistration, StartUpInstallsTheTownPairsAndTheWindowReachesThem) {
    chattest::ResetToolkit(SCR_TOWN_MAP);
    g_townMapHover.visible = 1;
    InitFontsAndTooltips();
    InstallHoverLabelPairs();
    EXPECT_FALSE(g_townMapHover.visible);
    EXPECT_EQ(g_townMapHover.hitTest, TownHotSpotAt);
    EXPECT_EQ(g_smithHover.label, SmithHotSpotLabel);
    // The battle screen's buttons, and the arena's panels with the battle's tips.
    EXPECT_EQ(g_battleHover.hitTest, BattleTipHitTest);
    EXPECT_EQ(g_arenaHover.label, BattlePanelTipText);
    // The first point of the town map that names a spot.
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) {
            const int spot = TownHotSpotAt(x, y);
            if (spot < 0) continue;
            UpdateHoverLabel(x, y, HoverLabelForScreen(SCR_TOWN_MAP));
            ASSERT_TRUE(g_townMapHover.visible) << x << "," << y;
            EXPECT_EQ(g_hoverLabel, &g_townMapHover);
            EXPECT_EQ(g_townMapHover.width,
                      GetTextWidth(g_fontSmall, TownHotSpotLabel(spot), -1) + 5);
            return;
        }
    FAIL() << "no hot spot on the town map";
}

} // namespace
