// The dungeon is not built yet: entering it does nothing, so the player stays where he was, and
// coming back to it from a sub-screen only makes it the current screen. A battle, which only the
// town map's ambush starts meanwhile, ends on the town map.

#include "world/dungeon/dungeon.h"

#include "common/program.h"
#include "common/screens.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text_window.h"
#include "world/viewer/map_viewer.h"

DungeonPosition g_prevPosition{};
int32_t g_lastStepDirection = 1;
int32_t g_encounterCounter = 0;
int32_t g_battlePending = 0;
int32_t g_battleRequested = 0;
int32_t g_inBattle = 0;

namespace {

void BackToTown() {
    g_frameWorkOn = 0;
    if (g_textWindow != nullptr) {
        DeleteTextWindow(g_textWindow);
        g_textWindow = nullptr;
    }
    SwitchScreen(SCR_TOWN_MAP);
}

} // namespace

void EnterDungeonScreen() {}
void DrawDungeonScreen() {}
void ReturnToDungeonScreen() {
    if (g_currentScreen == SCR_BATTLE) {
        BackToTown();
        return;
    }
    g_currentScreen = SCR_DUNGEON;
    FlushInputMessages();
}
void DungeonKey(int) {}
void DungeonMouseClick(int, int) {}
void DungeonTimerTick() {}
void AmbientSoundTick() {}
void ClearDrawnUserPositions() {}
void DumpUserPartyTable() {}
void DrawDungeonPartySlot(int, int) {}
void RegisterDungeonHostMessages() {}

void LeaveDungeon() {
    BackToTown();
    PlayMusic("MVD4FMA.MDS");
}
void SaveLevelExploredMap(int) {}
void LoadLevelExploredMap(int) {}
void CloseMapViewer() { ShutMapViewer(); }
