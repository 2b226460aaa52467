#pragma once
// The arena screen (33): its entry on the host's grant and its rebuild after the equipment
// screen, the target highlight by range, facing and line of sight, the clicks, the right-button
// cast, the arena's spell list, and the host's combat results played in the scene.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "arena/arena_map.h"
#include "battle/battle.h"
#include "toolkit/util/util.h"

extern ArenaPoint g_arenaTarget; // x -1 when none
struct ArenaTargetFrom {
    int32_t x, y, facing;
};
extern ArenaTargetFrom g_arenaTargetFrom;
extern int32_t g_arenaTargetValid;
extern int32_t g_arenaBlinkOn;
extern TickTimer g_arenaBlinkTimer;
extern int32_t g_arenaHighlightOn;
extern std::array<uint8_t, 768> g_arenaSavedPalette;

// The arena's pick list: a pick casts through the arena's senders.
class ArenaSpellList : public SpellList {
public:
    explicit ArenaSpellList(PickListData* data) : SpellList(data) {}
    void OnPick(int cancelled) override;
};
extern std::unique_ptr<ArenaSpellList> g_arenaSpellList;
void OpenArenaSpellList();
void DeleteArenaSpellList();

// Screen building.
void EnterArena();
void ReenterArenaScreen();

// Target and reach.
bool ArenaLineOfSight(int x0, int y0, int x1, int y1);
bool ArenaInReach(int ox, int oy, int x, int y, int facing, int range, int selfAllowed);
void ArenaMouseMove(int mx, int my);
void UpdateArenaTarget();
void RefreshArenaTarget();
void ToggleArenaBlink();

// Input.
void ArenaScreenClick(int x, int y);
void ArenaCastClick(int x, int y);
void AbortArenaSpell();
void AbortArenaSpellIfCasting();

// Host results.
void StartOwnArenaMelee(int attackType, int special);
void OtherArenaMelee(int id, int x, int y, int facing, int attackType);
void OtherArenaSpecialMelee(int id, int x, int y, int facing);
void ArenaMissileAttack(int id, int x, int y, int facing, int attackType);
void ArenaSpellResult(int caster, int spell, int x, int y, int target, int success);
void ArenaAttackMessage(int attacking, int id);
// "the Fire Gate" or "The Fire Gate", "nothing", or the player's name (its first letter in capitals
// when capital is set).
void ArenaActorName(int id, bool capital, char* out, size_t size);
