// Stand-ins for the automap and the first-person view until they are built: the state they own,
// the drawn users' records (the look-at reads them), the wall-set choice and plain copies of the
// two areas. Nothing is drawn but black.
#include "world/dungeon/dungeon_view.h"

#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "world/files/game_module.h"

std::array<DrawnUser, 210> g_drawnUsers = [] {
    std::array<DrawnUser, 210> users{};
    // Index 0 is a real user, so zeroed records would not do as empty ones.
    for (DrawnUser& u : users) u.playerIndex = kNoDrawnUser;
    return users;
}();
int32_t g_lastDrawnX = 0;
int32_t g_lastDrawnY = 0;
int32_t g_automapBatch = 0;
std::array<uint8_t, 768> g_viewPalette{};
// Zero asks the next Draw3DView to load g_viewPalette into the display.
int32_t g_viewPaletteSet = 0;
// Works once: Draw3DView clears it and leaves the area untouched that time.
int32_t g_skipNextView = 0;
int16_t g_wallSet = -1;

namespace {

void Paste(int minx, int maxx, int miny, int maxy) {
    BeginCursorOverlay();
    fg_vbpaste(minx, maxx, miny, maxy, minx, maxy);
    EndCursorOverlay();
}

} // namespace

void DrawAutomap(int flush) {
    fg_setcolor(8);
    fg_rect(0, 229, 0, 229);
    if (flush) BlitAutomap();
}

void BlitAutomap() { Paste(0, 231, 0, 231); }
void RedrawAutomapCell(int, int, int) {}
void DrawUserMarkersAt(int, int, int) {}

void DrawAutomapOverlay(int) {
    g_lastDrawnX = g_dungeonX;
    g_lastDrawnY = g_dungeonY;
}

void RecordDrawnUser(int row) {
    if (row < 0 || row >= static_cast<int>(g_drawnUsers.size())) return;
    const PlayerRow& user = g_userTable[static_cast<size_t>(row)];
    // A free row is copied too, its index of -1 becoming 65535.
    g_drawnUsers[static_cast<size_t>(row)] = {user.x, user.y, user.dungeonLevel, user.facing,
                                              static_cast<uint16_t>(user.index)};
}

void RedrawAutomapUsers() {
    // While the program is inactive the records keep their last positions.
    if (!g_appActive) return;
    for (int row = 0; row < static_cast<int>(g_userTable.size()); ++row) RecordDrawnUser(row);
}

void DrawLevelNameBox(int) {}

void Draw3DView(int flush) {
    if (g_skipNextView) {
        g_skipNextView = 0;
        return;
    }
    fg_setcolor(0);
    fg_rect(233, 527, 6, 280);
    if (!g_viewPaletteSet) {
        fg_setdacs(0, 256, g_viewPalette.data());
        g_viewPaletteSet = 1;
    }
    if (flush) Blit3DView();
}

void Blit3DView() { Paste(233, 527, 6, 280); }

// The argument is not used; g_dungeonLevel decides. Level 61 and levels 80 to 84 have fixed sets,
// and the rest go by the displayed number: 2 gives set 0, 4 gives -1, 6 gives 2.
void SelectWallSetForLevel(int) {
    int16_t set = 0;
    if (g_dungeonLevel == 61) {
        set = 0;
    } else if (g_dungeonLevel >= 80 && g_dungeonLevel <= 84) {
        set = 1;
    } else {
        const int n = GetLevelNumber(g_dungeonLevel);
        set = n < 3 ? 0 : n <= 5 ? -1 : 2;
    }
    g_wallSet = set;
}

void ApplyWallSetPalette() {
    // Copies colours 51 to 240 only. The display changes when Draw3DView next finds
    // g_viewPaletteSet at zero.
    std::copy(g_workPalette.begin() + 51 * 3, g_workPalette.begin() + 241 * 3,
              g_viewPalette.begin() + 51 * 3);
}

void Load3DTileSet(int) {}
void Free3DTileSet() {}
