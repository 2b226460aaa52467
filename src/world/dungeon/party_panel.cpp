/*
 * Draws the column of party slots at the right of the dungeon screen and keeps the slot table's
 * empty state. Each slot is painted over a restored background, then pasted to the window if flush
 * is set. The player's own slot is drawn from g_ownChar, whatever its table entry holds; for the
 * others the vitals come from g_party and the name and class from g_userTable. A playerIndex of -1
 * marks a free slot.
 */
#include "world/dungeon/party_panel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/char_record.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_card.h"

namespace {

void Line(int x1, int y1, int x2, int y2) {
    fg_move(x1, y1);
    fg_draw(x2, y2);
}

// One bar: the sunken track x 536..632 over top..top+8, and the fill inside it.
void DrawBar(int top, int value, int maximum, int fill, int edge) {
    fg_setcolor(252);
    fg_rect(536, 632, top, top + 8);
    fg_setcolor(253);
    Line(535, top, 632, top);
    Line(535, top, 535, top + 8);
    fg_setcolor(0);
    Line(536, top + 8, 633, top + 8);
    Line(633, top, 633, top + 8);
    // The fill starts two pixels inside the track and is at most 91 wide, so it ends at x 629 at
    // the latest.
    const int w = PartyBarWidth(value, maximum);
    fg_setcolor(fill);
    fg_rect(538, 538 + w, top + 2, top + 6);
    fg_setcolor(edge);
    Line(538, top + 2, 538 + w, top + 2);
    Line(538, top + 6, 538 + w, top + 6);
}

} // namespace

int PartyBarWidth(int value, int maximum) {
    // Also keeps the division away from a zero maximum.
    if (value < 1 || maximum < 1) return 0;
    // Rounded down: 45 of 60 gives 4095 / 60 = 68. The product is 64-bit because value * 91 would
    // overflow an int from about 23.6 million, and a value above its maximum is held at 91.
    return static_cast<int>(std::min<int64_t>(int64_t{value} * 91 / maximum, 91));
}

void ClearPartySlot(int slot) {
    if (slot < 0 || slot >= static_cast<int>(g_party.size())) return;
    g_party[static_cast<size_t>(slot)] = PartySlot{0, 0, 0, 0, -1};
}

void ClearParty() {
    g_inParty = 0;
    g_ownPartySlot = 0;
    for (int slot = 0; slot < static_cast<int>(g_party.size()); ++slot) ClearPartySlot(slot);
}

int CountPartySlotsBeforeGap() {
    int n = 0;
    // The own slot counts as taken without a look at its entry, which may hold no index. With the
    // own slot 1, slots 0 and 2 taken and slot 3 free, the result is 3.
    while (n < static_cast<int>(g_party.size()) &&
           (n == g_ownPartySlot || g_party[static_cast<size_t>(n)].playerIndex >= 0))
        ++n;
    return n;
}

void DrawDungeonPartySlot(int slot, int flush) {
    if (slot < 0 || slot >= static_cast<int>(g_party.size())) return;
    const int top = 48 * slot + 5;
    // Done for an empty slot too, which wipes out whoever was drawn there before.
    RestoreScreenBox(533, 638, top - 1, top + 46);
    // One byte longer than the 16 copied and zeroed, so strlen finds an end even in a name that
    // fills its field.
    std::array<char, 17> name{};
    int colour = 255, health = 0, maxHealth = 0, essence = 0, maxEssence = 0;
    bool filled = true;
    if (slot == g_ownPartySlot) {
        std::memcpy(name.data(), g_ownChar.name, 16);
        colour = GetNameColor(g_ownChar.charClass);
        health = g_ownChar.health;
        maxHealth = g_ownChar.maxHealth;
        essence = g_ownChar.essence;
        maxEssence = g_ownChar.maxEssence;
    } else {
        const PartySlot& s = g_party[static_cast<size_t>(slot)];
        filled = s.playerIndex >= 0 && s.playerIndex < static_cast<int>(g_userTable.size());
        if (filled) {
            const PlayerRow& row = g_userTable[static_cast<size_t>(s.playerIndex)];
            std::memcpy(name.data(), row.name, 16);
            colour = GetNameColor(row.charClass);
            health = s.health;
            maxHealth = s.maxHealth;
            essence = s.essence;
            maxEssence = s.maxEssence;
        }
    }
    if (filled) {
        const int n = static_cast<int>(std::strlen(name.data()));
        // The name is printed in colour 0 one pixel right and down, then again on top in the class
        // colour, which gives it a shadow.
        fg_setcolor(0);
        fg_move(539, top + 18);
        WinPrintText(g_fontSmall, name.data(), n);
        fg_setcolor(colour);
        fg_move(538, top + 17);
        WinPrintText(g_fontSmall, name.data(), n);
        DrawBar(top + 21, health, maxHealth, 244, 243);
        DrawBar(top + 33, essence, maxEssence, 245, 242);
    }
    if (flush) {
        BeginCursorOverlay();
        fg_vbpaste(533, 637, top, top + 46, 533, top + 46);
        EndCursorOverlay();
    }
}

void DrawDungeonPartyPanel(int flush) {
    for (int slot = 0; slot < static_cast<int>(g_party.size()); ++slot)
        DrawDungeonPartySlot(slot, flush);
}

void RedrawOwnPartySlot() {
    // Outside a party the player is shown in slot 0.
    if (g_currentScreen == SCR_DUNGEON) DrawDungeonPartySlot(g_inParty ? g_ownPartySlot : 0, 1);
}
