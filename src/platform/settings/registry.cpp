/*
 * Keeps a registry-like tree of keys and typed values in two text files, one for the machine root
 * and one for the user root. A call that needs a root's contents first passes through Load, which
 * parses the file into a map in memory; lookups are then served from that map. A change is made in
 * memory, then Save rewrites the root's file, and a failed save undoes the change before the error
 * is returned. Handles are pointers to small records naming a root and a normalised path, so
 * values are looked up afresh at each call.
 */
#include "platform/settings/registry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct RegistryKey {
    int root = 0;     // 0 machine, 1 user
    std::string path; // normalised: upper case, single backslashes, no leading or trailing one
    bool isRoot = false;
};

namespace {

// The two root handles are told apart by address, live outside g_openKeys and hold no values
// themselves.
RegistryKey g_machineRoot{0, "", true};
RegistryKey g_userRoot{1, "", true};

struct Value {
    std::string name;
    uint32_t type = REG_NONE;
    std::vector<uint8_t> bytes;
};

struct Key {
    std::string name; // as first written
    std::vector<Value> values;
};

// Contents of one file. The map sorts by normalised path, which sets the order of the sections on
// saving, and its elements stay put when others are inserted.
struct RootStore {
    bool loaded = false;
    std::map<std::string, Key> keys; // by normalised path
};

// Indexed by RegistryKey::root, so 0 is the machine store and 1 the user store.
std::array<RootStore, 2> g_stores;
// Owns the records behind open handles. Holding them by unique_ptr keeps a handle's address fixed
// while the vector grows or shrinks.
std::vector<std::unique_ptr<RegistryKey>> g_openKeys;
// Empty means that DefaultDirectory applies.
std::string g_directory;
bool g_readOnly = false;

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast matters: toupper is undefined for negative values, which a plain char above 0x7F
    // can be.
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Joins and cleans a key path; empty optional when it holds characters the file cannot keep.
std::optional<std::string> CleanPath(std::string_view base, std::string_view sub) {
    std::string joined(base);
    if (!joined.empty() && !sub.empty()) joined += '\\';
    joined += sub;
    std::string out;
    for (char c : joined) {
        // A line break or bracket would spoil the "[path]" heading that Save writes and Load reads
        // back.
        if (c == '\n' || c == '\r' || c == '[' || c == ']' || c == '\0') return std::nullopt;
        if (c == '/') c = '\\';
        // Drops leading and doubled separators: "/Software//Foo/" becomes "Software\Foo" once the
        // trailing one is popped below.
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// A '=' would end the name early when ParseValue splits the line, and a leading '[' would make the
// line read as a heading. An empty name is allowed and is what a null name stands for.
bool ValidValueName(std::string_view name) {
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '=' || c == '\n' || c == '\r'; }) &&
           (name.empty() || name.front() != '[');
}

std::string FindDefaultDirectory() {
    // A run of its own (the run command, a scratch start directory) keeps its settings apart.
    // A relative name is a place under the working directory.
    if (const char* own = std::getenv("MORVANDEL_CONFIG_DIR"); own && own[0]) {
        // The error_code overload reports failure without throwing; the search then goes on with
        // the XDG and HOME places.
        std::error_code error;
        const std::filesystem::path place = std::filesystem::absolute(own, error);
        if (!error) return place.lexically_normal().string();
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG convention asks.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : ".") + "/.config";
    }
    return base + "/morvandel";
}

// Found once, at the first use at start: a later change of the working directory does not move
// the settings.
const std::string& DefaultDirectory() {
    static const std::string directory = FindDefaultDirectory();
    return directory;
}

const char* FileName(int root) { return root == 0 ? "machine.ini" : "user.ini"; }

// Asks for the directory at each call, so a change through SetRegistryDirectory takes effect at
// once.
std::string FilePath(int root) { return RegistryDirectory() + "/" + FileName(root); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits pair up across commas and spaces, so "0a,ff" and "0aff" both give two bytes. A digit left
// without a partner rejects the whole text; empty text gives an empty vector.
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text) {
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : text) {
        if (c == ',' || c == ' ') continue;
        int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return out;
}

// One line "name=kind:data"; a line that does not parse is dropped.
std::optional<Value> ParseValue(std::string_view line) {
    // Splitting at the first '=' and then the first ':' lets the data contain both:
    // "Path=sz:C:\x=1" has the name "Path" and the data "C:\x=1".
    auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    Value v;
    v.name = std::string(line.substr(0, eq));
    std::string_view rest = line.substr(eq + 1);
    auto colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view kind = rest.substr(0, colon);
    std::string_view data = rest.substr(colon + 1);
    if (kind == "dword") {
        char* end = nullptr;
        std::string s(data);
        errno = 0;
        // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal, so a hand-written
        // "010" is 8. Format writes plain decimal.
        unsigned long long n = std::strtoull(s.c_str(), &end, 0);
        if (s.empty() || *end != '\0' || errno != 0 || n > 0xFFFFFFFFull) return std::nullopt;
        uint32_t d = static_cast<uint32_t>(n);
        v.type = REG_DWORD;
        // Stored low byte first: 258 becomes 02 01 00 00. Format puts it together in the same
        // order.
        v.bytes = {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8),
                   static_cast<uint8_t>(d >> 16), static_cast<uint8_t>(d >> 24)};
    } else if (kind == "sz") {
        v.type = REG_SZ;
        v.bytes.assign(data.begin(), data.end());
        // The file holds the text without its terminator, so it is put back here.
        v.bytes.push_back(0);
    } else if (kind.starts_with("hex")) {
        v.type = REG_BINARY;
        // Plain "hex" means REG_BINARY, while "hex(7)" names the type by number. For those six
        // characters, substr(4, 1) takes just the "7".
        if (kind.size() > 3) {
            if (kind.size() < 6 || kind[3] != '(' || kind.back() != ')') return std::nullopt;
            std::string num(kind.substr(4, kind.size() - 5));
            char* end = nullptr;
            unsigned long t = std::strtoul(num.c_str(), &end, 10);
            if (num.empty() || *end != '\0' || t > 0xFFFF) return std::nullopt;
            v.type = static_cast<uint32_t>(t);
        }
        auto bytes = ParseHex(data);
        if (!bytes) return std::nullopt;
        v.bytes = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return v;
}

// Reads a root's file at its first use; later calls return at once until SetRegistryDirectory
// clears the flag.
void Load(int root) {
    RootStore& store = g_stores[root];
    if (store.loaded) return;
    // Set before the file is opened, so a missing file counts as an empty store and is not tried
    // again at each lookup.
    store.loaded = true;
    store.keys.clear();
    FILE* f = std::fopen(FilePath(root).c_str(), "rb");
    if (!f) return;
    std::string content;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) content.append(buf.data(), n);
    std::fclose(f);

    Key* current = nullptr;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        // Points into content, which must not change while the lines are being parsed.
        std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // After a malformed heading there is no current key, so the values below it are
            // dropped and do not land in the previous key.
            current = nullptr;
            // This also turns away a lone "[", so the length minus two below cannot wrap around.
            if (line.back() != ']') continue;
            auto path = CleanPath("", line.substr(1, line.size() - 2));
            if (!path || path->empty()) continue;
            // Headings that differ only in case, or that repeat, share one key, which keeps the
            // first spelling. The pointer kept in current stays valid as further keys are added.
            Key& key = store.keys[Upper(*path)];
            if (key.name.empty()) key.name = *path;
            current = &key;
            continue;
        }
        if (!current) continue;
        auto value = ParseValue(line);
        if (!value) continue;
        // When a name occurs twice in a key, the later line wins but keeps the earlier one's
        // place.
        auto it = std::find_if(current->values.begin(), current->values.end(),
                               [&](const Value& v) { return SameName(v.name, value->name); });
        if (it != current->values.end()) {
            *it = std::move(*value);
        } else {
            current->values.push_back(std::move(*value));
        }
    }
}

bool Printable(const std::vector<uint8_t>& bytes) {
    // Plain text when it is one NUL-terminated run of printable characters, padding NULs after.
    if (bytes.empty() || bytes.back() != 0) return false;
    // Line breaks, tabs and bytes above 0x7E fail this range, so Format writes such strings as
    // hex. Data after a NUL fails too: 41 00 42 is not plain text.
    size_t i = 0;
    while (i < bytes.size() && bytes[i] != 0) {
        if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
        ++i;
    }
    for (; i < bytes.size(); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// The counterpart of ParseValue: a kind written here must be one it can read. Whatever does not
// fit the dword or sz form goes out as hex with its type number, so the type survives a reload.
std::string Format(const Value& v) {
    std::string line = v.name + "=";
    if (v.type == REG_DWORD && v.bytes.size() == 4) {
        // The top byte is widened to uint32_t before the shift, since shifting it as an int could
        // reach the sign bit.
        uint32_t d = v.bytes[0] | (v.bytes[1] << 8) | (v.bytes[2] << 16) |
                     (static_cast<uint32_t>(v.bytes[3]) << 24);
        line += "dword:" + std::to_string(d);
    } else if (v.type == REG_SZ && Printable(v.bytes)) {
        line += "sz:";
        // Appending a C string stops at the first NUL, which Printable has just confirmed is
        // there.
        line += reinterpret_cast<const char*>(v.bytes.data());
    } else {
        line += "hex(" + std::to_string(v.type) + "):";
        static constexpr char digits[] = "0123456789abcdef";
        for (uint8_t b : v.bytes) {
            line += digits[b >> 4];
            line += digits[b & 15];
        }
    }
    return line;
}

// Creates the path one level at a time: "/a/b" tries "/a", then "/a/b", and the empty piece before
// the first slash is skipped. New directories are open to the owner alone.
bool MakeDirectories(const std::string& dir) {
    std::string partial;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos) next = dir.size();
        partial = dir.substr(0, next);
        pos = next + 1;
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also comes back when a plain file has the name, so the end result is checked to be a
    // directory.
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take fewer bytes than asked, so the loop goes on with the rest; a signal before
// anything was written just means another try.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes the whole root to a temporary file beside the real one and renames it over, so a
// crash leaves either the old file or the new one.
bool Save(int root) {
    // Callers treat this like a failed write: they undo their change and return
    // REG_RESULT_ACCESS_DENIED.
    if (g_readOnly) return false;
    const std::string dir = RegistryDirectory();
    if (!MakeDirectories(dir)) return false;
    std::string text =
        "; Morvandel settings. Written by the program; edit while it is not running.\n";
    // The file is rebuilt from memory alone, so comments added by hand and lines Load could not
    // parse are gone after the next save.
    for (const auto& [path, key] : g_stores[root].keys) {
        text += "[" + key.name + "]\n";
        for (const auto& v : key.values) text += Format(v) + "\n";
    }
    const std::string target = FilePath(root);
    // The process id keeps two running copies from writing to the same temporary file. Being in
    // the same directory keeps the rename within one file system, which its atomic replacement
    // needs.
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the directory makes the rename itself durable. A failure here is not reported,
    // because the new file is already in place.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Compares addresses without reading through key, so callers can test a handle before they use its
// fields.
bool IsOpen(HKEY key) {
    if (key == &g_machineRoot || key == &g_userRoot) return true;
    return std::any_of(g_openKeys.begin(), g_openKeys.end(),
                       [key](const auto& k) { return k.get() == key; });
}

// Returns null both for a handle that is not open and for a key with no entry, such as a root;
// callers ask IsOpen again to choose between INVALID and NOT_FOUND.
Key* FindKey(HKEY key) {
    if (!IsOpen(key) || key->isRoot) return nullptr;
    Load(key->root);
    auto it = g_stores[key->root].keys.find(key->path);
    return it == g_stores[key->root].keys.end() ? nullptr : &it->second;
}

int32_t OpenKey(HKEY root, const char* subKey, HKEY* result, uint32_t* disposition, bool create) {
    if (!result) return REG_RESULT_INVALID;
    *result = nullptr;
    if (!IsOpen(root)) return REG_RESULT_INVALID;
    // A handle's path is already upper case, so creating "Foo" under an open "Software" records
    // the name "SOFTWARE\Foo".
    auto path = CleanPath(root->isRoot ? "" : root->path, subKey ? subKey : "");
    if (!path) return REG_RESULT_INVALID;
    Load(root->root);
    RootStore& store = g_stores[root->root];
    const std::string norm = Upper(*path);
    // An empty path means the root itself, which needs no entry in the map.
    bool existed = path->empty() || store.keys.count(norm) > 0;
    if (!existed) {
        if (!create) return REG_RESULT_NOT_FOUND;
        // Parents exist implicitly; only the key itself is recorded.
        store.keys[norm].name = *path;
        // The new key is taken out again when it cannot be saved, so memory does not run ahead of
        // the file.
        if (!Save(root->root)) {
            store.keys.erase(norm);
            return REG_RESULT_ACCESS_DENIED;
        }
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    // Each open gets a record of its own, even for the same key, and each needs its own
    // RegCloseKey.
    g_openKeys.push_back(std::make_unique<RegistryKey>(RegistryKey{root->root, norm, false}));
    *result = g_openKeys.back().get();
    return REG_RESULT_OK;
}

} // namespace

const HKEY HKEY_LOCAL_MACHINE = &g_machineRoot;
const HKEY HKEY_CURRENT_USER = &g_userRoot;

int32_t RegCreateKeyEx(HKEY root, const char* subKey, HKEY* result, uint32_t* disposition) {
    return OpenKey(root, subKey, result, disposition, true);
}

int32_t RegOpenKeyEx(HKEY root, const char* subKey, HKEY* result) {
    return OpenKey(root, subKey, result, nullptr, false);
}

int32_t RegCloseKey(HKEY key) {
    // The roots are not in g_openKeys, so closing them succeeds and changes nothing.
    if (key == &g_machineRoot || key == &g_userRoot) return REG_RESULT_OK;
    auto it = std::find_if(g_openKeys.begin(), g_openKeys.end(),
                           [key](const auto& k) { return k.get() == key; });
    if (it == g_openKeys.end()) return REG_RESULT_INVALID;
    g_openKeys.erase(it);
    return REG_RESULT_OK;
}

// Callers can ask for the size first by passing null data, then call again with a buffer. For a
// stored "abc" with its NUL, a *size of 3 returns REG_RESULT_MORE_DATA and sets *size to 4; the
// type is filled in even then.
int32_t RegQueryValueEx(HKEY key, const char* name, uint32_t* type, void* data, uint32_t* size) {
    Key* k = FindKey(key);
    if (!k) return IsOpen(key) ? REG_RESULT_NOT_FOUND : REG_RESULT_INVALID;
    std::string_view wanted = name ? name : "";
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const Value& v) { return SameName(v.name, wanted); });
    if (it == k->values.end()) return REG_RESULT_NOT_FOUND;
    if (type) *type = it->type;
    const uint32_t needed = static_cast<uint32_t>(it->bytes.size());
    if (!data) {
        if (size) *size = needed;
        return REG_RESULT_OK;
    }
    if (!size) return REG_RESULT_INVALID;
    if (*size < needed) {
        *size = needed;
        return REG_RESULT_MORE_DATA;
    }
    // An empty vector may give a null pointer, which memcpy must not be handed even for zero
    // bytes.
    if (needed) std::memcpy(data, it->bytes.data(), needed);
    *size = needed;
    return REG_RESULT_OK;
}

int32_t RegSetValueEx(HKEY key, const char* name, uint32_t type, const void* data, uint32_t size) {
    Key* k = FindKey(key);
    if (!k) return IsOpen(key) ? REG_RESULT_NOT_FOUND : REG_RESULT_INVALID;
    std::string_view wanted = name ? name : "";
    if (!ValidValueName(wanted) || (size && !data)) return REG_RESULT_INVALID;
    // Format and readers of a REG_DWORD count on exactly four bytes.
    if (type == REG_DWORD && size != 4) return REG_RESULT_INVALID;
    Value v{std::string(wanted), type, {}};
    if (size) {
        auto p = static_cast<const uint8_t*>(data);
        v.bytes.assign(p, p + size);
    }
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const Value& x) { return SameName(x.name, wanted); });
    // Kept for the undo; left empty when the value is new.
    std::optional<Value> old;
    if (it != k->values.end()) {
        old = *it;
        *it = std::move(v);
    } else {
        k->values.push_back(std::move(v));
    }
    // On failure an overwritten value is found again by name, which still matches whatever its
    // case, and gets its old contents. A new value was appended last, so pop_back removes just
    // that one.
    if (!Save(key->root)) {
        if (old) {
            *std::find_if(k->values.begin(), k->values.end(),
                          [&](const Value& x) { return SameName(x.name, wanted); }) = *old;
        } else {
            k->values.pop_back();
        }
        return REG_RESULT_ACCESS_DENIED;
    }
    return REG_RESULT_OK;
}

int32_t RegDeleteValue(HKEY key, const char* name) {
    Key* k = FindKey(key);
    if (!k) return IsOpen(key) ? REG_RESULT_NOT_FOUND : REG_RESULT_INVALID;
    std::string_view wanted = name ? name : "";
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const Value& v) { return SameName(v.name, wanted); });
    if (it == k->values.end()) return REG_RESULT_NOT_FOUND;
    // Copied before the erase so a failed save can restore it. It returns at the end of the list,
    // which may change the order in the file but not lookups by name.
    Value old = *it;
    k->values.erase(it);
    if (!Save(key->root)) {
        k->values.push_back(std::move(old));
        return REG_RESULT_ACCESS_DENIED;
    }
    return REG_RESULT_OK;
}

// Drops both stores so the next use reads from the new directory. Open handles stay open and are
// looked up there, giving REG_RESULT_NOT_FOUND if their key does not exist in it. An empty name
// goes back to the default directory.
void SetRegistryDirectory(std::string_view directory) {
    g_directory = std::string(directory);
    for (auto& s : g_stores) {
        s.loaded = false;
        s.keys.clear();
    }
}

std::string RegistryDirectory() { return g_directory.empty() ? DefaultDirectory() : g_directory; }

std::string RegistryFilePath(HKEY root) { return FilePath(root == HKEY_CURRENT_USER ? 1 : 0); }

// Reading goes on as before, and RegCreateKeyEx still opens keys that exist, since no save is
// needed for them.
void SetRegistryReadOnly(bool readOnly) { g_readOnly = readOnly; }
