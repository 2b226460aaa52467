#pragma once
// Program start and shutdown.

#include <cstdint>

// Automatic updates are on: every start not made by the updater is handed to it.
extern int32_t g_updateCheck;
