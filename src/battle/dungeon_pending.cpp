// Stand-ins of the dungeon's calls until the dungeon screen is built; this file goes then. A
// battle ends on the town map meanwhile.
#include "battle/battle_data.h"
#include "common/program.h"
#include "common/screens.h"
#include "toolkit/audio/sound.h"
#include "toolkit/ui/text_window.h"
#include "world/dungeon/dungeon.h"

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

void ReturnToDungeonScreen() { BackToTown(); }

void LeaveDungeon() {
    BackToTown();
    PlayMusic("MVD4FMA.MDS");
}

int RunScriptTrigger(int, int, int, int, int) { return 0; }
void DrawDungeonPartySlot(int, int) {}
void SaveLevelExploredMap(int) {}
void LoadLevelExploredMap(int) {}
void CloseMapViewer() {}
