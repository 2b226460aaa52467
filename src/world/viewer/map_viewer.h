#pragma once
// The map viewer: the explored maps of the character with their comments, and the comment
// editor.

#include <cstdint>

// The comment editor is up.
extern int32_t g_commentEditorOpen;

// Not built yet (pending.cpp).
void OpenMapViewer();
void CloseMapViewer();
void DrawMapViewerScreen();
void MapViewerClick(int x, int y);
void DragMapComment(int x, int y);
void BeginMapCommentDrag(int x, int y);
void EditMapCommentAt(int x, int y);
// A typed character (scan 0) or an edit key (ch 0; -1 Escape, -2 and -3 a word left and right).
void MapCommentEditorKey(int ch, int scan);
void BlinkMapCommentCaret();
