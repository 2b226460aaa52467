// The card game: the gambling hall with its hot spots, the card lobby's background, and the
// table's cards, suit marks and palette.
#include "assets.h"

namespace assetgen {
namespace {

using namespace scene;

constexpr int W = 640, H = 480;

// ---- The table -------------------------------------------------------------------------------
// The table draws every card picture and the seats' portraits with the palette of the card
// back, so that palette carries the cards' own colours at 1..50, the portraits' ranges at 51..240
// (as the portrait generator makes them) and the table's felt at 166, which no portrait uses.

constexpr int kFace = 1, kEdge = 2, kFaceLine = 3;
constexpr int kAxeHead = 4, kAxeEdge = 5, kAxeHandle = 6;
constexpr int kCoin = 7, kCoinDark = 8;
constexpr int kHelm = 9, kHelmDark = 10;
constexpr int kFlask = 11, kFlaskDark = 12, kGlass = 13;
constexpr int kBackDark = 14, kBackRed = 15, kBackGold = 16, kBackCream = 17;
constexpr int kFelt = 166;

constexpr int kCardWidth = 48, kCardHeight = 80;
constexpr int kMarkWidth = 11, kMarkHeight = 14;

void TablePalette(Image8& img) {
    ScenePalette(img);
    for (int i = 1; i <= 50; ++i) img.SetColour(i, 0, 0, 0);
    img.SetColour(kFace, 250, 248, 240);
    img.SetColour(kEdge, 60, 60, 66);
    img.SetColour(kFaceLine, 200, 196, 186);
    img.SetColour(kAxeHead, 70, 75, 88);
    img.SetColour(kAxeEdge, 176, 182, 194);
    img.SetColour(kAxeHandle, 112, 66, 26);
    img.SetColour(kCoin, 236, 196, 52);
    img.SetColour(kCoinDark, 168, 118, 20);
    img.SetColour(kHelm, 124, 138, 168);
    img.SetColour(kHelmDark, 58, 68, 100);
    img.SetColour(kFlask, 204, 32, 40);
    img.SetColour(kFlaskDark, 118, 12, 22);
    img.SetColour(kGlass, 190, 226, 236);
    img.SetColour(kBackDark, 100, 16, 26);
    img.SetColour(kBackRed, 168, 40, 46);
    img.SetColour(kBackGold, 222, 182, 62);
    img.SetColour(kBackCream, 242, 226, 182);
    // The portraits' backdrop, skin and garb.
    img.Ramp(51, 110, 10, 10, 60, 90, 120, 200);
    img.Ramp(111, 170, 60, 30, 20, 250, 200, 160);
    img.Ramp(171, 240, 20, 20, 20, 255, 255, 160);
    img.SetColour(240, 255, 255, 255);
    img.SetColour(kFelt, 26, 98, 58);
}

Image8 CardImage() {
    Image8 img(kCardWidth, kCardHeight, 0);
    TablePalette(img);
    return img;
}

// Rounded corners: colour 0 lets the table or the card below show through.
void RoundCorners(Image8& img) {
    const int r = img.width - 1, b = img.height - 1;
    for (const auto& [x, y] : {std::pair{0, 0},
                               {1, 0},
                               {0, 1},
                               {r, 0},
                               {r - 1, 0},
                               {r, 1},
                               {0, b},
                               {1, b},
                               {0, b - 1},
                               {r, b},
                               {r - 1, b},
                               {r, b - 1}})
        img.At(x, y) = 0;
    for (const auto& [x, y] : {std::pair{1, 1}, {r - 1, 1}, {1, b - 1}, {r - 1, b - 1}})
        img.At(x, y) = static_cast<uint8_t>(kEdge);
}

// A blank face: the client prints the rank and puts the suit mark in its top-left strip.
Image8 CardFace() {
    Image8 img = CardImage();
    img.Fill(0, 0, kCardWidth - 1, kCardHeight - 1, kFace);
    img.Frame(0, 0, kCardWidth - 1, kCardHeight - 1, kEdge);
    img.Frame(14, 6, kCardWidth - 5, kCardHeight - 7, kFaceLine);
    RoundCorners(img);
    return img;
}

Image8 CardBack() {
    Image8 img = CardImage();
    img.Fill(0, 0, kCardWidth - 1, kCardHeight - 1, kBackDark);
    img.Frame(0, 0, kCardWidth - 1, kCardHeight - 1, kEdge);
    img.Frame(2, 2, kCardWidth - 3, kCardHeight - 3, kBackCream);
    img.Fill(4, 4, kCardWidth - 5, kCardHeight - 5, kBackRed);
    for (int y = 4; y < kCardHeight - 4; y += 8)
        for (int x = 4 + (y / 8 % 2) * 4; x < kCardWidth - 4; x += 8)
            img.Triangle(x, y + 4, x + 4, y, x + 4, y + 8, kBackDark);
    // An axe in the middle.
    img.Fill(22, 26, 25, 56, kBackCream);
    img.Triangle(25, 26, 36, 22, 36, 40, kBackGold);
    img.Triangle(22, 26, 13, 30, 22, 36, kBackGold);
    RoundCorners(img);
    return img;
}

Image8 SuitMark(int suit) {
    Image8 img(kMarkWidth, kMarkHeight, 0);
    TablePalette(img);
    switch (suit) {
    case 0: // axes
        img.Fill(4, 2, 5, 13, kAxeHandle);
        img.Fill(6, 1, 9, 6, kAxeHead);
        img.Line(10, 0, 10, 7, kAxeEdge);
        img.Triangle(3, 2, 0, 4, 3, 5, kAxeHead);
        break;
    case 1: // coins
        img.Disc(5, 7, 5, kCoinDark);
        img.Disc(5, 7, 4, kCoin);
        img.Fill(4, 5, 6, 9, kCoinDark);
        break;
    case 2: // helms
        img.Disc(5, 6, 5, kHelm);
        img.Fill(0, 6, 10, 11, kHelm);
        img.Line(2, 7, 8, 7, kHelmDark);
        img.Line(5, 8, 5, 11, kHelmDark);
        img.Fill(0, 12, 10, 13, kHelmDark);
        break;
    default: // flasks
        img.Fill(4, 0, 6, 4, kGlass);
        img.Fill(3, 0, 7, 0, kFlaskDark);
        img.Disc(5, 9, 4, kFlask);
        img.Line(2, 13, 8, 13, kFlaskDark);
        img.Point(3, 8, kGlass);
        break;
    }
    return img;
}

// ---- The gambling hall -----------------------------------------------------------------------
// Each hot spot of the hall is a thing in the picture: the door back to the castle at the top
// right, the Black Axe table, two closed games and the plaque.

void Sign(Image8& img, int cx, int y, const std::string& text, int scale, uint8_t board,
          uint8_t letters) {
    const int w = static_cast<int>(text.size()) * 6 * scale;
    img.Fill(cx - w / 2 - 4, y - 3, cx + w / 2 + 2, y + 7 * scale + 2, board);
    img.Frame(cx - w / 2 - 4, y - 3, cx + w / 2 + 2, y + 7 * scale + 2,
              static_cast<uint8_t>(kGold + 6));
    img.Text(cx - w / 2, y, text, scale, letters);
}

// An oval table of wood with a cloth top over x1..x2, y1..y2.
void OvalTable(Image8& img, int x1, int y1, int x2, int y2, uint8_t cloth) {
    const int r = (y2 - y1) / 2, cy = y1 + r;
    img.Fill(x1 + r, y1, x2 - r, y2, static_cast<uint8_t>(kWood + 6));
    img.Disc(x1 + r, cy, r, static_cast<uint8_t>(kWood + 6));
    img.Disc(x2 - r, cy, r, static_cast<uint8_t>(kWood + 6));
    const int in = 6;
    img.Fill(x1 + r, y1 + in, x2 - r, y2 - in, cloth);
    img.Disc(x1 + r, cy, r - in, cloth);
    img.Disc(x2 - r, cy, r - in, cloth);
}

Image8 GamblingHall() {
    Image8 img(W, H);
    ScenePalette(img);
    img.Texture(0, 0, W - 1, 300, kStone + 5, 4, 61);
    for (int y = 24; y < 300; y += 24) img.Line(0, y, W - 1, y, static_cast<uint8_t>(kStone + 1));
    for (int y = 300; y < H; ++y)
        img.Fill(0, y, W - 1, y, static_cast<uint8_t>(kWood + 3 + (y - 300) * 8 / 180));
    for (int x = 0; x < W; x += 64)
        img.Line(x, 300, x + (x - W / 2) / 3, H - 1, static_cast<uint8_t>(kWood + 1));
    for (int i = 0; i < 4; ++i) img.Disc(60 + i * 110, 40, 6, static_cast<uint8_t>(kFire + 12));

    // Back To Castle: an arched door at the top right (470, 0)-(639, 149).
    img.Fill(470, 0, 639, 149, static_cast<uint8_t>(kStone + 16));
    img.Fill(492, 30, 617, 149, static_cast<uint8_t>(kShadow + 1));
    img.Disc(554, 40, 62, static_cast<uint8_t>(kStone + 16));
    img.Disc(554, 52, 52, static_cast<uint8_t>(kShadow + 1));
    img.Fill(492, 52, 617, 149, static_cast<uint8_t>(kShadow + 1));
    img.Fill(500, 60, 609, 149, static_cast<uint8_t>(kWood + 5));
    img.Line(554, 60, 554, 149, static_cast<uint8_t>(kWood + 1));
    img.Disc(540, 110, 3, static_cast<uint8_t>(kGold + 12));
    Sign(img, 554, 8, "CASTLE", 2, static_cast<uint8_t>(kShadow + 2), 255);

    // The plaque (425, 61)-(462, 102).
    img.Fill(425, 61, 462, 102, static_cast<uint8_t>(kGold + 4));
    img.Frame(425, 61, 462, 102, static_cast<uint8_t>(kGold + 14));
    for (int y = 70; y < 98; y += 6) img.Line(431, y, 456, y, static_cast<uint8_t>(kGold + 10));

    // The Black Axe table (275, 167)-(538, 253).
    OvalTable(img, 275, 167, 538, 253, static_cast<uint8_t>(kCloth + 5));
    img.Text(322, 180, "BLACK AXE", 3, static_cast<uint8_t>(kGold + 15));
    for (int i = 0; i < 5; ++i) {
        const int x = 350 + i * 24;
        img.Fill(x, 214, x + 16, 238, 255);
        img.Frame(x, 214, x + 16, 238, static_cast<uint8_t>(kStone + 2));
    }

    // Closed: a shuttered booth at the left (0, 216)-(105, 342).
    img.Fill(0, 216, 105, 342, static_cast<uint8_t>(kWood + 8));
    for (int y = 222; y < 338; y += 8) img.Line(4, y, 101, y, static_cast<uint8_t>(kWood + 2));
    img.Frame(0, 216, 105, 342, static_cast<uint8_t>(kWood + 1));
    Sign(img, 52, 270, "CLOSED", 2, static_cast<uint8_t>(kRoof + 4), 255);

    // Closed: a covered table at the bottom (282, 376)-(543, 479).
    OvalTable(img, 282, 376, 543, 479, static_cast<uint8_t>(kStone + 9));
    Sign(img, 412, 418, "CLOSED", 3, static_cast<uint8_t>(kRoof + 4), 255);

    // The hall's name, clear of the spots.
    Sign(img, 230, 8, "GAMBLING HALL", 3, static_cast<uint8_t>(kShadow + 2),
         static_cast<uint8_t>(kGold + 15));
    return img;
}

// ---- The lobby -------------------------------------------------------------------------------
// The lobby draws its grooves and texts itself; the picture gives the places their look: the
// title bar, the table list and the player list on dark cloth, and the two buttons below the
// list ("Go To Table" over x 0..156, "Exit Lobby" over x 157..313, y 266..311).

Image8 Lobby() {
    Image8 img(W, H);
    ScenePalette(img);
    img.Texture(0, 0, W - 1, H - 1, kStone + 3, 4, 23);
    img.Fill(2, 2, 637, 37, static_cast<uint8_t>(kWood + 2));
    img.Fill(2, 39, 587, 59, static_cast<uint8_t>(kCloth + 1));
    img.Fill(3, 62, 586, 264, static_cast<uint8_t>(kCloth + 2));
    img.Fill(590, 39, 636, 265, static_cast<uint8_t>(kStone + 6));
    for (int y = 50; y < 260; y += 30) {
        img.Disc(613, y, 8, static_cast<uint8_t>(kGold + 8));
        img.Disc(613, y, 5, static_cast<uint8_t>(kGold + 13));
    }
    for (const auto& [x1, x2] : {std::pair{3, 155}, {159, 312}}) {
        img.Fill(x1, 268, x2, 310, static_cast<uint8_t>(kWood + 7));
        img.Line(x1, 268, x2, 268, static_cast<uint8_t>(kWood + 13));
        img.Line(x1, 268, x1, 310, static_cast<uint8_t>(kWood + 13));
        img.Line(x1, 310, x2, 310, static_cast<uint8_t>(kWood + 1));
        img.Line(x2, 268, x2, 310, static_cast<uint8_t>(kWood + 1));
    }
    img.Fill(2, 314, 313, 333, static_cast<uint8_t>(kShadow + 2));
    img.Fill(3, 336, 276, 476, static_cast<uint8_t>(kCloth + 2));
    img.Fill(279, 336, 312, 476, static_cast<uint8_t>(kWood + 4));
    for (int i = 0; i < 4; ++i) {
        const int y = 350 + i * 32;
        img.Fill(284, y, 306, y + 26, 255);
        img.Frame(284, y, 306, y + 26, static_cast<uint8_t>(kStone + 2));
    }
    return img;
}

} // namespace

void AddCardsAssets(AssetSet& set) {
    ArchiveBuilder& cards = set.Archive("CARDS.RES");
    cards.AddPcx("CARDBLAN.PCX", WritePcx(CardFace()));
    cards.AddPcx("CARDBACK.PCX", WritePcx(CardBack()));
    const char* const marks[] = {"AXES_SM.PCX", "COINS_SM.PCX", "HELMS_SM.PCX", "FLSKS_SM.PCX"};
    for (int suit = 0; suit < 4; ++suit) cards.AddPcx(marks[suit], WritePcx(SuitMark(suit)));
    cards.AddPcx("GAMBLE.PCX", WritePcx(GamblingHall()));
    cards.AddPcx("SWBK.PCX", WritePcx(Lobby()));
}

} // namespace assetgen
