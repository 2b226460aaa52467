// The generated arena archive: every picture the arena reads, at its size, and the arena screen's
// pictures in the entries the arena keeps (0 and 131 to 255), so that 1 to 130 stay free for the
// animation files; the sounds, the song and the animation files of the arena.
#include "arena_fixture.h"

namespace {

using namespace arenatest;

class ArenaAssets : public ArenaTest {
protected:
    static kit::Picture Picture(const std::string& name, int32_t archive) {
        std::vector<uint8_t> data;
        kit::Picture picture;
        EXPECT_EQ(LoadResource(name.c_str(), &data, archive), RES_OK) << name;
        EXPECT_TRUE(kit::DecodePcxPicture(data, &picture)) << name;
        return picture;
    }
};

TEST_F(ArenaAssets, TheTilesAreSquaresOfThe32PixelsInTheArenasColours) {
    std::vector<std::string> tiles = {"GRID.PCX",  "NDOOR.PCX", "WDOOR.PCX", "HWALL.PCX",
                                      "NECNR.PCX", "NWCNR.PCX", "SECNR.PCX", "SWCNR.PCX",
                                      "VWALL.PCX", "BGRID.PCX", "KGRID.PCX"};
    for (const char* team : {"B", "P", "R"})
        for (const char* quarter : {"UL", "UR", "LL", "LR"})
            tiles.push_back(std::string(team) + "S" + quarter + ".PCX");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const std::string rc = std::to_string(r) + std::to_string(c);
            tiles.push_back("LAVA" + rc + ".PCX");
            tiles.push_back("WATER" + rc + ".PCX");
        }
    ASSERT_EQ(tiles.size(), 55u);
    for (const std::string& name : tiles) {
        const kit::Picture p = Picture(name, g_arenaArchive);
        EXPECT_EQ(p.width, 32) << name;
        EXPECT_EQ(p.height, 32) << name;
        int outside = 0;
        for (uint8_t v : p.pixels) outside += v != 0 && v < 131;
        EXPECT_EQ(outside, 0) << name;
    }
    // The background: the whole screen, and only the arena's own entries in its palette.
    const kit::Picture master = Picture("ARENMAST.PCX", g_arenaArchive);
    EXPECT_EQ(master.width, 640);
    EXPECT_EQ(master.height, 480);
    int outside = 0;
    for (uint8_t v : master.pixels) outside += v != 0 && v < 131;
    EXPECT_EQ(outside, 0);
    for (int i = 1; i < 131; ++i)
        EXPECT_EQ(master.palette[i * 3] | master.palette[i * 3 + 1] | master.palette[i * 3 + 2], 0)
            << i;
    // The pressed buttons: at (284, 312) they cover all ten buttons' places, in the same entries.
    const kit::Picture pressed = Picture("BBTN2.PCX", g_arenaArchive);
    EXPECT_GE(pressed.width, 621 - 284);
    EXPECT_GE(pressed.height, 459 - 312 + 1);
    int other = 0;
    for (uint8_t v : pressed.pixels) other += v != 0 && v < 131;
    EXPECT_EQ(other, 0);
    for (const char* screen : {"2HANDSW3.PCX", "HELM3.PCX", "ARENAENT.PCX"}) {
        const kit::Picture p = Picture(screen, g_arenaArchive);
        EXPECT_EQ(p.width, 640) << screen;
        EXPECT_EQ(p.height, 480) << screen;
    }
}

TEST_F(ArenaAssets, TheArenasSoundsSongAndAnimations) {
    for (const char* sound : {"GATEALRT.WAV", "GATEDES3.WAV", "INCID4.MDS"})
        EXPECT_GT(GetResourceSize(sound, g_soundArchive), 0) << sound;
    for (const char* file :
         {"ARROW.CAN", "BOTTLE.CAN", "EXPLODE.CAN", "FBALL.CAN", "MRING1.CAN", "MRING2.CAN",
          "MRING3.CAN", "MRING4.CAN", "MRING5.CAN", "MRING6.CAN", "ICE.CAN", "QUESTOR.CAN",
          "MYSTIC.CAN", "WARMAGE.CAN", "WARRIOR.CAN", "SCOUT.CAN", "BRIGAND.CAN"})
        EXPECT_GT(GetResourceSize(file, g_animsArchive), 0) << file;
    // Loaded by the entry, every slot holds its file, and the tiles are the pictures.
    Join();
    EXPECT_EQ(g_exitMessage, nullptr);
    for (int slot : {10, 11, 12, 13, 14, 15, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156})
        EXPECT_TRUE(g_canSlots[static_cast<size_t>(slot)].Loaded()) << slot;
    const kit::Picture wall = Picture("HWALL.PCX", g_arenaArchive);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(g_arenaTileBitmaps[17][static_cast<size_t>((31 - y) * 32 + x)],
                      wall.pixels[static_cast<size_t>(y * 32 + x)]);
}

} // namespace
