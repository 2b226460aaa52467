// What the opcodes do to the own character, the media and texts they show, and the four host
// messages of the scripts.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "common/char_record.h"
#include "common/items.h"
#include "common/screens.h"
#include "common/spells.h"
#include "common/world_state.h"
#include "link/dispatch.h"
#include "link/senders.h"
#include "platform/kit/fg.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/chat_entry.h"
#include "toolkit/ui/game_message.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/party_panel.h"
#include "world/files/game_module.h"
#include "world/files/media_index.h"
#include "world/script/npc_talk.h"
#include "world/script/script.h"

namespace {

// Turns made by a script run the turn triggers, which may turn again: past this depth a turn
// opcode does nothing.
constexpr int kMaxTurnNesting = 8;
// How many TurnTimes calls are running inside one another: each adds 1 before its turns and takes
// it off after them.
int g_turnNesting = 0;

bool FlagInRange(int32_t flag) { return flag >= 0 && flag < kFlagCount; }
bool CounterInRange(int32_t counter) { return counter >= 0 && counter < kCounterCount; }
bool ItemInRange(int item) { return item >= 0 && item < kItemCount; }

// Callers form their sum in 64 bits, where two 32-bit values cannot overflow, and this brings it
// back to the nearest 32-bit value.
int32_t Saturate32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Adding in 64 bits keeps the sum exact until the clamp: 32,760 plus 100 gives 32,860, which is
// stored as 32,767.
void Add16(int16_t& field, int32_t delta) {
    field = static_cast<int16_t>(std::clamp<int64_t>(int64_t{field} + delta, INT16_MIN, INT16_MAX));
}

void Add32(int32_t& field, int32_t delta) { field = Saturate32(int64_t{field} + delta); }

} // namespace

// ---- Flags and counters ----------------------------------------------------------------------

int TestFlag(int32_t flag) { return FlagInRange(flag) && GetCharFlag(g_ownChar, flag) ? 1 : 0; }

// The range check comes first, so a bad number neither touches the record nor sends a message.
// This pair differs from SetFlagAndReport and ClearFlagAndReport only in the message that follows
// the change.
void SetFlagAndAck(int32_t flag) {
    if (!FlagInRange(flag)) return;
    SetCharFlag(g_ownChar, flag, true);
    MVDUFlagAck(static_cast<uint16_t>(flag), 1);
}

void ClearFlagAndAck(int32_t flag) {
    if (!FlagInRange(flag)) return;
    SetCharFlag(g_ownChar, flag, false);
    MVDUFlagAck(static_cast<uint16_t>(flag), 0);
}

void SetFlagAndReport(int32_t flag) {
    if (!FlagInRange(flag)) return;
    SetCharFlag(g_ownChar, flag, true);
    MVDUFlagChange(static_cast<uint32_t>(flag), 1);
}

void ClearFlagAndReport(int32_t flag) {
    if (!FlagInRange(flag)) return;
    SetCharFlag(g_ownChar, flag, false);
    MVDUFlagChange(static_cast<uint32_t>(flag), 0);
}

int GetCounter(int32_t counter) {
    return CounterInRange(counter) ? g_ownChar.counters[counter] : 0;
}

void IncrementCounter(int32_t counter) {
    if (!CounterInRange(counter)) return;
    ++g_ownChar.counters[counter];
    MVDUCounterInc(static_cast<uint16_t>(counter));
}

void DecrementCounter(int32_t counter) {
    if (!CounterInRange(counter)) return;
    --g_ownChar.counters[counter];
    MVDUCounterDec(static_cast<uint16_t>(counter));
}

void SetCounter(int32_t counter, int value) {
    if (!CounterInRange(counter)) return;
    // The record and the message both take the low eight bits of the value: 300 becomes 44 and -1
    // becomes 255.
    g_ownChar.counters[counter] = static_cast<uint8_t>(value);
    MVDUCounterSet(static_cast<uint16_t>(counter), static_cast<uint8_t>(value));
}

// ---- Character queries -----------------------------------------------------------------------

int IsInventoryFull() {
    // Only the slots from kFirstPackSlot on are looked at, so a free slot for worn items does not
    // count as room.
    for (int slot = kFirstPackSlot; slot < kItemSlotCount; ++slot)
        if (ItemSlotPtr(&g_ownChar, slot)->itemId == -1) return 0;
    return 1;
}

int FindItemSlot(int item) {
    // An empty slot holds -1, so without this check a search for item -1 would succeed on the
    // first empty slot.
    if (!ItemInRange(item)) return -1;
    // The search starts at slot 0, so when an item is both worn and in the pack, the worn one is
    // returned.
    for (int slot = 0; slot < kItemSlotCount; ++slot)
        if (ItemSlotPtr(&g_ownChar, slot)->itemId == item) return slot;
    return -1;
}

int HasItem(int item) { return FindItemSlot(item) >= 0 ? 1 : 0; }

int HasEquippedItem(int item) {
    if (!ItemInRange(item)) return 0;
    for (int slot = 0; slot < kFirstPackSlot; ++slot)
        if (ItemSlotPtr(&g_ownChar, slot)->itemId == item) return 1;
    return 0;
}

int ScriptKnowsSpell(int spell) { return KnowsSpell(spell); }

int CountPartyMembers() {
    // The own character is counted here and its slot skipped below, so the result is 1 even when
    // no party slot is taken.
    int n = 1;
    for (int slot = 0; slot < static_cast<int>(g_party.size()); ++slot)
        if (slot != g_ownPartySlot && g_party[static_cast<size_t>(slot)].playerIndex >= 0) ++n;
    return n;
}

int ChangeCharacterStat(int stat, int32_t delta) {
    CharRecord& c = g_ownChar;
    switch (stat) {
    case 0:
        // Saturation matters here: a very large gain that wrapped round would turn negative and
        // read as a death.
        Add32(c.health, delta);
        // Death means below zero: with 5 health, a change of -5 leaves 0 and returns 0, while -6
        // leaves -1 and returns 1. The death return skips the cap, the redraw and the message, so
        // the caller has to act on it.
        if (c.health < 0) return 1;
        c.health = std::min(c.health, c.maxHealth);
        RedrawOwnPartySlot();
        break;
    case 1:
        Add32(c.maxHealth, delta);
        // A lower maximum pulls the current health down with it; a higher one does not heal.
        c.health = std::min(c.health, c.maxHealth);
        RedrawOwnPartySlot();
        break;
    case 2:
        Add32(c.essence, delta);
        // Essence stops at 0 and at the maximum instead of reporting anything: with 10 of 30, a
        // change of -25 leaves 0 and +25 leaves 30.
        c.essence = std::max(0, std::min(c.essence, c.maxEssence));
        RedrawOwnPartySlot();
        break;
    case 3:
        Add32(c.maxEssence, delta);
        c.essence = std::min(c.essence, c.maxEssence);
        RedrawOwnPartySlot();
        break;
    case 4: Add16(c.strength, delta); break;
    case 5: Add16(c.constitution, delta); break;
    case 6: Add16(c.dexterity, delta); break;
    case 7: Add16(c.wisdom, delta); break;
    case 8: Add16(c.resistance, delta); break;
    // Stats 9 to 14 name the classes in their own order; the record keeps them by class code.
    case 9: Add16(c.classLevels[0], delta); break;
    case 10: Add16(c.classLevels[1], delta); break;
    // From here the two orders part: stat 11 goes to index 3 and 12 to index 2, then 13 to index 5
    // and 14 to index 4.
    case 11: Add16(c.classLevels[3], delta); break;
    case 12: Add16(c.classLevels[2], delta); break;
    case 13: Add16(c.classLevels[5], delta); break;
    case 14: Add16(c.classLevels[4], delta); break;
    case 15: Add32(c.gold, delta); break;
    case 16: Add32(c.experience, delta); break;
    default: return 0;
    }
    // Reached for stats 0 to 16 when the character lives; it passes on the change, not the new
    // value.
    MVDUAttrChange(static_cast<uint8_t>(stat), static_cast<int16_t>(delta));
    return 0;
}

// The sign picks the direction and the size the number of turns: 2 turns right twice, -1 turns
// left once, 0 does nothing.
void TurnTimes(int n) {
    if (g_turnNesting >= kMaxTurnNesting) return;
    ++g_turnNesting;
    // The budget is read again before each turn, because triggers fired by the previous turn draw
    // on the same budget and may have used it up.
    for (int i = 0; i < std::abs(n) && ScriptStepsLeft() > 0; ++i) {
        if (n > 0)
            DungeonTurnRight();
        else
            DungeonTurnLeft();
        RedrawAfterStep();
    }
    --g_turnNesting;
}

// ---- Media and texts -------------------------------------------------------------------------

void ShowModulePicture(int number) {
    // Only the member in party slot 0 passes the picture on; the own screen shows it in either
    // case. The Local functions send nothing.
    if (g_inParty && g_ownPartySlot == 0) MVDUPtyPicture(static_cast<uint16_t>(number));
    ShowModulePictureLocal(number);
}

void ShowModulePictureLocal(int number) {
    if (g_currentScreen != SCR_DUNGEON) return;
    std::array<char, 50> name{};
    if (!PictureNameByNumber(name.data(), number)) return;
    // Set only after the name was found, so an unknown number leaves the view and its palette
    // state alone.
    g_skipNextView = 1;
    g_viewPaletteSet = 0;
    const bool chat = ChatEntryIsOpen();
    if (chat) HideChatEntry();
    // The picture area is cleared on the display before the colours change below; otherwise
    // whatever is still shown there would briefly appear in the new picture's colours.
    fg_setcolor(0);
    fg_rect(233, 527, 6, 280);
    BeginCursorOverlay();
    fg_vbpaste(233, 527, 6, 280, 233, 280);
    EndCursorOverlay();
    std::array<uint8_t, 768> palette{};
    GetPcxPalette(name.data(), palette.data(), g_moduleArchive);
    // The picture supplies colours 51 to 240 only, which are 190 entries of three bytes, from byte
    // 153 up to 723. The rest of the palette stays, including colour 251 used for messages.
    std::copy(palette.begin() + 51 * 3, palette.begin() + 241 * 3, g_workPalette.begin() + 51 * 3);
    ClampPaletteWhite(51, 190, g_workPalette.data());
    fg_setdacs(51, 190, g_workPalette.data() + 51 * 3);
    fg_move(233, 6);
    ShowPcxResource(name.data(), 15, g_moduleArchive);
    // The chat entry comes back after the picture is drawn but before the last paste, and only if
    // it was open at the start.
    if (chat) RestoreChatEntry();
    BeginCursorOverlay();
    fg_vbpaste(233, 527, 6, 280, 233, 280);
    EndCursorOverlay();
}

void PlayModuleSound(int number) {
    // Sent before the name is looked up, so the message goes out even for a number that has no
    // sound here.
    MVDUPtySound(static_cast<uint16_t>(number));
    PlayModuleSoundLocal(number);
}

void PlayModuleSoundLocal(int number) {
    std::array<char, 50> name{};
    if (SoundNameByNumber(name.data(), number)) PlaySoundEffect(name.data(), g_moduleArchive);
}

void PlayModuleMusic(int number) {
    MVDUPtyMusic(static_cast<uint16_t>(number));
    PlayModuleMusicLocal(number);
}

void PlayModuleMusicLocal(int number) {
    std::array<char, 50> name{};
    if (SongNameByNumber(name.data(), number)) PlayMusicFrom(name.data(), g_moduleArchive);
}

void ShowModuleString(uint32_t id) {
    std::array<char, 2000> text{};
    GetModuleString(id, text.data());
    // With the conversation screen up the text belongs in its panel; on any other screen it goes
    // to the game messages, after an empty line that sets it apart.
    if (g_currentScreen == SCR_NPC_TALK) {
        ShowNpcText(text.data());
        return;
    }
    ShowGameMessage("", 251);
    ShowGameMessage(text.data(), 251);
}

void SetNpcNameFromString(uint32_t id) {
    std::array<char, 2000> text{};
    GetModuleString(id, text.data());
    SetNpcName(text.data());
}

void SetNpcChoiceFromString(uint32_t id, int slot) {
    std::array<char, 2000> text{};
    GetModuleString(id, text.data());
    SetNpcChoiceText(text.data(), slot);
}

// ---- Host messages ---------------------------------------------------------------------------

void HandlePtyTrigger(const uint8_t* payload, int /*length*/) {
    ScriptContext context{};
    // The context fills payload bytes 1 to 32. Copying it avoids reading 32-bit fields at an
    // address that need not be aligned for them.
    std::memcpy(&context, payload + 1, sizeof context);
    RunPartyScriptTrigger(context);
}

void HandleResFlagQuery(const uint8_t* payload, int /*length*/) {
    // Byte 1 carries the answer and bytes 2 to 5 a 32-bit number; flag and item replies share this
    // layout and end in the same call.
    OnRemoteScriptReply(ReadU32LE(payload + 2), payload[1]);
}

void HandleResItemQuery(const uint8_t* payload, int /*length*/) {
    OnRemoteScriptReply(ReadU32LE(payload + 2), payload[1]);
}

void HandleFlagChange(const uint8_t* payload, int /*length*/) {
    // Kept unsigned until it is checked, so one comparison also stops numbers that would turn
    // negative as int32_t.
    const uint32_t flag = ReadU32LE(payload + 2);
    // The number comes from the host: only the 7,200 flags of the record exist.
    if (flag >= static_cast<uint32_t>(kFlagCount)) return;
    if (payload[1] != 0)
        SetFlagAndAck(static_cast<int32_t>(flag));
    else
        ClearFlagAndAck(static_cast<int32_t>(flag));
}

void RegisterScriptHostMessages() {
    // The array size is written out, so a further message needs a larger count as well as its
    // entry.
    static constexpr std::array<HostMessageClaim, 4> kClaims{{
        {0x60, HandlePtyTrigger},
        {0x61, HandleResFlagQuery},
        {0x66, HandleFlagChange},
        {0x67, HandleResItemQuery},
    }};
    ClaimHostMessages(kClaims);
}
