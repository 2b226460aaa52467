// The map viewer is not built yet: it shows only its chat box, the editor never opens, and a
// click leads back into the dungeon it was opened from.

#include "common/screens.h"
#include "world/dungeon/dungeon.h"
#include "world/viewer/map_viewer.h"

int32_t g_commentEditorOpen = 0;

void OpenMapViewer() {}
void CloseMapViewer() {}
void DrawMapViewerScreen() {}
void MapViewerClick(int, int) {
    if (g_previousScreen == SCR_DUNGEON) ReturnToDungeonScreen();
}
void DragMapComment(int, int) {}
void BeginMapCommentDrag(int, int) {}
void EditMapCommentAt(int, int) {}
void MapCommentEditorKey(int, int) {}
void BlinkMapCommentCaret() {}
