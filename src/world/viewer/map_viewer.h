#pragma once
// The map viewer (screen 31): the character's explored maps of the current module one at a time,
// paged with two arrows, with their comments, which the player pins, edits, drags and erases.
// It draws its copy of a map (g_mapViewerMap, dungeon/dungeon_view.h) and reads the other maps
// from the map store without making them its current record, so a save of the dungeon's map
// while the player browses still goes to the dungeon's level.

#include <array>
#include <cstdint>
#include <vector>

// ---- The map list ----------------------------------------------------------------------------

inline constexpr int kFsmapCapacity = 200;

// The character's maps of the module in the store's order, and the one shown.
struct FsmapTable {
    std::array<uint32_t, kFsmapCapacity> maps{};
    int32_t count = 0;
    int32_t index = -1; // of the shown map; -1 when it is not in the list
};
extern FsmapTable g_fsmap;
// The number of the shown map.
extern int32_t g_shownMap;

// 1 with the list built; 0 after ending the program with the reason (an exit text already set
// stays).
int BuildFsmapTable();
// The map's place in the list, -1 when absent.
int FindFsmapIndex(uint32_t mapNo);
// Where a page turn lands: back or on by one, or by ten with Control held and at least ten
// maps, wrapping round to the last or the first map.
int PageFsmapIndex(int index, int count, bool forward, bool ten);

// ---- The screen ------------------------------------------------------------------------------

// The screen manager opens and shuts the viewer around screen 31; a battle's start shuts it too.
// Shutting it twice does nothing the second time.
void OpenMapViewer();
void ShutMapViewer();
bool MapViewerOpen();
// The whole screen; with paste set it goes to the display.
void DrawMapViewerScreen(int paste);
// The shown map with its title, count line and comments; with paste set the map area and the
// count line go to the display.
void DrawMapViewerMap(int paste);
// The comments again over the map without them.
void RedrawMapViewerComments();

// The window procedure's calls on screen 31: left release, left press, move, right release.
void MapViewerClick(int x, int y);
void BeginMapCommentDrag(int x, int y);
void DragMapComment(int x, int y);
void EditMapCommentAt(int x, int y);

// The label outline a drag moves: left, bottom and width (12 high).
struct CommentDrag {
    int32_t comment = -1; // -1 when no drag is in progress
    int32_t grabX = 0, grabY = 0;
    int32_t x = 0, y = 0, width = 0;
};
extern CommentDrag g_commentDrag;

// The range a dragged label's left edge and bottom stay in. A label wider than the map area
// keeps its left edge at 1.
int ClampDragX(int x, int width);
int ClampDragY(int y);
// Where a label of the given width goes for a new comment at the anchor, and where an edited
// label's left edge must move so that it ends before x 461.
struct LabelPlace {
    int x, y;
};
LabelPlace PlaceNewLabel(int anchorX, int anchorY, int width);
int FitLabelX(int x, int width);

// ---- The comment editor ----------------------------------------------------------------------

// The editor is up.
extern int32_t g_commentEditorOpen;

inline constexpr int kEditorTextMax = 200;
// A character goes in only while the text is narrower than this.
inline constexpr int kEditorTextWidth = 355;

struct CommentEditor {
    int32_t comment = -1; // the edited comment; -1 for a new one
    int32_t anchorX = 0, anchorY = 0;
    int32_t colour = 4;
    std::array<char, kEditorTextMax + 1> text{};
    int32_t length = 0;
    int32_t caret = 0;
    int32_t blinkCounter = 0, blinkClock = 0;
    bool caretShown = false;
    int32_t caretX = 0;
    std::array<uint8_t, 8> underCaret{};
    std::vector<uint8_t> under; // the screen under the box
};
extern CommentEditor g_commentEditor;

// Opens the editor for comment n (-1: a new one at the anchor).
void OpenMapCommentEditor(int comment, int anchorX, int anchorY);
// The box again over a screen drawn anew under it (the window came back to the front).
void RedrawMapCommentEditor();
// A left release while the editor is up: a colour swatch, "Erase" or "Keep".
void MapCommentEditorClick(int x, int y);
// 0 cancel, 1 keep, 2 erase.
void ShutMapCommentEditor(int mode);
// A typed character with key 0, or key -1 Esc, -2 Ctrl+Left, -3 Ctrl+Right, 71 Home, 75 Left,
// 77 Right, 79 End, 83 Delete with character 0.
void MapCommentEditorKey(int ch, int key);
// Per-frame work while the editor is up: the caret shows and hides every 500 ms.
void BlinkMapCommentCaret();
