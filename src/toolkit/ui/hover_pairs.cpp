// The one place where the labelled screens hand their hit test and label function to their
// hover record, in the order of the start-up. A screen that lands replaces its line's comment
// with the call, e.g. SetHoverLabelPair(g_smithHover, SmithHotSpotAt, SmithHotSpotLabel);
// a record without a pair shows no label.

#include "toolkit/ui/hover_label.h"

void InstallHoverLabelPairs() {
    // g_townMapHover: TownHotSpotAt, TownHotSpotLabel (town)
    // g_arenaDistrictHover: DistrictHotSpotAt, DistrictHotSpotLabel (town)
    // g_studyHover: StudyHotSpotAt, StudyHotSpotLabel (town)
    // g_gamblingHallHover: GamblingHallHotSpotAt, GamblingHallHotSpotLabel (town)
    // g_smithHover: SmithHotSpotAt, SmithHotSpotLabel (town)
    // g_coopHover: CoopHotSpotAt, CoopHotSpotLabel (town); its letters through
    //   SetLetterTipFunctions (LetterIconAt, FormatLetterTip) (mail)
    // g_westHallHover: WestHallHotSpotAt, WestHallHotSpotLabel (town)
    // g_guildHover: GuildHotSpotAt, GuildHotSpotLabel (town)
    // g_intersectionHover: IntersectionHotSpotAt, IntersectionHotSpotLabel (town)
    // g_northWingEntryHover: NorthWingEntryHotSpotAt, NorthWingEntryHotSpotLabel (town)
    // g_northWingHover: NorthWingHotSpotAt, NorthWingHotSpotLabel (town)
    // g_trainingGroundHover: TrainingGroundHotSpotAt, TrainingGroundHotSpotLabel (town)
    // g_eldersHover: EldersHotSpotAt, EldersHotSpotLabel (town)
    // g_castleEntranceHover: CastleEntranceHotSpotAt, CastleEntranceHotSpotLabel (town)
    // g_battleHover: BattleTipHitTest, BattleTipText (battle)
    // g_arenaHover: BattlePanelTipHitTest, BattlePanelTipText (arena)
    // g_challengeArenaHover: ChallengeArenaHotSpotAt, ChallengeArenaHotSpotLabel (town)
}
