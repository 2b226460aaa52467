/*
 * Changes and draws the numbered screens. ShellSwitchScreen cleans up after the old screen and
 * then follows a shared pattern or a case of its own, while ShellDrawScreen only draws and leaves
 * g_currentScreen alone, so it also serves for redraws. Drawing fills g_workPalette, which the
 * fade from black then uses, so a screen must be drawn before it is faded in. Several steps depend
 * on whether g_currentScreen still names the old screen.
 */
#include "shell/screen_manager.h"

#include <cstdio>
#include <cstring>

#include "arena/arena.h"
#include "common/char_record.h"
#include "common/screens.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "shell/winmain.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text.h"
#include "town/cards/cards.h"
#include "town/chars/char_card.h"
#include "town/chars/equipment.h"
#include "town/mail/mail.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"
#include "world/script/script.h"
#include "world/viewer/map_viewer.h"

// Stays 1 until the first entry to the pigeon coop has asked for the mail list, so later visits in
// the same run do not ask again.
int g_coopFirstVisit = 1;
// The own portrait as it was when the statistics screen was opened.
int g_portraitOnEntry = 0;

namespace {

void Paste() { fg_vbpaste(0, 639, 0, 479, 0, 479); }

// A palette holds three bytes per colour: entry 200 fills bytes 600 to 602.
void SetEntry(uint8_t* palette, int index, int r, int g, int b) {
    palette[index * 3] = static_cast<uint8_t>(r);
    palette[index * 3 + 1] = static_cast<uint8_t>(g);
    palette[index * 3 + 2] = static_cast<uint8_t>(b);
}

struct Background {
    const char* picture;
    const int32_t* archive; // the handle, read when the screen is drawn
    bool uiColours;
};

// Palette, UI colours when the screen uses them, picture, paste.
void DrawPicture(const Background& bg, void (*adjust)(uint8_t*) = nullptr) {
    uint8_t* palette = g_workPalette.data();
    const int archive = *bg.archive;
    GetPcxPalette(bg.picture, palette, archive);
    // The adjustment runs before the UI colours go in, so it works on the picture's own palette.
    if (adjust) adjust(palette);
    if (bg.uiColours) InstallUiColors();
    ShowPcxResource(bg.picture, 9, archive);
    Paste();
}

// ShellDrawScreen uses the result without a null test, so a screen that it draws through
// DrawPicture must have an entry here.
const Background* TownBackground(int screen) {
    static const Background town{"VMAP256.PCX", &g_genArchive, true};
    static const Background coop{"PGNCOOP.PCX", &g_gen2Archive, false};
    static const Background smith{"BLKSMT12.PCX", &g_genArchive, false};
    static const Background study{"WIZSTD.PCX", &g_genArchive, true};
    static const Background guild{"GH.PCX", &g_genArchive, true};
    static const Background castle{"CAS2.PCX", &g_genArchive, true};
    static const Background training{"TRAINGRN.PCX", &g_genArchive, true};
    static const Background elders{"HE12.PCX", &g_genArchive, false};
    static const Background west{"CASHALL1.PCX", &g_genArchive, true};
    static const Background inter{"CASHALL2.PCX", &g_genArchive, true};
    static const Background great{"GRTHALL1.PCX", &g_genArchive, false};
    static const Background district{"VMAP2.PCX", &g_genArchive, true};
    static const Background northEntry{"CASHALL4.PCX", &g_genArchive, true};
    static const Background north{"CASHALL5.PCX", &g_genArchive, true};
    static const Background gambling{"GAMBLE.PCX", &g_cardsArchive, true};
    static const Background arena{"ARENAENT.PCX", &g_arenaArchive, true};
    switch (screen) {
    case SCR_TOWN_MAP: return &town;
    case SCR_PIGEON_COOP: return &coop;
    case SCR_BLACK_SMITH: return &smith;
    case SCR_WIZARDS_STUDY: return &study;
    case SCR_GUILD_HALL: return &guild;
    case SCR_CASTLE_ENTRANCE: return &castle;
    case SCR_TRAINING_GROUND: return &training;
    case SCR_HOUSE_OF_ELDERS: return &elders;
    case SCR_WEST_HALL: return &west;
    case SCR_INTERSECTION: return &inter;
    case SCR_GREAT_HALL: return &great;
    case SCR_ARENA_DISTRICT: return &district;
    case SCR_NORTH_WING_ENTRY: return &northEntry;
    case SCR_NORTH_WING: return &north;
    case SCR_GAMBLING_HALL: return &gambling;
    case SCR_CHALLENGE_ARENA: return &arena;
    }
    return nullptr;
}

// The pigeon coop has a background above but is missing here, because its entry needs steps of its
// own in ShellSwitchScreen.
bool IsTownPattern(int n) {
    switch (n) {
    case SCR_TOWN_MAP:
    case SCR_BLACK_SMITH:
    case SCR_WIZARDS_STUDY:
    case SCR_GUILD_HALL:
    case SCR_CASTLE_ENTRANCE:
    case SCR_TRAINING_GROUND:
    case SCR_HOUSE_OF_ELDERS:
    case SCR_WEST_HALL:
    case SCR_INTERSECTION:
    case SCR_GREAT_HALL:
    case SCR_ARENA_DISTRICT:
    case SCR_NORTH_WING_ENTRY:
    case SCR_NORTH_WING:
    case SCR_GAMBLING_HALL:
    case SCR_CHALLENGE_ARENA: return true;
    }
    return false;
}

void TownPattern(int n) {
    ShowMouseCursor(0);
    // The great hall is the one town screen without a hover label record.
    if (n != SCR_GREAT_HALL) HideHoverRecord(n);
    if (n == SCR_WIZARDS_STUDY) ForgetSpellShop();
    // DrawPicture pastes straight to the window, so the fade out comes first and the new picture
    // arrives while the screen is dark.
    FadeToBlack(1);
    DrawScreen(n);
    if (n == SCR_TOWN_MAP && ChatEntryIsOpen()) RestoreChatEntry();
    FadeFromBlack(1, g_workPalette.data());
    g_currentScreen = n;
    ShowMouseCursor(1);
}

// Draws before fading, so the old picture stays visible while the new one is prepared; the paste
// then happens in the dark. The four numbers are the bounds of the chat box, which must exist
// before DrawScreen because several screens draw it.
void SubScreenPattern(int n, int left, int right, int top, int bottom) {
    ShowMouseCursor(0);
    CreateChatBox(left, right, top, bottom);
    // The two card screens are already current while they are drawn. For the others
    // g_currentScreen still names the old screen until the fade in is over.
    if (n == SCR_CARD_TABLE || n == SCR_CARD_LOBBY) g_currentScreen = n;
    DrawScreen(n);
    FadeToBlack(1);
    Paste();
    FadeFromBlack(1, g_workPalette.data());
    g_currentScreen = n;
    ShowMouseCursor(1);
}

} // namespace

void ShellSwitchScreen(int n) {
    // Relative file names resolve from the start directory again, whatever changed it before.
    SetCurrentDirectory(g_startDirectory.data());
    if (g_currentScreen == SCR_MAP_VIEWER) ShutMapViewer();
    // The coop is left out because it uses the system arrow and raises the display count itself.
    // Elsewhere a count of 1 takes two calls, to 0 and then -1, before the arrow is hidden.
    if (n != SCR_PIGEON_COOP) {
        // Hide the arrow, whatever the display count was.
        while (ShowCursor(FALSE) >= 0) {
        }
    }
    g_hoverLabel = nullptr;

    if (IsTownPattern(n)) {
        TownPattern(n);
    } else {
        switch (n) {
        case SCR_MAP_VIEWER:
            // Recorded before SubScreenPattern overwrites g_currentScreen. For the equipment
            // screen, ShellSaveMapIfInDungeon relies on this value.
            g_previousScreen = g_currentScreen;
            OpenMapViewer();
            SubScreenPattern(n, 472, 634, 11, 346);
            break;
        case SCR_EQUIPMENT:
            g_previousScreen = g_currentScreen;
            ResetEquipmentScroll();
            SubScreenPattern(n, 6, 307, 247, 472);
            break;
        case SCR_STATISTICS:
            g_previousScreen = g_currentScreen;
            g_portraitOnEntry = g_ownChar.portrait;
            SubScreenPattern(n, 6, 307, 247, 472);
            break;
        case SCR_NPC_TALK:
            g_previousScreen = g_currentScreen;
            // The old chat box is removed before SubScreenPattern creates one with other bounds.
            DeleteChatBox();
            SubScreenPattern(n, 6, 634, 297, 472);
            break;
        case SCR_TEAM_CHOICE:
            // Players and choice are reset before the screen is drawn, so nothing from an earlier
            // choice shows.
            ClearTeamChoicePlayers();
            g_chosenTeam = -1;
            DeleteChatBox();
            SubScreenPattern(n, 3, 638, 368, 477);
            break;
        case SCR_CARD_TABLE: SubScreenPattern(n, 395, 639, 3, 343); break;
        case SCR_CARD_LOBBY: SubScreenPattern(n, 316, 637, 268, 475); break;
        case SCR_TAVERN:
            DeleteChatBox();
            g_previousScreen = g_currentScreen;
            ShowMouseCursor(0);
            g_inputBlocked = 0;
            // Set before EnterTavern, because the tavern case of ShellDrawScreen redraws the
            // patrons only when the tavern is already current.
            g_currentScreen = SCR_TAVERN;
            EnterTavern();
            ShowMouseCursor(1);
            break;
        case SCR_PIGEON_COOP: {
            ShowMouseCursor(0);
            HideHoverRecord(n);
            FadeToBlack(1);
            // The coop's picture is drawn without the UI colours, so labels and frames get colour
            // numbers of their own before anything is drawn.
            SetHoverLabelColours(86, 214, 37);
            g_frameFaceColour = 86;
            g_frameLightColour = 214;
            g_frameShadowColour = 37;
            g_frameAccentColour = 0;
            DrawScreen(n);
            FadeFromBlack(1, g_workPalette.data());
            char text[64];
            std::snprintf(text, sizeof text, "Your Mailbox # is: %s", g_mailboxNumber.data());
            fg_setcolor(255);
            fg_move(413, 29);
            WinPrintText(g_fontLarge, text, static_cast<int>(std::strlen(text)));
            // The number is written after the fade in, so only its strip is pasted: columns 413 to
            // 639, rows 1 to 30.
            fg_vbpaste(413, 639, 1, 30, 413, 30);
            g_currentScreen = SCR_PIGEON_COOP;
            // The arrow appears once the display count is back at 0.
            while (ShowCursor(TRUE) < 0) {
            }
            // The screen is saved with the mailbox number on it but before the mailbox is drawn
            // over it.
            SaveScreen();
            DrawMailbox();
            if (g_coopFirstVisit) {
                MVDUMailList();
                g_coopFirstVisit = 0;
            }
            break;
        }
        case SCR_DUNGEON: EnterDungeonScreen(); break;
        case SCR_ARENA_LOBBY: {
            MVDUArenaLobbyEnter();
            ResetArenaLobby();
            ShowMouseCursor(0);
            // An open chat entry is hidden while its box is replaced by one with the lobby's
            // bounds, and restored once the screen is drawn.
            const bool chat = ChatEntryIsOpen();
            if (chat) HideChatEntry();
            DeleteChatBox();
            CreateChatBox(3, 413, 277, 472);
            FadeToBlack(1);
            fg_erase();
            Paste();
            DrawScreen(n);
            if (chat) RestoreChatEntry();
            // All 256 colours are set to black before the paste, so the lobby is not seen until
            // the fade brings it up.
            fg_setdacs(0, 256, g_blackPalette.data());
            Paste();
            FadeFromBlack(1, g_workPalette.data());
            g_frameWorkOn = 1;
            g_currentScreen = SCR_ARENA_LOBBY;
            ShowMouseCursor(1);
            break;
        }
        case SCR_ARENA_RESULTS: {
            ShowMouseCursor(0);
            const bool chat = ChatEntryIsOpen();
            if (chat) HideChatEntry();
            // The results are drawn while the old picture is still up, and pasted only after the
            // fade out. The chat box is kept, unlike in the lobby's case.
            DrawScreen(n);
            if (chat) RestoreChatEntry();
            FadeToBlack(1);
            Paste();
            FadeFromBlack(1, g_workPalette.data());
            g_currentScreen = SCR_ARENA_RESULTS;
            ShowMouseCursor(1);
            break;
        }
        default: break; // 13, 17, 33 and the unused numbers: their entry functions do the rest
        }
    }
    // Reached after each kind of switch, even for a number that has no case.
    FlushInputMessages();
}

// Some cases paste the picture through DrawPicture, while others leave that to the caller;
// SubScreenPattern and the results case paste after drawing.
void ShellDrawScreen(int n) {
    uint8_t* palette = g_workPalette.data();
    switch (n) {
    case SCR_TOWN_MAP:
    case SCR_WIZARDS_STUDY:
    case SCR_GUILD_HALL:
    case SCR_CASTLE_ENTRANCE:
    case SCR_TRAINING_GROUND:
    case SCR_WEST_HALL:
    case SCR_INTERSECTION:
    case SCR_ARENA_DISTRICT:
    case SCR_NORTH_WING_ENTRY:
    case SCR_NORTH_WING:
    case SCR_PIGEON_COOP:
    case SCR_BLACK_SMITH:
    case SCR_HOUSE_OF_ELDERS:
    case SCR_GREAT_HALL: DrawPicture(*TownBackground(n)); break;
    case SCR_GAMBLING_HALL:
        DrawPicture(*TownBackground(n), [](uint8_t* p) { ClampPaletteWhite(0, 256, p); });
        break;
    case SCR_CHALLENGE_ARENA:
        DrawPicture(*TownBackground(n), [](uint8_t* p) { SetEntry(p, 200, 65, 65, 65); });
        break;
    case SCR_TAVERN:
        GetPcxPalette(g_tavernPicture, palette, g_genArchive);
        InstallUiColors();
        // Set after InstallUiColors, so these two entries hold whatever it put into the palette.
        SetEntry(palette, 200, 0, 0, 193);
        SetEntry(palette, 201, 255, 146, 180);
        ShowPcxResource(g_tavernPicture, 9, g_genArchive);
        DrawChatBox();
        // The patrons are left out while another screen is still current.
        if (g_currentScreen == SCR_TAVERN) RedrawPatrons();
        break;
    case SCR_EQUIPMENT:
        DrawEquipmentScreen();
        DrawChatBox();
        break;
    case SCR_STATISTICS:
        DrawStatisticsScreen();
        DrawChatBox();
        break;
    case SCR_ARENA_RESULTS:
        ShowPcxResource("HELM3.PCX", 9, g_arenaArchive);
        DrawMatchResult();
        GetPcxPalette("HELM3.PCX", palette, g_arenaArchive);
        InstallUiColors();
        break;
    case SCR_TEAM_CHOICE: DrawTeamChoiceScreen(); break;
    case SCR_ARENA_LOBBY: DrawArenaLobbyScreen(); break;
    case SCR_NPC_TALK: DrawNpcScreen(); break;
    case SCR_MAP_VIEWER:
        DrawMapViewerScreen(0);
        DrawChatBox();
        break;
    case SCR_DUNGEON: DrawDungeonScreen(); break;
    case SCR_CARD_TABLE:
        GetPcxPalette("CARDBACK.PCX", palette, g_cardsArchive);
        // Entry 0 is forced to black before the whites are clamped and the UI colours go in.
        SetEntry(palette, 0, 0, 0, 0);
        ClampPaletteWhite(0, 256, palette);
        InstallUiColors();
        CardTableScreenInit();
        DrawChatBox();
        break;
    case SCR_CARD_LOBBY:
        GetPcxPalette("SWBK.PCX", palette, g_cardsArchive);
        SetEntry(palette, 243, 90, 90, 90);
        InstallUiColors();
        CardLobbyScreenInit();
        DrawChatBox();
        break;
    default: break;
    }
}
