// The dungeon screen's picture and its two sheets of pressed buttons (DUNGEON.RES), the
// conversation screen's background and its three portraits (NPC.RES), and the media the game
// module's index files name (STARTER.RES).
#include <array>
#include <string>

#include "assets.h"
#include "module_gen.h"

namespace assetgen {
namespace {

constexpr int W = 640, H = 480;

// ---- The dungeon screen --------------------------------------------------------------------
// Its pictures keep to palette entries 0..50: 51..240 belong to the view and what is shown in
// it, 242..255 to the automap and the interface.
namespace dung {
constexpr uint8_t kSign = 1, kBevelIn = 5, kBevelOut = 6, kShadow = 7, kUnknown = 8, kDoorBar = 11,
                  kFloor = 14, kWallDark = 23, kWallLight = 46, kSlot = 47;
constexpr uint8_t kFrame = 15; // 15..22 dark to light
constexpr uint8_t kStone = 24; // 24..39 background stone
constexpr uint8_t kBrass = 40; // 40..45 button glyphs
} // namespace dung

void DungeonPalette(Image8& img) {
    ScenePalette(img); // the interface colours at 244..255
    for (int i = 0; i <= 50; ++i) img.SetColour(i, 0, 0, 0);
    img.SetColour(dung::kSign, 230, 200, 60);
    img.SetColour(dung::kBevelIn, 40, 32, 24);
    img.SetColour(dung::kBevelOut, 20, 16, 12);
    img.SetColour(dung::kShadow, 10, 8, 6);
    img.SetColour(dung::kUnknown, 48, 48, 56);
    img.SetColour(dung::kDoorBar, 160, 110, 40);
    img.SetColour(dung::kFloor, 150, 140, 120);
    img.Ramp(dung::kFrame, dung::kFrame + 7, 30, 28, 26, 130, 122, 110);
    img.SetColour(dung::kWallDark, 60, 50, 40);
    img.Ramp(dung::kStone, dung::kStone + 15, 40, 38, 36, 150, 142, 130);
    img.Ramp(dung::kBrass, dung::kBrass + 5, 90, 70, 20, 240, 210, 110);
    img.SetColour(dung::kWallLight, 170, 150, 120);
    img.SetColour(dung::kSlot, 20, 20, 24);
    img.SetColour(48, 70, 60, 50);
    img.SetColour(49, 255, 255, 255);
    img.SetColour(50, 255, 255, 255);
}

// A raised (or, pressed, sunken) bevel over x1..x2, y1..y2.
void Bevel(Image8& img, int x1, int y1, int x2, int y2, bool sunken) {
    const uint8_t light = dung::kFrame + 7, dark = dung::kFrame;
    const uint8_t top = sunken ? dark : light, bottom = sunken ? light : dark;
    for (int i = 0; i < 2; ++i) {
        img.Line(x1 + i, y1 + i, x2 - i, y1 + i, top);
        img.Line(x1 + i, y1 + i, x1 + i, y2 - i, top);
        img.Line(x1 + i, y2 - i, x2 - i, y2 - i, bottom);
        img.Line(x2 - i, y1 + i, x2 - i, y2 - i, bottom);
    }
}

struct Rect {
    int x1, x2, y1, y2;
};
// The movement buttons' rectangles; each body is drawn inside its own so that neighbours whose
// rectangles share columns do not overlap.
constexpr std::array<Rect, 6> kMoveButtons = {{{113, 161, 328, 384},
                                               {161, 209, 328, 384},
                                               {210, 256, 328, 384},
                                               {113, 161, 384, 443},
                                               {161, 209, 384, 443},
                                               {210, 256, 384, 443}}};
constexpr std::array<Rect, 6> kCommandButtons = {{{12, 53, 299, 351},
                                                  {62, 103, 299, 351},
                                                  {12, 53, 361, 411},
                                                  {62, 103, 361, 411},
                                                  {12, 53, 420, 469},
                                                  {62, 103, 420, 469}}};
constexpr const char* kCommandLabels[6] = {"PTY", "EQP", "MAP", "CHR", "SND", "SPL"};

// 0 turn left, 1 forward, 2 turn right, 3 left, 4 back, 5 right: an arrow in brass.
void MoveGlyph(Image8& img, int glyph, int cx, int cy, uint8_t c) {
    switch (glyph) {
    case 1: img.Triangle(cx - 10, cy + 6, cx + 10, cy + 6, cx, cy - 10, c); break;
    case 4: img.Triangle(cx - 10, cy - 6, cx + 10, cy - 6, cx, cy + 10, c); break;
    case 3: img.Triangle(cx + 6, cy - 10, cx + 6, cy + 10, cx - 10, cy, c); break;
    case 5: img.Triangle(cx - 6, cy - 10, cx - 6, cy + 10, cx + 10, cy, c); break;
    case 0:
    case 2: {
        const int s = glyph == 0 ? -1 : 1;
        img.Fill(cx - 8, cy + 2, cx + 8, cy + 6, c);
        img.Fill(cx - s * 8 - 2, cy - 6, cx - s * 8 + 2, cy + 6, c);
        img.Triangle(cx + s * 4, cy - 2, cx + s * 4, cy + 10, cx + s * 12, cy + 4, c);
        break;
    }
    }
}

// One button at its place, shifted by (dx, dy) into the picture being drawn.
void MoveButton(Image8& img, int index, bool pressed, int dx, int dy) {
    const Rect& r = kMoveButtons[static_cast<size_t>(index)];
    const int x1 = r.x1 + dx + 1, x2 = r.x2 + dx - 2, y1 = r.y1 + dy + 1, y2 = r.y2 + dy - 2;
    img.Fill(x1, y1, x2, y2, pressed ? dung::kFrame + 3 : dung::kFrame + 4);
    Bevel(img, x1, y1, x2, y2, pressed);
    const int shift = pressed ? 1 : 0;
    MoveGlyph(img, index, (x1 + x2) / 2 + shift, (y1 + y2) / 2 + shift,
              pressed ? dung::kBrass + 5 : dung::kBrass + 3);
}

void CommandButton(Image8& img, int index, bool pressed, int dx, int dy) {
    const Rect& r = kCommandButtons[static_cast<size_t>(index)];
    const int x1 = r.x1 + dx, x2 = r.x2 + dx - 1, y1 = r.y1 + dy + 1, y2 = r.y2 + dy - 1;
    img.Fill(x1, y1, x2, y2, pressed ? dung::kFrame + 3 : dung::kFrame + 4);
    Bevel(img, x1, y1, x2, y2, pressed);
    const int shift = pressed ? 1 : 0;
    img.Text((x1 + x2) / 2 - 8 + shift, (y1 + y2) / 2 - 3 + shift, kCommandLabels[index], 1,
             pressed ? dung::kBrass + 5 : dung::kBrass + 3);
}

Image8 DungeonScreen() {
    Image8 img(W, H, dung::kStone);
    DungeonPalette(img);
    img.Texture(0, 0, W - 1, H - 1, dung::kStone + 4, 6, 1201);
    for (int y = 0; y < H; y += 20) img.Line(0, y, W - 1, y, dung::kStone + 1);
    // The automap and its caption, the view, the party panel and the message log.
    img.Fill(0, 0, 231, 231, dung::kUnknown);
    Bevel(img, 0, 0, 232, 232, true);
    img.Fill(0, 230, 227, 261, dung::kFloor);
    img.Fill(229, 2, 531, 284, dung::kFrame + 1);
    Bevel(img, 229, 2, 531, 284, true);
    img.Fill(233, 6, 527, 280, 0);
    img.Fill(533, 3, 638, 291, dung::kSlot);
    Bevel(img, 531, 1, 639, 292, true);
    for (int slot = 1; slot < 6; ++slot)
        img.Line(535, 48 * slot + 3, 636, 48 * slot + 3, dung::kFrame + 2);
    Bevel(img, 262, 289, 639, 479, true);
    // The two blocks of buttons.
    Bevel(img, 6, 293, 108, 474, true);
    Bevel(img, 109, 324, 260, 447, true);
    for (int i = 0; i < 6; ++i) {
        MoveButton(img, i, false, 0, 0);
        CommandButton(img, i, false, 0, 0);
    }
    return img;
}

// The pressed movement buttons, drawn with the upper-left corner at (113, 328).
Image8 MoveButtonSheet() {
    Image8 img(144, 116, dung::kFrame + 2);
    DungeonPalette(img);
    for (int i = 0; i < 6; ++i) MoveButton(img, i, true, -113, -328);
    return img;
}

// The pressed command buttons, each 10 pixels left and 298 up of its place; the sheet lies at
// the place its header names, (0, 0).
Image8 CommandButtonSheet() {
    Image8 img(96, 174, dung::kFrame + 2);
    DungeonPalette(img);
    for (int i = 0; i < 6; ++i) CommandButton(img, i, true, -10, -298);
    return img;
}

// ---- The conversation screen -----------------------------------------------------------------
// The background keeps to entries 0..69 and each portrait to 70..229 (and 0).
Image8 NpcBackground() {
    Image8 img(W, H, 0);
    ScenePalette(img);
    img.Ramp(1, 16, 30, 20, 12, 120, 80, 44);    // wood
    img.Ramp(17, 32, 24, 24, 30, 110, 110, 120); // stone
    img.Ramp(33, 40, 10, 8, 14, 40, 32, 44);     // the panel's dark
    img.Texture(0, 0, W - 1, H - 1, 4, 6, 77);
    for (int x = 0; x < W; x += 40) img.Line(x, 0, x, H - 1, 2);
    img.Texture(0, 0, 308, 292, 20, 5, 78);
    img.Fill(9, 9, 305, 285, 33);
    img.Fill(312, 0, 639, 294, 34);
    img.Frame(311, 0, 639, 295, 16);
    img.Fill(5, 296, 635, 473, 33);
    return img;
}

void PortraitPalette(Image8& img, int hue) {
    img.palette.fill(0);
    // Backdrop 70..109, skin or page 110..149, cloth 150..189, highlights 190..229.
    img.Ramp(70, 109, 10 + hue / 4, 10, 20, 60 + hue / 2, 50, 90);
    img.Ramp(110, 149, 90, 60, 40, 240, 200, 160);
    img.Ramp(150, 189, hue / 3, 30, 60 - hue / 8, hue, 120, 160 - hue / 3);
    img.Ramp(190, 229, 120, 110, 90, 255, 255, 255);
}

Image8 Portrait(int kind) {
    Image8 img(295, 275, 0);
    PortraitPalette(img, kind == 0 ? 180 : kind == 1 ? 90 : 140);
    img.VerticalGradient(0, 274, 70, 109);
    switch (kind) {
    case 0: // the dwarf: a broad face, a great beard and a helm
        img.Disc(147, 120, 62, 130);
        img.Triangle(85, 140, 209, 140, 147, 270, 175);
        img.Fill(90, 50, 204, 78, 165);
        img.Disc(122, 112, 7, 229);
        img.Disc(172, 112, 7, 229);
        img.Fill(40, 230, 254, 274, 160);
        break;
    case 1: // the elders: three robed figures
        for (int i = 0; i < 3; ++i) {
            const int cx = 70 + i * 77;
            img.Triangle(cx - 40, 274, cx + 40, 274, cx, 110, static_cast<uint8_t>(155 + 10 * i));
            img.Disc(cx, 95, 22, 135);
            img.Fill(cx - 6, 112, cx + 6, 150, 215);
        }
        break;
    default: // an open book on a lectern
        img.Fill(120, 170, 174, 274, 160);
        img.Triangle(40, 170, 147, 150, 147, 60, 140);
        img.Triangle(254, 170, 147, 150, 147, 60, 146);
        for (int y = 90; y < 160; y += 10) {
            img.Line(70, y + 25, 140, y, 112);
            img.Line(154, y, 224, y + 25, 112);
        }
        break;
    }
    return img;
}

// ---- The module's media ----------------------------------------------------------------------
// A picture shown in the view area: entries 51..240.
Image8 Mural() {
    Image8 img(294, 274, 51);
    img.palette.fill(0);
    img.Ramp(51, 90, 20, 16, 12, 110, 96, 80);    // wall
    img.Ramp(91, 130, 60, 20, 10, 220, 120, 60);  // paint
    img.Ramp(131, 170, 10, 30, 60, 80, 150, 230); // sky
    img.Ramp(171, 240, 80, 70, 20, 255, 255, 255);
    img.Texture(0, 0, 293, 273, 60, 10, 5);
    img.Fill(20, 20, 273, 253, 140);
    img.VerticalGradient(20, 140, 131, 170);
    for (int i = 0; i < 4; ++i) {
        const int cx = 55 + i * 62;
        img.Triangle(cx - 22, 253, cx + 22, 253, cx, 120, static_cast<uint8_t>(95 + 8 * i));
        img.Disc(cx, 110, 14, 120);
        img.Triangle(cx - 12, 98, cx + 12, 98, cx, 78, 230);
    }
    img.Frame(20, 20, 273, 253, 200);
    return img;
}

// Copies an entry of one archive into another under a new name.
void CopyEntry(AssetSet& set, const std::string& from, const std::string& name,
               const std::string& to, const std::string& as) {
    for (const ArchiveEntry& e : set.Archive(from).Entries())
        if (e.name == name) set.Archive(to).Add(as, e.type, e.data);
}

} // namespace

void AddDungeonAssets(AssetSet& set) {
    ArchiveBuilder& dungeon = set.Archive("DUNGEON.RES");
    dungeon.AddPcx("DUNG.PCX", WritePcx(DungeonScreen()));
    dungeon.AddPcx("DBTN.PCX", WritePcx(MoveButtonSheet(), 113, 328));
    dungeon.AddPcx("DBTN2.PCX", WritePcx(CommandButtonSheet()));

    ArchiveBuilder& npc = set.Archive("NPC.RES");
    npc.AddPcx("NPCBACK.PCX", WritePcx(NpcBackground()));
    npc.AddPcx("DWFINAL.PCX", WritePcx(Portrait(0), 10, 10));
    npc.AddPcx("ELD1.PCX", WritePcx(Portrait(1), 10, 10));
    npc.AddPcx("BOOKNPC.PCX", WritePcx(Portrait(2), 10, 10));

    // What the module's index files name (ModuleMedia): two sounds, a picture and a song.
    set.Archive("STARTER.RES").AddPcx("NPC1.PCX", WritePcx(Mural(), 233, 6));
    CopyEntry(set, "MUSSND.RES", "FOOTSTP1.WAV", "STARTER.RES", "STEP.WAV");
    CopyEntry(set, "MUSSND.RES", "CRKSHUT.WAV", "STARTER.RES", "DOOR.WAV");
    CopyEntry(set, "MUSSND.RES", "MVD11D.MDS", "STARTER.RES", "DUNGEON.MDS");
}

} // namespace assetgen
