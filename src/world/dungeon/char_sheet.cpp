/*
 * Builds the character sheet as a flat list of positioned, coloured texts and paints it over the
 * dungeon's view. One private builder holds the whole layout; the dungeon and the battle call it
 * with an offset and a switch for the extras, so a coordinate changed there moves in both.
 * Building the list draws nothing: ShowCharacterSheet hands it to DrawCaptionFields and then, if
 * asked, copies the view area to the display.
 */
#include "world/dungeon/char_sheet.h"

#include <cstdio>
#include <string>

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"

namespace {

constexpr int16_t kCaption = 251, kValue = 255;

// The sheet's fields at the dungeon's places moved by (dx, dy); the dungeon's sheet also has the
// module points and a tab under the strength's.
std::vector<CaptionField> SheetFields(const CharRecord& r, int dx, int dy, bool dungeon) {
    const auto pair = [](int a, int b) { return std::to_string(a) + " / " + std::to_string(b); };
    std::vector<CaptionField> f;
    const auto add = [&](int x, int y, int width, int16_t colour, std::string text) {
        f.push_back({static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy),
                     static_cast<int16_t>(width), colour, std::move(text)});
    };
    add(235, 43, 38, kCaption, "Name");
    add(395, 43, 38, kCaption, "Slogan");
    add(235, 63, 38, kCaption, "Guild");
    add(395, 63, 58, kCaption, "Birthday");
    add(235, 83, 38, kCaption, "Gold");
    add(395, 83, 38, kCaption, "Exp.");
    add(235, 103, 42, kCaption, "Health");
    add(235, 123, 42, kCaption, "M.E.");
    add(235, 152, 40, kCaption, "Level");
    // The list is drawn in order, so this box at x 427..447 has to come before the next one, which
    // spans x 393..447 in the same row and paints over it.
    if (dungeon) add(427, 102, 20, kCaption, "STR"); // covered by the "Strength" tab
    add(393, 102, 54, kCaption, "Strength");
    add(393, 122, 54, kCaption, "Constitution");
    add(393, 142, 54, kCaption, "Dexterity");
    add(393, 162, 54, kCaption, "Wisdom");
    add(393, 182, 54, kCaption, "Resistance");
    add(239, 220, 35, kCaption, "Skills");
    add(275, 200, 46, kCaption, "Warrior");
    add(333, 200, 30, kCaption, "Qustr");
    add(375, 200, 24, kCaption, "Sct.");
    add(410, 200, 24, kCaption, "Brig");
    add(445, 200, 30, kCaption, "WarMg");
    add(485, 200, 32, kCaption, "Mystic");
    if (dungeon) add(235, 250, 115, kCaption, "Current Module Points:");
    add(283, 43, 100, kValue, RecordText(r.name));
    add(443, 43, 74, kValue, RecordText(r.slogan));
    add(283, 63, 100, kValue, RecordText(r.guild));
    add(463, 63, 54, kValue, FormatBirthday(r));
    add(283, 83, 100, kValue, std::to_string(r.gold));
    add(443, 83, 74, kValue, std::to_string(r.experience));
    add(287, 103, 70, kValue, pair(r.health, r.maxHealth));
    add(287, 123, 70, kValue, pair(r.essence, r.maxEssence));
    add(285, 152, 55, kValue, std::to_string(r.level));
    add(457, 102, 60, kValue, FormatAttribute(r.strength, r.strengthBonus));
    add(457, 122, 60, kValue, FormatAttribute(r.constitution, r.constitutionBonus));
    add(457, 142, 60, kValue, FormatAttribute(r.dexterity, r.dexterityBonus));
    add(457, 162, 60, kValue, FormatAttribute(r.wisdom, r.wisdomBonus));
    add(457, 182, 60, kValue, FormatAttribute(r.resistance, r.resistanceBonus));
    add(235, 180, 148, kValue, FormatIdentity(r));
    // One x for each entry of classLevels, in the order of the six class captions at y 200; the
    // index is the only link between them, so the two must be changed together.
    constexpr int kLevelX[6] = {289, 339, 377, 412, 455, 491};
    for (int i = 0; i < 6; ++i) add(kLevelX[i], 220, 20, kValue, std::to_string(r.classLevels[i]));
    if (dungeon) {
        // An int takes at most 11 characters and the rest 6, so with the terminator 18 of the 32
        // bytes are enough.
        char points[32];
        std::snprintf(points, sizeof points, "%i / 867", r.modulePoints);
        add(365, 250, 45, kValue, points);
    }
    return f;
}

} // namespace

std::vector<CaptionField> CharacterSheetFields(const CharRecord& record) {
    return SheetFields(record, 0, 0, true);
}

std::vector<CaptionField> BattleSheetFields(const CharRecord& record) {
    // The "Name" caption, for example, moves from (235, 43) to (13, 28).
    return SheetFields(record, -222, -15, false);
}

void ShowCharacterSheet(const CharRecord& record, int copy) {
    DrawCaptionFields(CharacterSheetFields(record));
    g_captionColour = kValue;
    if (!copy) return;
    BeginCursorOverlay();
    // The last two arguments are the lower-left corner of the target, hence the bottom row 280 and
    // not 6: the area lands where it was drawn.
    fg_vbpaste(233, 527, 6, 280, 233, 280);
    EndCursorOverlay();
}
