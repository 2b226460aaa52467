// The shops and taverns: the spell book and its pointing hands, the equipment screen's figure
// with its slots, and the taverns with their seats, barkeep, sign, bard and door, each drawn
// where the client's code looks for it.
#include "assets.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace assetgen {
namespace {

using namespace scene;

constexpr int W = 640, H = 480;

uint8_t C(int index) { return static_cast<uint8_t>(index); }

// A sunken box as the client draws an empty slot: black, dark along the top and left.
void SunkenBox(Image8& img, int x1, int y1, int x2, int y2) {
    img.Fill(x1, y1, x2, y2, 0);
    img.Line(x1, y1, x2, y1, 254);
    img.Line(x1, y1, x1, y2, 254);
    img.Line(x1, y2, x2, y2, 253);
    img.Line(x2, y1, x2, y2, 253);
}

void RaisedBox(Image8& img, int x1, int y1, int x2, int y2, uint8_t face) {
    img.Fill(x1, y1, x2, y2, face);
    img.Line(x1, y1, x2, y1, 253);
    img.Line(x1, y1, x1, y2, 253);
    img.Line(x1, y2, x2, y2, 254);
    img.Line(x2, y1, x2, y2, 254);
}

// Block capitals centred on x.
void CentredText(Image8& img, int cx, int y, const std::string& text, int scale, uint8_t c) {
    img.Text(cx - static_cast<int>(text.size()) * 3 * scale, y, text, scale, c);
}

// ---- The spell book ---------------------------------------------------------------------------

Image8 SpellBook() {
    Image8 img(472, 333);
    ScenePalette(img);
    const uint8_t leather = C(kWood + 3), page = C(kShadow + 3), edge = C(kGold + 8);
    img.Fill(0, 0, 471, 332, leather);
    img.Frame(0, 0, 471, 332, C(kWood + 1));
    for (int side = 0; side < 2; ++side) {
        const int x1 = side ? 240 : 8, x2 = side ? 463 : 231;
        img.Fill(x1, 8, x2, 324, page);
        img.Frame(x1, 8, x2, 324, edge);
        img.Frame(x1 + 3, 11, x2 - 3, 321, C(kGold + 3));
    }
    img.Fill(232, 4, 239, 328, C(kWood + 1)); // the spine
    CentredText(img, 120, 16, "LEARN", 2, C(kGold + 12));
    CentredText(img, 352, 16, "SELL", 2, C(kGold + 12));
    // Corner ornaments, clear of the lists and the status.
    for (int x : {20, 212, 252, 444}) img.Disc(x, 305, 5, C(kGold + 10));
    return img;
}

// A hand pointing right (east), thumb up: no turn or mirror of it looks the same. The finger
// pushes forward and back over the 33 frames.
Image8 PointerFrame(int frame) {
    Image8 img(50, 50, 0);
    ScenePalette(img);
    const int reach = (frame < 17 ? frame : 32 - frame) / 3; // 0..5
    const uint8_t skin = C(kGold + 11), shade = C(kGold + 4), cuff = C(kCloth + 8);
    img.Fill(1, 20, 9, 36, cuff);           // the sleeve's cuff
    img.Disc(18, 28, 9, skin);              // the fist
    img.Fill(24, 22, 36 + reach, 27, skin); // the index finger
    img.Disc(37 + reach, 24, 3, skin);
    img.Line(24, 27, 36 + reach, 27, shade);
    img.Fill(16, 12, 21, 20, skin); // the thumb, above the fist
    img.Disc(18, 12, 3, skin);
    for (int k = 0; k < 3; ++k) img.Line(22, 30 + 3 * k, 27, 30 + 3 * k, shade); // folded fingers
    img.Point(40 + reach, 24, C(kRoof + 6));                                     // the nail
    return img;
}

// ---- The equipment screen ---------------------------------------------------------------------

struct SlotBox {
    int x1, y1, x2, y2;
    const char* label;
};
// The slots of the client's equipment screen (edges included).
constexpr SlotBox kEquipBoxes[] = {
    {452, 32, 499, 89, "HELM"},     {368, 90, 415, 147, "ARMOR"},   {332, 181, 379, 238, "BRACER"},
    {368, 280, 415, 337, "WEAPON"}, {342, 347, 389, 404, "BOOTS"},  {564, 347, 611, 404, "LEGS"},
    {539, 279, 586, 336, "SHIELD"}, {574, 181, 621, 238, "GLOVES"}, {538, 93, 585, 150, "AMULET"},
    {418, 402, 441, 430, ""},       {418, 437, 441, 465, ""},       {448, 402, 471, 430, ""},
    {448, 437, 471, 465, ""},       {478, 402, 501, 430, ""},       {478, 437, 501, 465, ""},
    {508, 402, 531, 430, ""},       {508, 437, 531, 465, ""},       {18, 22, 65, 79, ""},
    {18, 92, 65, 149, ""},          {18, 162, 65, 219, ""},
};

// Entries 100 to 199 are the item pictures' (taken from "LANTERN.PCX"): the screen's own
// picture keeps to the other ramps.
Image8 EquipmentScreen(bool female) {
    Image8 img(W, H);
    ScenePalette(img);
    img.Texture(0, 0, W - 1, H - 1, kStone + 2, 4, female ? 91 : 92);
    // The figure the worn slots hang on.
    const uint8_t body = C(kStone + 9), dark = C(kStone + 5);
    img.Disc(476, 70, 26, body);        // head
    img.Fill(430, 100, 522, 260, body); // trunk
    img.Fill(396, 110, 430, 240, dark); // arms
    img.Fill(522, 110, 556, 240, dark);
    img.Fill(440, 260, 472, 400, body); // legs
    img.Fill(480, 260, 512, 400, body);
    if (female) {
        img.Triangle(430, 180, 522, 180, 476, 300, body); // a skirt's line
        img.Fill(444, 48, 508, 58, C(kWood + 6));         // hair
    } else {
        img.Fill(454, 92, 498, 98, C(kWood + 4)); // a beard
    }
    for (const SlotBox& b : kEquipBoxes) {
        SunkenBox(img, b.x1, b.y1, b.x2, b.y2);
        if (*b.label) CentredText(img, (b.x1 + b.x2) / 2, b.y2 + 3, b.label, 1, C(kSky + 28));
    }
    CentredText(img, 474, 470, "RINGS", 1, C(kSky + 28));
    // The pack: three lines with their text boxes, the bar and its arrows.
    img.Fill(10, 12, 310, 232, C(kWood + 2));
    img.Frame(10, 12, 310, 232, C(kWood + 8));
    for (int k = 0; k < 3; ++k) {
        const int top = 24 + 70 * k;
        SunkenBox(img, kEquipBoxes[17 + k].x1, kEquipBoxes[17 + k].y1, kEquipBoxes[17 + k].x2,
                  kEquipBoxes[17 + k].y2);
        img.Fill(78, top, 277, top + 53, 252);
    }
    img.Fill(292, 34, 301, 206, C(kSky + 4));
    RaisedBox(img, 288, 10, 305, 33, C(kStone + 14));
    img.Triangle(290, 29, 303, 29, 296, 14, C(kStone + 22));
    RaisedBox(img, 288, 207, 305, 230, C(kStone + 14));
    img.Triangle(290, 211, 303, 211, 296, 226, C(kStone + 22));
    // The chat box sits at x 6 to 307, y 247 to 472; the bars at the top right.
    img.Fill(322, 14, 632, 46, C(kStone + 1));
    RaisedBox(img, 346, 437, 399, 461, C(kRoof + 4));
    CentredText(img, 373, 446, "EXIT", 1, 255);
    RaisedBox(img, 567, 435, 609, 462, C(kWood + 9));
    CentredText(img, 588, 445, "SELL", 1, 255);
    return img;
}

// Rings fit their small slots: 26 x 28, drawn from two pixels left of the slot.
Image8 RingPicture(int tone) {
    Image8 img(26, 28, 0);
    img.palette.fill(0);
    img.Ramp(100, 119, 40, 40, 50, 230, 230, 240);
    img.Ramp(140, 159, 110, 70, 0, 255, 230, 90);
    img.Ramp(160, 179, 10, 30, 90, 120, 190, 255);
    img.Ramp(180, 199, 90, 10, 10, 255, 90, 60);
    img.Disc(14, 17, 8, C(tone + 12));
    img.Disc(14, 17, 4, 0);
    img.Disc(14, 7, 4, 170);
    return img;
}

// ---- The taverns ------------------------------------------------------------------------------

struct TavernScene {
    const char* name;
    const char* title;
    int wall, floor; // ramps of the back wall and the floor
};
constexpr TavernScene kTaverns[] = {
    {"TAV1.PCX", "GOLDEN SKULL", kStone, kWood},   {"TAV2.PCX", "COMMON ROOM", kWood, kStone},
    {"TAV3.PCX", "CASTLE CREEP", kShadow, kStone}, {"TAV4.PCX", "ROUGHHOUSE", kRoof, kWood},
    {"TAV5.PCX", "NOBLES PARLOR", kCloth, kWood},
};

// The seats' click boxes of the tavern screen.
constexpr int kSeatBoxes[26][4] = {
    {233, 76, 296, 106},  {51, 141, 87, 209},   {90, 147, 123, 210},  {131, 147, 170, 211},
    {172, 144, 208, 205}, {214, 147, 246, 211}, {249, 147, 283, 214}, {286, 147, 318, 210},
    {321, 146, 353, 209}, {366, 149, 394, 217}, {397, 148, 439, 214}, {455, 120, 491, 181},
    {99, 226, 149, 270},  {99, 276, 148, 328},  {79, 312, 129, 345},  {83, 360, 131, 394},
    {71, 402, 121, 446},  {206, 228, 250, 267}, {206, 279, 245, 310}, {203, 317, 238, 350},
    {187, 354, 227, 398}, {185, 405, 223, 448}, {506, 149, 608, 165}, {506, 176, 608, 194},
    {506, 203, 608, 223}, {506, 230, 608, 252},
};

// A stool or chair filling a seat's box: a seat board on legs, a back for the taller ones.
void Seat(Image8& img, const int (&b)[4], int tone) {
    const int x1 = b[0], y1 = b[1], x2 = b[2], y2 = b[3];
    const int h = y2 - y1, w = x2 - x1;
    if (w > 2 * h) { // the benches along the right wall
        img.Fill(x1, y1 + h / 3, x2, y2, C(tone + 10));
        img.Frame(x1, y1 + h / 3, x2, y2, C(tone + 3));
        return;
    }
    const int seatY = y1 + h / 2;
    img.Fill(x1 + 2, y1, x1 + 6, seatY, C(tone + 7)); // the back
    img.Fill(x1, seatY, x2, seatY + 5, C(tone + 12));
    img.Fill(x1 + 2, seatY + 6, x1 + 5, y2, C(tone + 5));
    img.Fill(x2 - 5, seatY + 6, x2 - 2, y2, C(tone + 5));
}

void Person(Image8& img, int cx, int top, int bottom, uint8_t garb, uint8_t skin) {
    img.Disc(cx, top + 9, 9, skin);
    img.Fill(cx - 14, top + 19, cx + 14, bottom, garb);
}

Image8 Tavern(const TavernScene& t, uint32_t seed, bool strange) {
    Image8 img(W, H);
    ScenePalette(img);
    if (strange) {
        // Stripes across the cycled entries 1 to 150: the Strange Tavern's walls move.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                img.At(x, y) = C(1 + ((x + 2 * y + (x * y) / 97) / 3) % 150);
    } else {
        img.Texture(0, 0, W - 1, 230, t.wall + 6, 4, seed);
        for (int y = 230; y < H; ++y)
            img.Fill(0, y, W - 1, y, C(t.floor + 3 + (y - 230) * 8 / 250));
        for (int x = 0; x < W; x += 48) img.Line(x, 230, x, H - 1, C(t.floor + 1));
    }
    // Banner in the middle of the top, between the sign and the first seat's label.
    img.Fill(300, 2, 446, 20, C(kShadow + 2));
    img.Frame(300, 2, 446, 20, C(kGold + 10));
    CentredText(img, 373, 7, t.title, 1, C(kGold + 15));
    // The barkeep behind his bar (x 25 to 97, y 80 to 146).
    Person(img, 61, 80, 134, C(kCloth + 6), C(kGold + 9));
    img.Fill(25, 128, 97, 146, C(kWood + 9));
    img.Line(25, 128, 97, 128, C(kWood + 14));
    img.Fill(35, 118, 41, 127, C(kGold + 13)); // a mug
    // The sign (x 454 to 490, y 49 to 77).
    img.Fill(454, 49, 490, 77, C(kWood + 11));
    img.Frame(454, 49, 490, 77, C(kWood + 2));
    for (int r = 0; r < 3; ++r) img.Line(459, 56 + 7 * r, 485, 56 + 7 * r, C(kWood + 3));
    // The bard with his lute (x 0 to 42, y 189 to 264).
    Person(img, 20, 189, 264, C(kRoof + 9), C(kGold + 9));
    img.Disc(30, 236, 8, C(kWood + 12));
    img.Line(30, 236, 42, 214, C(kWood + 4));
    // The way out (x 501 to 605, y 15 to 125).
    img.Fill(501, 15, 605, 125, C(kWood + 5));
    img.Frame(501, 15, 605, 125, C(kStone + 20));
    img.Fill(513, 27, 593, 125, C(kShadow + 1));
    CentredText(img, 553, 60, "EXIT", 2, 255);
    // The tables and every seat.
    for (const int(&b)[4] : kSeatBoxes) Seat(img, b, strange ? kStone : t.floor);
    img.Fill(110, 214, 308, 222, C(kWood + 10)); // the long table in front of the back row
    // The chat box covers x 314 to 639, y 286 to 479.
    return img;
}

} // namespace

void AddTradeAssets(AssetSet& set) {
    set.Archive("GEN.RES").AddPcx("SBP.PCX", WritePcx(SpellBook()));
    for (int f = 0; f < 33; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "PNTR%04d.PCX", f);
        set.Archive("GEN2.RES").AddPcx(name, WritePcx(PointerFrame(f)));
    }
    set.Archive("GEN2.RES").AddPcx("EQF_P.PCX", WritePcx(EquipmentScreen(true)));
    set.Archive("GEN2.RES").AddPcx("EQM_P.PCX", WritePcx(EquipmentScreen(false)));
    const struct {
        const char* name;
        int tone;
    } rings[] = {
        {"RING00.PCX", 140}, {"RING01.PCX", 100}, {"RING02.PCX", 160}, {"RING03.PCX", 180}};
    for (const auto& r : rings)
        set.Archive("VICN.RES").AddPcx(r.name, WritePcx(RingPicture(r.tone)));
    uint32_t seed = 41;
    for (const TavernScene& t : kTaverns) {
        set.Archive("GEN.RES").AddPcx(t.name, WritePcx(Tavern(t, seed++, false)));
    }
    const TavernScene strange{"FRAC2.PCX", "STRANGE TAVERN", kStone, kStone};
    set.Archive("GEN.RES").AddPcx(strange.name, WritePcx(Tavern(strange, seed, true)));
}

} // namespace assetgen
