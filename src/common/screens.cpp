#include "common/screens.h"

int g_currentScreen = SCR_NONE;
int g_previousScreen = SCR_NONE;
