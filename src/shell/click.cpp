#include "shell/click.h"

#include "common/screens.h"
#include "shell/forward.h"
#include "shell/frame_work.h"
#include "shell/main_window.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/settings.h"
#include "shell/winmain.h"
#include "town/town_screens.h"

namespace {

struct Tavern {
    int id;
    const char* picture;
    const char* text;
};

constexpr Tavern kTaverns[] = {
    {TAVERN_GOLDEN_SKULL, "TAV1.PCX",
     "The Golden Skull Tavern: This tavern is property of the Morvandel Crown. Established in "
     "the year 1996."},
    {TAVERN_ROUGHHOUSE, "TAV4.PCX",
     "The Roughhouse Tavern: This tavern is property of the Morvandel Crown. Established in the "
     "year 1997."},
    {TAVERN_CASTLE_CREEP, "TAV3.PCX",
     "The Castle Creep Tavern: This tavern is property of the Morvandel Crown. Established in "
     "the year 1996."},
    {TAVERN_STRANGE, "FRAC2.PCX",
     "The Strange Tavern: No one claims responsibility for this place. Established in the year "
     "1996."},
    {TAVERN_COMMON_ROOM, "TAV2.PCX",
     "The Common Room of the Morvandel Inn: This tavern is property of the Morvandel Crown. "
     "Established in the year 1996."},
    {TAVERN_NOBLES_PARLOR, "TAV5.PCX",
     "The Nobles' Parlor: This tavern is property of the Morvandel Crown. Established in the "
     "year 1997."},
};

void Say(const char* text) { fwd::ShowGameMessage(text, 255); }

void Go(int screen) { SwitchScreen(screen); }

void TownMap(int spot) {
    static constexpr int targets[] = {
        SCR_DUNGEON,         SCR_ARENA_DISTRICT, SCR_WIZARDS_STUDY,   SCR_GUILD_HALL,
        SCR_CASTLE_ENTRANCE, SCR_PIGEON_COOP,    SCR_HOUSE_OF_ELDERS, -1,
        SCR_BLACK_SMITH};
    if (spot == 7) {
        RequestTavernEntry(TAVERN_GOLDEN_SKULL);
    } else if (spot >= 0 && spot <= 8) {
        Go(targets[spot]);
    }
}

void District(int spot) {
    switch (spot) {
    case 0:
        fwd::FadeToGrey(3);
        Sleep(3000);
        QuitGame();
        break;
    case 1: RequestTavernEntry(TAVERN_ROUGHHOUSE); break;
    case 2: Go(SCR_CHALLENGE_ARENA); break;
    case 3: Go(SCR_TOWN_MAP); break;
    case 4:
    case 5:
    case 6:
    case 7:
        Say("In the very near future, look for these plots to become available for purchase!");
        break;
    }
}

void ChallengeArena(int spot) {
    switch (spot) {
    case 0: Go(SCR_ARENA_DISTRICT); break;
    case 1:
        Say("The Spectator Area will open when the beta test of the main arena is complete in the "
            "weeks ahead.  Here players will be able to view and scroll around in arena matches "
            "to watch others compete.  Wagering features will also be added.");
        break;
    case 2: Go(SCR_ARENA_LOBBY); break;
    case 3:
        Say("The Ranking Area will open once beta testing of the arena is complete. The Ranking "
            "Area will contain automatic, up to the minute statistics on champion players in "
            "numerous categories, classes, and level ranges.");
        break;
    }
}

void Smith(int spot) {
    static constexpr int categories[] = {1000, 1000, -1, 4, 1000, 22, 2, 0, 100, 20, 1000, 101};
    if (spot == 2) {
        Go(SCR_TOWN_MAP);
    } else if (spot >= 0 && spot <= 11) {
        fwd::ShowPurchaseList(categories[spot]);
    }
}

void Study(int x, int y) {
    if (fwd::SpellShopOpen()) {
        if (fwd::SpellShopClick(x, y)) fwd::CloseSpellShop();
        return;
    }
    switch (StudyHotSpotAt(x, y)) {
    case 0: fwd::ShowPurchaseList(17); break;
    case 1:
    case 3:
    case 5: fwd::ShowPurchaseList(1000); break;
    case 2: Go(SCR_TOWN_MAP); break;
    case 4: fwd::OpenSpellShop(); break;
    }
}

void Elders(int spot) {
    switch (spot) {
    case 0: {
        const int r = fwd::RunScriptTrigger(0, 0, 0, 112, 8);
        if (r == 0 || r == 1 || r == 3) Say("The Elders are too busy to see you at this time.");
        break;
    }
    case 1:
        fwd::MVDULevelUp();
        Say("A page hurries forward and hands you a message that reads:");
        break;
    case 2: Go(SCR_TOWN_MAP); break;
    }
}

void Coop(int x, int y) {
    if (fwd::MailProgressOpen()) return;
    if (fwd::MailNoticeOpen()) return fwd::MailNoticeClick(x, y);
    if (fwd::ComposeWindowOpen()) return fwd::ComposeWindowClick(x, y);
    if (fwd::ReadWindowOpen()) return fwd::ReadWindowClick(x, y);
    switch (CoopHotSpotAt(x, y)) {
    case 0:
        if (const int icon = fwd::LetterIconAt(x, y); icon >= 0)
            fwd::MVDUMailRead(fwd::LetterIdOfIcon(icon));
        break;
    case 1: fwd::OpenComposeWindow(); break;
    case 2:
        fwd::EraseHoverLabel();
        fwd::SetFrameColours(252, 253, 254, 250);
        fwd::ResetHoverLabelColours();
        while (ShowCursor(FALSE) >= 0) {
        }
        Go(SCR_TOWN_MAP);
        fwd::FlushQueuedMessages();
        fwd::ShowMouseCursor(1);
        break;
    case 4: fwd::MVDUMailList(); break;
    }
}

void Statistics(int x, int y) {
    const bool female = fwd::OwnGender() != 0;
    const int last = female ? 5 : 8;
    if (y >= 292 && y <= 323 && x >= 356 && x <= 398) {
        int p = fwd::OwnPortrait() - 1;
        if (p < 0) p = last;
        fwd::SetOwnPortrait(p);
        fwd::RedrawCharacterPortrait();
    } else if (y >= 292 && y <= 323 && x >= 580 && x <= 622) {
        int p = fwd::OwnPortrait() + 1;
        if (p > last) p = 0;
        fwd::SetOwnPortrait(p);
        fwd::RedrawCharacterPortrait();
    } else if (x >= 136 && x <= 194 && y >= 208 && y <= 241) {
        if (fwd::OwnPortrait() != g_portraitOnEntry) fwd::MVDUCharPortrait(fwd::OwnPortrait());
        fwd::DeleteChatBox();
        Go(g_previousScreen);
    }
}

void CardLobby(int x, int y) {
    if (fwd::CardSeatRequestPending()) return;
    if (x >= 3 && x <= 586 && y >= 62 && y <= 264) {
        fwd::CardSelectTableRow(x, y);
        return;
    }
    switch (CardLobbyHotSpotAt(x, y)) {
    case 0:
        if (const int table = fwd::CardSelectedTable(); table >= 0 && table <= 29) {
            fwd::SetCardSeatRequestPending();
            fwd::ShowGameMessage("Requesting seat at table.", 251);
            fwd::MVDUCardTableJoin(table);
        } else {
            fwd::ShowGameMessage("You must select a table first.", 251);
        }
        break;
    case 1:
        fwd::DeleteChatBox();
        fwd::MVDUCardLobbyLeave();
        Go(SCR_GAMBLING_HALL);
        break;
    }
}

} // namespace

void RequestTavernEntry(int tavern) {
    for (const auto& t : kTaverns) {
        if (t.id != tavern) continue;
        g_tavernText = t.text;
        g_tavernPicture = t.picture;
        fwd::MVDUTavEntry(t.id);
        g_pendingScreenSwitch = 1;
        g_pendingScreen = SCR_TAVERN;
        g_inputBlocked = 1;
        if (tavern == TAVERN_STRANGE) g_paletteCycling = 1;
        return;
    }
}

void ClickScreen(int x, int y, HWND window) {
    if (fwd::ChatEntryOpen()) return;
    switch (g_currentScreen) {
    case SCR_MAP_VIEWER: fwd::MapViewerClick(x, y); break;
    case SCR_ARENA_BATTLE: fwd::ArenaScreenClick(x, y); break;
    case SCR_BATTLE: fwd::BattleScreenClick(x, y); break;
    case SCR_CHARACTER_SELECT: fwd::CharSelectClick(x, y); break;
    case SCR_NPC_TALK: fwd::NpcScreenClick(x, y); break;
    case SCR_ARENA_LOBBY: fwd::ArenaLobbyClick(x, y); break;
    case SCR_TEAM_CHOICE: fwd::TeamChoiceClick(x, y); break;
    case SCR_CARD_TABLE: fwd::CardTableClick(x, y); break;
    case SCR_ARENA_RESULTS: Go(SCR_ARENA_LOBBY); break;
    case SCR_TAVERN:
        if (fwd::TavernClick(x, y, window)) {
            Go(g_previousScreen);
            if (g_enableMusic && g_previousScreen != SCR_DUNGEON) fwd::PlayMusic("MVD4FMA.MDS");
        }
        break;
    case SCR_TOWN_MAP: TownMap(TownHotSpotAt(x, y)); break;
    case SCR_ARENA_DISTRICT: District(DistrictHotSpotAt(x, y)); break;
    case SCR_CHALLENGE_ARENA: ChallengeArena(ChallengeArenaHotSpotAt(x, y)); break;
    case SCR_BLACK_SMITH:
        if (!fwd::PurchaseListOpen()) Smith(SmithHotSpotAt(x, y));
        break;
    case SCR_WIZARDS_STUDY:
        if (!fwd::PurchaseListOpen()) Study(x, y);
        break;
    case SCR_HOUSE_OF_ELDERS: Elders(EldersHotSpotAt(x, y)); break;
    case SCR_GAMBLING_HALL:
        switch (GamblingHallHotSpotAt(x, y)) {
        case 0: Go(SCR_NORTH_WING_ENTRY); break;
        case 1: Go(SCR_CARD_LOBBY); break;
        case 4: Say("Gambling Hall #1 - Property of the Morvandel Crown."); break;
        }
        break;
    case SCR_TRAINING_GROUND:
        switch (TrainingGroundHotSpotAt(x, y)) {
        case 0: Go(SCR_EQUIPMENT); break;
        case 1: Go(SCR_STATISTICS); break;
        case 2: Go(SCR_CASTLE_ENTRANCE); break;
        case 3: fwd::MVDUCharList(); break;
        }
        break;
    case SCR_CASTLE_ENTRANCE:
        switch (CastleEntranceHotSpotAt(x, y)) {
        case 0: Go(SCR_TRAINING_GROUND); break;
        case 1: Go(SCR_WEST_HALL); break;
        case 2: Go(SCR_TOWN_MAP); break;
        }
        break;
    case SCR_INTERSECTION:
        switch (IntersectionHotSpotAt(x, y)) {
        case 0: Go(SCR_NORTH_WING_ENTRY); break;
        case 1:
            Say("A pair of guards prevents you from looking down that hall. Perhaps some day, you "
                "will be allowed to learn what secrets lie down that hall.");
            break;
        case 2: Go(SCR_GREAT_HALL); break;
        case 3: Go(SCR_WEST_HALL); break;
        }
        break;
    case SCR_GREAT_HALL:
        if (x < 10 && y < 10) {
            RequestTavernEntry(TAVERN_STRANGE);
        } else {
            Go(SCR_INTERSECTION);
        }
        break;
    case SCR_GUILD_HALL:
        switch (GuildHotSpotAt(x, y)) {
        case 0: Say("The Guild Master is busy and can not see you at the moment."); break;
        case 1:
            Say("Later in March, look for the opening of the Inn.  Here you will be able to rent "
                "private rooms for meetings, conversations, or any other private use!");
            break;
        case 5: RequestTavernEntry(TAVERN_COMMON_ROOM); break;
        case 6: Go(SCR_TOWN_MAP); break;
        }
        break;
    case SCR_WEST_HALL:
        switch (WestHallHotSpotAt(x, y)) {
        case 0: RequestTavernEntry(TAVERN_CASTLE_CREEP); break;
        case 1:
            Say("That door is locked.  Perhaps you will someday find the key to this door.");
            break;
        case 2: Go(SCR_CASTLE_ENTRANCE); break;
        case 3: Go(SCR_INTERSECTION); break;
        }
        break;
    case SCR_NORTH_WING:
        switch (NorthWingHotSpotAt(x, y)) {
        case 0:
            Say("That door is locked and there is no indication as to what lies behind it.");
            break;
        case 1: Go(SCR_NORTH_WING_ENTRY); break;
        case 2: RequestTavernEntry(TAVERN_NOBLES_PARLOR); break;
        case 3:
            Say("A guard appears from around the corner and refuses to let you pass.  Perhaps "
                "this hallway will become available to you in the future as you explore "
                "Morvandel and grow in skill.");
            break;
        }
        break;
    case SCR_NORTH_WING_ENTRY:
        switch (NorthWingEntryHotSpotAt(x, y)) {
        case 0:
            Say("That door is securly locked, and you do not think you will be able to pass this "
                "door without the proper key.");
            break;
        case 1: Go(SCR_WEST_HALL); break;
        case 2: Go(SCR_INTERSECTION); break;
        case 3: Go(SCR_GAMBLING_HALL); break;
        case 4: Go(SCR_NORTH_WING); break;
        }
        break;
    case SCR_PIGEON_COOP: Coop(x, y); break;
    case SCR_STATISTICS: Statistics(x, y); break;
    case SCR_CARD_LOBBY: CardLobby(x, y); break;
    default: break;
    }
}
