// Animation files: any bytes as an entry through the loader's checks; a file that loads has every
// action drawn at every facing, in place and by the animation engine in each of its modes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/anim_engine.h"
#include "battle/battle.h"
#include "common/screens.h"
#include "platform/headless/headless.h"
#include "platform/kit/fg.h"

namespace {

constexpr int kSlot = 7;
// Files with long sequences are drawn by the engine a bounded number of cells, not whole.
constexpr int kWholeActionFrames = 16;
constexpr int kCellsPerRun = 40;

void RunEngine(int mode, int action, int facing) {
    g_animBusy = 0;
    StartAnimation(3, 3, mode == ANIM_WALK_X ? 5 : 3, mode == ANIM_WALK_Y ? 5 : 6, action, kSlot,
                   facing, 1000, mode);
    for (int i = 0; i < kCellsPerRun && g_animBusy; ++i) NextAnimCell();
    g_animBusy = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Install();
    kit::ResetKit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_currentScreen = SCR_BATTLE;
    g_battleEvents.Reset();
    InitSharedPalette(0);
    g_combatants[kSlot] = Combatant{};
    g_combatants[kSlot].x = 3;
    g_combatants[kSlot].y = 3;
    g_combatants[kSlot].playerIndex = -1;
    g_combatants[kSlot].monsterType = 28; // a 2 x 2 monster, whatever the cells' size
    if (!LoadCanImage(std::vector<uint8_t>(data, data + size), kSlot)) return 0;
    const CanSlot& file = g_canSlots[kSlot];
    for (int action = 0; action <= 9; ++action)
        for (int facing = 0; facing <= 5; ++facing) {
            if (action >= 1 && action <= 8 && file.lengths[action - 1] <= kWholeActionFrames)
                PlayCombatantAction(3, 3, action, kSlot, facing);
            for (int c = -1; c <= file.cellCount && c < 4; ++c) file.TurnedCell(facing, c);
        }
    for (int mode = ANIM_IN_PLACE; mode <= ANIM_RIPPLE; ++mode)
        for (int action = 0; action <= 9; ++action) RunEngine(mode, action, action % 4 + 1);
    UnloadCanSlot(kSlot);
    return 0;
}
