// The world's groups that are not built yet: the dungeon and the script interpreter with the
// conversation screen. Recorded in place of the real ones, so that the routing tests and the
// road's traces see the calls: the tile set's loading and freeing, the automap's users and the
// map viewer (whose own tests run the real one).

#include "standins.h"
#include "world/dungeon/dungeon.h"
#include "world/script/script.h"
#include "world/viewer/map_viewer.h"

using standin::Answer;
using standin::Record;

void Load3DTileSet(int set) { Record("Load3DTileSet", set); }
void Free3DTileSet() { Record("Free3DTileSet"); }
void EnterDungeonScreen() { Record("EnterDungeonScreen"); }
void DrawDungeonScreen() { Record("DrawDungeonScreen"); }
void DungeonKey(int scan) { Record("DungeonKey", scan); }
void DungeonMouseClick(int x, int y) { Record("DungeonMouseClick", x, y); }
void DungeonTimerTick() { Record("DungeonTimerTick"); }
void AmbientSoundTick() { Record("AmbientSoundTick"); }
void ClearDrawnUserPositions() { Record("ClearDrawnUserPositions"); }
void RedrawAutomapUsers() { Record("RedrawAutomapUsers"); }
void DumpUserPartyTable() { Record("DumpUserPartyTable"); }
void ReturnToDungeonScreen() { Record("ReturnToDungeonScreen"); }
void DrawDungeonPartySlot(int n, int flush) { Record("DrawDungeonPartySlot", n, flush); }
void RegisterDungeonHostMessages() {}

int RunScriptTrigger(int, int, int, int event, int argument) {
    Record("RunScriptTrigger", event, argument);
    return Answer().scriptTrigger;
}
void DrawNpcScreen() { Record("DrawNpcScreen"); }
void NpcScreenClick(int x, int y) { Record("NpcScreenClick", x, y); }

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
