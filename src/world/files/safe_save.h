#pragma once
// Replacing a file's whole content so that a crash or a full disk at any moment leaves either the
// old file or the new one: write a temporary file beside it, flush it to the disk, rename it over.

#include <cstdint>
#include <span>

// False when the new content could not be put in place (the old file is then untouched).
bool ReplaceFileContents(const char* fileName, std::span<const uint8_t> bytes);
// The same for a file that must not exist yet: false, and nothing there, when it exists or
// cannot be written whole.
bool CreateFileWithContents(const char* fileName, std::span<const uint8_t> bytes);

// Tests: called before each step of a replacement (creating, each piece written, flushing,
// renaming, done) with a running number over all replacements (g_saveStepCount, which a test may
// reset); a crash test ends the process in it.
extern void (*g_saveStepHook)(int step);
extern int g_saveStepCount;
