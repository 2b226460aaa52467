#pragma once
// Settings read at start and written when the player changes them. The loader and the savers
// live with the shell; the variables are read all over the client.

#include <array>
#include <cstdint>

extern int32_t g_defWorld;
extern int32_t g_savePassword;
extern int32_t g_autoUpdate;
extern int32_t g_enableSound;
extern int32_t g_enableMusic;
extern int32_t g_enableAudio16;
extern std::array<char, 21> g_loginId;
extern std::array<char, 21> g_password;
extern std::array<char, 51> g_worldAddress;
