#include "shell/forward.h"

#include "world/dungeon/dungeon_view.h"
#include "world/game_module.h"
#include "world/map_store.h"
#include "world/viewer/map_viewer.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void RunMapFileUpdater() { ::RunMapFileUpdater(); }
bool LoadGameModule(const char* name) { return ::LoadGameModule(name) != 0; }
void FreeGameModule() { ::FreeGameModule(); }
void OpenMapFile() { ::OpenMapFile(); }
void ShutMapFile() { ::ShutMapFile(); }
void SaveCurrentMap() { ::SaveCurrentMap(); }
void Load3DTileSet(int set) {
    Called("Load3DTileSet", set);
    ::Load3DTileSet(set);
}
void Free3DTileSet() {
    Called("Free3DTileSet");
    ::Free3DTileSet();
}
void EnterDungeonScreen() { Called("EnterDungeonScreen"); }
void DungeonKey(int a) { Called("DungeonKey", a); }
void DungeonMouseClick(int a, int b) { Called("DungeonMouseClick", a, b); }
void DungeonTimerTick() { Called("DungeonTimerTick"); }
void AmbientSoundTick() { Called("AmbientSoundTick"); }
void ClearDrawnUserPositions() { Called("ClearDrawnUserPositions"); }
void RedrawAutomapUsers() { Called("RedrawAutomapUsers"); }
void DumpUserPartyTable() { Called("DumpUserPartyTable"); }
bool InParty() { return Answer("InParty") != 0; }
int OwnPartySlot() { return Answer("OwnPartySlot"); }
void DrawDungeonScreen() { Called("DrawDungeonScreen"); }
// A test may also answer "open" for an editor that is not really up.
bool CommentEditorOpen() { return g_commentEditorOpen != 0 || Answer("CommentEditorOpen") != 0; }
void MapCommentEditorKey(int a, int b) {
    Called("MapCommentEditorKey", a, b);
    ::MapCommentEditorKey(a, b);
}
void BlinkMapCommentCaret() {
    Called("BlinkMapCommentCaret");
    ::BlinkMapCommentCaret();
}
void OpenMapViewer() {
    Called("OpenMapViewer");
    ::OpenMapViewer();
}
void CloseMapViewer() {
    Called("CloseMapViewer");
    ::ShutMapViewer();
}
void DrawMapViewerScreen() {
    Called("DrawMapViewerScreen");
    ::DrawMapViewerScreen(0);
}
void MapViewerClick(int a, int b) {
    Called("MapViewerClick", a, b);
    ::MapViewerClick(a, b);
}
void DragMapComment(int a, int b) {
    Called("DragMapComment", a, b);
    ::DragMapComment(a, b);
}
void BeginMapCommentDrag(int a, int b) {
    Called("BeginMapCommentDrag", a, b);
    ::BeginMapCommentDrag(a, b);
}
void EditMapCommentAt(int a, int b) {
    Called("EditMapCommentAt", a, b);
    ::EditMapCommentAt(a, b);
}
void DrawNpcScreen() { Called("DrawNpcScreen"); }
void NpcScreenClick(int a, int b) { Called("NpcScreenClick", a, b); }
int RunScriptTrigger(int, int, int, int d, int e) {
    Called("RunScriptTrigger", d, e);
    return Answer("RunScriptTrigger");
}

} // namespace fwd
