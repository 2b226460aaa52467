// The battle as the shell and the other subsystems call it, and its claims of the host's
// messages.
#include "battle/battle.h"

#include <array>

#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"

bool BattleSpellListOpen() { return g_battleSpellList != nullptr; }

// Keys without a case are ignored. The keypad's decimal key shares the attack type with Delete.
void BattleKey(UINT vk) {
    switch (vk) {
    case VK_UP: BattleKeyForward(); break;
    case VK_DOWN: BattleKeyBack(); break;
    case VK_RIGHT: BattleKeyStepRight(); break;
    case VK_LEFT: BattleKeyStepLeft(); break;
    case VK_HOME: BattleKeyTurnLeft(); break;
    case VK_PRIOR: BattleKeyTurnRight(); break;
    case VK_INSERT: BattleKeyWeapon(); break;
    case VK_DELETE:
    case VK_DECIMAL: BattleKeyAttackType(); break;
    }
}

void BattleFrame() {
    BattleButtonTick();
    PumpBattleEvents();
    BattleHoverTick();
}

// The screen check keeps a character refresh from painting the panel over another screen.
void RedrawOwnBattlePanel() {
    if (g_currentScreen == SCR_BATTLE) DrawPartyPanel(g_ownPartySlot, 1);
}

// The table is static, so it outlives this call even if a view of it is kept. Its size is spelled
// out: with fewer than 8 rows, the rest would become empty claims for message 0, so change the
// number with the rows.
void RegisterBattleHostMessages() {
    static constexpr std::array<HostMessageClaim, 8> kClaims{{
        {0x34, HandleBatReward},
        {0x4C, HandleBatStart},
        {0x4D, HandleBatSpawn},
        {0x4E, HandleBatAddPlayer},
        {0x4F, HandleBatTurn},
        {0x50, HandleBatAction},
        {0x51, HandleBatOver},
        {0x52, HandlePtyVitals},
    }};
    ClaimHostMessages(kClaims);
}
