#include "shell/forward.h"

#include "world/game_module.h"
#include "world/map_store.h"

// Not built yet: each call does what the shell can live with until it is wired.
namespace fwd {

void RunMapFileUpdater() { ::RunMapFileUpdater(); }
bool LoadGameModule(const char* name) { return ::LoadGameModule(name) != 0; }
void FreeGameModule() { ::FreeGameModule(); }
void OpenMapFile() { ::OpenMapFile(); }
void ShutMapFile() { ::ShutMapFile(); }
void SaveCurrentMap() { ::SaveCurrentMap(); }
void Load3DTileSet(int) {}
void Free3DTileSet() {}
void EnterDungeonScreen() {}
void DungeonKey(int) {}
void DungeonMouseClick(int, int) {}
void DungeonTimerTick() {}
void AmbientSoundTick() {}
void ClearDrawnUserPositions() {}
void RedrawAutomapUsers() {}
void DumpUserPartyTable() {}
bool InParty() { return false; }
int OwnPartySlot() { return 0; }
void DrawDungeonScreen() {}
bool CommentEditorOpen() { return false; }
void MapCommentEditorKey(int, int) {}
void BlinkMapCommentCaret() {}
void OpenMapViewer() {}
void CloseMapViewer() {}
void DrawMapViewerScreen() {}
void MapViewerClick(int, int) {}
void DragMapComment(int, int) {}
void BeginMapCommentDrag(int, int) {}
void EditMapCommentAt(int, int) {}
void DrawNpcScreen() {}
void NpcScreenClick(int, int) {}
int RunScriptTrigger(int, int, int, int, int) { return 0; }

} // namespace fwd
