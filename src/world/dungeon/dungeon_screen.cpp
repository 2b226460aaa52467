// The dungeon screen's life (entering, leaving, the sub-screens' return, the drawing), its keys
// and clicks, the pressed buttons, the timer trigger and the ambient sounds.
#include <array>
#include <cstring>

#include "common/char_record.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/audio/music.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "world/dungeon/char_sheet.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_internal.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/party.h"
#include "world/dungeon/party_panel.h"
#include "world/dungeon/sight.h"
#include "world/dungeon/users.h"
#include "world/files/game_module.h"
#include "world/script/script.h"

DungeonTimer g_dungeonTimer{};
int32_t g_ambientCountdown = 0;
int32_t g_ambientLastClock = 0;

// AmbientSoundTick rolls the index. "crkshut.wav" and "chestcrk.wav" stand here twice, so each
// comes up about twice as often as one of the others.
const std::array<const char*, 12> g_ambientSounds = {
    "umg.wav",      "egrowl1.wav", "egrowl2.wav", "chestcrk.wav", "crkshut.wav",  "footstp1.wav",
    "footstp2.wav", "growl1a.wav", "growl1b.wav", "crkshut.wav",  "chestcrk.wav", "growl.wav"};

namespace {

// A button as drawn (x1, x2, y1, y2); a click on a movement button sends its key.
struct ButtonRect {
    int x1, x2, y1, y2;
};
constexpr std::array<ButtonRect, 6> kMoveButtons = {{{113, 161, 328, 384},
                                                     {161, 209, 328, 384},
                                                     {206, 256, 328, 384},
                                                     {113, 161, 384, 443},
                                                     {161, 209, 384, 443},
                                                     {206, 256, 384, 443}}};
// Runs parallel to kMoveButtons, and DungeonKey presses the buttons by the same indices: 4, the
// middle of the lower row, sends kKeyBack. Reordering one means changing all three.
constexpr std::array<int, 6> kMoveKeys = {kKeyTurnLeft, kKeyForward, kKeyTurnRight,
                                          kKeyLeft,     kKeyBack,    kKeyRight};
constexpr std::array<ButtonRect, 6> kCommandButtons = {{{12, 53, 299, 351},
                                                        {62, 103, 299, 351},
                                                        {12, 53, 361, 411},
                                                        {62, 103, 361, 411},
                                                        {12, 53, 420, 469},
                                                        {62, 103, 420, 469}}};
// Button numbers as PressDungeonButton takes them: the place in kCommandButtons plus 6. The sheet
// button, 9, is entry 3 there.
enum : int {
    kPartyButton = 6,
    kEquipmentButton = 7,
    kMapViewerButton = 8,
    kSheetButton = 9,
    kSoundButton = 10,
    kSpellsButton = 11,
};

// The largest button is 50 by 59 pixels (x 206..256, y 384..443), 2950 bytes at one byte a pixel.
// fg_getimage is not told the buffer's size, so a larger rectangle has to be checked against this
// number.
constexpr int kButtonImageSize = 3600;
using ButtonImage = std::array<uint8_t, kButtonImageSize>;
// The pressed looks of the twelve buttons, cut from the two button sheets on entering.
std::array<ButtonImage, 12> g_pressedImages{};
// Until this is set PressDungeonButton does nothing; LeaveDungeon clears it, and the next entry
// cuts the images again.
bool g_pressedImagesCut = false;
// The button now shown pressed, -1 for none. There is one buffer for the pixels beneath, so no
// more than one button can be down, and the buffer means something only while this is not -1.
int g_pressedButton = -1;
ButtonImage g_underPressed{};

const ButtonRect& ButtonOf(int index) {
    return index < 6 ? kMoveButtons[static_cast<size_t>(index)]
                     : kCommandButtons[static_cast<size_t>(index - 6)];
}

void PasteRect(int minx, int maxx, int miny, int maxy) {
    BeginCursorOverlay();
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    EndCursorOverlay();
}

void PasteScreen() { PasteRect(0, 639, 0, 479); }

// Uses the off-screen buffer as scratch space, drawing each button sheet and cutting the images
// out of it. It therefore has to run before the background is drawn, which then covers the sheets.
void CutButtonImages() {
    fg_move(113, 328);
    ShowPcxResource("DBTN.PCX", 3, g_dungeonArchive);
    for (int i = 0; i < 6; ++i) {
        const ButtonRect& b = kMoveButtons[static_cast<size_t>(i)];
        fg_move(b.x1, b.y2);
        fg_getimage(g_pressedImages[static_cast<size_t>(i)].data(), b.x2 - b.x1, b.y2 - b.y1);
    }
    ShowPcxResource("DBTN2.PCX", 9, g_dungeonArchive);
    for (int i = 0; i < 6; ++i) {
        const ButtonRect& b = kCommandButtons[static_cast<size_t>(i)];
        // On the second sheet the buttons lie 10 pixels left of and 298 above their screen places:
        // the first one, with its lower-left corner at (12, 351), is read from (2, 53).
        fg_move(b.x1 - 10, b.y2 - 298);
        fg_getimage(g_pressedImages[static_cast<size_t>(6 + i)].data(), b.x2 - b.x1, b.y2 - b.y1);
    }
    g_pressedImagesCut = true;
}

// An entry is three bytes, red, green, blue, so entry 242 starts at byte 726. This changes the
// work palette alone; the display takes the colours when the screen fades in.
void SetEntry(int index, int r, int g, int b) {
    g_workPalette[static_cast<size_t>(index * 3)] = static_cast<uint8_t>(r);
    g_workPalette[static_cast<size_t>(index * 3 + 1)] = static_cast<uint8_t>(g);
    g_workPalette[static_cast<size_t>(index * 3 + 2)] = static_cast<uint8_t>(b);
}

// The screen picture with its palette, the message log and the wall set's colours.
void DrawDungeonBackground() {
    // Fills the whole work palette, so the fixed entries and the wall set's colours have to be put
    // in after it or they would be lost.
    GetPcxPalette("DUNG.PCX", g_workPalette.data(), g_dungeonArchive);
    SetEntry(49, 254, 254, 254);
    SetEntry(50, 254, 254, 254);
    ShowPcxResource("DUNG.PCX", 9, g_dungeonArchive);
    if (g_textWindow) g_textWindow->Draw();
    ApplyWallSetPalette();
    ClampPaletteWhite(70, 140, g_workPalette.data());
    SetEntry(242, 180, 0, 0); // the automap's lava
    SetEntry(243, 0, 0, 180); // and water
    InstallUiColors();
}

void PlayDungeonSong() {
    const int r = RandomRange(1, 100);
    // Over 1..100 the two limits give 32, 34 and 34 values: 1..32, 33..66 and 67..100.
    PlayMusic(r < 33 ? "INCID3.MDS" : r <= 66 ? "MVD3C.MDS" : "INCID2C.MDS");
}

void NumLockOff() {
    std::array<BYTE, 256> keys{};
    GetKeyboardState(keys.data());
    // Bit 0 of a key's state is its toggle and the top bit says whether it is held down; this
    // clears the toggle and leaves the rest.
    keys[VK_NUMLOCK] &= static_cast<BYTE>(~1);
    SetKeyboardState(keys.data());
}

// A position the host gave that is not on the module's map goes back to the restore point.
void CheckDungeonPosition() {
    const bool onMap = g_dungeonX >= 0 && g_dungeonX <= 24 && g_dungeonY >= 0 && g_dungeonY <= 24;
    const bool level =
        g_gameModule.levels && g_dungeonLevel >= 0 && g_dungeonLevel < g_gameModule.levelCount;
    // A bad facing is enough to send the player back, even from a valid square. With no levels in
    // memory the position counts as bad too, and levelCount is not consulted.
    if (onMap && level && g_facing >= 1 && g_facing <= 4) return;
    g_dungeonX = g_restoreX;
    g_dungeonY = g_restoreY;
    g_dungeonLevel = g_restoreLevel;
    g_facing = 1;
}

// Both ends belong to the rectangle, unlike in MoveButtonAt, where the right and bottom edges are
// left out.
bool Inside(int x, int y, int x1, int x2, int y1, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// The party is emptied before the panel is redrawn, and the two membership variables are reset
// only after the host has been told and the markers redrawn. Code put between these steps meets a
// party that is half left.
void LeavePartyByChoice() {
    ClearParty();
    DrawDungeonPartyPanel(1);
    MVDUPtyDrop();
    RedrawAutomapUsers();
    g_inParty = 0;
    g_ownPartySlot = 0;
}

void PartyButton() {
    PressDungeonButton(kPartyButton);
    if (g_inParty) {
        // A member in another slot than 0 leaves with this one click; the member in slot 0 gets
        // the menu, where opening and dropping the party are separate choices.
        if (g_ownPartySlot != 0)
            LeavePartyByChoice();
        else
            ShowPartyMenu();
        g_battleRequested = 0;
    } else {
        ShowJoinWho();
    }
    // The pressed look is already on the display; the program stands still for a quarter of a
    // second so that it can be seen.
    Sleep(250);
    ReleasePressedButton();
}

void SoundButton() {
    PressDungeonButton(kSoundButton);
    Sleep(250);
    if (!g_enableMusic) ShowGameMessage("Music driver is not enabled.", 251);
    if (!g_enableSound) ShowGameMessage("Sound driver is not enabled.", 251);
    // One working driver is enough to switch the suspension; with neither, the click gives just
    // the two messages above.
    if (g_enableMusic || g_enableSound) {
        if (g_soundSuspended) {
            g_soundSuspended = 0;
            // Resuming rolls a song anew, so the music may come back with a different piece.
            PlayDungeonSong();
            ShowGameMessage("Music and Sound Effects are no longer suspended.", 255);
        } else {
            ShowGameMessage("Music and Sound Effects have been suspended.", 255);
            StopMusic();
            g_soundSuspended = 1;
        }
    }
    ReleasePressedButton();
}

// The movement button under the point, the later one where two meet; -1 for none.
int MoveButtonAt(int x, int y) {
    int found = -1;
    for (int i = 0; i < 6; ++i) {
        const ButtonRect& b = kMoveButtons[static_cast<size_t>(i)];
        // No break, so the last match wins: the middle and right columns share x 206..208, and a
        // click at (207, 340) gives 2, turn right. With the lower edge left out, y 384 belongs to
        // the lower row alone.
        if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2) found = i;
    }
    return found;
}

} // namespace

void PressDungeonButton(int index) {
    if (index < 0 || index >= 12 || !g_pressedImagesCut) return;
    // Has to come before the pixels are saved. Pressing a button that is already down would
    // otherwise store its pressed look as the background, and it would never come up again.
    ReleasePressedButton();
    const ButtonRect& b = ButtonOf(index);
    const int w = b.x2 - b.x1, h = b.y2 - b.y1;
    // Fastgraph places an image by its lower-left corner, hence y2.
    fg_move(b.x1, b.y2);
    fg_getimage(g_underPressed.data(), w, h);
    fg_putimage(g_pressedImages[static_cast<size_t>(index)].data(), w, h);
    g_pressedButton = index;
    PasteRect(b.x1, b.x2, b.y1, b.y2);
}

void ReleasePressedButton() {
    if (g_pressedButton < 0) return;
    const ButtonRect& b = ButtonOf(g_pressedButton);
    // Forgotten before the screen is checked, so the early return below leaves no button marked as
    // pressed on a screen that does not show it.
    g_pressedButton = -1;
    // A trigger may have opened another screen meanwhile; the dungeon is drawn anew on return.
    if (g_currentScreen != SCR_DUNGEON) return;
    fg_move(b.x1, b.y2);
    fg_putimage(g_underPressed.data(), b.x2 - b.x1, b.y2 - b.y1);
    PasteRect(b.x1, b.x2, b.y1, b.y2);
}

void CreateDungeonMessageLog() {
    // Removes an earlier log first, so creating it twice in a row does not leak a window.
    DeleteDungeonMessageLog();
    g_textWindow = new TextWindow(266, 635, 293, 475);
}

void DeleteDungeonMessageLog() {
    TextWindow* window = g_textWindow;
    // Cleared before the window is deleted, so nothing called during the deletion can reach it
    // through the global.
    g_textWindow = nullptr;
    DeleteTextWindow(window);
}

void StartDungeonTimer() {
    // A tick count of 0 means "not started": the rare start at 0 counts from 1.
    const uint32_t now = std::max<uint32_t>(GetTickCount(), 1);
    g_dungeonTimer.startTick = now;
    // The first timer trigger is thus due ten seconds after the start.
    g_dungeonTimer.lastTick = now;
}

int GetDungeonSeconds() {
    if (g_dungeonTimer.startTick == 0) return 0;
    // Unsigned subtraction stays right when the tick count wraps: from 4294967000 to 704 is 1000
    // ms, one second.
    return static_cast<int>((GetTickCount() - g_dungeonTimer.startTick) / 1000);
}

// Puts the player and the flags in order, loads the level, composes the screen off-screen and then
// fades it in. The timer starts and the host hears of the arrival last, when the screen is ready.
void EnterDungeonScreen() {
    g_inBattle = 0;
    g_pendingContinuation = kContinueNone;
    // A player who arrives dead starts again at the restore point with full health and essence,
    // and both new values are sent to the host.
    if (g_ownChar.health < 1) {
        g_encounterCounter = 0;
        g_dungeonX = g_restoreX;
        g_dungeonY = g_restoreY;
        g_dungeonLevel = g_restoreLevel;
        g_facing = 1;
        g_ownChar.health = g_ownChar.maxHealth;
        MVDUHealthChange(0, 1);
        g_ownChar.essence = g_ownChar.maxEssence;
        MVDUEssenceChange(0, 1);
    }
    // Comes before the wall set and the maps are chosen, because those use the level number it may
    // replace.
    CheckDungeonPosition();
    SelectWallSetForLevel(g_dungeonLevel);
    g_battleRequested = 0;
    g_currentScreen = SCR_DUNGEON;
    g_sheetShown = 0;
    ClearParty();
    NumLockOff();
    g_dungeonFlags.died = 0;
    g_frameFaceColour = 252;
    g_frameLightColour = 253;
    g_frameShadowColour = 254;
    g_frameAccentColour = 250;
    ResetUsersNotInParty();
    if (!g_gameModuleLoaded) {
        ShowGameMessage("Error opening dungeon resources", 255);
        return;
    }
    LoadLevelExploredMap(g_dungeonLevel);
    LoadLevelMap(g_dungeonLevel);
    // The first wait for an ambient sound is three times the 10000 that AmbientSoundTick sets
    // afterwards.
    g_ambientCountdown = 30000;
    ShowMouseCursor(0);
    CutButtonImages();
    CreateDungeonMessageLog();
    DrawDungeonBackground();
    // Copied only now that the background has finished the work palette, so the view's palette
    // holds the wall set's colours and the fixed entries as well.
    g_viewPalette = g_workPalette;
    g_viewPaletteSet = 1;
    g_skipNextView = 0;
    DrawLevelNameBox(0);
    PlayDungeonSong();
    DrawAutomap(0);
    RefreshDungeonView(0);
    SaveScreen();
    DrawDungeonPartySlot(0, 0);
    ShowMouseCursor(0);
    FadeToBlack(1);
    PasteScreen();
    FadeFromBlack(1, g_workPalette.data());
    g_frameWorkOn = 1;
    ShowMouseCursor(1);
    g_lastDrawnX = g_dungeonX;
    g_lastDrawnY = g_dungeonY;
    ReplayChatHistory();
    ShowChatLine("Death awaits...", 255);
    StartDungeonTimer();
    MVDUPlrEnter();
}

// Does not save the explored map; DungeonKey does that just before calling it, and a new caller
// would have to do the same.
void LeaveDungeon() {
    g_frameWorkOn = 0;
    ForgetPartyPopups();
    MVDUPlrLeave();
    DeleteDungeonMessageLog();
    g_pressedImagesCut = false;
    g_pressedButton = -1;
    if (ChatEntryIsOpen()) HideChatEntry();
    SwitchScreen(SCR_TOWN_MAP);
    PlayMusic("MVD4FMA.MDS");
}

void DrawDungeonScreen() {
    DrawDungeonBackground();
    const int screen = g_currentScreen;
    // The dungeon counts as current while it is drawn, since some drawing, such as
    // RedrawAutomapCell, works on this screen alone. The caller's value is put back at the end.
    g_currentScreen = SCR_DUNGEON;
    DrawAutomap(0);
    DrawLevelNameBox(0);
    RefreshDungeonView(0);
    SaveScreen();
    if (g_inParty)
        DrawDungeonPartyPanel(0);
    else
        DrawDungeonPartySlot(0, 0);
    g_currentScreen = screen;
}

void ReturnToDungeonScreen() {
    // The whole screen is drawn anew: a button pressed before the sub-screen is released in it.
    g_pressedButton = -1;
    ShowMouseCursor(0);
    // The map viewer and equipment buttons delete the log before they switch screens. It has to
    // exist again before the chat history is replayed into it and the background draws it.
    CreateDungeonMessageLog();
    FadeToBlack(1);
    fg_setcolor(0);
    fg_fillpage();
    PasteScreen();
    ClampPaletteWhite(0, 240, g_viewPalette.data());
    fg_setdacs(0, 256, g_viewPalette.data());
    ReplayChatHistory();
    DrawDungeonScreen();
    if (ChatEntryIsOpen()) RestoreChatEntry();
    static constexpr std::array<uint8_t, 768> kBlack{};
    // All colours go black before the finished picture is pasted, so it does not flash up at full
    // brightness ahead of the fade.
    fg_setdacs(0, 256, kBlack.data());
    PasteScreen();
    FadeFromBlack(1, g_workPalette.data());
    ShowMouseCursor(1);
    ClearDrawnUserPositions();
    RedrawAutomapUsers();
    g_currentScreen = SCR_DUNGEON;
    // Keys and clicks made during the redraw are dropped rather than taken as moves.
    FlushInputMessages();
}

void DungeonKey(int scan) {
    g_dungeonFlags.inTriggerLoop = 0;
    g_dungeonFlags.rerunEntry = 0;
    // Nothing moves under the party menu either: a step would draw the view beneath it.
    if (g_inBattle || ChatEntryIsOpen() || g_battleRequested || JoinListOpen() || PartyMenuOpen())
        return;
    // Only the member in slot 0 moves a party; the keys of the others do nothing here.
    if (g_inParty && g_ownPartySlot != 0) return;
    if (g_pendingContinuation != kContinueNone) return;
    if (WaitPopupOpen()) {
        if (scan == kKeyEscape) {
            MVDUPtyClose();
            CloseWaitForParty();
        }
        return;
    }
    // Taken before the switch, so it holds the square the player is leaving. A turn, a blocked
    // step or an unknown key stores the current square too.
    g_prevPosition = {g_dungeonX, g_dungeonY, g_dungeonLevel};
    int moved = 0;
    switch (scan) {
    case kKeyEscape:
        // Members in other slots have returned above, so this stops slot 0: the party has to be
        // dropped before the dungeon can be left.
        if (g_inParty) return;
        SaveLevelExploredMap(g_dungeonLevel);
        LeaveDungeon();
        return;
    case kKeyTurnLeft:
        PressDungeonButton(0);
        DungeonTurnLeft();
        // A turn redraws but skips AfterStep, so it brings no encounter and no entry trigger.
        RedrawAfterStep();
        return;
    case kKeyTurnRight:
        PressDungeonButton(2);
        DungeonTurnRight();
        RedrawAfterStep();
        return;
    case kKeyForward:
        PressDungeonButton(1);
        moved = MoveForward();
        break;
    case kKeyLeft:
        PressDungeonButton(3);
        moved = MoveLeft();
        break;
    case kKeyRight:
        PressDungeonButton(5);
        moved = MoveRight();
        break;
    case kKeyBack:
        PressDungeonButton(4);
        moved = MoveBack();
        break;
    default: return;
    }
    // A move that is blocked or still waits for the host ends here; in the second case
    // g_pendingContinuation records how it is finished later.
    if (!moved) return;
    RedrawAfterStep();
    AfterStep();
}

// Whatever lies on top gets the click first: the wait popup, the party menu, then the join list.
// While one is open the click goes no further, even if it misses.
void DungeonMouseClick(int x, int y) {
    if (g_pendingContinuation != kContinueNone) return;
    if (WaitPopupOpen()) {
        if (IsInWaitPopup(x, y)) {
            MVDUPtyClose();
            CloseWaitForParty();
        }
        return;
    }
    if (PartyMenuOpen()) {
        switch (PartyMenuHitTest(x, y)) {
        case kPartyMenuOpenParty:
            ClosePartyMenu();
            MVDUPtyOpen();
            ShowWaitForParty();
            break;
        case kPartyMenuDrop:
            ClosePartyMenu();
            FixPartyLeaderMarks();
            LeavePartyByChoice();
            break;
        case kPartyMenuOutside: ClosePartyMenu(); break;
        }
        return;
    }
    if (JoinListOpen()) {
        if (!ChatEntryIsOpen() && JoinListClick(x, y)) DeleteJoinList();
        return;
    }
    if (Inside(x, y, 12, 51, 300, 349)) {
        // Handled ahead of the general battle check, so it tests for a requested battle itself.
        if (!g_battleRequested && !ChatEntryIsOpen()) PartyButton();
        return;
    }
    if (g_battleRequested) return;
    if (Inside(x, y, 0, 230, 0, 230)) LookAtSquare(x, y);
    if (Inside(x, y, 234, 526, 7, 279)) {
        if (!g_viewPaletteSet) Draw3DView(1);
        // Drawing the view again is what removes the sheet, so a click anywhere on the view closes
        // it.
        if (g_sheetShown) {
            Draw3DView(1);
            g_sheetShown = 0;
        }
    }
    // An open chat entry blocks the sheet, map viewer and equipment buttons, while the spells and
    // sound buttons still work.
    const bool chat = ChatEntryIsOpen();
    if (Inside(x, y, 62, 101, 421, 467)) {
        PressDungeonButton(kSpellsButton);
        ShowGameMessage("You do not know any spells that can be cast here.", 255);
        Sleep(250);
        ReleasePressedButton();
    } else if (Inside(x, y, 12, 51, 421, 467)) {
        SoundButton();
    } else if (Inside(x, y, 62, 101, 362, 409)) {
        if (chat) return;
        PressDungeonButton(kSheetButton);
        if (!g_viewPaletteSet) Draw3DView(1);
        ShowCharacterSheet(g_ownChar, 1);
        g_sheetShown = 1;
        Sleep(250);
        ReleasePressedButton();
    } else if (Inside(x, y, 12, 51, 362, 409)) {
        if (chat) return;
        PressDungeonButton(kMapViewerButton);
        DeleteDungeonMessageLog();
        SaveLevelExploredMap(g_dungeonLevel);
        Sleep(250);
        ReleasePressedButton();
        SwitchScreen(SCR_MAP_VIEWER);
    } else if (Inside(x, y, 62, 101, 300, 349)) {
        if (chat) return;
        PressDungeonButton(kEquipmentButton);
        DeleteDungeonMessageLog();
        Sleep(250);
        ReleasePressedButton();
        SwitchScreen(SCR_EQUIPMENT);
        g_sheetShown = 0;
    } else {
        const int button = MoveButtonAt(x, y);
        // Sent through DungeonKey so that a clicked move meets the same checks as a typed one,
        // such as an open chat entry.
        if (button >= 0) DungeonKey(kMoveKeys[static_cast<size_t>(button)]);
    }
}

void DungeonTimerTick() {
    const DungeonTimer& t = g_dungeonTimer;
    if (t.startTick == 0 || t.lastTick == 0) return;
    // A wait for the host or the player comes first: the timer's script would run over it.
    if (g_pendingContinuation != kContinueNone || ScriptSuspended()) return;
    const uint32_t now = GetTickCount();
    if (now - t.lastTick < 10000) return;
    // Counts from now, not from when the trigger was due: if it runs 400 ms late, the next one
    // moves by 400 ms too.
    g_dungeonTimer.lastTick = now;
    const int r = RunScriptTrigger(g_dungeonX, g_dungeonY, g_dungeonLevel, kEventTimer, 7);
    // No step hangs on a timer trigger, so once the host answers the script is just resumed.
    if (r == kTriggerSuspended) g_pendingContinuation = kContinueResume;
}

void AmbientSoundTick() {
    if (!ClockTimerElapsed(&g_ambientCountdown, &g_ambientLastClock)) return;
    g_ambientCountdown = 10000;
    // Scales the random number to 0..19 and goes on for one value of the twenty, so on average a
    // sound is played once in twenty expiries.
    if (CrtRand() * 20 / (CRT_RAND_MAX + 1) != 1) return;
    const int which = CrtRand() * 12 / (CRT_RAND_MAX + 1);
    PlaySoundEffect(g_ambientSounds[static_cast<size_t>(which)]);
}

void RegisterDungeonHostMessages() {
    static constexpr std::array<HostMessageClaim, 4> kClaims{{
        {0x00, HandlePlrMove},
        {0x0F, HandlePlrEnter},
        {0x10, HandlePlrLeave},
        {0x62, HandleMapCellShare},
    }};
    ClaimHostMessages(kClaims);
    // The parties' messages are claimed in the party code, so a new one belongs there and not in
    // this table.
    RegisterPartyHostMessages();
}
