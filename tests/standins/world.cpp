// The world's group whose calls the shell's routing tests and the road's traces record: the map
// viewer (its own tests run the real one).

#include "standins.h"
#include "world/viewer/map_viewer.h"

using standin::Record;

int32_t g_commentEditorOpen = 0;
void OpenMapViewer() { Record("OpenMapViewer"); }
void ShutMapViewer() { Record("ShutMapViewer"); }
void DrawMapViewerScreen(int) { Record("DrawMapViewerScreen"); }
void MapViewerClick(int x, int y) { Record("MapViewerClick", x, y); }
void DragMapComment(int x, int y) { Record("DragMapComment", x, y); }
void BeginMapCommentDrag(int x, int y) { Record("BeginMapCommentDrag", x, y); }
void EditMapCommentAt(int x, int y) { Record("EditMapCommentAt", x, y); }
void MapCommentEditorKey(int ch, int scan) { Record("MapCommentEditorKey", ch, scan); }
void BlinkMapCommentCaret() { Record("BlinkMapCommentCaret"); }
