#include "shell/screen_manager.h"

#include <cstdio>

#include "arena/arena.h"
#include "common/screens.h"
#include "platform/kit/fg.h"
#include "platform/win/files.h"
#include "shell/forward.h"
#include "shell/main_window.h"
#include "shell/winmain.h"
#include "world/first_person_view.h"

int g_coopFirstVisit = 1;
int g_portraitOnEntry = 0;

namespace {

void Paste() { fg_vbpaste(0, 639, 0, 479, 0, 479); }

void SetEntry(uint8_t* palette, int index, int r, int g, int b) {
    palette[index * 3] = static_cast<uint8_t>(r);
    palette[index * 3 + 1] = static_cast<uint8_t>(g);
    palette[index * 3 + 2] = static_cast<uint8_t>(b);
}

struct Background {
    const char* picture;
    int archive; // 0 GEN, 1 GEN2, 2 CARDS, 3 ARENA
    bool uiColours;
};

int ArchiveHandle(int which) {
    switch (which) {
    case 1: return fwd::Gen2Archive();
    case 2: return fwd::CardsArchive();
    case 3: return fwd::ArenaArchive();
    }
    return fwd::GenArchive();
}

// Palette, UI colours when the screen uses them, picture, paste.
void DrawPicture(const Background& bg, void (*adjust)(uint8_t*) = nullptr) {
    uint8_t* palette = fwd::WorkPalette();
    const int archive = ArchiveHandle(bg.archive);
    fwd::GetPcxPalette(bg.picture, palette, archive);
    if (adjust) adjust(palette);
    if (bg.uiColours) fwd::InstallUiColors(palette);
    fwd::ShowPcxResource(bg.picture, 9, archive);
    Paste();
}

const Background* TownBackground(int screen) {
    static const Background town{"VMAP256.PCX", 0, true};
    static const Background coop{"PGNCOOP.PCX", 1, false};
    static const Background smith{"BLKSMT12.PCX", 0, false};
    static const Background study{"WIZSTD.PCX", 0, true};
    static const Background guild{"GH.PCX", 0, true};
    static const Background castle{"CAS2.PCX", 0, true};
    static const Background training{"TRAINGRN.PCX", 0, true};
    static const Background elders{"HE12.PCX", 0, false};
    static const Background west{"CASHALL1.PCX", 0, true};
    static const Background inter{"CASHALL2.PCX", 0, true};
    static const Background great{"GRTHALL1.PCX", 0, false};
    static const Background district{"VMAP2.PCX", 0, true};
    static const Background northEntry{"CASHALL4.PCX", 0, true};
    static const Background north{"CASHALL5.PCX", 0, true};
    static const Background gambling{"GAMBLE.PCX", 2, true};
    static const Background arena{"ARENAENT.PCX", 3, true};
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

bool IsTownPattern(int n) {
    switch (n) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 18:
    case 19:
    case 20:
    case 22:
    case 25: return true;
    }
    return false;
}

void TownPattern(int n) {
    fwd::ShowMouseCursor(0);
    if (n != SCR_GREAT_HALL) fwd::HideHoverRecord(n);
    if (n == SCR_WIZARDS_STUDY) fwd::SetSpellShopOpen(false);
    fwd::FadeToBlack(1);
    DrawScreen(n);
    if (n == SCR_TOWN_MAP && fwd::ChatEntryOpen()) fwd::RestoreChatEntry();
    fwd::FadeFromBlack(1, fwd::WorkPalette());
    g_currentScreen = n;
    fwd::ShowMouseCursor(1);
}

void SubScreenPattern(int n, int left, int right, int top, int bottom) {
    fwd::ShowMouseCursor(0);
    fwd::CreateChatBox(left, right, top, bottom);
    if (n == SCR_CARD_TABLE || n == SCR_CARD_LOBBY) g_currentScreen = n;
    DrawScreen(n);
    fwd::FadeToBlack(1);
    Paste();
    fwd::FadeFromBlack(1, fwd::WorkPalette());
    g_currentScreen = n;
    fwd::ShowMouseCursor(1);
}

} // namespace

int IsInDungeonScreens() {
    const int s = g_currentScreen;
    if (s == SCR_DUNGEON || s == SCR_BATTLE || s == SCR_NPC_TALK || s == SCR_MAP_VIEWER) return 1;
    return s == SCR_EQUIPMENT &&
           (g_previousScreen == SCR_DUNGEON || g_previousScreen == SCR_BATTLE);
}

void SwitchScreen(int n) {
    SetCurrentDirectory(g_startDirectory.data());
    if (g_currentScreen == SCR_MAP_VIEWER) fwd::CloseMapViewer();
    if (n != SCR_PIGEON_COOP) {
        // Hide the arrow, whatever the display count was.
        while (ShowCursor(FALSE) >= 0) {
        }
    }
    fwd::ClearHoverLabel();

    if (IsTownPattern(n)) {
        TownPattern(n);
    } else {
        switch (n) {
        case SCR_MAP_VIEWER:
            g_previousScreen = g_currentScreen;
            fwd::OpenMapViewer();
            SubScreenPattern(n, 472, 634, 11, 346);
            break;
        case SCR_EQUIPMENT:
            g_previousScreen = g_currentScreen;
            fwd::ResetEquipmentScroll();
            SubScreenPattern(n, 6, 307, 247, 472);
            break;
        case SCR_STATISTICS:
            g_previousScreen = g_currentScreen;
            g_portraitOnEntry = fwd::OwnPortrait();
            SubScreenPattern(n, 6, 307, 247, 472);
            break;
        case SCR_NPC_TALK:
            g_previousScreen = g_currentScreen;
            fwd::DeleteChatBox();
            SubScreenPattern(n, 6, 634, 297, 472);
            break;
        case SCR_TEAM_CHOICE:
            fwd::ClearTeamChoicePlayers();
            g_chosenTeam = -1;
            fwd::DeleteChatBox();
            SubScreenPattern(n, 3, 638, 368, 477);
            break;
        case SCR_CARD_TABLE: SubScreenPattern(n, 395, 639, 3, 343); break;
        case SCR_CARD_LOBBY: SubScreenPattern(n, 316, 637, 268, 475); break;
        case SCR_TAVERN:
            fwd::DeleteChatBox();
            g_previousScreen = g_currentScreen;
            fwd::ShowMouseCursor(0);
            g_inputBlocked = 0;
            g_currentScreen = SCR_TAVERN;
            fwd::EnterTavern();
            fwd::ShowMouseCursor(1);
            break;
        case SCR_PIGEON_COOP: {
            fwd::ShowMouseCursor(0);
            fwd::HideHoverRecord(n);
            fwd::FadeToBlack(1);
            fwd::SetHoverLabelColours(86, 214, 37);
            fwd::SetFrameColours(86, 214, 37, 0);
            DrawScreen(n);
            fwd::FadeFromBlack(1, fwd::WorkPalette());
            char text[64];
            std::snprintf(text, sizeof text, "Your Mailbox # is: %s", fwd::MailboxNumber());
            fwd::PrintLarge(413, 29, 255, text);
            fg_vbpaste(413, 639, 1, 30, 413, 30);
            g_currentScreen = SCR_PIGEON_COOP;
            while (ShowCursor(TRUE) < 0) {
            }
            fwd::SaveScreen();
            fwd::DrawMailbox();
            if (g_coopFirstVisit) {
                fwd::MVDUMailList();
                g_coopFirstVisit = 0;
            }
            break;
        }
        case SCR_DUNGEON: fwd::EnterDungeonScreen(); break;
        case SCR_ARENA_LOBBY: {
            fwd::MVDUArenaLobbyEnter();
            fwd::ResetArenaLobby();
            fwd::ShowMouseCursor(0);
            const bool chat = fwd::ChatEntryOpen();
            if (chat) fwd::HideChatEntry();
            fwd::DeleteChatBox();
            fwd::CreateChatBox(3, 413, 277, 472);
            fwd::FadeToBlack(1);
            fg_erase();
            Paste();
            DrawScreen(n);
            if (chat) fwd::RestoreChatEntry();
            fg_setdacs(0, 256, fwd::BlackPalette());
            Paste();
            fwd::FadeFromBlack(1, fwd::WorkPalette());
            g_frameWorkOn = 1;
            g_currentScreen = SCR_ARENA_LOBBY;
            fwd::ShowMouseCursor(1);
            break;
        }
        case SCR_ARENA_RESULTS: {
            fwd::ShowMouseCursor(0);
            const bool chat = fwd::ChatEntryOpen();
            if (chat) fwd::HideChatEntry();
            DrawScreen(n);
            if (chat) fwd::RestoreChatEntry();
            fwd::FadeToBlack(1);
            Paste();
            fwd::FadeFromBlack(1, fwd::WorkPalette());
            g_currentScreen = SCR_ARENA_RESULTS;
            fwd::ShowMouseCursor(1);
            break;
        }
        default: break; // 13, 17, 33 and the unused numbers: their entry functions do the rest
        }
    }
    fwd::FlushInputMessages();
}

void DrawScreen(int n) {
    uint8_t* palette = fwd::WorkPalette();
    switch (n) {
    case 0:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 18:
    case 19:
    case 20:
    case 2:
    case 3:
    case 8:
    case 11: DrawPicture(*TownBackground(n)); break;
    case SCR_GAMBLING_HALL:
        DrawPicture(*TownBackground(n), [](uint8_t* p) { ClampPaletteWhite(0, 256, p); });
        break;
    case SCR_CHALLENGE_ARENA:
        DrawPicture(*TownBackground(n), [](uint8_t* p) { SetEntry(p, 200, 65, 65, 65); });
        break;
    case SCR_TAVERN:
        fwd::GetPcxPalette(g_tavernPicture, palette, fwd::GenArchive());
        fwd::InstallUiColors(palette);
        SetEntry(palette, 200, 0, 0, 193);
        SetEntry(palette, 201, 255, 146, 180);
        fwd::ShowPcxResource(g_tavernPicture, 9, fwd::GenArchive());
        fwd::DrawChatBox();
        if (g_currentScreen == SCR_TAVERN) fwd::RedrawPatrons();
        break;
    case SCR_EQUIPMENT:
        fwd::DrawEquipmentScreen();
        fwd::DrawChatBox();
        break;
    case SCR_STATISTICS:
        fwd::DrawStatisticsScreen();
        fwd::DrawChatBox();
        break;
    case SCR_ARENA_RESULTS:
        fwd::ShowPcxResource("HELM3.PCX", 9, fwd::ArenaArchive());
        fwd::DrawMatchResult();
        fwd::GetPcxPalette("HELM3.PCX", palette, fwd::ArenaArchive());
        fwd::InstallUiColors(palette);
        break;
    case SCR_TEAM_CHOICE: fwd::DrawTeamChoiceScreen(); break;
    case SCR_ARENA_LOBBY: fwd::DrawArenaLobbyScreen(); break;
    case SCR_NPC_TALK: fwd::DrawNpcScreen(); break;
    case SCR_MAP_VIEWER:
        fwd::DrawMapViewerScreen();
        fwd::DrawChatBox();
        break;
    case SCR_DUNGEON: fwd::DrawDungeonScreen(); break;
    case SCR_CARD_TABLE:
        fwd::GetPcxPalette("CARDBACK.PCX", palette, fwd::CardsArchive());
        SetEntry(palette, 0, 0, 0, 0);
        ClampPaletteWhite(0, 256, palette);
        fwd::InstallUiColors(palette);
        fwd::CardTableScreenInit();
        fwd::DrawChatBox();
        break;
    case SCR_CARD_LOBBY:
        fwd::GetPcxPalette("SWBK.PCX", palette, fwd::CardsArchive());
        SetEntry(palette, 243, 90, 90, 90);
        fwd::InstallUiColors(palette);
        fwd::CardLobbyScreenInit();
        fwd::DrawChatBox();
        break;
    default: break;
    }
}
