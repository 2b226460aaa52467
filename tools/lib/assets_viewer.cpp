// The map viewer's hall (DUNGEON.RES): the room the explored maps are laid out in.
#include "assets.h"

namespace assetgen {
namespace {

constexpr int W = 640, H = 480;

// The squares of the maps are drawn in entries of this picture's palette, so it gives them their
// colours; 51, 52, 54 and 55 are the viewer's own (red and blue comments, water, lava), and the
// picture keeps clear of them.
namespace hall {
constexpr uint8_t kSign = 1, kBevelIn = 5, kBevelOut = 6, kShadow = 7, kUnknown = 8, kDoorBar = 11,
                  kWallEnd = 12, kFloor = 14, kWallDark = 23, kWallLight = 46;
constexpr uint8_t kStone = 60; // 60..75 the walls, dark to light
constexpr uint8_t kWood = 76;  // 76..91 the table
constexpr uint8_t kSlate = 92; // 92..99 the board the maps lie on
} // namespace hall

void HallPalette(Image8& img) {
    ScenePalette(img); // the interface colours at 244..255
    for (int i = 0; i <= 243; ++i) img.SetColour(i, 0, 0, 0);
    img.SetColour(hall::kSign, 235, 205, 70);
    img.SetColour(hall::kBevelIn, 46, 38, 30);
    img.SetColour(hall::kBevelOut, 24, 20, 16);
    img.SetColour(hall::kShadow, 12, 10, 8);
    img.SetColour(hall::kUnknown, 52, 52, 60);
    img.SetColour(hall::kDoorBar, 150, 100, 36);
    img.SetColour(hall::kWallEnd, 90, 80, 64);
    img.SetColour(hall::kFloor, 170, 160, 136);
    img.SetColour(hall::kWallDark, 70, 58, 46);
    img.SetColour(hall::kWallLight, 190, 170, 136);
    img.Ramp(hall::kStone, hall::kStone + 15, 34, 32, 38, 120, 116, 124);
    img.Ramp(hall::kWood, hall::kWood + 15, 48, 26, 10, 150, 100, 56);
    img.Ramp(hall::kSlate, hall::kSlate + 7, 20, 22, 28, 44, 48, 58);
    // A pure white the viewer must turn into 254, 254, 254.
    img.SetColour(200, 255, 255, 255);
}

Image8 Hall() {
    Image8 img(W, H, hall::kStone + 4);
    HallPalette(img);
    img.Texture(0, 0, W - 1, H - 1, hall::kStone + 3, 6, 4711);
    // Courses of the wall.
    for (int y = 24; y < H; y += 24) img.Line(0, y, W - 1, y, hall::kStone + 1);
    for (int y = 0; y < H; y += 24)
        for (int x = (y / 24) % 2 ? 0 : 40; x < W; x += 80)
            img.Line(x, y, x, y + 23, hall::kStone + 1);
    // The board under the maps, with its frame, and the title's strip below it.
    img.Fill(4, 4, 466, 466, hall::kSlate + 2);
    img.Texture(6, 6, 464, 464, hall::kSlate + 1, 3, 99);
    img.Frame(2, 2, 468, 468, hall::kWood + 12);
    img.Frame(3, 3, 467, 467, hall::kWood + 6);
    img.Fill(120, 462, 352, 479, hall::kWood + 3);
    img.Frame(120, 462, 352, 479, hall::kWood + 10);
    // The table on the right, and the strip under the page count.
    img.Fill(470, 352, 639, 479, hall::kWood + 5);
    img.Texture(470, 352, 639, 479, hall::kWood + 4, 3, 5);
    img.Line(470, 352, 639, 352, hall::kWood + 13);
    img.Fill(470, 456, 639, 479, hall::kWood + 2);
    img.Point(636, 2, 200);
    return img;
}

} // namespace

void AddViewerAssets(AssetSet& set) {
    set.Archive("DUNGEON.RES").AddPcx("HALL2.PCX", WritePcx(Hall()));
}

} // namespace assetgen
