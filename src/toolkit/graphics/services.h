#pragma once
// What the graphics toolkit needs from the shell and the chat entry, in one place.

// Sets the exit message (when text is not null and none is set yet) and ends the program the
// orderly way.
void GraphicsQuit(const char* text);
bool GraphicsExitMessageSet();
bool GraphicsChatEntryOpen();
bool GraphicsAppActive();
