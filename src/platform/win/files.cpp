/*
 * Gives Windows-style file calls on a case-sensitive file system. Names pass through Resolve,
 * which turns backslashes into slashes and swaps each component for the existing entry that
 * matches it without regard to case. Calls that need an existing file go through FindFileNoCase
 * and fail when a component is missing; calls that may create one use ResolveFileName, which keeps
 * the unmatched rest as spelled.
 */
#include "platform/win/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The entry of `dir` named `name` regardless of case; exact spelling first.
std::optional<std::string> MatchInDirectory(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    const fs::path exact = dir / name;
    // symlink_status does not follow links, so a dangling link still counts as an entry.
    if (fs::exists(fs::symlink_status(exact, ec))) return name;
    // An empty path means the current directory. A directory that cannot be read ends the loop and
    // counts as no match.
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) return entry;
    }
    return std::nullopt;
}

// Walks the components; `found` is how far the existing entries matched.
fs::path Resolve(std::string_view name, bool& complete) {
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    const fs::path input(text);
    fs::path result = input.is_absolute() ? input.root_path() : fs::path();
    complete = true;
    const fs::path relative = input.relative_path();
    for (auto it = relative.begin(); it != relative.end(); ++it) {
        const std::string part = it->string();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            result /= part;
            continue;
        }
        // After the first miss nothing deeper is looked up. With just "data" on disk,
        // "Data\New\A.txt" becomes "data/New/A.txt" and complete is false.
        if (complete) {
            if (auto match = MatchInDirectory(result, part)) {
                result /= *match;
                continue;
            }
            complete = false;
        }
        result /= part;
    }
    return result;
}

} // namespace

std::optional<std::string> FindFileNoCase(std::string_view name) {
    // Needed because Resolve reports an empty name as complete.
    if (name.empty()) return std::nullopt;
    bool complete = false;
    const fs::path p = Resolve(name, complete);
    if (!complete) return std::nullopt;
    return p.string();
}

std::string ResolveFileName(std::string_view name) {
    bool complete = false;
    return Resolve(name, complete).string();
}

std::FILE* OpenFile(std::string_view name, const char* mode) {
    if (name.empty() || !mode) return nullptr;
    return std::fopen(ResolveFileName(name).c_str(), mode);
}

DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer) {
    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    if (ec) return 0;
    // A short buffer yields the size with the terminator, success the length without it: for
    // "/tmp", 5 against 4.
    if (!buffer || cwd.size() + 1 > bufferLength) return static_cast<DWORD>(cwd.size() + 1);
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
    return static_cast<DWORD>(cwd.size());
}

BOOL SetCurrentDirectory(LPCSTR path) {
    if (!path || !*path) return FALSE;
    const std::string resolved = ResolveFileName(path);
    return ::chdir(resolved.c_str()) == 0 ? TRUE : FALSE;
}

bool FileExists(std::string_view name) { return FindFileNoCase(name).has_value(); }

BOOL DeleteFile(LPCSTR name) {
    if (!name) return FALSE;
    const auto found = FindFileNoCase(name);
    if (!found) return FALSE;
    std::error_code ec;
    // The link itself is tested, so a symbolic link to a directory can be deleted while a real
    // directory is refused.
    if (fs::is_directory(fs::symlink_status(*found, ec))) return FALSE;
    return ::unlink(found->c_str()) == 0 ? TRUE : FALSE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to) {
    if (!from || !to) return FALSE;
    const auto source = FindFileNoCase(from);
    if (!source) return FALSE;
    const std::string target = ResolveFileName(to);
    // link + unlink fails on an existing target without a window in which it could appear.
    if (::link(source->c_str(), target.c_str()) == 0) {
        ::unlink(source->c_str());
        return TRUE;
    }
    // errno is tested first, before FileExists makes calls that could change it.
    if (errno == EEXIST || FileExists(to)) return FALSE;
    // Directories and file systems without hard links.
    return ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0
               ? TRUE
               : FALSE;
}

BOOL RenameReplacing(LPCSTR from, LPCSTR to) {
    if (!from || !to) return FALSE;
    const auto source = FindFileNoCase(from);
    if (!source) return FALSE;
    // Unlike MoveFile, this overwrites an existing target, under the spelling it already has on
    // disk.
    return std::rename(source->c_str(), ResolveFileName(to).c_str()) == 0 ? TRUE : FALSE;
}

BOOL FlushFileBuffers(std::FILE* file) {
    // The order matters: fflush hands the stream's buffer to the kernel, and fsync can only write
    // out what the kernel has.
    if (!file || std::fflush(file) != 0) return FALSE;
    return ::fsync(::fileno(file)) == 0 ? TRUE : FALSE;
}
