/*
 * Draws the character sheet and its portrait, with palette colours 51 to 240 set aside for the
 * picture. A record is first turned into a flat list of positioned texts, and one loop then draws
 * each as a bevelled tab, so layout and drawing stay apart. The text colour reaches the tab
 * through the global g_captionColour, and the portrait's colours reach the display through
 * g_workPalette. A full screen must load its background palette before the portrait's, because the
 * portrait replaces only its own range.
 */
#include "town/chars/char_card.h"

#include <algorithm>
#include <cstring>

#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_select.h"

// Read by DrawCaptionTab for its text and overwritten by DrawCaptionFields for each field. After a
// character card it stays at 255, the colour of the last value, so set it before drawing a single
// tab directly.
int16_t g_captionColour = 251;

namespace {

constexpr int kCaption = 251, kValue = 255;

} // namespace

// The tab reaches past the width given: with x 3 and w 38 the black outline spans 2 to 48, which
// is why the matching value tab can start at x 51, outline at 50. It extends from y - 14 to y + 1,
// so rows 20 pixels apart do not touch.
void DrawCaptionTab(int16_t x, int16_t y, int16_t w, const char* text) {
    fg_setcolor(0);
    fg_box(x - 1, x + w + 7, y - 14, y + 1);
    // Two rings, light on the left and top, shadow on the right and bottom.
    for (int ring = 0; ring < 2; ++ring) {
        const int l = x + ring, r = x + w + 6 - ring, t = y - 13 + ring, b = y - ring;
        fg_setcolor(253);
        fg_move(l, b);
        fg_draw(l, t);
        fg_draw(r, t);
        fg_setcolor(254);
        fg_draw(r, b);
        fg_draw(l, b);
    }
    fg_setcolor(252);
    fg_rect(x + 2, x + w + 4, y - 11, y - 2);
    // The black copy, one pixel right and down, goes first so that the coloured text lies over its
    // shadow.
    PrintSmallText(x + 4, y, 0, text);
    PrintSmallText(x + 3, y - 1, g_captionColour, text);
}

// Classes 0 to 5 count down from 249 to 244; any unknown class gets 255, the colour of the card's
// values.
int GetNameColor(int charClass) {
    switch (charClass) {
    case 0: return 249;
    case 1: return 248;
    case 2: return 247;
    case 3: return 246;
    case 4: return 245;
    case 5: return 244;
    case 100: return 251;
    default: return 255;
    }
}

// A negative bonus brings its own minus sign from to_string: 12 and 3 give "12 (+3)", 12 and -2
// give "12 (-2)".
std::string FormatAttribute(int base, int bonus) {
    return std::to_string(base) + (bonus >= 0 ? " (+" : " (") + std::to_string(bonus) + ")";
}

std::string FormatBirthday(const CharRecord& r) {
    return std::to_string(r.birthMonth) + "/" + std::to_string(r.birthDay) + "/" +
           std::to_string(r.birthYear);
}

// The length is bounded by the field, so a text filling all 16 bytes needs no terminator.
std::string RecordText(const char (&field)[16]) { return {field, strnlen(field, sizeof field)}; }

std::string FormatIdentity(const CharRecord& r) {
    return std::string(r.gender ? "Female" : "Male") + " " + RaceName(r.race) + " " +
           ClassName(r.charClass);
}

std::vector<CaptionField> CharacterCardFields(const CharRecord& r) {
    const auto pair = [](int a, int b) { return std::to_string(a) + " / " + std::to_string(b); };
    std::vector<CaptionField> f = {
        {3, 18, 38, kCaption, "Name"},      {163, 18, 38, kCaption, "Slogan"},
        {3, 38, 38, kCaption, "Guild"},     {163, 38, 58, kCaption, "Birthday"},
        {3, 58, 38, kCaption, "Gold"},      {163, 58, 38, kCaption, "Exp."},
        {3, 78, 42, kCaption, "Health"},    {3, 98, 42, kCaption, "M.E."},
        {80, 127, 40, kCaption, "Level"},   {195, 77, 20, kCaption, "STR"},
        {195, 97, 20, kCaption, "CON"},     {195, 117, 20, kCaption, "DEX"},
        {195, 137, 20, kCaption, "WIS"},    {195, 157, 20, kCaption, "RES"},
        {7, 195, 35, kCaption, "Skills"},   {43, 175, 46, kCaption, "Warrior"},
        {101, 175, 30, kCaption, "Qustr"},  {145, 175, 24, kCaption, "Sct."},
        {183, 175, 24, kCaption, "Brig"},   {219, 175, 40, kCaption, "WarMg"},
        {271, 175, 39, kCaption, "Mystic"},
    };
    // Each value's x and width are fitted by hand to its caption above, so moving or widening one
    // means changing both. The skill levels sit one row below their captions, in the order of
    // classLevels.
    const std::vector<CaptionField> values = {
        {51, 18, 100, kValue, RecordText(r.name)},
        {211, 18, 100, kValue, RecordText(r.slogan)},
        {51, 38, 100, kValue, RecordText(r.guild)},
        {231, 38, 80, kValue, FormatBirthday(r)},
        {51, 58, 100, kValue, std::to_string(r.gold)},
        {211, 58, 100, kValue, std::to_string(r.experience)},
        {55, 78, 70, kValue, pair(r.health, r.maxHealth)},
        {55, 98, 70, kValue, pair(r.essence, r.maxEssence)},
        {130, 127, 55, kValue, std::to_string(r.level)},
        {225, 77, 60, kValue, FormatAttribute(r.strength, r.strengthBonus)},
        {225, 97, 60, kValue, FormatAttribute(r.constitution, r.constitutionBonus)},
        {225, 117, 60, kValue, FormatAttribute(r.dexterity, r.dexterityBonus)},
        {225, 137, 60, kValue, FormatAttribute(r.wisdom, r.wisdomBonus)},
        {225, 157, 60, kValue, FormatAttribute(r.resistance, r.resistanceBonus)},
        {3, 155, 155, kValue, FormatIdentity(r)},
        {57, 195, 20, kValue, std::to_string(r.classLevels[0])},
        {107, 195, 20, kValue, std::to_string(r.classLevels[1])},
        {147, 195, 20, kValue, std::to_string(r.classLevels[2])},
        {185, 195, 20, kValue, std::to_string(r.classLevels[3])},
        {229, 195, 20, kValue, std::to_string(r.classLevels[4])},
        {279, 195, 20, kValue, std::to_string(r.classLevels[5])},
    };
    f.insert(f.end(), values.begin(), values.end());
    return f;
}

void DrawCaptionFields(const std::vector<CaptionField>& fields) {
    for (const CaptionField& field : fields) {
        g_captionColour = field.colour;
        DrawCaptionTab(field.x, field.y, field.width, field.text.c_str());
    }
}

void DrawCharacterCard(const CharRecord& record) { DrawCaptionFields(CharacterCardFields(record)); }

// An index outside the chosen list, negative ones included, falls back to a fixed picture, so the
// result is never null.
const char* PortraitPicture(int portrait, bool female) {
    static constexpr const char* kFemale[] = {"FWAR4.PCX", "FWAR3.PCX",   "FELF1.PCX",
                                              "FWAR2.PCX", "FHUMAN1.PCX", "FORC1.PCX"};
    static constexpr const char* kMale[] = {"CZAR1.PCX",  "HAFORC1.PCX", "MSPEC1.PCX",  "MWAR1.PCX",
                                            "THIEF1.PCX", "MYSTIC2.PCX", "MALELF1.PCX", "WIZ1.PCX"};
    if (female)
        return portrait >= 0 && portrait < static_cast<int>(std::size(kFemale)) ? kFemale[portrait]
                                                                                : "FWAR2.PCX";
    return portrait >= 0 && portrait < static_cast<int>(std::size(kMale)) ? kMale[portrait]
                                                                          : "VIZIER1.PCX";
}

const char* MembershipLine(int memberKind) {
    switch (memberKind) {
    case 1: return "Charter Member";
    case 2: return "Morvandel Staff";
    default: return nullptr;
    }
}

void DrawCharacterPortrait(int portrait, int female, int memberKind) {
    const char* picture = PortraitPicture(portrait, female != 0);
    std::array<uint8_t, 768> palette{};
    GetPcxPalette(picture, palette.data(), g_portraitArchive);
    // Copies 190 colours of three bytes each, 51 to 240, leaving the interface colours from 244 up
    // untouched. This changes only g_workPalette; the display's colours are set elsewhere.
    std::copy(palette.begin() + 51 * 3, palette.begin() + 241 * 3, g_workPalette.begin() + 51 * 3);
    ClampPaletteWhite(51, 190, g_workPalette.data());
    fg_move(340, 6);
    ShowPcxResource(picture, 3, g_portraitArchive);
    DrawBevelBox(339, 635, 5, 281, 253, 252, 254);
    if (const char* line = MembershipLine(memberKind)) PrintSmallText(344, 20, 251, line);
}

// The blanked frame is pasted first, so the old picture is not seen in the new colours. The
// portrait must be drawn before fg_setdacs, since drawing it is what fills g_workPalette.
void RedrawCharacterPortrait() {
    fg_setcolor(0);
    fg_rect(341, 633, 7, 279);
    PasteToDisplay(339, 635, 5, 281);
    DrawCharacterPortrait(g_ownChar.portrait, g_ownChar.gender, g_ownChar.memberKind);
    fg_setdacs(51, 190, g_workPalette.data() + 51 * 3);
    PasteToDisplay(339, 635, 5, 281);
}

void DrawBodyPicker() {
    fg_justify(0, -1);
    PrintSmallText(490, 314, 251, "Body");
    fg_justify(-1, -1);
    fg_move(355, 291);
    ShowPcxResource("ARROW.PCX", 3, g_gen2Archive);
    // A buffer that is already allocated is borrowed and left allocated, though its start is
    // overwritten; only one allocated here is freed.
    const bool ownBlock = g_scratchBuffer == nullptr;
    if (ownBlock) AllocScratchBuffer(kScratchScreenSize);
    // fg_getimage takes the lower-left corner: the arrow drawn from y 291 is 34 rows high, so its
    // bottom row is 324. The copy is then drawn mirrored as the right-hand arrow.
    fg_move(355, 324);
    fg_getimage(g_scratchBuffer, 44, 34);
    fg_move(579, 324);
    fg_revimage(g_scratchBuffer, 44, 34);
    if (ownBlock) FreeScratchBuffer();
}

void DrawStatisticsScreen() {
    // Must precede DrawCharacterPortrait, or the background's palette would replace the portrait's
    // colours in g_workPalette.
    GetPcxPalette("GC.PCX", g_workPalette.data(), g_gen2Archive);
    ShowPcxResource("GC.PCX", 9, g_gen2Archive);
    DrawCharacterCard(g_ownChar);
    DrawCharacterPortrait(g_ownChar.portrait, g_ownChar.gender, g_ownChar.memberKind);
    DrawBodyPicker();
    InstallUiColors();
    fg_setcolor(252);
    fg_rect(135, 195, 207, 242);
    DrawBevelBox(135, 195, 207, 242, 253, 252, 254);
    fg_justify(0, -1);
    PrintSmallText(166, 227, 0, "Exit");
    PrintSmallText(165, 226, 251, "Exit");
    // Restores left justification, which the caption tabs count on when they print from their left
    // edge.
    fg_justify(-1, -1);
}
