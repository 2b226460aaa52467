#include "shell/main_window.h"

#include <optional>

#include "common/screens.h"
#include "link/connection.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "shell/click.h"
#include "shell/forward.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/screen.h"
#include "town/town_screens.h"

int32_t g_ctrlDown = 0;
HDC g_windowDC = nullptr;
int32_t g_windowPalette = 0;
int32_t g_pendingScreenSwitch = 0;
int32_t g_pendingScreen = 0;
int32_t g_deferredScreenSwitch = 0;
int32_t g_inputBlocked = 0;

namespace {

// Keyboard scan codes passed on to the dungeon, the prompt and the comment editor.
constexpr int kScanHome = 71, kScanUp = 72, kScanPageUp = 73, kScanLeft = 75, kScanRight = 77,
              kScanEnd = 79, kScanDown = 80, kScanDelete = 83;

// The numeric pad's twins of the navigation keys.
UINT NavigationKey(UINT vk) {
    switch (vk) {
    case VK_NUMPAD0: return VK_INSERT;
    case VK_NUMPAD1: return VK_END;
    case VK_NUMPAD2: return VK_DOWN;
    case VK_NUMPAD3: return VK_NEXT;
    case VK_NUMPAD4: return VK_LEFT;
    case VK_NUMPAD6: return VK_RIGHT;
    case VK_NUMPAD7: return VK_HOME;
    case VK_NUMPAD8: return VK_UP;
    case VK_NUMPAD9: return VK_PRIOR;
    }
    return vk;
}

void PadDecimal() {
    if (g_currentScreen == SCR_BATTLE) fwd::BattleKey(VK_DECIMAL);
    if (g_currentScreen == SCR_ARENA_BATTLE) fwd::ArenaKeyDown(110);
}

void RecentNamesKey(int list) {
    if (g_ctrlDown) {
        fwd::RecentNamesClear(list);
    } else {
        fwd::RecentNamesCycleToInput(list);
    }
}

// Left and right share their shape: dungeon, battle, prompt, editor (word moves with Control).
void SideKey(UINT vk, int scan, int wordMove) {
    if (g_currentScreen == SCR_DUNGEON) fwd::DungeonKey(scan);
    if (g_currentScreen == SCR_BATTLE) fwd::BattleKey(vk);
    if (fwd::TextPromptOpen()) fwd::TextPromptKey(0, scan);
    if (fwd::CommentEditorOpen()) fwd::MapCommentEditorKey(0, g_ctrlDown ? wordMove : scan);
}

void Activate(bool active) {
    if (!active) {
        fwd::MarkMouseCursorHidden();
        g_appActive = 0;
        return;
    }
    RECT clip{1, 0, 639, 479};
    ClipCursor(&clip);
    g_appActive = 1;
    if (!g_initDone) return;
    if (g_deferredScreenSwitch) {
        g_deferredScreenSwitch = 0;
        g_pendingScreenSwitch = 0;
        SwitchScreen(g_pendingScreen);
        g_inputBlocked = 0;
    } else {
        const bool chat = fwd::ChatEntryOpen();
        if (chat) fwd::HideChatEntry();
        if (g_currentScreen != SCR_ARENA_LOBBY) DrawScreen(g_currentScreen);
        if (g_currentScreen == SCR_DUNGEON) {
            fwd::ClearDrawnUserPositions();
            fwd::RedrawAutomapUsers();
        }
        if (g_currentScreen == SCR_ARENA_LOBBY) {
            fwd::DrawArenaGames();
            fwd::DrawLobbyPlayers();
        }
        if (g_currentScreen == SCR_ARENA_BATTLE) {
            fwd::RedrawArenaStatus();
            fwd::SetArenaRedrawView();
        }
        if (chat) fwd::RestoreChatEntry();
        if (g_currentScreen == SCR_BATTLE || g_currentScreen == SCR_ARENA_BATTLE)
            fwd::SetAllCanColours();
        fg_setdacs(0, 256, fwd::WorkPalette());
    }
    fwd::ShowMouseCursor(1);
    fwd::FlushQueuedMessages();
}

void TypedChar(int ch) {
    if (g_currentScreen == SCR_DUNGEON && g_ctrlDown && ch == 26)
        fwd::ShowGameMessage(
            "Rather than hitting control+z, why not tell Verudu Ziz to pull the string?", 251);
    const bool dialog = fwd::MessageDialogOpen();
    if (dialog && ch == 13) {
        PostMessage(fwd::MessageDialogOwner(), WM_MESSAGE_DIALOG_BUTTON, 0, 0);
        return;
    }
    if (fwd::SongMenuOpen() || dialog || fwd::PurchaseListOpen()) return;
    if (fwd::NoticeBoxOpen() && !fwd::DeleteConfirmPending()) {
        fwd::CloseNoticeBox();
        return;
    }
    if (!g_screenShown) return;
    if (fwd::ChatEntryOpen()) {
        fwd::ChatEntryKey(ch);
    } else if (fwd::TextPromptOpen()) {
        fwd::TextPromptKey(ch, 0);
    } else if (fwd::CommentEditorOpen()) {
        fwd::MapCommentEditorKey(ch, 0);
    } else if (g_currentScreen != SCR_CHARACTER_SELECT && g_currentScreen != SCR_PIGEON_COOP) {
        fwd::EraseHoverLabel();
        fwd::OpenChatEntry(ch, 0);
    }
}

bool HasHoverLabel(int screen) {
    switch (screen) {
    case 0:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 18:
    case 19:
    case 20:
    case 22:
    case 25: return true;
    }
    return false;
}

void MouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (fwd::PurchaseListOpen()) fwd::PurchaseListMouseMove(x, y);
    if (g_currentScreen == SCR_BATTLE && fwd::YourTurn()) {
        fwd::BattleMouseMove(x, y);
    } else if (g_currentScreen == SCR_ARENA_BATTLE) {
        fwd::ArenaMouseMove(x, y);
    } else if (g_currentScreen == SCR_EQUIPMENT) {
        fwd::EquipMouseMove(x, y);
    } else if (g_currentScreen == SCR_MAP_VIEWER) {
        fwd::DragMapComment(x, y);
    } else if (fwd::GenderListOpen()) {
        fwd::GenderListMouseMove(x, y);
    } else if (fwd::RaceListOpen()) {
        fwd::RaceListMouseMove(x, y);
    } else if (fwd::ClassListOpen()) {
        fwd::ClassListMouseMove(x, y);
    } else if (g_currentScreen == SCR_CHARACTER_SELECT) {
        fwd::CharSelectMouseMove(x, y);
        return;
    }
    if (fwd::SongMenuOpen()) fwd::SongMenuMouseMove(x, y);
    if (fwd::DispatchMouseRegions(window, WM_MOUSEMOVE, wParam, lParam)) return;
    if (g_inputBlocked) return;
    if (!g_screenShown || fwd::ChatEntryOpen() || fwd::MessageDialogOpen() ||
        fwd::PurchaseListOpen())
        return;
    const int s = g_currentScreen;
    if (HasHoverLabel(s) || (s == SCR_WIZARDS_STUDY && !fwd::SpellShopOpen()) ||
        (s == SCR_BATTLE && !fwd::BattleSpellListOpen()) ||
        (s == SCR_ARENA_BATTLE && !fwd::ArenaSpellListOpen())) {
        fwd::UpdateHoverLabel(s, x, y);
    } else if (s == SCR_PIGEON_COOP && !fwd::ComposeWindowOpen() && !fwd::ReadWindowOpen() &&
               !fwd::MailNoticeOpen() && !fwd::MailProgressOpen()) {
        fwd::UpdateMailHoverLabel(x, y);
    }
}

void LeftDown(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (fwd::PurchaseListOpen()) return;
    if (fwd::DispatchMouseRegions(window, WM_LBUTTONDOWN, wParam, lParam)) return;
    if (g_currentScreen == SCR_EQUIPMENT) fwd::EquipMouseDown(x, y);
    if (g_currentScreen == SCR_MAP_VIEWER) fwd::BeginMapCommentDrag(x, y);
    if (fwd::NoticeBoxOpen() && !fwd::DeleteConfirmPending()) {
        fwd::CloseNoticeBox();
        return;
    }
    if (g_currentScreen == SCR_DUNGEON) {
        fwd::DungeonMouseClick(x, y);
    } else if (fwd::RaceListOpen()) {
        if (fwd::RaceListClick(x, y)) fwd::CharCreateNextStep();
    } else if (fwd::ClassListOpen()) {
        if (fwd::ClassListClick(x, y)) fwd::CharCreateNextStep();
    } else if (fwd::GenderListOpen()) {
        if (fwd::GenderListClick(x, y)) fwd::CharCreateNextStep();
    }
}

void LeftUp(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (fwd::PurchaseListOpen()) {
        fwd::PurchaseListClick(x, y);
        return;
    }
    if (g_currentScreen == SCR_EQUIPMENT) fwd::EquipMouseUp(x, y);
    if (fwd::SongMenuOpen()) fwd::CloseSongMenu(0);
    if (fwd::DispatchMouseRegions(window, WM_LBUTTONUP, wParam, lParam)) return;
    if (g_inputBlocked || fwd::MessageDialogOpen()) return;
    ClickScreen(x, y, window);
}

void RightDown(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (fwd::PurchaseListOpen()) fwd::ClosePurchaseList();
    if (fwd::DispatchMouseRegions(window, WM_RBUTTONDOWN, wParam, lParam)) return;
    if (g_currentScreen == SCR_BATTLE) fwd::BattleCastClick(x, y);
    if (g_currentScreen == SCR_ARENA_BATTLE) fwd::ArenaCastClick(x, y);
    if (g_currentScreen == SCR_EQUIPMENT) fwd::EquipRightClick(x, y);
    if (fwd::NoticeBoxOpen() && !fwd::DeleteConfirmPending()) fwd::CloseNoticeBox();
}

void RightUp(HWND window, WPARAM wParam, LPARAM lParam);

} // namespace

void RouteKeyDown(UINT key) {
    const UINT vk = NavigationKey(key);
    const int s = g_currentScreen;
    switch (vk) {
    case VK_RETURN:
        if (s == SCR_CHARACTER_SELECT) fwd::CharSelectKey(13);
        break;
    case VK_ESCAPE:
        if (fwd::CommentEditorOpen()) fwd::MapCommentEditorKey(0, -1);
        if (fwd::PurchaseListOpen()) {
            fwd::ClosePurchaseList();
        } else if (fwd::SongMenuOpen()) {
            fwd::CloseSongMenu(1);
        } else if (fwd::ChatEntryOpen()) {
            fwd::ChatEntryKey(27);
        } else if (s == SCR_ARENA_BATTLE) {
            fwd::ArenaKeyDown(27);
        } else if (s == SCR_CHARACTER_SELECT) {
            fwd::CharSelectKey(27);
        } else if (s == SCR_DUNGEON) {
            fwd::DungeonKey(27);
        } else if (s == SCR_BATTLE) {
            fwd::AbortSpellIfCasting();
        }
        break;
    case VK_NEXT:
        if (s == SCR_ARENA_BATTLE) fwd::ArenaKeyDown(99);
        break;
    case VK_UP:
    case VK_DOWN:
        if (s == SCR_DUNGEON) fwd::DungeonKey(vk == VK_UP ? kScanUp : kScanDown);
        if (s == SCR_BATTLE) fwd::BattleKey(vk);
        if (s == SCR_CHARACTER_SELECT) fwd::CharSelectKey(vk == VK_UP ? 38 : 40);
        break;
    case VK_RIGHT: SideKey(vk, kScanRight, -3); break;
    case VK_LEFT: SideKey(vk, kScanLeft, -2); break;
    case VK_INSERT:
        if (s == SCR_BATTLE) fwd::BattleKey(vk);
        break;
    case VK_HOME:
        if (s == SCR_DUNGEON) fwd::DungeonKey(kScanHome);
        if (s == SCR_BATTLE) fwd::BattleKey(vk);
        if (fwd::TextPromptOpen()) fwd::TextPromptKey(0, kScanHome);
        if (fwd::CommentEditorOpen()) fwd::MapCommentEditorKey(0, kScanHome);
        break;
    case VK_END:
        if (fwd::TextPromptOpen()) {
            fwd::TextPromptKey(0, kScanEnd);
        } else if (fwd::CommentEditorOpen()) {
            fwd::MapCommentEditorKey(0, kScanEnd);
        } else if (s == SCR_ARENA_BATTLE) {
            fwd::ArenaKeyDown(97);
        }
        break;
    case VK_DELETE:
        if (fwd::TextPromptOpen()) {
            fwd::TextPromptKey(0, kScanDelete);
            break;
        }
        if (fwd::CommentEditorOpen()) fwd::MapCommentEditorKey(0, kScanDelete);
        PadDecimal();
        break;
    case VK_DECIMAL: PadDecimal(); break;
    case VK_PRIOR:
        if (s == SCR_DUNGEON) fwd::DungeonKey(kScanPageUp);
        if (s == SCR_BATTLE) fwd::BattleKey(vk);
        break;
    case VK_F1: RecentNamesKey(0); break;
    case VK_F2: RecentNamesKey(1); break;
    case VK_F4: RecentNamesKey(2); break;
    case VK_F3:
        if (s != SCR_CHARACTER_SELECT && s != SCR_NONE) fwd::MVDUPing();
        break;
    case VK_F5:
        if (s == SCR_DUNGEON) fwd::DumpUserPartyTable();
        break;
    case VK_TAB:
    case VK_F6:
    case VK_F7:
    case VK_F8:
    case VK_F9:
    case VK_F10:
    case VK_F11:
        if (s == SCR_ARENA_BATTLE) fwd::ArenaKeyDown(static_cast<int>(vk));
        break;
    case VK_F12: QuitGame(); break;
    }
}

namespace {

void RightUp(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (g_currentScreen == SCR_TOWN_MAP && TownHotSpotAt(x, y) == 0) {
        fwd::SetOwnHealth(0);
        SwitchScreen(SCR_DUNGEON);
    }
    if (g_currentScreen == SCR_MAP_VIEWER) fwd::EditMapCommentAt(x, y);
    if (fwd::SongMenuOpen()) fwd::CloseSongMenu(1);
    fwd::DispatchMouseRegions(window, WM_RBUTTONUP, wParam, lParam);
}

void SocketEvent(LPARAM lParam) {
    const WORD event = WSAGETSELECTEVENT(lParam);
    if (event == FD_READ) {
        fwd::LinkReceive();
    } else if (event == FD_WRITE) {
        fwd::LinkWritable();
    } else if (event == FD_CLOSE) {
        fwd::WorldSocketClosed(WSAGETSELECTERROR(lParam));
    }
}

// Whether timer 1 runs; unknown until the first PaceWindowTimer and after the window goes.
std::optional<bool> g_windowTimerRuns;

} // namespace

void PaceWindowTimer() {
    if (!g_mainWindow || !IsWindow(g_mainWindow)) return;
    const bool wanted = g_appActive && (fwd::ChatEntryOpen() || g_currentScreen == SCR_DUNGEON);
    if (g_windowTimerRuns == wanted) return;
    if (wanted) {
        SetTimer(g_mainWindow, 1, kWindowTimerMs, nullptr);
    } else {
        KillTimer(g_mainWindow, 1);
    }
    g_windowTimerRuns = wanted;
}

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        fg_setdc(g_windowDC);
        g_windowPalette = fg_logpal(0, 256, fwd::BlackPalette());
        fg_realize(g_windowPalette);
        return 0;
    case WM_DESTROY:
        KillTimer(window, 1);
        g_windowTimerRuns.reset();
        if (g_worldSocket != INVALID_SOCKET) {
            closesocket(g_worldSocket);
            g_worldSocket = INVALID_SOCKET;
        }
        fg_vbclose();
        fg_vbfree(g_screenBuffer);
        fg_vbfin();
        g_windowPalette = 0;
        if (g_mainWindow == window) g_mainWindow = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        if (g_appActive && g_currentScreen != SCR_PIGEON_COOP) fg_vbpaste(0, 639, 0, 479, 0, 479);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ACTIVATEAPP: Activate(wParam != 0); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_CONTROL) {
            g_ctrlDown = 1;
            return 0;
        }
        if (g_appActive) RouteKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_KEYUP:
        if (wParam == VK_CONTROL) g_ctrlDown = 0;
        return 0;
    case WM_CHAR:
        if (g_appActive) TypedChar(static_cast<int>(wParam & 0xFF));
        return 0;
    case WM_MOUSEMOVE:
        if (g_appActive) MouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (g_appActive) LeftDown(window, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (g_appActive) LeftUp(window, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        if (g_appActive) RightDown(window, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        if (g_appActive) RightUp(window, wParam, lParam);
        return 0;
    case WM_TIMER:
        if (!g_appActive) return 0;
        if (fwd::ChatEntryOpen()) fwd::BlinkChatCaret();
        if (g_currentScreen == SCR_DUNGEON && (!fwd::InParty() || fwd::OwnPartySlot() == 0))
            fwd::DungeonTimerTick();
        return 0;
    case WM_WORLD_SOCKET: SocketEvent(lParam); return 0;
    case WM_TAVERN_GRANTED:
        if (!g_pendingScreenSwitch) return 0;
        if (!g_appActive) {
            g_deferredScreenSwitch = 1;
            return 0;
        }
        g_pendingScreenSwitch = 0;
        SwitchScreen(g_pendingScreen);
        g_inputBlocked = 0;
        return 0;
    case WM_TAVERN_REFUSED:
        g_pendingScreenSwitch = 0;
        g_inputBlocked = 0;
        return 0;
    case WM_TEXT_PROMPT_DONE:
        if (g_appActive) fwd::CharCreateNextStep();
        return 0;
    case WM_MESSAGE_DIALOG_BUTTON:
        // A second press queued behind the first finds no dialog.
        if (g_appActive && fwd::MessageDialogOpen())
            fwd::MessageDialogButton(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
