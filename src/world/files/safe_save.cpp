/*
 * Writes a whole file through a temporary beside it. PutFile fills the ".new" file, flushes and
 * closes it, then renames it to the target, so a failure before the rename leaves an existing
 * target unchanged.
 */
#include "world/files/safe_save.h"

#include <cstdio>
#include <string>

#include "platform/win/files.h"

void (*g_saveStepHook)(int step) = nullptr;
int g_saveStepCount = 0;

namespace {

// Pieces small enough that a crash test can land between them.
constexpr size_t kPiece = 65536;

struct Steps {
    void operator()() {
        // The hook gets the count before it is raised; the count runs on from one save to the
        // next.
        if (g_saveStepHook) g_saveStepHook(g_saveStepCount);
        ++g_saveStepCount;
    }
};

bool PutFile(const char* fileName, std::span<const uint8_t> bytes, bool replace) {
    if (!replace && FileExists(fileName)) return false;
    const std::string target = ResolveFileName(fileName);
    const std::string temp = target + ".new";
    Steps step;
    step();
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += kPiece) {
        step();
        // The last piece is the remainder: 150000 bytes go out as 65536, 65536 and 18928.
        const size_t n = bytes.size() - at < kPiece ? bytes.size() - at : kPiece;
        ok = std::fwrite(bytes.data() + at, 1, n, f) == n;
    }
    step();
    ok = ok && FlushFileBuffers(f);
    // Closing can still report a write error, so its result counts before the rename.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    step();
    if (!(replace ? RenameReplacing(temp.c_str(), target.c_str())
                  : MoveFile(temp.c_str(), target.c_str()))) {
        std::remove(temp.c_str());
        return false;
    }
    step();
    return true;
}

} // namespace

bool ReplaceFileContents(const char* fileName, std::span<const uint8_t> bytes) {
    return PutFile(fileName, bytes, true);
}

bool CreateFileWithContents(const char* fileName, std::span<const uint8_t> bytes) {
    return PutFile(fileName, bytes, false);
}
