#pragma once
// The program's icons, by the resource numbers the client asks for.

#include "platform/win/win.h"

// Null for a number the program has no icon for.
HICON LoadProgramIcon(int id);
int ProgramIconId(HICON icon);
