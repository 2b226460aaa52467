/*
 * Picks the wall tile set for a dungeon level, loads it and copies its colours into the palettes.
 * SelectWallSetForLevel compares the wanted set with g_wallSet and, on a change, loads the new
 * tiles; while the dungeon is on screen it also calls ApplyWallSetPalette. Set -1 takes its
 * colours from the dungeon archive, the other sets from a resource file of their own.
 */
#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/screen.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/view_slots.h"
#include "world/dungeon/view_support.h"
#include "world/files/game_module.h"

#include <algorithm>

int16_t g_wallSet = -1;

namespace {

// The view's colours come from four tiles of the set, one range each; the rest of the palette
// is the dungeon screen's.
struct PaletteRange {
    const char* tile;
    int first, count;
};
constexpr PaletteRange kSetRanges[] = {
    {"L01.PCX", 70, 30}, {"W01.PCX", 100, 50}, {"D01.PCX", 150, 30}, {"H01.PCX", 180, 30}};
constexpr int kSetFirst = 70, kSetCount = 140;
constexpr int kViewFirst = 51, kViewCount = 190;

} // namespace

// The level index is tried before the level number: index 82 gives set 1 whatever its number,
// while a level numbered 4 outside the special indexes gives -1.
int WallSetForLevel(int level, int levelNumber) {
    if (level == 61) return 0;
    if (level >= 80 && level <= 84) return 1;
    if (levelNumber < 3) return 0;
    if (levelNumber <= 5) return -1;
    return 2;
}

const char* GetWallSetFile(int set) {
    switch (set) {
    case 1: return "WALLS3.RES";
    case 2: return "WALLS4.RES";
    default: return "WALLS2.RES";
    }
}

void ApplyWallSetPalette() {
    const bool own = g_wallSet != -1;
    const int32_t archive = own ? OpenResourceFile(GetWallSetFile(g_wallSet)) : g_dungeonArchive;
    if (archive <= 0) {
        QuitGameIfFirst("Could Not open Wallset for PAL's.");
        return;
    }
    for (const PaletteRange& r : kSetRanges) {
        std::array<uint8_t, 768> tile{};
        // A tile without a full palette leaves its range as it was.
        if (GetPcxPalette(r.tile, tile.data(), archive) != 256) continue;
        // Three bytes make one colour, so W01.PCX fills bytes 300 to 449, which are colours 100 to
        // 149.
        std::copy_n(tile.begin() + r.first * 3, r.count * 3, g_workPalette.begin() + r.first * 3);
    }
    ClampPaletteWhite(0, 240, g_workPalette.data());
    std::copy_n(g_workPalette.begin() + kViewFirst * 3, kViewCount * 3,
                g_viewPalette.begin() + kViewFirst * 3);
    ClampPaletteWhite(0, 240, g_viewPalette.data());
    // An archive opened here is closed again; g_dungeonArchive stays open.
    if (own) CloseResourceFile(archive);
}

void SelectWallSetForLevel(int) {
    const int set = WallSetForLevel(g_dungeonLevel, GetLevelNumber(g_dungeonLevel));
    if (set == g_wallSet) return;
    const bool onScreen = g_currentScreen == SCR_DUNGEON;
    if (onScreen) {
        {
            const ChatEntryAside aside;
            g_viewPaletteSet = 0;
            fg_setcolor(0);
            fg_rect(233, 527, 6, 280);
        }
        Blit3DView();
    }
    Free3DTileSet();
    Load3DTileSet(set);
    // Set before the palette is applied, because ApplyWallSetPalette chooses its archive by
    // g_wallSet.
    g_wallSet = static_cast<int16_t>(set);
    if (onScreen) {
        ApplyWallSetPalette();
        fg_setdacs(kSetFirst, kSetCount, g_workPalette.data() + kSetFirst * 3);
    }
}
