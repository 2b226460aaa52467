/*
 * Passes the shell's map file, game module, dungeon, party and script calls to the world code. Map
 * file and module calls go straight through, while the dungeon and NPC screen calls are traced
 * first. The map viewer and comment editor calls stop at the trace or at a preset answer.
 */
#include "shell/forward.h"

#include "common/world_state.h"
#include "world/dungeon/dungeon.h"
#include "world/dungeon/dungeon_view.h"
#include "world/dungeon/users.h"
#include "world/game_module.h"
#include "world/map_store.h"
#include "world/script/script.h"

// The map viewer is not built yet: its calls do what the shell can live with until it is.
namespace fwd {

void RunMapFileUpdater() { ::RunMapFileUpdater(); }
// Turns the nonzero success value into a bool, so the shell learns whether the module loaded but
// not the value itself.
bool LoadGameModule(const char* name) { return ::LoadGameModule(name) != 0; }
void FreeGameModule() { ::FreeGameModule(); }
void OpenMapFile() { ::OpenMapFile(); }
void ShutMapFile() { ::ShutMapFile(); }
void SaveCurrentMap() { ::SaveCurrentMap(); }
// The shell's tests see what a key, a click or a screen switch asked of the dungeon.
void Load3DTileSet(int a) {
    Called("Load3DTileSet", a);
    ::Load3DTileSet(a);
}
void Free3DTileSet() {
    Called("Free3DTileSet");
    ::Free3DTileSet();
}
void EnterDungeonScreen() {
    Called("EnterDungeonScreen");
    ::EnterDungeonScreen();
}
void DungeonKey(int a) {
    Called("DungeonKey", a);
    ::DungeonKey(a);
}
void DungeonMouseClick(int a, int b) {
    Called("DungeonMouseClick", a, b);
    ::DungeonMouseClick(a, b);
}
void DungeonTimerTick() {
    Called("DungeonTimerTick");
    ::DungeonTimerTick();
}
void AmbientSoundTick() {
    Called("AmbientSoundTick");
    ::AmbientSoundTick();
}
void ClearDrawnUserPositions() {
    Called("ClearDrawnUserPositions");
    ::ClearDrawnUserPositions();
}
void RedrawAutomapUsers() {
    Called("RedrawAutomapUsers");
    ::RedrawAutomapUsers();
}
void DumpUserPartyTable() {
    Called("DumpUserPartyTable");
    ::DumpUserPartyTable();
}
// A test can put the shell in a party that doesn't exist, but can't take it out of a real one.
bool InParty() { return g_inParty != 0 || Answer("InParty") != 0; }
// The stored slot counts only while g_inParty is set; otherwise the preset answer is returned,
// which is 0 by default. A result of 0 therefore doesn't show whether there is a party, and
// InParty has to be asked as well.
int OwnPartySlot() { return g_inParty ? g_ownPartySlot : Answer("OwnPartySlot"); }
void DrawDungeonScreen() {
    Called("DrawDungeonScreen");
    ::DrawDungeonScreen();
}
// False until a test sets an answer, so by default the shell sees no open editor.
bool CommentEditorOpen() { return Answer("CommentEditorOpen") != 0; }
void MapCommentEditorKey(int a, int b) { Called("MapCommentEditorKey", a, b); }
void BlinkMapCommentCaret() { Called("BlinkMapCommentCaret"); }
void OpenMapViewer() { Called("OpenMapViewer"); }
void CloseMapViewer() { Called("CloseMapViewer"); }
void DrawMapViewerScreen() { Called("DrawMapViewerScreen"); }
void MapViewerClick(int a, int b) { Called("MapViewerClick", a, b); }
void DragMapComment(int a, int b) { Called("DragMapComment", a, b); }
void BeginMapCommentDrag(int a, int b) { Called("BeginMapCommentDrag", a, b); }
void EditMapCommentAt(int a, int b) { Called("EditMapCommentAt", a, b); }
void DrawNpcScreen() {
    Called("DrawNpcScreen");
    ::DrawNpcScreen();
}
void NpcScreenClick(int a, int b) {
    Called("NpcScreenClick", a, b);
    ::NpcScreenClick(a, b);
}
// The trace records the event and its argument but not the map position or level. The script's own
// result is returned unchanged, with no preset answer mixed in.
int RunScriptTrigger(int x, int y, int level, int event, int argument) {
    Called("RunScriptTrigger", event, argument);
    return ::RunScriptTrigger(x, y, level, event, argument);
}

} // namespace fwd
