#include "shell/settings.h"

int32_t g_defWorld = 0;
int32_t g_savePassword = 0;
int32_t g_autoUpdate = 0;
int32_t g_enableSound = 0;
int32_t g_enableMusic = 0;
int32_t g_enableAudio16 = 0;
std::array<char, 21> g_loginId{};
std::array<char, 21> g_password{};
std::array<char, 51> g_worldAddress{};
