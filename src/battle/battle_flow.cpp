/*
 * Runs a battle from the host's start message to its end, and turns the host's battle messages
 * into state changes and queued events. HandleBatStart fills g_battleParams and resets the event
 * queue before BeginBattle builds the screen and the own combatant from those parameters. Later
 * messages are checked for slot and square range, then mostly go through the queue, so that they
 * play in order behind running animations. Combatants live in g_combatants by slot, and
 * g_combatantPresent tells whether a slot's animation file is loaded. EndBattle returns to the
 * dungeon screen and frees what BeginBattle allocated.
 */
#include "battle/battle_flow.h"

#include <cstdio>

#include "battle/anim_engine.h"
#include "battle/battle_data.h"
#include "battle/battle_screen.h"
#include "battle/combat.h"
#include "battle/event_queue.h"
#include "battle/terrain.h"
#include "common/char_record.h"
#include "common/login_state.h"
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/hover_label.h"
#include "toolkit/ui/text_window.h"
#include "toolkit/util/util.h"
#include "world/dungeon/dungeon.h"

namespace {

// Slot numbers from a message index the combatant arrays directly, so they are range-checked here
// first.
bool SlotFromHost(int slot) { return slot >= 0 && slot <= kLastCombatantSlot; }
// An actor of a result may be nobody (-1).
bool ActorFromHost(int slot) { return slot == -1 || SlotFromHost(slot); }

// The effect files in the order the battle start loads them.
constexpr int kEffectLoadOrder[] = {SLOT_ARROW,  SLOT_BOTTLE, SLOT_EXPLODE, SLOT_FBALL,
                                    SLOT_MRING1, SLOT_MRING2, SLOT_MRING3,  SLOT_MRING4,
                                    SLOT_MRING5, SLOT_MRING6, SLOT_ICE};

// Copies the whole 640 by 480 work page to the window, with the cursor overlay handled around the
// copy.
void PasteAll() {
    BeginCursorOverlay();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    EndCursorOverlay();
}

// A list or sheet of a battle that ended goes with it.
void ForgetScreenState() {
    g_battleSpellList.reset();
    g_sheetOpen = 0;
    g_hoverBox = HoverBoxState{};
}

} // namespace

// ---- Clean-up ----------------------------------------------------------------------------------

void ClearCombatants() {
    // The files are unloaded while the records are still filled. The wipe after it also clears the
    // presence flags, so the next battle starts with no occupied slot.
    for (int slot = 0; slot < kCombatantSlots; ++slot) UnloadCanSlot(slot);
    g_combatants.fill(Combatant{});
    g_combatantPresent.fill(0);
}

void FreeCombatants() {
    for (int slot = 0; slot < kCombatantSlots; ++slot) UnloadCanSlot(slot);
}

// Pairs with BeginBattle, which allocates the scratch buffer and loads the pictures. The death
// path on the battle screen calls this directly, without EndBattle.
void FreeBattleBuffers() {
    FreeScratchBuffer();
    g_battlePictures = BattlePictures{};
    FreeCombatants();
}

// ---- Start and end -----------------------------------------------------------------------------

void BeginBattle() {
    // The order matters from here on: the slots are cleared before the own combatant is written,
    // and the button pictures are cut out before the battle screen is drawn over the work page.
    ForgetScreenState();
    AllocScratchBuffer(kScratchBattleSize);
    const bool chat = g_chatEntryOpen != 0;
    if (chat) HideChatEntry();
    g_actionsUsed = 0;
    g_castMode = 0;
    g_castSpell = 0;
    g_mayFlee = 0;
    ShowMouseCursor(0);
    FadeToBlack(1);
    fg_erase();
    fg_vbpaste(0, 639, 0, 479, 0, 479);
    ClearCombatants();
    LoadButtonSprites();
    LoadDoorSprites();
    ResetAttackType();
    DrawBattleScreen();
    for (auto& column : g_battleOccupied) column.fill(0);
    // A roll of 1 to 50 picks the first tune, 51 and above the second.
    if (g_battleParams.musicFlag != 0)
        PlayMusic(RandomRange(1, 100) < 51 ? "BATTLE2.MDS" : "MVD5C.MDS");
    // The chat entry is still hidden here, so it does not get into the saved picture.
    SaveScreen();
    if (chat) RestoreChatEntry();
    // DrawBattleScreen has set the real colours. Black is put back before the paste so that the
    // finished picture arrives unseen and the fade can bring it up.
    static const std::array<uint8_t, 768> kBlack{};
    fg_setdacs(0, 256, kBlack.data());
    PasteAll();
    FadeFromBlack(1, g_workPalette.data());
    InitSharedPalette(1);
    const int ownSlot = g_battleParams.ownSlot;
    // The square comes from g_battleParams because the own combatant's record is still blank at
    // this point; its x, y and facing are written further down.
    ComputeBattleReach(g_battleParams.ownX, g_battleParams.ownY, g_battleParams.ownFacing,
                       GetEquippedWeaponRange(), 0);
    g_currentScreen = SCR_BATTLE;
    // The battle's events and animations are per-frame work, whatever screen it started from.
    g_frameWorkOn = 1;
    Combatant& own = g_combatants[ownSlot];
    own.actionsPerTurn = 1;
    // A monster type of -1 marks a player. Monsters carry the opposite pair, a type and a player
    // index of -1.
    own.monsterType = -1;
    own.playerIndex = static_cast<int16_t>(g_ownPlayerIndex);
    for (int slot : kEffectLoadOrder) LoadCanFile(EffectSlotFile(slot), slot);
    LoadCanFile(ClassAnimFileName(g_ownChar.charClass), ownSlot);
    own.x = g_battleParams.ownX;
    own.y = g_battleParams.ownY;
    own.facing = static_cast<int8_t>(g_battleParams.ownFacing);
    // The flag is set only if the class animation was loaded; without it the figure is not placed
    // on the grid.
    if (g_combatantPresent[ownSlot])
        PlaceCombatant(g_battleParams.ownX, g_battleParams.ownY, g_battleParams.ownFacing, ownSlot);
    ShowMouseCursor(1);
    FlushInputMessages();
    DrawTurnStatus(1);
}

// Closes the battle on this side. The screen state is dropped and the dungeon screen is back
// before the battle buffers are freed.
void EndBattle() {
    EraseHoverLabel();
    const bool chat = g_chatEntryOpen != 0;
    if (chat) HideChatEntry();
    ForgetScreenState();
    ReturnToDungeonScreen();
    FreeBattleBuffers();
    // The pending flag decides both the script result and the music, so it is read here and
    // cleared as the last step.
    if (g_battlePending) {
        g_wonScriptBattle = 1;
        PlayMusic("INCID3.MDS");
    } else {
        g_wonScriptBattle = 0;
    }
    if (g_inParty) MVDUPlrMove();
    if (chat) RestoreChatEntry();
    g_battlePending = 0;
}

void FleeBattle() {
    ShowGameMessage("You flee the battle.", 255);
    Sleep(500);
    // The position before the encounter is restored first, so that EndBattle goes back to the
    // dungeon with the player already on that square.
    g_dungeonX = g_prevPosition.x;
    g_dungeonY = g_prevPosition.y;
    EndBattle();
}

// ---- Combatants joining ------------------------------------------------------------------------

int FindLastFoeType() {
    // Scans downwards, so the first hit is the highest type present. With no foes at all it
    // returns 0, which callers cannot tell from type 0; FormatFoeSummaryLine checks the count
    // itself.
    for (int type = kMonsterTypes - 1; type >= 0; --type)
        if (g_foeCounts[type] > 0) return type;
    return 0;
}

// Writes one line and returns 1, or returns 0 and leaves the buffer alone when the type is invalid
// or has no foes. With three of a type named Rat and one of a higher type named Ogre the lines are
// "3 Rats and" and "1 Ogre.": the last type gets the full stop.
int FormatFoeSummaryLine(int type, char* out, int size) {
    if (!IsValidMonsterType(type) || g_foeCounts[type] <= 0) return 0;
    const int count = g_foeCounts[type];
    std::snprintf(out, static_cast<size_t>(size),
                  type == FindLastFoeType() ? "%i %s%s." : "%i %s%s and", count,
                  g_monsterTable[type].name, count >= 2 ? "s" : "");
    return 1;
}

void ShowFoeSummary() {
    const int last = FindLastFoeType();
    ShowGameMessage("You face:", 255);
    for (int type = 0; type <= last; ++type) {
        char line[100];
        if (FormatFoeSummaryLine(type, line, sizeof line)) ShowGameMessage(line, 255);
    }
}

// Fills a slot with a monster, counts it and places it. An announce of 2 reports this one monster,
// any other non-zero value lists all foes so far, and 0 says nothing.
void CreateMonsterCombatant(int x, int y, int facing, int slot, int type, int spare, int actions,
                            int32_t health, int announce) {
    (void)spare;
    if (!SlotFromHost(slot) || !IsValidMonsterType(type)) return;
    // A slot that is taken loses its old occupant, squares and file first.
    RemoveCombatant(slot);
    Combatant& c = g_combatants[slot];
    c = Combatant{};
    c.health = c.maxHealth = health;
    c.actionsPerTurn = static_cast<uint8_t>(actions);
    c.monsterType = static_cast<int16_t>(type);
    c.playerIndex = -1;
    c.name = g_monsterTable[type].name;
    // Counted before the file is loaded, so a monster whose picture fails still appears in the
    // summary.
    ++g_foeCounts[type];
    LoadCanFile(g_monsterTable[type].canFile, slot);
    // A monster whose file failed stays absent.
    if (g_combatantPresent[slot]) PlaceCombatant(x, y, facing, slot);
    if (announce == 2) {
        char text[120];
        std::snprintf(text, sizeof text, "A %s is spawned and joins the fray!",
                      g_monsterTable[type].name);
        ShowGameMessage(text, 255);
    } else if (announce != 0) {
        ShowFoeSummary();
    }
}

// Unlike a monster, a joining player does not push out the occupant of a taken slot; the message
// is reported and dropped.
void AddPlayerCombatant(int playerIndex, int slot, int x, int y, int facing) {
    if (!SlotFromHost(slot) || playerIndex < 0 ||
        playerIndex >= static_cast<int>(g_userTable.size()))
        return;
    if (g_combatantPresent[slot]) {
        ShowGameMessage("Got Add Player for slot allready in use.", 255);
        return;
    }
    Combatant& c = g_combatants[slot];
    c = Combatant{};
    c.monsterType = -1;
    c.playerIndex = static_cast<int16_t>(playerIndex);
    c.name = g_userTable[playerIndex].name;
    LoadCanFile(ClassAnimFileName(g_userTable[playerIndex].charClass), slot);
    if (g_combatantPresent[slot]) PlaceCombatant(x, y, facing, slot);
}

// ---- Host messages -----------------------------------------------------------------------------

void HandleBatReward(const uint8_t* p, int /*length*/) {
    // The value at offset 5 is passed first and the one at offset 1 second. The award is queued,
    // so it waits behind events already in line.
    QueueAwardExperience(ReadU32LE(p + 5), ReadU32LE(p + 1));
}

void HandleBatStart(const uint8_t* p, int /*length*/) {
    const int ownSlot = ReadI16LE(p + 5);
    if (!SlotFromHost(ownSlot) || !InGrid(p[2], p[3])) {
        // A start the client cannot draw frees the dungeon all the same.
        g_battleRequested = 0;
        return;
    }
    if (g_currentScreen == SCR_MAP_VIEWER) ShutMapViewer();
    // Everything BeginBattle and the later messages build on is reset or filled here: foe counts,
    // parameters, turn state and the event queue. Events left from an earlier battle would
    // otherwise act on the new slots.
    g_foeCounts.fill(0);
    g_inBattle = 1;
    g_battleRequested = 0;
    g_battleParams.musicFlag = static_cast<int8_t>(p[1]);
    g_battleParams.ownX = p[2];
    g_battleParams.ownY = p[3];
    g_battleParams.ownFacing = p[4];
    g_battleParams.ownSlot = static_cast<int16_t>(ownSlot);
    std::copy(p + 7, p + 43, g_battleBlock.begin());
    if (g_textWindow != nullptr) DeleteTextWindow(g_textWindow);
    g_yourTurn = 0;
    g_actionsUsed = 0;
    g_battleEvents.Reset();
    BeginBattle();
}

void HandleBatSpawn(const uint8_t* p, int /*length*/) {
    const int x = p[1], y = p[2], slot = ReadU16LE(p + 4), type = ReadU16LE(p + 6);
    if (!SlotFromHost(slot) || !IsValidMonsterType(type)) return;
    const MonsterType& m = g_monsterTable[type];
    // Both opposite corners must lie in the grid. A monster 2 wide and 2 high at (x, y) reaches (x
    // + 1, y + 1), and that square is tested too.
    if (!InGrid(x, y) || !InGrid(x + m.width - 1, y + m.height - 1)) return;
    // The value 2 is the one CreateMonsterCombatant announces as a spawn. The demon's animation is
    // queued ahead of the creation, so it is played before the new monster appears.
    if (p[15] == 2) {
        const int demon = FindOcularDemon();
        if (demon >= 0) {
            const Combatant& d = g_combatants[demon];
            QueueActionAnim(d.x, d.y, 7, demon, d.facing);
        }
    }
    QueueCreateMonster(x, y, p[3], slot, type, ReadU16LE(p + 8), p[10],
                       static_cast<int32_t>(ReadU32LE(p + 11)), p[15]);
}

void HandleBatAddPlayer(const uint8_t* p, int /*length*/) {
    const int x = p[1], y = p[2], player = ReadU16LE(p + 4), slot = ReadU16LE(p + 6);
    if (!SlotFromHost(slot) || player >= static_cast<int>(g_userTable.size()) || !InGrid(x, y))
        return;
    // The player is added at once instead of through the event queue.
    AddPlayerCombatant(player, slot, x, y, p[3]);
}

void HandleBatTurn(const uint8_t* p, int /*length*/) {
    // The turn itself waits in the queue, while permission to flee takes effect immediately.
    QueueBeginTurn(p[1]);
    g_mayFlee = p[2];
}

void HandleBatAction(const uint8_t* p, int length) {
    // The second byte selects the decoder; a value without a case is ignored.
    switch (p[1]) {
    case 0: BatMoveAction(p, length); break;
    case 1: DecodeMeleeResult(p, length); break;
    case 4: DecodeMissileResult(p, length); break;
    case 5: DecodeSpellResult(p, length); break;
    }
}

void HandleBatOver(const uint8_t* /*p*/, int /*length*/) {
    // This clears the battle flags but does not leave the battle screen. The message is for a
    // player who is on some other screen at that moment.
    if (g_inBattle && g_currentScreen != SCR_BATTLE && g_currentScreen != SCR_TOWN_MAP)
        ShowGameMessage("The battle is over.", 255);
    g_inBattle = 0;
    g_battleRequested = 0;
}

void HandlePtyVitals(const uint8_t* p, int length) { SetPartyMemberVitals(p, length); }

void BatMoveAction(const uint8_t* p, int length) {
    // The last field is the 16-bit slot at offset 8, hence ten bytes.
    if (length < 10) return;
    if (!IsBattleScreenActive()) {
        if (g_currentScreen != SCR_DUNGEON && g_currentScreen != SCR_EQUIPMENT)
            ShowGameMessage("**BatMoveAction State Invalidation Error #1", 251);
        return;
    }
    const int kind = p[2], x = p[6], y = p[7], slot = ReadI16LE(p + 8);
    int facing = static_cast<int8_t>(p[5]);
    if (!SlotFromHost(slot) || !InGrid(x, y)) return;
    // Kinds 4 and 5 are the right and left turns that PadPress sends with the facing after the
    // turn. One quarter turn is taken back before placing: kind 4 with facing 2 places the figure
    // at 1, kind 5 with facing 2 at 3. The step queued afterwards then follows from there.
    if (kind == 4) facing = facing == 2 ? 1 : facing == 3 ? 2 : facing == 4 ? 3 : 4;
    if (kind == 5) facing = facing == 2 ? 3 : facing == 3 ? 4 : facing == 4 ? 1 : 2;
    QueueMoveCombatant(x, y, facing, slot);
    // Maps a move kind to a step number. The first four kinds are forward, left, right and back,
    // while steps count forward, back, left, right, so kind 1 becomes step 2 and kind 3 becomes
    // step 1.
    static constexpr int kSteps[6] = {0, 2, 3, 1, 5, 4};
    if (kind >= 0 && kind <= 5) {
        QueueCombatantStep(slot, kSteps[kind]);
    } else if (kind == 6 || kind == 7) {
        // The own combatant is not taken off the field by this message. For others the removal is
        // queued last, behind the flight or summoning event.
        if (g_combatantPresent[slot] && !IsOwnCombatant(slot)) {
            if (kind == 6)
                QueueCombatantFlees(slot);
            else
                QueueCombatantSummoned(slot);
            QueueRemoveCombatant(slot);
        }
    } else {
        ShowGameMessage("GOT INVALID MOVEMENT TYPE FROM SERVER!", 255);
    }
}

void DecodeMeleeResult(const uint8_t* p, int length) {
    if (length < 19) return;
    const int attacker = ReadI16LE(p + 2), target = ReadI16LE(p + 4);
    const int ax = p[13], ay = p[14], tx = p[16], ty = p[17];
    if (!ActorFromHost(attacker) || !ActorFromHost(target)) return;
    // Squares are checked only for actors that exist; with an actor of -1 its coordinates have no
    // meaning.
    if ((attacker >= 0 && !InGrid(ax, ay)) || (target >= 0 && !InGrid(tx, ty))) return;
    const int afacing = static_cast<int8_t>(p[15]), tfacing = static_cast<int8_t>(p[18]);
    // The own attack was already started from the battle screen, so the own attacker is not placed
    // again. The moves are queued ahead of the result so that both figures stand where the host
    // has them.
    if (attacker >= 0 && !IsOwnCombatant(attacker)) QueueMoveCombatant(ax, ay, afacing, attacker);
    if (target >= 0) QueueMoveCombatant(tx, ty, tfacing, target);
    HandleMeleeResult(attacker, target, ReadI32LE(p + 6), p[10], p[11], p[12], ax, ay, afacing);
}

void DecodeMissileResult(const uint8_t* p, int length) {
    if (length < 18) return;
    const int attacker = ReadI16LE(p + 2), target = ReadI16LE(p + 4);
    const int ax = p[13], ay = p[14], tx = p[16], ty = p[17];
    // The target square is checked even when the target is nobody, because the missile still has
    // to fly somewhere.
    if (!ActorFromHost(attacker) || !ActorFromHost(target) || !InGrid(tx, ty)) return;
    if (attacker >= 0 && !InGrid(ax, ay)) return;
    const int afacing = static_cast<int8_t>(p[15]);
    if (attacker >= 0 && !IsOwnCombatant(attacker)) QueueMoveCombatant(ax, ay, afacing, attacker);
    HandleMissileResult(attacker, target, ReadI32LE(p + 6), p[10], p[11], p[12], ax, ay, afacing,
                        tx, ty);
}

void DecodeSpellResult(const uint8_t* p, int length) {
    // Twenty bytes cover the 16-bit field at offset 18, which the melee and missile layouts do not
    // have.
    if (length < 20) return;
    const int caster = ReadI16LE(p + 2), target = ReadI16LE(p + 4);
    const int cx = p[13], cy = p[14], tx = p[16], ty = p[17];
    if (!ActorFromHost(caster) || !ActorFromHost(target) || !InGrid(tx, ty)) return;
    if (caster >= 0 && !InGrid(cx, cy)) return;
    const int cfacing = static_cast<int8_t>(p[15]);
    if (caster >= 0 && !IsOwnCombatant(caster)) QueueMoveCombatant(cx, cy, cfacing, caster);
    HandleSpellResult(caster, target, ReadI32LE(p + 6), ReadI16LE(p + 18), p[11], p[12], cx, cy,
                      cfacing, tx, ty);
}

void SetPartyMemberVitals(const uint8_t* p, int /*length*/) {
    if (!g_inParty) return;
    const int32_t health = ReadI32LE(p + 1), essence = ReadI32LE(p + 5);
    const int player = ReadU16LE(p + 9);
    // During a battle the change is queued so that it keeps its place among the animations;
    // elsewhere it is stored directly.
    if (g_currentScreen == SCR_BATTLE) {
        QueueSetPartyMemberStats(player, health, essence);
        return;
    }
    for (int slot = 0; slot < static_cast<int>(g_party.size()); ++slot) {
        // The own slot is passed over because its panel is drawn from g_ownChar, not from g_party.
        if (slot == g_ownPartySlot || g_party[slot].playerIndex != player) continue;
        g_party[slot].health = health;
        g_party[slot].essence = essence;
        if (g_currentScreen == SCR_DUNGEON) DrawDungeonPartySlot(slot, 1);
        return;
    }
}
