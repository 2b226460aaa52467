#include "world/dungeon/char_sheet.h"

#include <cstdio>
#include <string>

#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"

namespace {

constexpr int16_t kCaption = 251, kValue = 255;

} // namespace

std::vector<CaptionField> CharacterSheetFields(const CharRecord& r) {
    const auto pair = [](int a, int b) { return std::to_string(a) + " / " + std::to_string(b); };
    char points[32];
    std::snprintf(points, sizeof points, "%i / 867", r.modulePoints);
    return {
        {235, 43, 38, kCaption, "Name"},
        {395, 43, 38, kCaption, "Slogan"},
        {235, 63, 38, kCaption, "Guild"},
        {395, 63, 58, kCaption, "Birthday"},
        {235, 83, 38, kCaption, "Gold"},
        {395, 83, 38, kCaption, "Exp."},
        {235, 103, 42, kCaption, "Health"},
        {235, 123, 42, kCaption, "M.E."},
        {235, 152, 40, kCaption, "Level"},
        {427, 102, 20, kCaption, "STR"}, // covered by the "Strength" tab
        {393, 102, 54, kCaption, "Strength"},
        {393, 122, 54, kCaption, "Constitution"},
        {393, 142, 54, kCaption, "Dexterity"},
        {393, 162, 54, kCaption, "Wisdom"},
        {393, 182, 54, kCaption, "Resistance"},
        {239, 220, 35, kCaption, "Skills"},
        {275, 200, 46, kCaption, "Warrior"},
        {333, 200, 30, kCaption, "Qustr"},
        {375, 200, 24, kCaption, "Sct."},
        {410, 200, 24, kCaption, "Brig"},
        {445, 200, 30, kCaption, "WarMg"},
        {485, 200, 32, kCaption, "Mystic"},
        {235, 250, 115, kCaption, "Current Module Points:"},
        {283, 43, 100, kValue, RecordText(r.name)},
        {443, 43, 74, kValue, RecordText(r.slogan)},
        {283, 63, 100, kValue, RecordText(r.guild)},
        {463, 63, 54, kValue, FormatBirthday(r)},
        {283, 83, 100, kValue, std::to_string(r.gold)},
        {443, 83, 74, kValue, std::to_string(r.experience)},
        {287, 103, 70, kValue, pair(r.health, r.maxHealth)},
        {287, 123, 70, kValue, pair(r.essence, r.maxEssence)},
        {285, 152, 55, kValue, std::to_string(r.level)},
        {457, 102, 60, kValue, FormatAttribute(r.strength, r.strengthBonus)},
        {457, 122, 60, kValue, FormatAttribute(r.constitution, r.constitutionBonus)},
        {457, 142, 60, kValue, FormatAttribute(r.dexterity, r.dexterityBonus)},
        {457, 162, 60, kValue, FormatAttribute(r.wisdom, r.wisdomBonus)},
        {457, 182, 60, kValue, FormatAttribute(r.resistance, r.resistanceBonus)},
        {235, 180, 148, kValue, FormatIdentity(r)},
        {289, 220, 20, kValue, std::to_string(r.classLevels[0])},
        {339, 220, 20, kValue, std::to_string(r.classLevels[1])},
        {377, 220, 20, kValue, std::to_string(r.classLevels[2])},
        {412, 220, 20, kValue, std::to_string(r.classLevels[3])},
        {455, 220, 20, kValue, std::to_string(r.classLevels[4])},
        {491, 220, 20, kValue, std::to_string(r.classLevels[5])},
        {365, 250, 45, kValue, points},
    };
}

void ShowCharacterSheet(const CharRecord& record, int copy) {
    DrawCaptionFields(CharacterSheetFields(record));
    g_captionColour = kValue;
    if (!copy) return;
    BeginCursorOverlay();
    fg_vbpaste(233, 527, 6, 280, 233, 280);
    EndCursorOverlay();
}
