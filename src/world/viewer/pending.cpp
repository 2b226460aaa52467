// The map viewer is not built yet: it shows only its chat box, and the editor never opens.

#include "world/viewer/map_viewer.h"

int32_t g_commentEditorOpen = 0;

void OpenMapViewer() {}
void CloseMapViewer() {}
void DrawMapViewerScreen() {}
void MapViewerClick(int, int) {}
void DragMapComment(int, int) {}
void BeginMapCommentDrag(int, int) {}
void EditMapCommentAt(int, int) {}
void MapCommentEditorKey(int, int) {}
void BlinkMapCommentCaret() {}
