#pragma once
// Settings read at start and written when the player changes them. The loader and the savers
// live with the shell; the variables are read all over the client.

#include <array>
#include <cstdint>

#include "common/program.h"
#include "platform/settings/registry.h"

extern int32_t g_defWorld;
extern int32_t g_savePassword;
extern int32_t g_autoUpdate;
// g_enableSound, g_enableMusic and g_enableAudio16 are in common/program.h.
extern std::array<char, 21> g_loginId;
extern std::array<char, 21> g_password;
extern std::array<char, 51> g_worldAddress;

// The login id and password as loaded at start, to tell whether the player changed them.
extern std::array<char, 21> g_loadedLoginId;
extern std::array<char, 21> g_loadedPassword;

// The world host used when the settings name none.
inline constexpr const char* kDefaultWorldAddress = "world.morvandel.net";

void LoadRegistrySettings();
void SaveLoginSettings(HKEY root);
void SaveWorldAddress(HKEY root);
void SaveSoundSettings(HKEY root);

// The reversible codec of the saved login id: width is 40, the output has 41 bytes and is
// cleared by the caller. Decoding needs an output of at least 21 bytes.
void EncodeSavedPassword(uint8_t* output, const char* text, int length, int width);
void DecodeSavedPassword(char* output, const uint8_t* encoded);
