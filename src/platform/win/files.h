// Files and directories. The client names its files in capitals ("GEN.RES"); the start
// directory may hold them in any case ("gen.res"), so every name given here is looked up
// without regard to case, one path component at a time, when the exact name does not exist.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/win.h"

constexpr DWORD MAX_PATH = 260;

// The path of an existing entry whose name matches `name` (relative to the current directory
// or absolute) regardless of case; the exact spelling wins when it exists. Nothing when no
// entry matches.
std::optional<std::string> FindFileNoCase(std::string_view name);
// The name to open or create: the existing entry of FindFileNoCase, or, for a file that does
// not exist yet, the name as given under the directory that was found without regard to case.
std::string ResolveFileName(std::string_view name);
// fopen over ResolveFileName.
std::FILE* OpenFile(std::string_view name, const char* mode);

// Windows style: the length copied (without the NUL); 0 on failure; when the buffer is too
// small, nothing is copied and the length needed (with the NUL) is returned.
DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR path);

bool FileExists(std::string_view name);
BOOL DeleteFile(LPCSTR name);
// The Windows meaning: fails when the target exists.
BOOL MoveFile(LPCSTR from, LPCSTR to);
// Replaces the target when it exists (the POSIX meaning).
BOOL RenameReplacing(LPCSTR from, LPCSTR to);
// Writes the stream's buffers and has the system put the file on the disk (fflush and fsync).
BOOL FlushFileBuffers(std::FILE* file);
