// The character card and sheet: the texts of their fields, the portrait choice, the class
// colours, the caption tab's pixels and the sheet's copy to the display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/char_record.h"
#include "platform/headless/headless.h"
#include "platform/kit/display.h"
#include "platform/kit/fg.h"
#include "town/chars/char_card.h"
#include "world/dungeon/char_sheet.h"

namespace {

CharRecord SampleRecord() {
    CharRecord r{};
    std::memcpy(r.name, "Arandel", 7);
    std::memcpy(r.slogan, "ABCDEFGHIJKLMNOPQRST", 16); // no NUL in the field
    std::memcpy(r.guild, "Wanderers", 9);
    r.birthMonth = 3;
    r.birthDay = 12;
    r.birthYear = 1998;
    r.gold = 123456;
    r.experience = 7;
    r.gender = 1;
    r.race = 1;
    r.charClass = 5;
    r.level = 9;
    r.strength = 12;
    r.strengthBonus = 0;
    r.constitution = 12;
    r.constitutionBonus = -3;
    r.dexterity = 14;
    r.dexterityBonus = -2;
    r.wisdom = 10;
    r.wisdomBonus = 2;
    r.resistance = 8;
    r.resistanceBonus = 11;
    r.health = 20;
    r.maxHealth = 31;
    r.essence = 0;
    r.maxEssence = 15;
    r.classLevels[4] = 3;
    r.classLevels[5] = 9;
    r.modulePoints = 12;
    return r;
}

std::string TextAt(const std::vector<CaptionField>& fields, int x, int y) {
    for (const CaptionField& f : fields)
        if (f.x == x && f.y == y) return f.text;
    return "<no field>";
}

TEST(CharacterCard, FieldTexts) {
    const CharRecord r = SampleRecord();
    const auto card = CharacterCardFields(r);
    const auto sheet = CharacterSheetFields(r);
    const auto battleSheet = BattleSheetFields(r);
    struct Case {
        const std::vector<CaptionField>* fields;
        int x, y;
        const char* text;
    };
    const Case cases[] = {
        {&card, 51, 18, "Arandel"},
        {&card, 211, 18, "ABCDEFGHIJKLMNOP"}, // 16 bytes and no more
        {&card, 231, 38, "3/12/1998"},
        {&card, 51, 58, "123456"},
        {&card, 55, 78, "20 / 31"},
        {&card, 55, 98, "0 / 15"},
        {&card, 225, 77, "12 (+0)"},
        {&card, 225, 97, "12 (-3)"},
        {&card, 225, 137, "10 (+2)"}, // WIS above RES on the card
        {&card, 225, 157, "8 (+11)"},
        {&card, 3, 155, "Female Elf Mystic"},
        {&card, 229, 195, "3"},
        {&card, 279, 195, "9"},
        {&card, 101, 175, "Qustr"},
        {&sheet, 443, 43, "ABCDEFGHIJKLMNOP"},
        {&sheet, 457, 142, "14 (-2)"},
        {&sheet, 463, 63, "3/12/1998"},
        {&sheet, 365, 250, "12 / 867"},
        {&sheet, 235, 180, "Female Elf Mystic"},
        {&sheet, 235, 250, "Current Module Points:"},
        // The battle's sheet: the same, 222 pixels left and 15 up, without the module points.
        {&battleSheet, 221, 28, "ABCDEFGHIJKLMNOP"},
        {&battleSheet, 235, 127, "14 (-2)"},
        {&battleSheet, 13, 165, "Female Elf Mystic"},
        {&battleSheet, 269, 205, "9"},
        {&battleSheet, 143, 235, "<no field>"},
        {&battleSheet, 13, 235, "<no field>"},
        {&battleSheet, 205, 87, "<no field>"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextAt(*c.fields, c.x, c.y), c.text) << c.x << "," << c.y;

    // Captions come first in 251, then the values in 255.
    for (const auto* fields : {&card, &sheet}) {
        bool values = false;
        for (const CaptionField& f : *fields) {
            if (f.colour == 255) values = true;
            EXPECT_EQ(f.colour, values ? 255 : 251) << f.text;
        }
    }
    // "STR" is drawn first and then covered by the "Strength" tab.
    EXPECT_EQ(sheet[9].text, "STR");
    EXPECT_EQ(sheet[10].text, "Strength");
}

TEST(CharacterCard, CodesOutsideTheTablesShowNoName) {
    CharRecord r = SampleRecord();
    r.gender = 0;
    r.race = 7;
    r.charClass = 200;
    EXPECT_EQ(FormatIdentity(r), "Male  ");
    r.race = 5;
    r.charClass = 4;
    EXPECT_EQ(FormatIdentity(r), "Male Half-Orc War Mage");
}

TEST(CharacterCard, PortraitsMembershipAndNameColours) {
    struct Portrait {
        int number;
        bool female;
        const char* picture;
    };
    const Portrait portraits[] = {
        {0, true, "FWAR4.PCX"},    {5, true, "FORC1.PCX"},    {6, true, "FWAR2.PCX"},
        {-1, true, "FWAR2.PCX"},   {0, false, "CZAR1.PCX"},   {7, false, "WIZ1.PCX"},
        {8, false, "VIZIER1.PCX"}, {9, false, "VIZIER1.PCX"}, {255, false, "VIZIER1.PCX"},
    };
    for (const Portrait& p : portraits)
        EXPECT_STREQ(PortraitPicture(p.number, p.female), p.picture) << p.number << p.female;

    EXPECT_EQ(MembershipLine(0), nullptr);
    EXPECT_STREQ(MembershipLine(1), "Charter Member");
    EXPECT_STREQ(MembershipLine(2), "Morvandel Staff");
    EXPECT_EQ(MembershipLine(3), nullptr);

    const std::pair<int, int> colours[] = {{0, 249},  {4, 245},   {5, 244}, {6, 255},
                                           {-1, 255}, {100, 251}, {99, 255}};
    for (const auto& [cls, colour] : colours) EXPECT_EQ(GetNameColor(cls), colour) << cls;
}

TEST(CharacterCard, CaptionTabFrame) {
    headless::Install();
    kit::ResetKit();
    // A buffer of a colour the tab does not use, so that its black outline shows.
    constexpr int kGround = 77;
    fg_setcolor(kGround);
    fg_fillpage();
    g_captionColour = 251;
    DrawCaptionTab(100, 50, 40, "");
    struct Pixel {
        int x, y, colour;
    };
    const Pixel pixels[] = {
        {99, 36, 0},        {147, 51, 0},       // outline corners
        {99, 45, 0},        {147, 45, 0},       // outline sides
        {120, 36, 0},       {120, 51, 0},       // outline top and bottom
        {100, 40, 253},     {101, 45, 253},     // left rings
        {120, 37, 253},     {120, 38, 253},     // top rings
        {146, 45, 254},     {145, 45, 254},     // right rings
        {120, 50, 254},     {120, 49, 254},     // bottom rings
        {102, 39, 252},     {144, 48, 252},     // face corners
        {98, 40, kGround},  {148, 40, kGround}, // outside untouched
        {120, 35, kGround}, {120, 52, kGround},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(fg_getpixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(CharacterSheet, CopyOnlyWhenAsked) {
    headless::Install();
    kit::ResetKit();
    const CharRecord r = SampleRecord();
    const uint32_t before = kit::ShownFrame().presents;
    ShowCharacterSheet(r, 0);
    EXPECT_EQ(kit::ShownFrame().presents, before);
    EXPECT_EQ(g_captionColour, 255);
    EXPECT_EQ(fg_getpixel(235 + 2, 43 - 5), 252); // the first tab's face is in the buffer
    EXPECT_EQ(kit::ShownFrame().pixels[(43 - 5) * 640 + 237], 0);

    ShowCharacterSheet(r, 1);
    EXPECT_EQ(kit::ShownFrame().pixels[(43 - 5) * 640 + 237], 252);
    EXPECT_EQ(kit::ShownFrame().pixels[300 * 640 + 237], 0); // below the view area
}

} // namespace
