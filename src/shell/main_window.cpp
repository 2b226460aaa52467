/*
 * Routes the game window's messages to the screen or overlay that should get them. MainWndProc
 * drops most input while g_appActive is 0, then hands it to a helper that checks the overlays, the
 * current screen and the registered mouse regions, in an order that decides who gets the event. A
 * tavern entry spans several messages: a grant switches the screen at once, or is parked in
 * g_deferredScreenSwitch until Activate runs it. PaceWindowTimer starts and stops timer 1 to match
 * the same state.
 */
#include "shell/main_window.h"

#include <optional>

#include "arena/arena.h"
#include "battle/battle.h"
#include "common/char_record.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/connection.h"
#include "link/senders.h"
#include "link/vqlink.h"
#include "platform/kit/fg.h"
#include "platform/net/winsock.h"
#include "shell/click.h"
#include "shell/quit.h"
#include "shell/screen_manager.h"
#include "shell/winmain.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/message_dialog.h"
#include "toolkit/ui/popups.h"
#include "toolkit/ui/recent_names.h"
#include "town/chars/char_select.h"
#include "town/chars/equipment.h"
#include "town/mail/mail.h"
#include "town/screens/town_screens.h"
#include "town/shops/shops.h"
#include "town/tavern/tavern.h"
#include "world/dungeon/dungeon.h"
#include "world/viewer/map_viewer.h"

int32_t g_ctrlDown = 0;
HDC g_windowDC = nullptr;
int32_t g_windowPalette = 0;
int32_t g_deferredScreenSwitch = 0;

namespace {

// Keyboard scan codes passed on to the dungeon, the prompt and the comment editor.
constexpr int kScanHome = 71, kScanUp = 72, kScanPageUp = 73, kScanLeft = 75, kScanRight = 77,
              kScanEnd = 79, kScanDown = 80, kScanDelete = 83;

// The numeric pad's twins of the navigation keys.
UINT NavigationKey(UINT vk) {
    // The pad's 5 and its decimal key have no twin here and pass through unchanged; VK_DECIMAL has
    // its own case in RouteKeyDown.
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

// Shared by Delete and the pad's decimal key. Both screens receive the same code, since VK_DECIMAL
// is 110.
void PadDecimal() {
    if (g_currentScreen == SCR_BATTLE) BattleKey(VK_DECIMAL);
    if (g_currentScreen == SCR_ARENA_BATTLE) ArenaKeyDown(110);
}

// F1, F2 and F4 pass lists 0, 1 and 2. With Control held the list is emptied instead of being
// stepped through.
void RecentNamesKey(int list) {
    if (g_ctrlDown) {
        RecipientList(list).Clear();
    } else {
        RecipientList(list).CycleToInput();
    }
}

// Left and right share their shape: dungeon, battle, prompt, editor (word moves with Control).
void SideKey(UINT vk, int scan, int wordMove) {
    if (g_currentScreen == SCR_DUNGEON) DungeonKey(scan);
    if (g_currentScreen == SCR_BATTLE) BattleKey(vk);
    if (g_textPromptOpen) TextPromptKey(0, scan);
    // With Control held the editor gets -2 (left) or -3 (right) in place of the scan code. Scan
    // codes are positive, so the two cannot be confused; Escape uses -1 in the same way.
    if (g_commentEditorOpen) MapCommentEditorKey(0, g_ctrlDown ? wordMove : scan);
}

// Losing the foreground only hides the game's cursor and clears g_appActive, which stops input and
// painting in MainWndProc. Coming back has to rebuild the picture, because nothing was pasted in
// the meantime.
void Activate(bool active) {
    if (!active) {
        MarkMouseCursorHidden();
        g_appActive = 0;
        return;
    }
    RECT clip{1, 0, 639, 479};
    ClipCursor(&clip);
    g_appActive = 1;
    // Activation can arrive before the start is complete; then the cursor is confined and the flag
    // set, but no screen is drawn.
    if (!g_initDone) return;
    // A tavern grant that came while the window was inactive is carried out now. The switch draws
    // the new screen, so the redraw of the old one is skipped, and input is unblocked only after
    // the switch has finished.
    if (g_deferredScreenSwitch) {
        g_deferredScreenSwitch = 0;
        g_pendingScreenSwitch = 0;
        SwitchScreen(g_pendingScreen);
        g_inputBlocked = 0;
    } else {
        // The chat entry is taken away before the redraw and restored after it, so that the screen
        // is not drawn over an open entry.
        const bool chat = ChatEntryIsOpen();
        if (chat) HideChatEntry();
        // The arena lobby is not redrawn as a whole; its game and player lists are drawn again
        // just below.
        if (g_currentScreen != SCR_ARENA_LOBBY) DrawScreen(g_currentScreen);
        if (g_currentScreen == SCR_DUNGEON) {
            ClearDrawnUserPositions();
            RedrawAutomapUsers();
        }
        if (g_currentScreen == SCR_ARENA_LOBBY) {
            DrawArenaGames();
            DrawLobbyPlayers();
        }
        if (g_currentScreen == SCR_ARENA_BATTLE) {
            RedrawArenaStatus();
            SetArenaRedrawView();
        }
        if (chat) RestoreChatEntry();
        if (g_currentScreen == SCR_BATTLE || g_currentScreen == SCR_ARENA_BATTLE)
            SetAllCanColours();
        fg_setdacs(0, 256, g_workPalette.data());
    }
    ShowMouseCursor(1);
    FlushQueuedMessages();
}

// Offers a character to the layers from the top down: message dialog, song menu or purchase list,
// notice box, then the text inputs. Typing with none of them open starts a chat line.
void TypedChar(int ch) {
    // Control+Z arrives as character 26. There is no return here, so the character still goes on
    // through the tests below.
    if (g_currentScreen == SCR_DUNGEON && g_ctrlDown && ch == 26)
        ShowGameMessage(
            "Rather than hitting control+z, why not tell Verudu Ziz to pull the string?", 251);
    const bool dialog = g_messageDialog != nullptr;
    if (dialog && ch == 13) {
        // Enter presses button 0 by a posted message, so the dialog is handled in a later pass
        // through MainWndProc and not inside this key's handling.
        PostMessage(g_messageDialog->Owner(), WM_MESSAGE_DIALOG_BUTTON, 0, 0);
        return;
    }
    if (g_songMenuOpen || dialog || g_purchaseListOpen) return;
    // The key that closes a notice box is used up by it. While a deletion waits for its
    // confirmation the box stays and the key goes on.
    if (g_noticeBoxOpen && !g_deleteConfirmPending) {
        CloseNoticeBox();
        return;
    }
    if (!g_screenShown) return;
    if (ChatEntryIsOpen()) {
        ChatEntryKey(ch);
    } else if (g_textPromptOpen) {
        TextPromptKey(ch, 0);
    } else if (g_commentEditorOpen) {
        MapCommentEditorKey(ch, 0);
    } else if (g_currentScreen != SCR_CHARACTER_SELECT && g_currentScreen != SCR_PIGEON_COOP) {
        // The hover label is erased before the entry opens, and the typed character is passed
        // along so that it is not lost.
        EraseHoverLabel();
        OpenChatEntry(ch, 0);
    }
}

// Lists the screens whose label needs no further condition. The study, both battle screens and the
// pigeon coop are left out because MouseMove shows their labels only while certain windows are
// closed.
bool HasHoverLabel(int screen) {
    switch (screen) {
    case SCR_TOWN_MAP:
    case SCR_BLACK_SMITH:
    case SCR_GUILD_HALL:
    case SCR_CASTLE_ENTRANCE:
    case SCR_TRAINING_GROUND:
    case SCR_HOUSE_OF_ELDERS:
    case SCR_WEST_HALL:
    case SCR_INTERSECTION:
    case SCR_ARENA_DISTRICT:
    case SCR_NORTH_WING_ENTRY:
    case SCR_NORTH_WING:
    case SCR_GAMBLING_HALL:
    case SCR_CHALLENGE_ARENA: return true;
    }
    return false;
}

void MouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (g_purchaseListOpen) PurchaseListMouseMove(x, y);
    // One branch of this chain takes the move. A battle takes it only on the player's own turn;
    // otherwise the later tests are tried.
    if (g_currentScreen == SCR_BATTLE && g_yourTurn) {
        BattleMouseMove(x, y);
    } else if (g_currentScreen == SCR_ARENA_BATTLE) {
        ArenaMouseMove(x, y);
    } else if (g_currentScreen == SCR_EQUIPMENT) {
        EquipMouseMove(x, y);
    } else if (g_currentScreen == SCR_MAP_VIEWER) {
        DragMapComment(x, y);
    } else if (g_genderListOpen) {
        GenderListMouseMove(x, y);
    } else if (g_raceListOpen) {
        RaceListMouseMove(x, y);
    } else if (g_classListOpen) {
        ClassListMouseMove(x, y);
    } else if (g_currentScreen == SCR_CHARACTER_SELECT) {
        CharSelectMouseMove(x, y);
        // Character selection ends here, so its moves reach neither the mouse regions nor the
        // hover labels.
        return;
    }
    if (g_songMenuOpen) SongMenuMouseMove(x, y);
    // A nonzero result means that a region used the event, and the label is left as it is. The
    // button handlers follow the same rule.
    if (DispatchMouseRegions(window, WM_MOUSEMOVE, wParam, lParam) != 0) return;
    if (g_inputBlocked) return;
    if (!g_screenShown || ChatEntryIsOpen() || g_messageDialog != nullptr || g_purchaseListOpen)
        return;
    const int s = g_currentScreen;
    if (HasHoverLabel(s) || (s == SCR_WIZARDS_STUDY && !g_spellShopOpen) ||
        (s == SCR_BATTLE && !BattleSpellListOpen()) ||
        (s == SCR_ARENA_BATTLE && !ArenaSpellListOpen())) {
        UpdateHoverLabel(x, y, HoverLabelForScreen(s));
    } else if (s == SCR_PIGEON_COOP && !ComposeWindowOpen() && !ReadWindowOpen() &&
               !MailNoticeOpen() && !MailProgressOpen()) {
        UpdateMailHoverLabel(x, y, &g_coopHover);
    }
}

void LeftDown(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // The purchase list acts on the release of the button (LeftUp), so the press is swallowed
    // here.
    if (g_purchaseListOpen) return;
    if (DispatchMouseRegions(window, WM_LBUTTONDOWN, wParam, lParam) != 0) return;
    if (g_currentScreen == SCR_EQUIPMENT) EquipMouseDown(x, y);
    if (g_currentScreen == SCR_MAP_VIEWER) BeginMapCommentDrag(x, y);
    if (g_noticeBoxOpen && !g_deleteConfirmPending) {
        CloseNoticeBox();
        return;
    }
    if (g_currentScreen == SCR_DUNGEON) {
        DungeonMouseClick(x, y);
    } else if (g_raceListOpen) {
        // A click that returns true moves character creation on to its next step; otherwise the
        // list's step remains.
        if (RaceListClick(x, y)) CharCreateNextStep();
    } else if (g_classListOpen) {
        if (ClassListClick(x, y)) CharCreateNextStep();
    } else if (g_genderListOpen) {
        if (GenderListClick(x, y)) CharCreateNextStep();
    }
}

void LeftUp(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (g_purchaseListOpen) {
        PurchaseListClick(x, y);
        return;
    }
    if (g_currentScreen == SCR_EQUIPMENT) EquipMouseUp(x, y);
    // The left button closes the song menu with 0, while Escape and the right button pass 1.
    if (g_songMenuOpen) CloseSongMenu(0);
    if (DispatchMouseRegions(window, WM_LBUTTONUP, wParam, lParam) != 0) return;
    if (g_inputBlocked || g_messageDialog != nullptr) return;
    ClickScreen(x, y, window);
}

void RightDown(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Closing the list does not use up the click: it goes on to the mouse regions and the current
    // screen.
    if (g_purchaseListOpen) ClosePurchaseList();
    if (DispatchMouseRegions(window, WM_RBUTTONDOWN, wParam, lParam) != 0) return;
    if (g_currentScreen == SCR_BATTLE) BattleCastClick(x, y);
    if (g_currentScreen == SCR_ARENA_BATTLE) ArenaCastClick(x, y);
    if (g_currentScreen == SCR_EQUIPMENT) EquipRightClick(x, y);
    if (g_noticeBoxOpen && !g_deleteConfirmPending) CloseNoticeBox();
}

void RightUp(HWND window, WPARAM wParam, LPARAM lParam);

} // namespace

// Works on virtual keys after the pad's keys have been folded into the navigation keys. Screen
// tests use one snapshot of g_currentScreen. Where a case has separate tests instead of an else
// chain, an open prompt or editor and the screen beneath it can both get the key.
void RouteKeyDown(UINT key) {
    const UINT vk = NavigationKey(key);
    const int s = g_currentScreen;
    switch (vk) {
    case VK_RETURN:
        if (s == SCR_CHARACTER_SELECT) CharSelectKey(13);
        break;
    case VK_ESCAPE:
        if (g_commentEditorOpen) MapCommentEditorKey(0, -1);
        // After the comment editor, Escape goes to one taker only: purchase list, song menu, chat
        // entry, then the screen. Closing the chat entry in the dungeon therefore does not also
        // send Escape to the dungeon.
        if (g_purchaseListOpen) {
            ClosePurchaseList();
        } else if (g_songMenuOpen) {
            CloseSongMenu(1);
        } else if (ChatEntryIsOpen()) {
            ChatEntryKey(27);
        } else if (s == SCR_ARENA_BATTLE) {
            ArenaKeyDown(27);
        } else if (s == SCR_CHARACTER_SELECT) {
            CharSelectKey(27);
        } else if (s == SCR_DUNGEON) {
            DungeonKey(27);
        } else if (s == SCR_BATTLE) {
            AbortSpellIfCasting();
        }
        break;
    case VK_NEXT:
        // The arena is given the pad's code: 99 is VK_NUMPAD3, which NavigationKey had turned into
        // VK_NEXT. End is sent as 97, VK_NUMPAD1, for the same reason.
        if (s == SCR_ARENA_BATTLE) ArenaKeyDown(99);
        break;
    case VK_UP:
    case VK_DOWN:
        if (s == SCR_DUNGEON) DungeonKey(vk == VK_UP ? kScanUp : kScanDown);
        if (s == SCR_BATTLE) BattleKey(vk);
        // Character selection takes virtual key codes (38 is up, 40 is down), unlike the dungeon,
        // which takes scan codes.
        if (s == SCR_CHARACTER_SELECT) CharSelectKey(vk == VK_UP ? 38 : 40);
        break;
    case VK_RIGHT: SideKey(vk, kScanRight, -3); break;
    case VK_LEFT: SideKey(vk, kScanLeft, -2); break;
    case VK_INSERT:
        if (s == SCR_BATTLE) BattleKey(vk);
        break;
    case VK_HOME:
        if (s == SCR_DUNGEON) DungeonKey(kScanHome);
        if (s == SCR_BATTLE) BattleKey(vk);
        if (g_textPromptOpen) TextPromptKey(0, kScanHome);
        if (g_commentEditorOpen) MapCommentEditorKey(0, kScanHome);
        break;
    case VK_END:
        if (g_textPromptOpen) {
            TextPromptKey(0, kScanEnd);
        } else if (g_commentEditorOpen) {
            MapCommentEditorKey(0, kScanEnd);
        } else if (s == SCR_ARENA_BATTLE) {
            ArenaKeyDown(97);
        }
        break;
    case VK_DELETE:
        // An open prompt keeps Delete to itself; the editor does not stop it from reaching
        // PadDecimal.
        if (g_textPromptOpen) {
            TextPromptKey(0, kScanDelete);
            break;
        }
        if (g_commentEditorOpen) MapCommentEditorKey(0, kScanDelete);
        PadDecimal();
        break;
    case VK_DECIMAL: PadDecimal(); break;
    case VK_PRIOR:
        if (s == SCR_DUNGEON) DungeonKey(kScanPageUp);
        if (s == SCR_BATTLE) BattleKey(vk);
        break;
    case VK_F1: RecentNamesKey(0); break;
    case VK_F2: RecentNamesKey(1); break;
    case VK_F4: RecentNamesKey(2); break;
    case VK_F3:
        // The ping is sent only when the first two tests pass, and the text appears only when
        // sending it returns false.
        if (s != SCR_CHARACTER_SELECT && s != SCR_NONE && !MVDUPing())
            ShowGameMessage("High resolution timer not available for ping measurement.", 255);
        break;
    case VK_F5:
        if (s == SCR_DUNGEON) DumpUserPartyTable();
        break;
    case VK_TAB:
    case VK_F6:
    case VK_F7:
    case VK_F8:
    case VK_F9:
    case VK_F10:
    case VK_F11:
        if (s == SCR_ARENA_BATTLE) ArenaKeyDown(static_cast<int>(vk));
        break;
    case VK_F12: QuitGame(); break;
    }
}

namespace {

void RightUp(HWND window, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (g_currentScreen == SCR_TOWN_MAP && TownHotSpotAt(x, y) == 0) {
        g_ownChar.health = 0;
        SwitchScreen(SCR_DUNGEON);
    }
    if (g_currentScreen == SCR_MAP_VIEWER) EditMapCommentAt(x, y);
    if (g_songMenuOpen) CloseSongMenu(1);
    DispatchMouseRegions(window, WM_RBUTTONUP, wParam, lParam);
}

// The message's lParam carries the event in its low word and the error in its high word. The error
// is passed on only for a close.
void SocketEvent(LPARAM lParam) {
    const WORD event = WSAGETSELECTEVENT(lParam);
    if (event == FD_READ) {
        g_link.Receive();
    } else if (event == FD_WRITE) {
        g_link.OnWritable();
    } else if (event == FD_CLOSE) {
        WorldSocketClosed(WSAGETSELECTERROR(lParam));
    }
}

// Whether timer 1 runs; unknown until the first PaceWindowTimer and after the window goes.
std::optional<bool> g_windowTimerRuns;

} // namespace

void PaceWindowTimer() {
    if (!g_mainWindow || !IsWindow(g_mainWindow)) return;
    const bool wanted = g_appActive && (ChatEntryIsOpen() || g_currentScreen == SCR_DUNGEON);
    // An empty optional differs from both true and false, so the first call after start or after
    // WM_DESTROY sets or kills the timer in any case. Later calls act only on a change, which
    // avoids restarting the 10 ms interval on each pass of the loop.
    if (g_windowTimerRuns == wanted) return;
    if (wanted) {
        SetTimer(g_mainWindow, 1, kWindowTimerMs, nullptr);
    } else {
        KillTimer(g_mainWindow, 1);
    }
    g_windowTimerRuns = wanted;
}

// Handled messages return 0, also when the inactive window ignores them, so DefWindowProc sees
// only the types without a case.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        fg_setdc(g_windowDC);
        g_windowPalette = fg_logpal(0, 256, g_blackPalette.data());
        fg_realize(g_windowPalette);
        return 0;
    case WM_DESTROY:
        KillTimer(window, 1);
        // Forgets the timer's state along with the window, so that PaceWindowTimer does not trust
        // a state belonging to a destroyed one.
        g_windowTimerRuns.reset();
        if (g_worldSocket != INVALID_SOCKET) {
            closesocket(g_worldSocket);
            // Marks the socket as gone so that later code does not close the same handle again.
            g_worldSocket = INVALID_SOCKET;
        }
        // The virtual buffer is closed before it is freed, and the buffer system is shut down
        // last.
        fg_vbclose();
        fg_vbfree(g_screenBuffer);
        fg_vbfin();
        g_windowPalette = 0;
        if (g_mainWindow == window) g_mainWindow = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even when nothing is pasted: they validate the window, and
        // without them Windows would keep sending WM_PAINT.
        BeginPaint(window, &ps);
        if (g_appActive && g_currentScreen != SCR_PIGEON_COOP) fg_vbpaste(0, 639, 0, 479, 0, 479);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ACTIVATEAPP: Activate(wParam != 0); return 0;
    case WM_KEYDOWN:
        // Control is tracked even while the window is inactive, and is not passed to RouteKeyDown.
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
        if (ChatEntryIsOpen()) BlinkChatCaret();
        // In a party only the member in slot 0 drives the dungeon's timer; a player without a
        // party drives their own.
        if (g_currentScreen == SCR_DUNGEON && (!g_inParty || g_ownPartySlot == 0))
            DungeonTimerTick();
        return 0;
    case WM_WORLD_SOCKET: SocketEvent(lParam); return 0;
    case WM_TAVERN_GRANTED:
        // A grant with no switch pending is ignored, so a repeated one cannot change the screen
        // again.
        if (!g_pendingScreenSwitch) return 0;
        if (!g_appActive) {
            // g_pendingScreenSwitch and the input block stay set until Activate carries out the
            // switch.
            g_deferredScreenSwitch = 1;
            return 0;
        }
        g_pendingScreenSwitch = 0;
        SwitchScreen(g_pendingScreen);
        g_inputBlocked = 0;
        return 0;
    case WM_TAVERN_REFUSED:
        // A refusal leaves the player on the present screen and gives input back.
        g_pendingScreenSwitch = 0;
        g_inputBlocked = 0;
        return 0;
    case WM_TEXT_PROMPT_DONE:
        if (g_appActive) CharCreateNextStep();
        return 0;
    case WM_MESSAGE_DIALOG_BUTTON:
        // A second press queued behind the first finds no dialog.
        if (g_appActive && g_messageDialog != nullptr)
            MessageDialogButton(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
