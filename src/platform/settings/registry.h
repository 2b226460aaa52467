#pragma once
// The registry stand-in: a settings store of the user's own. Each root is one file in the
// configuration directory ($MORVANDEL_CONFIG_DIR when set, a relative one taken from the working
// directory at start; else $XDG_CONFIG_HOME/morvandel, else ~/.config/morvandel):
// "machine.ini" for the local machine's branch and "user.ini" for the current user's.
// Key and value names are those the client uses; a change is written at once, atomically.

#include <cstdint>
#include <string>
#include <string_view>

struct RegistryKey;
using HKEY = RegistryKey*;

// The two roots the client knows.
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_CURRENT_USER;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

// Dispositions reported by RegCreateKeyEx.
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Results: 0 is success, as in the registry calls the client was written against.
inline constexpr int32_t REG_RESULT_OK = 0;
inline constexpr int32_t REG_RESULT_NOT_FOUND = 2;
inline constexpr int32_t REG_RESULT_ACCESS_DENIED = 5;
inline constexpr int32_t REG_RESULT_INVALID = 87;
inline constexpr int32_t REG_RESULT_MORE_DATA = 234;

// Opens the key, creating it (and its parents) when missing. disposition may be null.
int32_t RegCreateKeyEx(HKEY root, const char* subKey, HKEY* result, uint32_t* disposition);
// Opens an existing key only.
int32_t RegOpenKeyEx(HKEY root, const char* subKey, HKEY* result);
int32_t RegCloseKey(HKEY key);
// Reads a value. data may be null to ask for the size. When the buffer is too small the result
// is REG_RESULT_MORE_DATA and *size holds the size needed.
int32_t RegQueryValueEx(HKEY key, const char* name, uint32_t* type, void* data, uint32_t* size);
int32_t RegSetValueEx(HKEY key, const char* name, uint32_t type, const void* data, uint32_t size);
int32_t RegDeleteValue(HKEY key, const char* name);

// Where the two files live. Setting a directory drops what was read before; an empty text
// goes back to the default. Tests point it at a scratch directory.
void SetRegistryDirectory(std::string_view directory);
std::string RegistryDirectory();
// The file of a root, for tests and tools.
std::string RegistryFilePath(HKEY root);
// Makes every later write fail, as a store that cannot be written would (tests).
void SetRegistryReadOnly(bool readOnly);
