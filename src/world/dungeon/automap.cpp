#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/text.h"
#include "town/chars/char_card.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/dungeon/users.h"
#include "world/dungeon/view_support.h"
#include "world/files/game_module.h"

#include <cstdio>
#include <cstring>
#include <span>

std::array<DrawnUser, 210> g_drawnUsers = [] {
    std::array<DrawnUser, 210> users{};
    for (DrawnUser& u : users) u.playerIndex = kNoDrawnUser;
    return users;
}();
int32_t g_lastDrawnX = 0;
int32_t g_lastDrawnY = 0;
int32_t g_automapBatch = 0;
int32_t g_automapLocked = 0;
int32_t g_playerArrowColour = 255;

std::array<uint8_t, 2704> g_mapViewerMap = [] {
    std::array<uint8_t, 2704> map;
    map.fill(0xFF);
    return map;
}();
int32_t g_showUnknownSquares = 1;

namespace {

using Map = std::array<uint8_t, 2704>;

constexpr int kUnknown = -1;
constexpr int kNorthByte = 0, kWestByte = 1, kKindByte = 2;
constexpr int kPit = 5;

// Automap geometry: square (x, y) covers 9x+4..9x+12, 9y+4..9y+12; nothing of it is drawn past
// the map's background, which ends at 229 (the view and the caption lie beyond).
constexpr int kCell = 9, kCellOrigin = 4, kMapLast = 229, kMapAreaLast = 231;
// The map viewer's: square (x, y) starts at (18x + 11, 18y + 11).
constexpr int kViewerCell = 18, kViewerOrigin = 11;

// Colours of the dungeon screen's palette.
constexpr int kUnknownColour = 8, kFloorColour = 14, kLavaColour = 242, kWaterColour = 243;
constexpr int kPitColour = 0, kShadowColour = 7, kSignColour = 1;
constexpr int kWallLight = 46, kWallDark = 23, kDoorLight = 255, kDoorDark = 11;
constexpr int kSecretLight = 251, kTickColour = 255, kCaptionColour = 251;
// The map viewer shows lava and water in entries of its own palette.
constexpr int kViewerLavaColour = 55, kViewerWaterColour = 54, kViewerWallEnd = 12;
constexpr int kBevelOuter = 6, kBevelInner = 5;
constexpr int kBevel[] = {kBevelOuter, kBevelInner};
constexpr int kPitBevel[] = {kBevelOuter, kBevelOuter, kBevelInner};

// One byte of an explored map as a signed code; -1 (unknown) outside the 26 x 26 cells.
int CellByte(const Map& map, int x, int y, int byte) {
    if (x < 0 || x > 25 || y < 0 || y > 25) return kUnknown;
    return static_cast<int8_t>(
        map[static_cast<size_t>(x) * 104 + static_cast<size_t>(y) * 4 + static_cast<size_t>(byte)]);
}

// The square kinds the drawing knows (0 solid .. 5 pit); anything else reads as unknown.
int CellKind(const Map& map, int x, int y) {
    const int k = CellByte(map, x, y, kKindByte);
    return k >= 0 && k <= kPit ? k : kUnknown;
}

int32_t OpenIn(const Map& map, int x, int y) {
    if (x < 0 || x > 25 || y < 0 || y > 25) return 1;
    const int k = CellKind(map, x, y);
    return k != kPit && k != kUnknown ? 1 : 0;
}

bool OnSquares(int x, int y) { return x >= 0 && x <= 24 && y >= 0 && y <= 24; }

void Fill(int colour, int minx, int maxx, int miny, int maxy) {
    fg_setcolor(colour);
    fg_rect(minx, maxx, miny, maxy);
}

struct Box {
    int x1, x2, y1, y2;
};

// How one scale draws a square: where it lies and what its kinds look like.
struct SquareLook {
    const Map& map;
    int cell, origin;
    int lava, water;
    bool unknownShown;
    std::array<Box, 2> sign; // the mark of a marked square, from the square's top-left pixel
    int signShift;           // the mark itself lies this far up and left of its shadow
};

// Lines `shades` deep from the square's upper and left edges towards the neighbours that show.
void DrawBevel(int px, int py, int size, std::span<const int> shades, bool left, bool top,
               bool corner) {
    const int depth = static_cast<int>(shades.size());
    for (int i = 0; i < depth; ++i) {
        fg_setcolor(shades[i]);
        if (left) fg_rect(px + i, px + i, py + i, py + size - 1);
        if (top) fg_rect(px + i, px + size - 1, py + i, py + i);
        if (corner) {
            fg_rect(px + i, px + depth - 1, py + i, py + i);
            fg_rect(px + i, px + i, py + i, py + depth - 1);
        }
    }
}

void DrawSquare(const SquareLook& look, int x, int y) {
    if (!OnSquares(x, y)) return;
    const int px = look.cell * x + look.origin, py = look.cell * y + look.origin;
    const int last = look.cell - 1;
    const int kind = CellKind(look.map, x, y);
    // Lava and water are sunk below the open squares round them, except their own kind.
    auto edge = [&](int dx, int dy) {
        return OpenIn(look.map, x + dx, y + dy) && CellKind(look.map, x + dx, y + dy) != kind;
    };
    switch (kind) {
    case 1: Fill(kFloorColour, px, px + last, py, py + last); break;
    case 2:
        Fill(kFloorColour, px, px + last, py, py + last);
        for (const Box& b : look.sign)
            Fill(kShadowColour, px + b.x1, px + b.x2, py + b.y1, py + b.y2);
        break;
    case 3:
    case 4:
        Fill(kind == 3 ? look.lava : look.water, px, px + last, py, py + last);
        DrawBevel(px, py, look.cell, kBevel, edge(-1, 0), edge(0, -1), edge(-1, -1));
        break;
    case kPit:
        Fill(kPitColour, px, px + last, py, py + last);
        DrawBevel(px, py, look.cell, kPitBevel, OpenIn(look.map, x - 1, y),
                  OpenIn(look.map, x, y - 1), OpenIn(look.map, x - 1, y - 1));
        break;
    default:
        if (look.unknownShown) Fill(kUnknownColour, px, px + last, py, py + last);
        break;
    }
}

void DrawSign(const SquareLook& look, int x, int y) {
    if (!OnSquares(x, y) || CellKind(look.map, x, y) != 2) return;
    const int px = look.cell * x + look.origin - look.signShift;
    const int py = look.cell * y + look.origin - look.signShift;
    for (const Box& b : look.sign) Fill(kSignColour, px + b.x1, px + b.x2, py + b.y1, py + b.y2);
}

SquareLook AutomapLook() {
    return {g_exploredMap,
            kCell,
            kCellOrigin,
            kLavaColour,
            kWaterColour,
            true,
            {{{1, 5, 1, 2}, {2, 4, 3, 5}}},
            2};
}

SquareLook ViewerLook() {
    return {g_mapViewerMap,
            kViewerCell,
            kViewerOrigin,
            kViewerLavaColour,
            kViewerWaterColour,
            g_showUnknownSquares != 0,
            {{{2, 14, 3, 7}, {6, 10, 7, 13}}},
            6};
}

// Draws along a wall: u runs along it, v across it (down for a north wall, right for a west
// wall), both from the pen's point.
struct WallPen {
    int x, y;
    bool upright;
    void Run(int colour, int u1, int u2, int v) const {
        fg_setcolor(colour);
        if (upright) {
            fg_rect(x + v, x + v, y + u1, y + u2);
        } else {
            fg_rect(x + u1, x + u2, y + v, y + v);
        }
    }
    // n pixels from (u, v), each one back along and across from the last.
    void Diagonal(int colour, int u, int v, int n) const {
        fg_setcolor(colour);
        const int back = n - 1;
        if (upright) {
            fg_move(x + v, y + u);
            fg_draw(x + v - back, y + u - back);
        } else {
            fg_move(x + u, y + v);
            fg_draw(x + u - back, y + v - back);
        }
    }
};

// The automap's bar: four lines from (9x, 9y), each one pixel further in and along.
void DrawBar(int x, int y, bool west) {
    const int code = CellByte(g_exploredMap, x, y, west ? kWestByte : kNorthByte);
    const WallPen pen{kCell * x, kCell * y, west};
    switch (code) {
    case 1:
    case 3:
        pen.Run(code == 1 ? kWallLight : kSecretLight, 0, 8, 0);
        for (int i = 1; i <= 3; ++i) pen.Run(code == 1 ? kWallDark : kWallLight, i, i + 8, i);
        break;
    case 2:
    case 4:
    case 5:
        pen.Run(kWallLight, 0, 0, 0);
        pen.Run(kDoorLight, 1, 8, 0);
        for (int i = 1; i <= 3; ++i) {
            pen.Run(kWallDark, i, i, i);
            pen.Run(kDoorDark, i + 1, i + 8, i);
        }
        break;
    default: return;
    }
    // The tick of a one-way wall points to the side it lets the player through to.
    const int across = west ? x : y;
    if (code == 4 && across < 25) {
        pen.Run(kTickColour, 4, 6, 1);
        pen.Run(kTickColour, 5, 5, 2);
    } else if (code == 5 && across > 0) {
        pen.Run(kTickColour, 4, 6, -1);
        pen.Run(kTickColour, 5, 5, -2);
    }
}

// The map viewer's bar: a wall raised seven lines up and left of its line, the top two a cap.
void DrawViewerBar(int x, int y, bool west) {
    const int code = CellByte(g_mapViewerMap, x, y, west ? kWestByte : kNorthByte);
    int body = 0, cap = 0, first = kViewerWallEnd, last = kViewerWallEnd;
    switch (code) {
    case 1: body = kWallDark, cap = kWallLight; break;
    case 3: body = kWallLight, cap = kSecretLight; break;
    case 2:
    case 4:
    case 5: body = kDoorDark, cap = kDoorLight, first = kBevelOuter, last = kBevelInner; break;
    default: return;
    }
    const WallPen pen{kViewerCell * x + kViewerOrigin, kViewerCell * y + kViewerOrigin, west};
    // The lines' end pixels lie on two diagonals: drawn as such, a bar costs half the calls.
    for (int k = 0; k < 7; ++k) {
        const int u1 = -k, u2 = -k + kViewerCell - 1;
        if (k >= 5) {
            pen.Run(cap, u1, u2, -k);
        } else {
            pen.Run(body, u1 + 1, u2 - 1, -k);
        }
    }
    pen.Diagonal(first, 0, 0, 5);
    pen.Diagonal(last, kViewerCell - 1, 0, 5);
    const int across = west ? x : y;
    for (int i = 0; i < 4; ++i) {
        if (code == 4 && across < 25) pen.Run(kTickColour, 5 + i, 11 - i, 1 + i);
        if (code == 5 && across > 0) pen.Run(kTickColour, -1 + i, 5 - i, -7 - i);
    }
}

// The arrow of the player and of the users' markers, by its centre, pointing north for facing
// 1 and turned a quarter clockwise for each facing after it.
void DrawArrow(int cx, int cy, int facing, int colour) {
    struct Run {
        int v, u1, u2;
    };
    static constexpr Run kRuns[] = {{-3, 0, 0}, {-2, -1, 1}, {-1, -2, 2}, {0, -3, 3},
                                    {1, -1, 1}, {2, -1, 1},  {3, -1, 1}};
    auto turn = [facing](int u, int v) -> std::pair<int, int> {
        switch (facing) {
        case 1: return {u, v};
        case 2: return {-v, u};
        case 3: return {-u, -v};
        default: return {v, -u};
        }
    };
    fg_setcolor(colour);
    for (const Run& r : kRuns) {
        const auto [x1, y1] = turn(r.u1, r.v);
        const auto [x2, y2] = turn(r.u2, r.v);
        fg_rect(cx + std::min(x1, x2), cx + std::max(x1, x2), cy + std::min(y1, y2),
                cy + std::max(y1, y2));
    }
}

bool IsFacing(int facing) { return facing >= 1 && facing <= 4; }

bool OnPlayerSquare(int x, int y) { return x == g_dungeonX && y == g_dungeonY; }

// Levels in the 8-bit fields of the user rows run to 199: read as unsigned.
bool OnCurrentLevel(int8_t level) { return static_cast<uint8_t>(level) == g_dungeonLevel; }

bool InUse(const PlayerRow& row) { return row.index >= 0; }

// What a drawn record holds for the row's player index.
uint16_t DrawnIndex(const PlayerRow& row) {
    return InUse(row) ? static_cast<uint16_t>(row.index) : kNoDrawnUser;
}

// Solo users and party leaders; a follower is shown by its leader's marker.
bool IsDrawable(const PlayerRow& row) {
    return InUse(row) && row.groupLink < 0 && !IsPartyMember(row.index);
}

// Keeps clear of the chat entry. A batch bigger than the blit list (a crowd moving at once)
// goes out in parts rather than ending the program.
void QueueAutomapRect(int minx, int maxx, int miny, int maxy) {
    if (g_blitCount >= kMaxBlitRects - 1) FlushBlitList();
    QueueClippedRect(minx, maxx, miny, maxy);
}

// Clips drawing to square (x, y) within the map's background for the scope.
class SquareClip {
public:
    SquareClip(int x, int y) {
        fg_setclip(std::max(kCell * x + 4, 0), std::min(kCell * x + 12, kMapLast),
                   std::max(kCell * y + 4, 0), std::min(kCell * y + 12, kMapLast));
    }

private:
    SavedClip saved_;
};

void RedrawWithMarkers(int x, int y, int flush) {
    RedrawAutomapCell(x, y, flush);
    DrawUserMarkersAt(x, y, flush);
}

} // namespace

int32_t IsSquareOpen(int x, int y) { return OpenIn(g_exploredMap, x, y); }

void DrawAutomapCell(int x, int y) { DrawSquare(AutomapLook(), x, y); }
void DrawNorthWallBar(int x, int y) { DrawBar(x, y, false); }
void DrawWestWallBar(int x, int y) { DrawBar(x, y, true); }
void DrawSquareSign(int x, int y) { DrawSign(AutomapLook(), x, y); }

void BlitAutomap() { PasteToDisplay(0, kMapAreaLast, 0, kMapAreaLast); }

void DrawAutomap(int flush) {
    FgSurfaceLock();
    {
        const SavedClip saved;
        fg_setclip(0, kMapLast, 0, kMapLast);
        Fill(kUnknownColour, 0, kMapLast, 0, kMapLast);
        const SquareLook look = AutomapLook();
        for (int y = 0; y <= 25; ++y)
            for (int x = 0; x <= 25; ++x) DrawSquare(look, x, y);
        for (int y = 0; y <= 25; ++y)
            for (int x = 0; x <= 25; ++x) {
                DrawWestWallBar(x, y);
                DrawNorthWallBar(x, y);
                DrawSign(look, x, y);
            }
    }
    FgSurfaceUnlock();
    if (flush) BlitAutomap();
}

void RedrawAutomapCell(int x, int y, int flush) {
    if (g_currentScreen != SCR_DUNGEON || x < -1 || x > 25 || y < -1 || y > 25) return;
    const bool ownLock = !g_automapLocked;
    if (ownLock) FgSurfaceLock();
    {
        const SquareClip clip(x, y);
        DrawAutomapCell(x, y);
        DrawNorthWallBar(x, y);
        DrawWestWallBar(x, y);
        DrawNorthWallBar(x + 1, y);
        DrawWestWallBar(x, y + 1);
        DrawSquareSign(x, y);
        DrawNorthWallBar(x, y + 1);
        DrawWestWallBar(x + 1, y);
        DrawNorthWallBar(x + 1, y + 1);
        DrawWestWallBar(x + 1, y + 1);
        DrawSquareSign(x + 1, y);
        DrawSquareSign(x, y + 1);
        DrawSquareSign(x + 1, y + 1);
    }
    if (!ownLock) return;
    FgSurfaceUnlock();
    if (!flush) return;
    if (g_automapBatch) {
        QueueAutomapRect(kCell * x + 1, kCell * x + 12, kCell * y + 1, kCell * y + 12);
    } else {
        PasteToDisplay(kCell * x, kCell * x + 12, kCell * y, kCell * y + 12);
    }
}

void RedrawCellRepairs(int x, int y) {
    const SquareClip clip(x, y);
    DrawNorthWallBar(x, y + 1);
    DrawSquareSign(x, y + 1);
    DrawWestWallBar(x + 1, y);
    DrawSquareSign(x + 1, y);
    DrawNorthWallBar(x + 1, y + 1);
    DrawWestWallBar(x + 1, y + 1);
    DrawSquareSign(x + 1, y + 1);
}

void DrawPlayerArrow(int facing) {
    const int x = g_dungeonX, y = g_dungeonY;
    if (!OnSquares(x, y) || !IsFacing(facing)) return;
    const int cx = kCell * x + kCellOrigin + 2, cy = kCell * y + kCellOrigin + 2;
    DrawArrow(cx + 3, cy + 3, facing, kShadowColour);
    DrawArrow(cx, cy, facing, g_playerArrowColour);
}

void DrawAutomapOverlay(int flush) {
    const int x = g_dungeonX, y = g_dungeonY;
    if (x != g_lastDrawnX || y != g_lastDrawnY) {
        const int lx = g_lastDrawnX, ly = g_lastDrawnY;
        const int32_t batch = g_automapBatch;
        g_automapBatch = 1;
        RedrawWithMarkers(lx, ly - 1, flush);
        RedrawWithMarkers(lx - 1, ly, flush);
        RedrawWithMarkers(lx, ly, flush);
        if (flush) FlushBlitList();
        g_automapBatch = batch;
    }
    FgSurfaceLock();
    const int32_t locked = g_automapLocked;
    g_automapLocked = 1;
    RedrawWithMarkers(x - 1, y, 0);
    RedrawWithMarkers(x, y - 1, 0);
    RedrawWithMarkers(x - 1, y - 1, 0);
    RedrawAutomapCell(x, y, 0);
    g_lastDrawnX = x;
    g_lastDrawnY = y;
    DrawPlayerArrow(g_facing);
    RedrawCellRepairs(x, y);
    g_automapLocked = locked;
    FgSurfaceUnlock();
    if (flush) PasteToDisplay(kCell * x, kCell * x + 12, kCell * y, kCell * y + 12);
}

void DrawUserMarker(int x, int y, int facing, int colour, int queue) {
    // Host positions and facings are drawn only where a square and an arrow exist.
    if (!OnSquares(x, y) || !IsFacing(facing) || OnPlayerSquare(x, y)) return;
    // Marker and shadow lie inside the square, so that redrawing the square erases them.
    const int left = kCell * x + kCellOrigin, top = kCell * y + kCellOrigin;
    DrawArrow(left + 5, top + 5, facing, kShadowColour);
    DrawArrow(left + 3, top + 3, facing, colour);
    RedrawCellRepairs(x, y);
    if (queue) QueueAutomapRect(left, left + 8, top, top + 8);
}

void DrawUserMarkersAt(int x, int y, int queue) {
    if (!OnSquares(x, y) || OnPlayerSquare(x, y)) return;
    for (size_t row = 0; row < g_drawnUsers.size(); ++row) {
        const DrawnUser& d = g_drawnUsers[row];
        if (d.playerIndex == kNoDrawnUser || d.x != x || d.y != y || !OnCurrentLevel(d.level))
            continue;
        const PlayerRow& user = g_userTable[row];
        if (IsDrawable(user)) DrawUserMarker(x, y, d.facing, GetNameColor(user.charClass), queue);
    }
}

void RecordDrawnUser(int row) {
    if (row < 0 || row >= static_cast<int>(g_drawnUsers.size())) return;
    const PlayerRow& user = g_userTable[row];
    g_drawnUsers[row] = DrawnUser{user.x, user.y, user.dungeonLevel, user.facing, DrawnIndex(user)};
}

void RedrawAutomapUsers() {
    // The automap exists only on the dungeon screen.
    if (!g_appActive || g_currentScreen != SCR_DUNGEON) return;
    const ChatEntryAside aside;
    const int32_t batch = g_automapBatch;
    g_automapBatch = 1;
    FgSurfaceLock();
    for (size_t row = 0; row < g_drawnUsers.size(); ++row) {
        const PlayerRow& user = g_userTable[row];
        const DrawnUser old = g_drawnUsers[row];
        const bool drawn = old.playerIndex != kNoDrawnUser;
        if (!drawn && !InUse(user)) continue;
        if (old.x == user.x && old.y == user.y && old.level == user.dungeonLevel &&
            old.facing == user.facing && old.playerIndex == DrawnIndex(user))
            continue;
        if (drawn && !OnPlayerSquare(old.x, old.y)) RedrawAutomapCell(old.x, old.y, 1);
        if (IsDrawable(user) && OnCurrentLevel(user.dungeonLevel))
            DrawUserMarker(user.x, user.y, user.facing, GetNameColor(user.charClass), 1);
        RecordDrawnUser(static_cast<int>(row));
        if (drawn) DrawUserMarkersAt(old.x, old.y, 1);
    }
    DrawPlayerArrow(g_facing);
    FgSurfaceUnlock();
    FlushBlitList();
    g_automapBatch = batch;
}

std::array<char, 64> LevelCaption(int level) {
    int number = GetLevelNumber(level);
    if (number < -100 || number > 10000) number = 0;
    char name[31] = {};
    GetLevelName(level, name);
    // The stored name need not end in a zero.
    const size_t length = strnlen(name, 30);
    std::array<char, 64> caption{};
    std::snprintf(caption.data(), caption.size(), "L:%i - %s", number,
                  length >= 1 && length <= 29 ? name : "Map Naming Error");
    return caption;
}

void DrawLevelNameBox(int flush) {
    const std::array<char, 64> text = LevelCaption(g_dungeonLevel);
    const char* caption = text.data();
    Fill(kFloorColour, 0, 227, 230, 261);
    fg_setcolor(kWallLight);
    fg_box(0, 227, 230, 261);
    fg_box(1, 226, 231, 260);
    for (int y : {232, 233, 234, 257, 258, 259}) Fill(kWallDark, 2, 225, y, y);
    fg_justify(0, -1);
    const int length32 = static_cast<int>(std::strlen(caption));
    fg_setcolor(0);
    for (int i = 0; i < 3; ++i) {
        fg_move(116 - i, 253 - i);
        WinPrintText(g_fontSmall, caption, length32);
    }
    fg_setcolor(kCaptionColour);
    fg_move(113, 250);
    WinPrintText(g_fontSmall, caption, length32);
    fg_justify(-1, -1);
    if (flush) PasteToDisplay(0, 227, 230, 261);
}

int32_t IsMapSquareOpen(int x, int y) { return OpenIn(g_mapViewerMap, x, y); }
void DrawMapSquare(int x, int y) { DrawSquare(ViewerLook(), x, y); }
void DrawMapSquareWalls(int x, int y) { DrawViewerBar(x, y, false); }
void DrawMapSquareEdges(int x, int y) { DrawViewerBar(x, y, true); }
void DrawMapSquareSign(int x, int y) { DrawSign(ViewerLook(), x, y); }
