// The character-select screen, the portraits of the character card, the body picker's arrow
// and the item pictures with their palette.
#include "assets.h"

#include <cstdio>
#include <string>

namespace assetgen {
namespace {

using namespace scene;

// Colours the character-select screen draws with: its list brackets, the creation lists'
// face, light and shadow, and the white and black of the texts.
constexpr int kSelFace = 90, kSelShadow = 81, kSelLight = 147;

// The three entries are set after ScenePalette, so they hold whatever it put there. Background,
// buttons, axes and flames all take their palette from here, which is what lets one picture's
// colour numbers be copied into another.
void SelectPalette(Image8& img) {
    ScenePalette(img);
    img.SetColour(kSelShadow, 60, 30, 12);
    img.SetColour(kSelFace, 120, 70, 30);
    img.SetColour(kSelLight, 200, 150, 90);
}

// The corner here is the lower-left one, while DrawButton wants the upper-left. The top row is
// therefore y - height + 1.
struct Button {
    const char* picture;
    const char* label;
    int width, height, x, y; // lower-left corner on the screen
};
// CREATE, 101 by 29 at (110, 385), covers columns 110 to 210 and rows 357 to 385 of the
// background.
constexpr Button kButtons[] = {
    {"CCREATE.PCX", "CREATE", 101, 29, 110, 385},
    {"CDELETE.PCX", "DELETE", 103, 28, 110, 457},
    {"CLOGOFF.PCX", "LOG OFF", 114, 31, 429, 388},
    {"CSELECT.PCX", "SELECT", 107, 30, 428, 458},
};

// Draws one button with its upper-left corner at (left, top). The far edges are inclusive, hence
// the - 1: a width of 101 from column 0 ends at 100, so the two halves of a button sheet meet
// without overlapping.
void DrawButton(Image8& img, int left, int top, const Button& b, bool lit) {
    const int right = left + b.width - 1, bottom = top + b.height - 1;
    img.Fill(left, top, right, bottom, static_cast<uint8_t>(lit ? kGold + 6 : kSelFace));
    img.Frame(left, top, right, bottom, static_cast<uint8_t>(lit ? 255 : kSelLight));
    img.Frame(left + 1, top + 1, right - 1, bottom - 1, static_cast<uint8_t>(kSelShadow));
    // A letter at scale 2 advances 12 pixels and stands 14 high. "CREATE" is 6 * 12 = 72 wide, so
    // on its 101 by 29 button it starts (101 - 72) / 2 = 14 columns in and (29 - 14) / 2 = 7 rows
    // down.
    const int textWidth = static_cast<int>(std::string(b.label).size()) * 12;
    img.Text(left + (b.width - textWidth) / 2, top + (b.height - 14) / 2, b.label, 2,
             static_cast<uint8_t>(lit ? 0 : 255));
}

// Paints the background first and keeps it until the end, because the flame frames are cut out of
// it. Anything meant to show behind the right flame has to be on bg before that loop runs.
void AddSelectScreen(ArchiveBuilder& gen2) {
    Image8 bg(640, 480);
    SelectPalette(bg);
    bg.VerticalGradient(0, 479, kShadow, kShadow + 15);
    bg.Texture(0, 340, 639, 479, kStone + 2, 5, 77);
    bg.Fill(200, 100, 439, 345, static_cast<uint8_t>(kShadow + 1));
    bg.Frame(200, 100, 439, 345, static_cast<uint8_t>(kGold + 8));
    bg.Fill(222, 115, 417, 332, 0);
    bg.Text(196, 40, "MORVANDEL", 5, static_cast<uint8_t>(kGold + 14));
    // Two braziers under the flames, mirror images of each other like the flames above them.
    bg.Fill(139, 200, 189, 230, static_cast<uint8_t>(kStone + 8));
    // Mirroring maps column x to 639 - x, so 139..189 becomes 450..500. The top row, 200, is also
    // the bottom row of the flame frames and is copied into them.
    bg.Fill(450, 200, 500, 230, static_cast<uint8_t>(kStone + 8));
    for (const Button& b : kButtons) DrawButton(bg, b.x, b.y - b.height + 1, b, false);
    gen2.AddPcx("SELPALMS.PCX", WritePcx(bg));

    // Each button's sheet is twice its width: the plain state on the left, the lit one on the
    // right. For CREATE that is 202 by 29, with the lit half starting at column 101.
    for (const Button& b : kButtons) {
        Image8 pic(2 * b.width, b.height);
        SelectPalette(pic);
        DrawButton(pic, 0, 0, b, false);
        DrawButton(pic, b.width, 0, b, true);
        gen2.AddPcx(b.picture, WritePcx(pic));
    }

    // The highlight: an axe that swings through 15 frames.
    for (int f = 0; f < 15; ++f) {
        Image8 axe(30, 30);
        SelectPalette(axe);
        // Moves the handle's foot out and back: dx runs from -3 at frame 0 to 4 at frame 7, then 3
        // at frame 8 and down to -3 again at frame 14. The head end of the handle stays where it
        // is.
        const int dx = (f < 8 ? f : 14 - f) - 3;
        axe.Line(8 + dx, 27, 18, 4, static_cast<uint8_t>(kWood + 10));
        // A second line one column to the right makes the handle two pixels thick.
        axe.Line(9 + dx, 27, 19, 4, static_cast<uint8_t>(kWood + 8));
        // Only one corner of the blade follows the swing. dx / 2 truncates toward zero, so its row
        // goes from 3 (dx = -3) to 6 (dx = 4).
        axe.Triangle(14, 2, 27, 4 + dx / 2, 17, 14, static_cast<uint8_t>(kStone + 20));
        char name[16];
        std::snprintf(name, sizeof name, "AXE%04d.PCX", f);
        gen2.AddPcx(name, WritePcx(axe));
    }
    // Flames of 16 frames. The screen draws each frame over the last one without putting the
    // background back, the right one opaque, so every frame carries the background of its place
    // (lower-left (445, 200); the left place at 134 mirrors it).
    for (int f = 0; f < 16; ++f) {
        Image8 flame(61, 75);
        SelectPalette(flame);
        // The row offset comes from the lower-left corner: 200 - 75 + 1 = 126. Colour numbers are
        // copied as they are, which works because both pictures use SelectPalette. The copy must
        // come before the tongues, or it would wipe them out.
        for (int y = 0; y < flame.height; ++y)
            for (int x = 0; x < flame.width; ++x) flame.At(x, y) = bg.At(445 + x, 126 + y);
        // Five overlapping tongues, 9 columns apart, with bases from column 4 to column 56 of the
        // 61.
        for (int i = 0; i < 5; ++i) {
            // Heights are even numbers from 40 to 70, so tips lie between rows 34 and 4. As 7 and
            // 16 share no factor, a tongue takes each of the 16 heights once in the 16 frames, and
            // the heights carry on unbroken when the loop restarts.
            const int cx = 12 + i * 9, h = 40 + ((f * 7 + i * 13) % 16) * 2;
            flame.Triangle(cx - 8, 74, cx + 8, 74, cx + ((f + i) % 5) - 2, 74 - h,
                           static_cast<uint8_t>(kFire + 2 + i));
            // The bright core is half as high and is painted after its tongue, so that it shows on
            // top.
            flame.Triangle(cx - 4, 74, cx + 4, 74, cx, 74 - h / 2,
                           static_cast<uint8_t>(kFire + 13));
        }
        char name[16];
        std::snprintf(name, sizeof name, "FLCUT%02d.PCX", f);
        gen2.AddPcx(name, WritePcx(flame));
    }
}

// The arrow points left: its tip is at (2, 16), its head's base at column 22, and the shaft runs
// from there to column 41. The frame keeps to the picture's outermost pixels and touches neither.
void AddBodyArrow(ArchiveBuilder& gen2) {
    Image8 arrow(44, 34);
    ScenePalette(arrow);
    arrow.Triangle(2, 16, 22, 2, 22, 31, 251);
    arrow.Fill(22, 10, 41, 23, 251);
    arrow.Frame(0, 0, 43, 33, 253);
    gen2.AddPcx("ARROW.PCX", WritePcx(arrow));
}

// Portraits use palette entries 51 to 240, which the card copies into the screen's palette.
void AddPortraits(ArchiveBuilder& fmkr) {
    const char* const names[] = {"FWAR4.PCX",   "FWAR3.PCX", "FELF1.PCX",  "FWAR2.PCX",
                                 "FHUMAN1.PCX", "FORC1.PCX", "CZAR1.PCX",  "HAFORC1.PCX",
                                 "MSPEC1.PCX",  "MWAR1.PCX", "THIEF1.PCX", "MYSTIC2.PCX",
                                 "MALELF1.PCX", "WIZ1.PCX",  "VIZIER1.PCX"};
    // A portrait's position in the list sets its colours, so reordering the names repaints the
    // characters.
    int n = 0;
    for (const char* name : names) {
        Image8 p(292, 272);
        p.palette.fill(0);
        // The factors of n keep every colour part within 0..255 for the 15 names. At n = 14 the
        // dark end is 136, 10, 18 and the light end 202, 120, 130.
        p.Ramp(51, 110, 10 + 9 * n, 10, 60 - 3 * n, 90 + 8 * n, 120, 200 - 5 * n); // backdrop
        p.Ramp(111, 170, 60, 30, 20, 250, 200, 160);                               // skin
        p.Ramp(171, 240, 20 + 10 * n, 20, 20, 255, 255 - 6 * n, 160);              // garb
        // Has to follow the garb ramp, which also writes entry 240 as its last colour.
        p.SetColour(240, 255, 255, 255); // the name's pure white, which the card clamps
        p.VerticalGradient(0, 271, 51, 110);
        p.Disc(146, 95, 48, static_cast<uint8_t>(140 + n));
        p.Fill(106, 80, 186, 85, static_cast<uint8_t>(115));
        p.Disc(128, 92, 5, 111);
        p.Disc(164, 92, 5, 111);
        // The garb tone climbs by 4 per portrait and reaches 180 + 56 = 236 at the last one. A
        // sixteenth name would land on 240, the white of the lettering.
        p.Triangle(56, 271, 236, 271, 146, 150, static_cast<uint8_t>(180 + 4 * n));
        // The caption is the file name up to its dot, for example "FWAR4".
        p.Text(14, 248, std::string(name).substr(0, std::string(name).find('.')), 2, 240);
        fmkr.AddPcx(name, WritePcx(p));
        ++n;
    }
}

// Item pictures draw with palette entries 100 to 199, the range the equipment screen takes
// from "LANTERN.PCX".
void ItemPalette(Image8& img) {
    // Clearing makes entry 0 black, the colour the item shapes use to cut holes. Each ramp holds
    // 20 entries, so a tone at a ramp's start plus an offset of 0 to 19 stays within one material.
    img.palette.fill(0);
    img.Ramp(100, 119, 40, 40, 50, 230, 230, 240); // steel
    img.Ramp(120, 139, 50, 25, 10, 200, 140, 70);  // leather and wood
    img.Ramp(140, 159, 110, 70, 0, 255, 230, 90);  // gold
    img.Ramp(160, 179, 10, 30, 90, 120, 190, 255); // glass and gems
    img.Ramp(180, 199, 90, 10, 10, 255, 90, 60);   // red
}

void AddItemPictures(ArchiveBuilder& vicn) {
    Image8 lantern(64, 64);
    // The lantern and the items must share this palette, since the lantern's colours are the ones
    // in force when items are shown.
    ItemPalette(lantern);
    lantern.Fill(20, 10, 44, 54, 150);
    lantern.Fill(26, 18, 38, 46, 165);
    vicn.AddPcx("LANTERN.PCX", WritePcx(lantern));

    struct Art {
        const char* name;
        // The shape picks a case in the switch below; the tone is the palette entry its shades are
        // counted from.
        int shape, tone;
    };
    // Shapes: 0 blade, 1 axe, 2 halberd, 3 bow, 4 armour, 5 helm, 6 shield, 7 ring, 8 amulet,
    // 9 boots, 10 bracer, 11 leggings, 12 gauntlets, 13 flask, 14 key, 15 stone, 16 scroll,
    // 17 gem, 18 oil, 19 mace.
    const Art arts[] = {
        {"SWORD0.PCX", 0, 100},   {"SWORD1.PCX", 0, 104},    {"SWORD2.PCX", 0, 140},
        {"SWORD3.PCX", 0, 180},   {"AXE01.PCX", 1, 100},     {"AXE02.PCX", 1, 120},
        {"AXE03.PCX", 1, 180},    {"HALBARD.PCX", 2, 100},   {"BOW00.PCX", 3, 120},
        {"BOW01.PCX", 3, 140},    {"ARMOR00.PCX", 4, 100},   {"ARMOR01.PCX", 4, 120},
        {"ARMOR02.PCX", 4, 140},  {"ROBE01.PCX", 4, 160},    {"HELM00.PCX", 5, 100},
        {"HELM01.PCX", 5, 140},   {"CAP01.PCX", 5, 120},     {"SHIELD00.PCX", 6, 100},
        {"SHIELD01.PCX", 6, 120}, {"SHIELD02.PCX", 6, 180},  {"RING00.PCX", 7, 140},
        {"RING01.PCX", 7, 100},   {"RING02.PCX", 7, 160},    {"RING03.PCX", 7, 180},
        {"AMULET1.PCX", 8, 140},  {"BOOTS00.PCX", 9, 120},   {"BOOTS01.PCX", 9, 100},
        {"BRACER.PCX", 10, 140},  {"MAILPNTS.PCX", 11, 100}, {"GAUNT00.PCX", 12, 120},
        {"GAUNT01.PCX", 12, 100}, {"FLASK01.PCX", 13, 180},  {"FLASK02.PCX", 13, 160},
        {"FLASK03.PCX", 13, 140}, {"FLASK04.PCX", 13, 100},  {"FLASK05.PCX", 13, 165},
        {"VIAL5.PCX", 13, 185},   {"CRODKEY.PCX", 14, 140},  {"KEY01.PCX", 14, 100},
        {"STONE01.PCX", 15, 100}, {"SCROLL01.PCX", 16, 120}, {"GEM01.PCX", 17, 160},
        {"BMBBELT.PCX", 18, 120}, {"MACE00.PCX", 19, 100},   {"MACE01.PCX", 19, 120},
    };
    for (const Art& a : arts) {
        Image8 p(46, 54);
        ItemPalette(p);
        // Gives the shade d steps above the item's tone: SWORD2, tone 140, has a blade of 154, in
        // the gold ramp. Parts with a plain number, such as the grip at 125, look the same
        // whatever the tone.
        const auto c = [&](int d) { return static_cast<uint8_t>(a.tone + d); };
        switch (a.shape) {
        case 0:
            p.Fill(21, 4, 24, 40, c(14));
            p.Fill(12, 40, 33, 43, c(4));
            p.Fill(21, 44, 24, 52, 125);
            break;
        case 1:
            p.Fill(21, 4, 24, 52, 128);
            p.Triangle(24, 6, 42, 2, 42, 26, c(12));
            break;
        case 2:
            p.Fill(21, 2, 23, 53, 128);
            p.Triangle(23, 4, 40, 8, 23, 20, c(14));
            break;
        case 3:
            p.Line(12, 2, 30, 27, c(10));
            p.Line(30, 27, 12, 52, c(10));
            p.Line(12, 2, 12, 52, 119);
            break;
        case 4:
            p.Fill(8, 8, 37, 50, c(8));
            // The sleeves share columns 8 and 37 with the body and are painted over it.
            p.Fill(2, 8, 8, 26, c(6));
            p.Fill(37, 8, 43, 26, c(6));
            break;
        case 5:
            p.Disc(22, 26, 17, c(10));
            // Order matters: the fill clears the disc from row 26 to row 40, then the rim goes
            // over the cut, covering rows 24 to 28.
            p.Fill(5, 26, 40, 40, 0);
            p.Fill(8, 24, 37, 28, c(4));
            break;
        case 6:
            p.Fill(6, 4, 39, 36, c(8));
            p.Triangle(6, 36, 39, 36, 22, 52, c(8));
            p.Frame(6, 4, 39, 36, c(16));
            break;
        case 7:
            p.Disc(22, 30, 12, c(12));
            // A smaller disc of colour 0 turns the solid one into a band. The stone comes last
            // because it overlaps the band's top.
            p.Disc(22, 30, 7, 0);
            p.Disc(22, 16, 5, 170);
            break;
        case 8:
            p.Line(10, 4, 22, 30, c(10));
            p.Line(34, 4, 22, 30, c(10));
            p.Disc(22, 36, 8, c(14));
            break;
        case 9:
            p.Fill(10, 6, 24, 44, c(8));
            p.Fill(10, 40, 38, 50, c(6));
            break;
        case 10:
            p.Fill(8, 18, 37, 36, c(12));
            p.Frame(8, 18, 37, 36, c(4));
            break;
        case 11:
            p.Fill(8, 4, 37, 16, c(8));
            p.Fill(8, 16, 20, 52, c(10));
            p.Fill(25, 16, 37, 52, c(10));
            break;
        case 12:
            p.Fill(10, 20, 34, 50, c(8));
            // Four fingers, 5 columns wide and 6 apart, leave one empty column between them:
            // 10..14, 16..20, 22..26 and 28..32.
            for (int f = 0; f < 4; ++f) p.Fill(10 + 6 * f, 4, 14 + 6 * f, 20, c(10));
            break;
        case 13:
            p.Fill(19, 4, 26, 18, 125);
            p.Disc(22, 36, 15, c(8));
            p.Disc(18, 32, 4, c(16));
            break;
        case 14:
            p.Disc(22, 12, 8, c(12));
            p.Disc(22, 12, 3, 0);
            p.Fill(20, 20, 24, 50, c(12));
            p.Fill(24, 42, 32, 46, c(12));
            break;
        case 15:
            // This shape and the scroll use fixed colours only, so the tone in their table rows
            // has no effect.
            p.Disc(22, 30, 16, 110);
            p.Disc(18, 26, 3, 190);
            break;
        case 16:
            p.Fill(8, 10, 37, 44, 135);
            p.Line(12, 20, 32, 20, 121);
            p.Line(12, 30, 32, 30, 121);
            break;
        case 17:
            p.Triangle(22, 8, 40, 26, 4, 26, c(16));
            p.Triangle(4, 26, 40, 26, 22, 48, c(8));
            break;
        case 18:
            p.Fill(6, 20, 39, 34, 124);
            for (int f = 0; f < 3; ++f) p.Disc(12 + 11 * f, 27, 5, c(f * 4));
            break;
        case 19:
            p.Fill(21, 18, 24, 52, 128);
            p.Disc(22, 14, 11, c(10));
            break;
        // A shape number without a case draws nothing, yet the picture is still added under its
        // name.
        default: break;
        }
        vicn.AddPcx(a.name, WritePcx(p));
    }
}

} // namespace

// The select screen and the arrow go into the same archive, the arrow after the screen's pictures.
void AddCharsAssets(AssetSet& set) {
    AddSelectScreen(set.Archive("GEN2.RES"));
    AddBodyArrow(set.Archive("GEN2.RES"));
    AddPortraits(set.Archive("FMKR.RES"));
    AddItemPictures(set.Archive("VICN.RES"));
}

} // namespace assetgen
