// The mail's pictures and files: the pigeon coop with its hot spots to be seen, the letter icon
// and an address book.

#include <string>

#include "assets.h"

namespace assetgen {
namespace {

using namespace scene;
constexpr int W = 640, H = 480;

// The letter icons' cubby holes (x1, x2, y1, y2), as the mailbox places the icons.
constexpr int kCubbies[10][4] = {{444, 471, 73, 106},  {477, 504, 73, 106},  {509, 536, 73, 106},
                                 {541, 569, 73, 106},  {574, 603, 73, 106},  {444, 471, 110, 143},
                                 {476, 503, 110, 143}, {508, 535, 110, 143}, {540, 568, 110, 143},
                                 {573, 602, 110, 143}};

void Sign(Image8& img, int x1, int y1, int x2, int y2, const std::string& text, int fill) {
    img.Fill(x1, y1, x2, y2, static_cast<uint8_t>(fill));
    img.Frame(x1, y1, x2, y2, static_cast<uint8_t>(kGold + 10));
    const int width = static_cast<int>(text.size()) * 12 - 2;
    const int x = x1 + (x2 - x1 + 1 - width) / 2, y = y1 + (y2 - y1 + 1 - 14) / 2;
    img.Text(x + 1, y + 1, text, 2, 0);
    img.Text(x, y, text, 2, static_cast<uint8_t>(kGold + 15));
}

Image8 PigeonCoop() {
    Image8 img(W, H);
    ScenePalette(img);
    // "Scenic Morvandel": the window, with the sky behind it, in a wooden wall.
    img.VerticalGradient(24, 163, kSky + 10, kSky + 28);
    img.Texture(0, 0, W - 1, 23, kWood + 4, 3, 77);
    img.Texture(0, 24, 10, 300, kWood + 4, 3, 78);
    img.Texture(98, 24, W - 1, 300, kWood + 4, 3, 79);
    img.Texture(11, 164, 97, 300, kWood + 4, 3, 80);
    for (int x = 120; x < W; x += 40) img.Line(x, 0, x, 300, static_cast<uint8_t>(kWood + 1));
    img.Frame(11, 24, 97, 163, static_cast<uint8_t>(kWood + 14));
    img.Line(54, 24, 54, 163, static_cast<uint8_t>(kWood + 14));
    img.Line(11, 94, 97, 94, static_cast<uint8_t>(kWood + 14));
    img.Text(20, 166, "VIEW", 2, static_cast<uint8_t>(kGold + 15));
    for (int y = 300; y < H; ++y)
        img.Fill(0, y, W - 1, y, static_cast<uint8_t>(kStone + 4 + (y - 300) * 8 / 180));
    // The corner where the mailbox number is printed stays dark.
    img.Fill(410, 0, W - 1, 31, static_cast<uint8_t>(kShadow + 1));
    img.Text(120, 6, "PIGEON COOP", 3, static_cast<uint8_t>(kGold + 15));
    // "Read Mail": the shelf of ten pigeon holes, one per letter.
    img.Fill(441, 69, 606, 147, static_cast<uint8_t>(kWood + 12));
    for (const auto& c : kCubbies) {
        img.Fill(c[0], c[2], c[1], c[3], static_cast<uint8_t>(kShadow + 2));
        img.Frame(c[0], c[2], c[1], c[3], static_cast<uint8_t>(kWood + 14));
    }
    img.Text(462, 150, "READ MAIL", 1, static_cast<uint8_t>(kGold + 15));
    // "Write Mail": the writing desk with its quill.
    Sign(img, 438, 166, 628, 205, "WRITE MAIL", kWood + 8);
    img.Line(600, 170, 620, 160, 255);
    // "Check for New Mail": the board.
    Sign(img, 160, 159, 359, 340, "NEW MAIL?", kCloth + 5);
    for (int i = 0; i < 4; ++i)
        img.Fill(180 + i * 45, 200, 210 + i * 45, 240, static_cast<uint8_t>(kGold + 12 - i));
    // "Hard Seat" and the door to the town.
    Sign(img, 554, 258, 635, 294, "SEAT", kWood + 6);
    Sign(img, 93, 441, 547, 479, "TOWN OF MORVANDEL", kStone + 10);
    return img;
}

// A rolled letter with a red seal; colour 0 around it shows what is behind.
Image8 LetterScroll() {
    Image8 img(28, 34);
    ScenePalette(img);
    img.Fill(4, 4, 23, 29, static_cast<uint8_t>(kGold + 13));
    img.Fill(2, 0, 25, 4, static_cast<uint8_t>(kGold + 9));
    img.Fill(2, 29, 25, 33, static_cast<uint8_t>(kGold + 9));
    for (int y = 9; y < 26; y += 4) img.Line(7, y, 20, y, static_cast<uint8_t>(kWood + 3));
    img.Disc(14, 24, 3, static_cast<uint8_t>(kRoof + 10));
    return img;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

void AddMailAssets(AssetSet& set) {
    set.Archive("GEN2.RES").AddPcx("PGNCOOP.PCX", WritePcx(PigeonCoop()));
    set.Archive("GEN2.RES").AddPcx("SCRL.PCX", WritePcx(LetterScroll()));
    set.AddFile("ADDRESS.TXT", Bytes("; Friends' mailboxes: name, a tab, the mailbox number.\r\n"
                                     "[Addresses]\r\n"
                                     "Aldric\t1001\r\n"
                                     "Mira\t1002\r\n"
                                     "Thorn\t1003\r\n"));
}

} // namespace assetgen
