#include "shell/winmain.h"

int32_t g_updateCheck = 1;
