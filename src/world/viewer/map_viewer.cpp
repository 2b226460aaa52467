/*
 * Shows the character's maps one at a time and routes the mouse to paging, the unknown-squares
 * box, leaving, and the pinning, dragging and editing of comments. OpenMapViewer has to run before
 * any drawing, as it builds the map list, picks the shown map and prepares the arrow picture and
 * the screen copy. The picture is layered: the bare hall kept by SaveScreen, the map over it
 * copied to g_mapOnlyScreen, then the comments, so a layer can be redone from the one below.
 * Clicks go first to an open editor, then to a drag in progress, and only then to the buttons.
 */
#include "world/viewer/map_viewer.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>

#include "common/program.h"
#include "common/screens.h"
#include "common/world_state.h"
#include "platform/kit/fg.h"
#include "platform/win/win.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/graphics/cursor.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/ui/game_message.h"
#include "toolkit/ui/text.h"
#include "toolkit/ui/widgets.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/explored_map.h"
#include "world/files/game_module.h"
#include "world/files/map_store.h"
#include "world/viewer/map_comments_draw.h"

FsmapTable g_fsmap;
int32_t g_shownMap = 0;
CommentDrag g_commentDrag;

namespace {

constexpr int kArrowW = 44, kArrowH = 34;
std::array<uint8_t, kArrowW * kArrowH> g_arrowImage{};
// The screen with the map but without its comments, which are always drawn over a copy of it.
std::vector<uint8_t> g_mapOnlyScreen;
bool g_viewerOpen = false;

bool In(int x, int y, int minx, int maxx, int miny, int maxy) {
    return x >= minx && x <= maxx && y >= miny && y <= maxy;
}

void SetEntry(uint8_t* palette, int index, int r, int g, int b) {
    palette[index * 3] = static_cast<uint8_t>(r);
    palette[index * 3 + 1] = static_cast<uint8_t>(g);
    palette[index * 3 + 2] = static_cast<uint8_t>(b);
}

uint32_t ModuleId() { return g_gameModule.header.moduleId; }

void GrabArrow() {
    // Drawn with its upper-left corner at the origin, whatever its header says, and taken back;
    // without the picture the arrows stay empty. The screen is drawn anew after this.
    fg_setcolor(0);
    fg_rect(0, kArrowW - 1, 0, kArrowH - 1);
    fg_move(0, 0);
    ShowPcxResource("ARROW.PCX", 11, g_gen2Archive);
    // fg_getimage takes the block whose lower left corner is the graphics position, hence the
    // bottom row, 33.
    fg_move(0, kArrowH - 1);
    fg_getimage(g_arrowImage.data(), kArrowW, kArrowH);
}

void DrawCheckBox() {
    // The rings cover the rest; inside them a cleared box shows the hall again.
    RestoreScreenRect(603, 381, 13, 13);
    fg_setcolor(251);
    if (g_showUnknownSquares) {
        fg_rect(599, 619, 365, 385);
    } else {
        // These two rings fill the same band, 600..601 and 617..618 across, that the filled square
        // leaves visible between the rings of colour 46, so the frame looks alike in both states
        // and only the inside changes.
        fg_box(600, 618, 366, 384);
        fg_box(601, 617, 367, 383);
    }
    fg_setcolor(46);
    fg_box(602, 616, 368, 382);
    fg_box(599, 619, 365, 385);
}

// Puts back the map area from the screen saved under the map.
void RestoreMapArea() { RestoreScreenRect(0, 479, 465, 480); }

void TurnPage(bool forward, bool ten) {
    const int i = PageFsmapIndex(g_fsmap.index, g_fsmap.count, forward, ten);
    // A list of one map wraps to itself and needs no redraw. The range test guards the read of
    // maps[i].
    if (i == g_fsmap.index || i < 0 || i >= g_fsmap.count) return;
    g_fsmap.index = i;
    g_shownMap = static_cast<int32_t>(g_fsmap.maps[i]);
    ReadCharacterMap(g_shownMap, ModuleId(), g_mapViewerMap.data());
    // The hall goes back first, or the old page's title and labels could stay where the new map
    // does not paint.
    RestoreMapArea();
    DrawMapViewerMap(1);
}

void ToggleUnknownSquares() {
    g_showUnknownSquares = g_showUnknownSquares ? 0 : 1;
    DrawCheckBox();
    // DrawMapViewerMap pastes only the map area and the count line, so the box needs its own
    // paste.
    PasteToDisplay(599, 619, 365, 385);
    RestoreMapArea();
    DrawMapViewerMap(1);
}

// Draws in exclusive-or with all eight bits set, so a second call at the same place restores the
// pixels. A full redraw wipes the outline, and DrawMapViewerScreen then calls this once to keep
// the pairs even.
void DrawDragOutline() {
    const CommentDrag& d = g_commentDrag;
    fg_setcolor(255);
    fg_boxx(d.x, d.x + d.width, d.y - 11, d.y);
}

// Drawn twice, the outline is gone.
void XorDragOutline() {
    const CommentDrag& d = g_commentDrag;
    DrawDragOutline();
    PasteToDisplay(d.x, d.x + d.width, d.y - 11, d.y);
}

void EndDrag() {
    // The outline is taken off while g_commentDrag still holds the rectangle it was drawn with;
    // resetting the drag first would lose it.
    XorDragOutline();
    g_mapComments.SetLabelPosition(g_commentDrag.comment, g_commentDrag.x, g_commentDrag.y);
    g_commentDrag = CommentDrag{};
    RedrawMapViewerComments();
}

void LeaveViewer() {
    if (g_previousScreen == SCR_DUNGEON) {
        ShutMapViewer();
        ReturnToDungeonScreen();
    } else {
        SwitchScreen(g_previousScreen);
    }
}

} // namespace

int BuildFsmapTable() {
    FsmapTable& t = g_fsmap;
    t.count = 0;
    const int levels = g_gameModule.levelCount;
    // Numbers outside the module's levels are left out of the list, but the walk still goes on
    // through them: with 5 levels, a walk of 2, 7, 4 lists 2 and 4.
    auto keep = [&](int mapNo) { return mapNo >= 0 && mapNo < levels; };
    const int first = MFGetFirstMapNo(ModuleId());
    if (first < 0) {
        QuitGameIfFirst("Error calling MFGetFirstMapNo");
        return 0;
    }
    if (keep(first)) t.maps[t.count++] = static_cast<uint32_t>(first);
    // A store that lists a map twice can lead the walk round a loop that never comes back to the
    // first map; the list ends where the walk starts repeating itself.
    std::bitset<65536> seen;
    // The mask keeps the position inside the bitset, whose set and test throw beyond its size.
    // Numbers equal in their low 16 bits therefore count as the same map.
    seen.set(static_cast<size_t>(first) & 0xFFFF);
    for (int last = first;;) {
        const int next = MFGetNextMapNo(last, ModuleId());
        if (next < 0) {
            QuitGameIfFirst("Error calling MFGetNextMapNo");
            return 0;
        }
        if (next == first || seen.test(static_cast<size_t>(next) & 0xFFFF)) break;
        seen.set(static_cast<size_t>(next) & 0xFFFF);
        if (keep(next)) {
            // Tested before the write, so 200 maps fit and one more ends the program.
            if (t.count == kFsmapCapacity) {
                QuitGameIfFirst("fsmap table exceded capacity");
                return 0;
            }
            t.maps[t.count++] = static_cast<uint32_t>(next);
        }
        last = next;
    }
    if (t.count == 0) {
        QuitGameIfFirst("Error detecting character map rasters.");
        return 0;
    }
    return 1;
}

int FindFsmapIndex(uint32_t mapNo) {
    for (int i = 0; i < g_fsmap.count; ++i)
        if (g_fsmap.maps[i] == mapNo) return i;
    return -1;
}

int PageFsmapIndex(int index, int count, bool forward, bool ten) {
    if (count <= 0) return index;
    // A step past either end lands on the other end and does not carry the remainder: of 23 maps,
    // ten on from index 20 gives 0, and ten back from index 5 gives 22.
    const int step = ten && count >= 10 ? 10 : 1;
    const int i = forward ? index + step : index - step;
    if (i < 0) return count - 1;
    if (i >= count) return 0;
    return i;
}

// A width of 60 allows 1..401. The inner max keeps the upper bound from falling below 1, as
// std::clamp requires its bounds in order; a width of 500 leaves only 1.
int ClampDragX(int x, int width) { return std::clamp(x, 1, std::max(1, 461 - width)); }
int ClampDragY(int y) { return std::clamp(y, 20, 460); }

int FitLabelX(int x, int width) {
    // At x 420 a label 60 wide would reach 480, so it moves to 400 and ends at 460. One wider than
    // 459 starts at 1 and runs over.
    if (x + width >= 461) x = std::max(1, 460 - width);
    return x;
}

LabelPlace PlaceNewLabel(int anchorX, int anchorY, int width) {
    // The label goes below an anchor in the upper half and above one in the lower half: anchor 100
    // puts its bottom at 114, anchor 300 at 294.
    const int y = anchorY < 236 ? anchorY + 14 : anchorY - 6;
    return {FitLabelX(anchorX + 5, width), std::max(y, 10)};
}

bool MapViewerOpen() { return g_viewerOpen; }

void OpenMapViewer() {
    GrabArrow();
    g_commentEditor.text.fill(0);
    g_commentEditor.length = g_commentEditor.caret = 0;
    g_mapViewerMap = g_exploredMap;
    g_shownMap = g_dungeonLevel;
    g_commentDrag = CommentDrag{};
    g_fsmap.index = -1;
    // Set before the steps that can fail, so that ShutMapViewer still does its work after an early
    // return.
    g_viewerOpen = true;
    g_mapComments.Allocate();
    g_mapComments.Load();
    if (!BuildFsmapTable()) {
        // BuildFsmapTable has usually given its own reason by now; this text is only for when none
        // is set.
        if (!g_exitMessage) QuitGameWith("Error initializing fsmap table");
        return;
    }
    g_fsmap.index = FindFsmapIndex(static_cast<uint32_t>(g_shownMap));
    if (g_fsmap.index < 0) {
        QuitGameWith("Could not locate map in fsm table index.");
        return;
    }
    if (g_mapOnlyScreen.empty()) g_mapOnlyScreen.resize(640 * 480);
}

void ShutMapViewer() {
    if (!g_viewerOpen) return;
    // Mode 0 cancels the edit before the comments are saved. A drag in progress is dropped as
    // well: its label keeps the old place, since only EndDrag writes a position.
    if (g_commentEditorOpen) ShutMapCommentEditor(0);
    g_commentDrag = CommentDrag{};
    DeleteChatBox();
    g_mapComments.Save();
    // The dungeon's explored map and the store's current record were never touched: the maps
    // were only read.
    std::vector<uint8_t>().swap(g_mapOnlyScreen);
    g_viewerOpen = false;
}

void DrawMapViewerScreen(int paste) {
    fg_erase();
    uint8_t* palette = g_workPalette.data();
    GetPcxPalette("HALL2.PCX", palette, g_dungeonArchive);
    ClampPaletteWhite(0, 250, palette);
    SetEntry(palette, 54, 0, 0, 180);
    SetEntry(palette, 55, 180, 0, 0);
    InstallUiColors();
    // The comment colours 1 and 2; kept in the working palette, so the fade-in brings them.
    SetEntry(palette, 51, 255, 0, 0);
    SetEntry(palette, 52, 0, 0, 255);
    ShowPcxResource("HALL2.PCX", 9, g_dungeonArchive);
    // Saved while the screen holds nothing but the hall, because RestoreScreenRect takes the
    // background of the map, check box and count line from here.
    SaveScreen();
    // Has to precede DrawMapViewerMap, whose screen copy is later put back over x 0..471, and this
    // box's left edge lies at 471.
    DrawBevelBox(471, 635, 10, 349, 253, 252, 254);
    DrawMapViewerMap(0);
    fg_move(484, 429);
    fg_drwimage(g_arrowImage.data(), kArrowW, kArrowH);
    // The one arrow picture serves both buttons, mirrored for "Next".
    fg_move(579, 429);
    fg_flpimage(g_arrowImage.data(), kArrowW, kArrowH);
    fg_justify(-1, -1);
    PrintSmallText(473, 380, 251, "Show Unknown Squares:");
    PrintSmallText(485, 444, 251, "Previous");
    PrintSmallText(590, 444, 251, "Next");
    DrawCheckBox();
    DrawButton("Exit", 534, 401, 30);
    // Drawn anew while a drag or the editor is up (the window came back to the front): they
    // stay on it.
    if (g_commentDrag.comment >= 0) DrawDragOutline();
    RedrawMapCommentEditor();
    if (paste) PasteToDisplay(0, 639, 0, 479);
}

void DrawMapViewerMap(int paste) {
    FgSurfaceLock();
    fg_setcolor(8);
    for (int y = 0; y <= 25; ++y)
        for (int x = 0; x <= 25; ++x) DrawMapSquare(x, y);
    // Edges, walls and signs wait until all squares are down, so that no neighbouring square is
    // painted over them.
    for (int y = 0; y <= 25; ++y)
        for (int x = 0; x <= 25; ++x) {
            DrawMapSquareEdges(x, y);
            DrawMapSquareWalls(x, y);
            DrawMapSquareSign(x, y);
        }
    FgSurfaceUnlock();

    const std::array<char, 64> title = LevelCaption(g_shownMap);
    // Centres the title on x; the first print is its shadow, two pixels right and down.
    fg_justify(0, -1);
    PrintSmallText(238, 477, 0, title.data());
    PrintSmallText(236, 475, 251, title.data());
    // Clears x 465..639, y 455..479 to the hall, or the new count would print over the old one.
    RestoreScreenRect(465, 479, 175, 25);
    char count[64];
    std::snprintf(count, sizeof count, "Character Map # %i of %i.", g_fsmap.index + 1,
                  g_fsmap.count);
    PrintSmallText(550, 470, 251, count);
    // Left and bottom justification again before the comments, whose positions are lower left
    // corners.
    fg_justify(-1, -1);

    // Taken after the title and before the comments, so that RedrawMapViewerComments can wipe
    // moved or erased labels without drawing the map again.
    GrabScreen(g_mapOnlyScreen.empty() ? nullptr : g_mapOnlyScreen.data());
    DrawMapComments(g_shownMap, 0);
    if (paste) {
        PasteToDisplay(0, 464, 0, 479);
        // The count line lies beside the map area and changes with the page too.
        PasteToDisplay(465, 639, 455, 479);
    }
}

void RedrawMapViewerComments() {
    PutScreenRect(0, 479, 472, 480, g_mapOnlyScreen.empty() ? nullptr : g_mapOnlyScreen.data());
    DrawMapComments(g_shownMap, 1);
}

void MapViewerClick(int x, int y) {
    if (!g_viewerOpen) return;
    if (g_commentEditorOpen) {
        MapCommentEditorClick(x, y);
        return;
    }
    // While a drag is on, a release anywhere drops the label and does nothing else, even over a
    // button.
    if (g_commentDrag.comment >= 0) {
        EndDrag();
        return;
    }
    // The high bit of GetKeyState is set while the key is held down.
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (In(x, y, 484, 529, 394, 429)) {
        TurnPage(false, ctrl);
    } else if (In(x, y, 579, 623, 395, 429)) {
        TurnPage(true, ctrl);
    } else if (In(x, y, 6, 457, 6, 457)) {
        // A press on a label starts a drag, and its release has returned above, so a release that
        // gets here pins a new comment at the point.
        OpenMapCommentEditor(-1, x, y);
    } else if (In(x, y, 600, 622, 366, 387)) {
        ToggleUnknownSquares();
    } else if (In(x, y, 534, 564, 401, 422)) {
        LeaveViewer();
    }
}

void BeginMapCommentDrag(int x, int y) {
    if (!g_viewerOpen || g_commentEditorOpen || g_commentDrag.comment >= 0) return;
    const int n = FindMapCommentAt(g_shownMap, x, y);
    const MapCommentRec* r = g_mapComments.Record(n);
    // Covers a press beside every label: FindMapCommentAt then gives -1, for which no record is
    // expected.
    if (!r) return;
    CommentDrag& d = g_commentDrag;
    d.comment = n;
    // The offset keeps the label under the same point of the pointer: pressed at 112 on a label at
    // 100, it is 12, and a move to 150 puts the label at 138.
    d.grabX = x - r->labelX;
    d.grabY = y - r->labelY;
    d.x = r->labelX;
    d.y = r->labelY;
    d.width = MapCommentLabelWidth(n);
    XorDragOutline();
}

void DragMapComment(int x, int y) {
    CommentDrag& d = g_commentDrag;
    if (!g_viewerOpen || d.comment < 0) return;
    const int nx = ClampDragX(x - d.grabX, d.width), ny = ClampDragY(y - d.grabY);
    if (nx == d.x && ny == d.y) return;
    // Erased at the old place before x and y change, as the exclusive-or cancels only on the same
    // rectangle.
    XorDragOutline();
    d.x = nx;
    d.y = ny;
    XorDragOutline();
}

void EditMapCommentAt(int x, int y) {
    if (!g_viewerOpen || g_commentEditorOpen || g_commentDrag.comment >= 0) return;
    const int n = FindMapCommentAt(g_shownMap, x, y);
    if (n >= 0) OpenMapCommentEditor(n, x, y);
}
