// The one place where the labelled screens hand their hit test and label function to their
// hover record, in the order of the start-up. A screen that lands replaces its line's comment
// with the call; a record without a pair shows no label.

#include "shell/hover_pairs.h"

#include "battle/battle.h"
#include "toolkit/ui/hover_label.h"
#include "town/mail/mail.h"
#include "town/screens/town_screens.h"

void InstallHoverLabelPairs() {
    SetHoverLabelPair(g_townMapHover, TownHotSpotAt, TownHotSpotLabel);
    SetHoverLabelPair(g_arenaDistrictHover, DistrictHotSpotAt, DistrictHotSpotLabel);
    SetHoverLabelPair(g_studyHover, StudyHotSpotAt, StudyHotSpotLabel);
    SetHoverLabelPair(g_gamblingHallHover, GamblingHallHotSpotAt, GamblingHallHotSpotLabel);
    SetHoverLabelPair(g_smithHover, SmithHotSpotAt, SmithHotSpotLabel);
    SetHoverLabelPair(g_coopHover, CoopHotSpotAt, CoopHotSpotLabel);
    SetLetterTipFunctions(LetterIconAt, FormatLetterTip);
    SetHoverLabelPair(g_westHallHover, WestHallHotSpotAt, WestHallHotSpotLabel);
    SetHoverLabelPair(g_guildHover, GuildHotSpotAt, GuildHotSpotLabel);
    SetHoverLabelPair(g_intersectionHover, IntersectionHotSpotAt, IntersectionHotSpotLabel);
    SetHoverLabelPair(g_northWingEntryHover, NorthWingEntryHotSpotAt, NorthWingEntryHotSpotLabel);
    SetHoverLabelPair(g_northWingHover, NorthWingHotSpotAt, NorthWingHotSpotLabel);
    SetHoverLabelPair(g_trainingGroundHover, TrainingGroundHotSpotAt, TrainingGroundHotSpotLabel);
    SetHoverLabelPair(g_eldersHover, EldersHotSpotAt, EldersHotSpotLabel);
    SetHoverLabelPair(g_castleEntranceHover, CastleEntranceHotSpotAt, CastleEntranceHotSpotLabel);
    SetHoverLabelPair(g_battleHover, BattleTipHitTest, BattleTipText);
    SetHoverLabelPair(g_arenaHover, BattlePanelTipHitTest, BattlePanelTipText);
    SetHoverLabelPair(g_challengeArenaHover, ChallengeArenaHotSpotAt, ChallengeArenaHotSpotLabel);
}
