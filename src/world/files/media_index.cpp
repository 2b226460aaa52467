/*
 * Keeps three tables of media names, looked up by number, filled from line-based index files in an
 * archive. LoadIndexFiles empties the tables, then fetches each file and hands its bytes to
 * ParseIndexFile, which cuts them into lines and stores what ParseLine accepts. The by-number
 * lookups copy a name out only once its kind is marked loaded, while IndexName reads the same
 * shared tables without that check.
 */
#include "world/files/media_index.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "toolkit/graphics/archive.h"

namespace {

struct IndexTable {
    std::array<std::string, kIndexEntries> names;
    bool loaded = false;
};

std::array<IndexTable, 3> g_indexTables;
const std::string kNoName;

// The position is the kind number, so the order must match kIndexKindSounds, kIndexKindPictures
// and kIndexKindSongs.
constexpr const char* kIndexFileNames[3] = {"sounds.idx", "pics.idx", "songs.idx"};

bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "%d %s" over one line: a number, then a run of non-space characters.
bool ParseLine(const uint8_t* line, int length, int& number, std::string& name) {
    int i = 0;
    while (i < length && IsSpace(line[i])) ++i;
    bool negative = false;
    if (i < length && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
    int digits = 0;
    long value = 0;
    while (i < length && line[i] >= '0' && line[i] <= '9') {
        // Further digits are consumed but no longer added once value reaches 100000, so it cannot
        // overflow: 123456789 stops at 123456, which the caller's range check still rejects.
        if (value < 100000) value = value * 10 + (line[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return false;
    while (i < length && IsSpace(line[i])) ++i;
    const int nameStart = i;
    while (i < length && !IsSpace(line[i]) && line[i] != 0) ++i;
    // A number without a name is refused, so it cannot blank an entry stored earlier.
    if (i == nameStart) return false;
    if (negative) value = -value;
    number = static_cast<int>(value);
    name.assign(reinterpret_cast<const char*>(line + nameStart), i - nameStart);
    return true;
}

int NameByNumber(int kind, char* out, int number) {
    const IndexTable& table = g_indexTables[kind];
    if (!table.loaded || number < 0 || number >= kIndexEntries) return 0;
    const std::string& name = table.names[number];
    if (name.empty()) return 0;
    // The copy includes the terminating zero: at most 44 + 1 bytes, which fits the caller's 50. On
    // a 0 return, out is untouched.
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 1;
}

} // namespace

int ParseIndexFile(const uint8_t* text, int32_t size, int kind) {
    if (kind < 0 || kind > 2 || !text) return 1;
    IndexTable& table = g_indexTables[kind];
    int32_t start = 0;
    for (int32_t i = 0; i < size; ++i) {
        // A line counts only when its end byte, 10 or 0xFF, is reached. For "12 door.wav" ended by
        // CR-LF, length is 11 and entry 12 becomes "door.wav".
        if (text[i] != 10 && text[i] != 0xFF) continue;
        // The character before the line end is dropped (the CR of CR-LF); an empty line would
        // have length -1 and stays empty.
        const int32_t length = i - start - 1;
        if (length > 0 && length <= kIndexMaxLine) {
            int number = 0;
            std::string name;
            if (ParseLine(text + start, length, number, name) && number >= 0 &&
                number < kIndexEntries && static_cast<int>(name.size()) <= kIndexMaxName)
                table.names[number] = std::move(name);
        }
        start = i + 1;
    }
    return 1;
}

int LoadIndexFiles(int32_t archive) {
    FreeIndexFiles();
    for (int kind = 0; kind < 3; ++kind) {
        // Read only as far as the file goes: a size the file cannot hold is a short entry.
        std::vector<uint8_t> buffer;
        int32_t result = RES_READ_FAILED;
        try {
            result = LoadResource(kIndexFileNames[kind], &buffer, archive);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        if (result == RES_OK) {
            g_indexTables[kind].loaded = true;
            if (!ParseIndexFile(buffer.data(), static_cast<int32_t>(buffer.size()), kind)) return 0;
        } else if (result == RES_READ_FAILED) {
            // Only a failed read ends the load; with any other result the kind stays unloaded and
            // the next file is tried. Kinds loaded before a failure remain filled.
            return 0;
        }
    }
    return 1;
}

void FreeIndexFiles() {
    for (IndexTable& table : g_indexTables) {
        // Swapping with a fresh string gives up the old buffer, which clear() may keep allocated.
        for (std::string& name : table.names) std::string().swap(name);
        table.loaded = false;
    }
}

int SoundNameByNumber(char* out, int number) { return NameByNumber(kIndexKindSounds, out, number); }
int PictureNameByNumber(char* out, int number) {
    return NameByNumber(kIndexKindPictures, out, number);
}
int SongNameByNumber(char* out, int number) { return NameByNumber(kIndexKindSongs, out, number); }

const std::string& IndexName(int kind, int number) {
    if (kind < 0 || kind > 2 || number < 0 || number >= kIndexEntries) return kNoName;
    // The reference points into the table, so a later load or free changes the text behind it.
    return g_indexTables[kind].names[number];
}

bool IndexLoaded(int kind) { return kind >= 0 && kind <= 2 && g_indexTables[kind].loaded; }
