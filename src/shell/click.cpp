/*
 * Turns a left click into the action that belongs to the screen being shown. ClickScreen picks the
 * branch from g_currentScreen: larger screens get the raw coordinates in handlers of their own,
 * while town screens first turn the point into a hot spot number. That number then leads to a
 * screen switch, a tavern request, a purchase list, a request to the host or a message. A number
 * with no matching case does nothing, so a click beside the hot spots is ignored. Screens with
 * windows on top test those before their hot spots.
 */
#include "shell/click.h"

#include "arena/arena.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/screens.h"
#include "link/senders.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "town/cards/cards.h"
#include "town/chars/char_card.h"
#include "town/chars/char_select.h"
#include "town/mail/mail.h"
#include "town/screens/town_screens.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"
#include "world/script/script.h"
#include "world/viewer/map_viewer.h"

namespace {

// Messages sent through here use colour 255. The card lobby calls ShowGameMessage itself because
// it wants 251.
void Say(const char* text) { ShowGameMessage(text, 255); }

void Go(int screen) { SwitchScreen(screen); }

// The spot number is the index into targets, so the table order must follow the numbering of
// TownHotSpotAt. Spot 4 leads to the castle entrance and spot 8 to the smith, while -1 or 9 fails
// the range test and does nothing.
void TownMap(int spot) {
    static constexpr int targets[] = {
        SCR_DUNGEON,         SCR_ARENA_DISTRICT, SCR_WIZARDS_STUDY,   SCR_GUILD_HALL,
        SCR_CASTLE_ENTRANCE, SCR_PIGEON_COOP,    SCR_HOUSE_OF_ELDERS, -1,
        SCR_BLACK_SMITH};
    // Spot 7 must be caught before the table lookup. Its slot holds -1 just to keep spot 8 in
    // place, and that value must not reach Go.
    if (spot == 7) {
        RequestTavernEntry(TAVERN_GOLDEN_SKULL);
    } else if (spot >= 0 && spot <= 8) {
        Go(targets[spot]);
    }
}

void District(int spot) {
    switch (spot) {
    case 0:
        FadeToGrey(3);
        // Blocks this thread for three seconds so the grey picture stays up before the program
        // quits. No messages are handled here meanwhile.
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

// Maps a spot to the category given to ShowPurchaseList: spot 3 gives 4 and spot 7 gives 0, which
// is a real category and not a miss. Spots 0, 1, 4 and 10 share 1000. Slot 2 is a filler, because
// that spot is the way out and is handled before the lookup.
void Smith(int spot) {
    static constexpr int categories[] = {1000, 1000, -1, 4, 1000, 22, 2, 0, 100, 20, 1000, 101};
    if (spot == 2) {
        Go(SCR_TOWN_MAP);
    } else if (spot >= 0 && spot <= 11) {
        ShowPurchaseList(categories[spot]);
    }
}

// Takes the raw point rather than a spot number because an open spell shop needs the coordinates
// itself.
void Study(int x, int y) {
    if (g_spellShopOpen) {
        // The open shop takes the click whether or not it hits anything, so the study's spots
        // behind it cannot react. A nonzero result asks for the shop to be closed.
        if (SpellShopClick(x, y)) CloseSpellShop();
        return;
    }
    switch (StudyHotSpotAt(x, y)) {
    case 0: ShowPurchaseList(17); break;
    case 1:
    case 3:
    case 5: ShowPurchaseList(1000); break;
    case 2: Go(SCR_TOWN_MAP); break;
    case 4: OpenSpellShop(); break;
    }
}

void Elders(int spot) {
    switch (spot) {
    case 0: {
        const int r = RunScriptTrigger(0, 0, 0, 112, 8);
        // Results 0, 1 and 3 of the trigger bring up the refusal. Any other result, such as 2,
        // adds no message here.
        if (r == 0 || r == 1 || r == 3) Say("The Elders are too busy to see you at this time.");
        break;
    }
    case 1:
        MVDULevelUp();
        Say("A page hurries forward and hands you a message that reads:");
        break;
    case 2: Go(SCR_TOWN_MAP); break;
    }
}

// The tests run in order of precedence: mail progress swallows the click, then the notice, the
// compose window and the read window each take it whole. The coop's own spots are reached when
// none of the four is open.
void Coop(int x, int y) {
    if (MailProgressOpen()) return;
    if (MailNoticeOpen()) return MailNoticeClick(x, y);
    if (ComposeWindowOpen()) return ComposeWindowClick(x, y);
    if (ReadWindowOpen()) return ReadWindowClick(x, y);
    switch (CoopHotSpotAt(x, y)) {
    case 0:
        // Icon 0 is valid, so the test is for >= 0. A negative result means the point is on no
        // letter, and nothing is requested.
        if (const int icon = LetterIconAt(x, y); icon >= 0) MVDUMailRead(LetterIdOfIcon(icon));
        break;
    case 1: OpenComposeWindow(); break;
    case 2:
        // Leaving undoes the coop's look before the next screen is drawn: the label goes first,
        // then the frame colours are set and the label colours reset.
        EraseHoverLabel();
        g_frameFaceColour = 252;
        g_frameLightColour = 253;
        g_frameShadowColour = 254;
        g_frameAccentColour = 250;
        ResetHoverLabelColours();
        // ShowCursor changes a counter and returns its new value, and the cursor is hidden once
        // that falls below zero. From a counter of 2 the calls return 1, 0 and -1, so the third
        // ends the loop. The screen switch then runs with the system cursor hidden.
        while (ShowCursor(FALSE) >= 0) {
        }
        Go(SCR_TOWN_MAP);
        FlushQueuedMessages();
        ShowMouseCursor(1);
        break;
    case 4: MVDUMailList(); break;
    }
}

// Lets the player step through portraits with two boxes and leave with a third. Portraits run from
// 0 to last, which is 5 for a female character and 8 otherwise, and both directions wrap around.
void Statistics(int x, int y) {
    const bool female = g_ownChar.gender != 0;
    const int last = female ? 5 : 8;
    if (y >= 292 && y <= 323 && x >= 356 && x <= 398) {
        // Kept as an int so that stepping back from 0 gives -1, which the next test can catch. A
        // female character then goes from 0 to 5, any other from 0 to 8.
        int p = g_ownChar.portrait - 1;
        if (p < 0) p = last;
        g_ownChar.portrait = static_cast<uint8_t>(p);
        RedrawCharacterPortrait();
    } else if (y >= 292 && y <= 323 && x >= 580 && x <= 622) {
        int p = g_ownChar.portrait + 1;
        // Wraps at the top: a female character on 5 gets 6, which is above last, and so returns to
        // 0.
        if (p > last) p = 0;
        g_ownChar.portrait = static_cast<uint8_t>(p);
        RedrawCharacterPortrait();
    } else if (x >= 136 && x <= 194 && y >= 208 && y <= 241) {
        // The choice is sent once, on leaving, and not on every step. Cycling all the way round to
        // the starting portrait sends nothing.
        if (g_ownChar.portrait != g_portraitOnEntry) MVDUCharPortrait(g_ownChar.portrait);
        DeleteChatBox();
        Go(g_previousScreen);
    }
}

void CardLobby(int x, int y) {
    // While a seat request is out, every click in the lobby is dropped, including the one for
    // leaving. This keeps a second join or a leave from being sent on top of the first request.
    if (g_cardSeatRequestPending) return;
    if (x >= 3 && x <= 586 && y >= 62 && y <= 264) {
        CardSelectTableRow(x, y);
        return;
    }
    switch (CardLobbyHotSpotAt(x, y)) {
    case 0:
        // Valid tables are 0 to 29. Anything outside, such as a negative value for no selection,
        // gets the reminder instead of a request.
        if (const int table = g_cardSelectedTable; table >= 0 && table <= 29) {
            // Set before the join is sent, so further clicks are already blocked when the request
            // goes out.
            g_cardSeatRequestPending = 1;
            ShowGameMessage("Requesting seat at table.", 251);
            MVDUCardTableJoin(static_cast<uint16_t>(table));
        } else {
            ShowGameMessage("You must select a table first.", 251);
        }
        break;
    case 1:
        DeleteChatBox();
        MVDUCardLobbyLeave();
        Go(SCR_GAMBLING_HALL);
        break;
    }
}

} // namespace

// Clicks do nothing while the chat entry is open, whatever the screen.
void ClickScreen(int x, int y, HWND /*window*/) {
    if (ChatEntryIsOpen()) return;
    switch (g_currentScreen) {
    case SCR_MAP_VIEWER: MapViewerClick(x, y); break;
    case SCR_ARENA_BATTLE: ArenaScreenClick(x, y); break;
    case SCR_BATTLE: BattleScreenClick(x, y); break;
    case SCR_CHARACTER_SELECT: CharSelectClick(x, y); break;
    case SCR_NPC_TALK: NpcScreenClick(x, y); break;
    case SCR_ARENA_LOBBY: ArenaLobbyClick(x, y); break;
    case SCR_TEAM_CHOICE: TeamChoiceClick(x, y); break;
    case SCR_CARD_TABLE: CardTableClick(x, y); break;
    // There is nothing to aim at here: a click at any point returns to the lobby.
    case SCR_ARENA_RESULTS: Go(SCR_ARENA_LOBBY); break;
    case SCR_TAVERN:
        // A nonzero result means the player is leaving the tavern, so the screen they came from is
        // restored.
        if (TavernClick(x, y)) {
            Go(g_previousScreen);
            if (g_enableMusic && g_previousScreen != SCR_DUNGEON) PlayMusic("MVD4FMA.MDS");
        }
        break;
    case SCR_TOWN_MAP: TownMap(TownHotSpotAt(x, y)); break;
    case SCR_ARENA_DISTRICT: District(DistrictHotSpotAt(x, y)); break;
    case SCR_CHALLENGE_ARENA: ChallengeArena(ChallengeArenaHotSpotAt(x, y)); break;
    case SCR_BLACK_SMITH:
        // With the purchase list open the smith's spots are dead, so a click cannot open another
        // list over it or leave for the town map. The study is guarded in the same way.
        if (!g_purchaseListOpen) Smith(SmithHotSpotAt(x, y));
        break;
    case SCR_WIZARDS_STUDY:
        if (!g_purchaseListOpen) Study(x, y);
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
        // This sends a request to the host and does not switch the screen itself.
        case 3: MVDUCharList(); break;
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
        // No hot spot lookup is used here. The 10 by 10 corner at the top left enters a tavern, so
        // (9, 9) does and (10, 9) does not; every other point goes back to the intersection.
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
        // Exits are not always two-way. This one leads straight to the west hall, but from there
        // the way back runs through the intersection.
        case 1: Go(SCR_WEST_HALL); break;
        case 2: Go(SCR_INTERSECTION); break;
        case 3: Go(SCR_GAMBLING_HALL); break;
        case 4: Go(SCR_NORTH_WING); break;
        }
        break;
    case SCR_PIGEON_COOP: Coop(x, y); break;
    case SCR_STATISTICS: Statistics(x, y); break;
    case SCR_CARD_LOBBY: CardLobby(x, y); break;
    // Screens without a case, such as the dungeon and the equipment screen, get nothing from this
    // function.
    default: break;
    }
}
