/*
 * Loads the game module into g_gameModule and answers queries about its levels, triggers and
 * texts. LoadGameModule checks the CRC, has ParseModule copy the sections with bounds checks, sets
 * the restore point and the dungeon position from the header, then opens the companion archive and
 * loads the index files from it. The square queries read g_levelMap, the copy LoadLevelMap makes
 * of one level, while the trigger and text lookups read the vectors ParseModule filled.
 * FreeGameModule releases the storage and, after a complete load, closes the archive.
 */
#include "world/files/game_module.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "common/program.h"
#include "common/world_state.h"
#include "platform/win/files.h"
#include "platform/win/win.h"
#include "toolkit/graphics/archive.h"
#include "toolkit/util/util.h"
#include "world/files/media_index.h"

using namespace fileformat;

GameModule g_gameModule;
int32_t g_gameModuleLoaded = 0;
int32_t g_moduleArchive = -1;
std::array<uint8_t, kLevelMapSize> g_levelMap{};
int32_t g_restoreX = 0;
int32_t g_restoreY = 0;
int32_t g_restoreLevel = 0;

namespace {

bool g_indexFilesLoaded = false;
// No module file this large exists; a bigger one is refused rather than read into memory.
constexpr long kMaxModuleFileSize = 64L * 1024 * 1024;

// No value means the file could not be opened, measured or read in full, or is too large. An empty
// file gives an empty vector, so callers must test the size as well.
std::optional<std::vector<uint8_t>> ReadWholeFile(const char* fileName) {
    std::FILE* f = OpenFile(fileName ? fileName : "", "rb");
    if (!f) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size >= 0 && size <= kMaxModuleFileSize && std::fseek(f, 0, SEEK_SET) == 0) {
            std::vector<uint8_t> data(static_cast<size_t>(size));
            if (std::fread(data.data(), 1, data.size(), f) == data.size()) bytes = std::move(data);
        }
    }
    std::fclose(f);
    return bytes;
}

// Bounds-checked reads over the part of the file before the trailer.
class Reader {
public:
    Reader(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
    // Subtracts instead of adding at and length, so a huge length cannot wrap round and pass: with
    // size 100 and at 90, only lengths up to 10 fit.
    bool Fits(uint64_t at, uint64_t length) const { return at <= size_ && length <= size_ - at; }
    bool Copy(uint64_t at, void* out, uint64_t length) const {
        if (!Fits(at, length)) return false;
        if (length) std::memcpy(out, data_ + at, length);
        return true;
    }
    template <typename T>
    bool Get(uint64_t at, T& out) const {
        return Copy(at, &out, sizeof(T));
    }

private:
    const uint8_t* data_;
    uint64_t size_;
};

void Fatal(const char* text) {
    g_exitMessage = text;
    QuitGame();
}

enum class Parse { Ok, Corrupt, OutOfDate };

// Reads the file's sections into the module; nothing is trusted before it is checked.
Parse ParseModule(const std::vector<uint8_t>& file, GameModule& m) {
    // The caller must have checked that the file holds at least the 38 trailer bytes, or this
    // subtraction would wrap.
    const Reader in(file.data(), file.size() - kModuleTrailerSize);
    int16_t magic = 0;
    if (!in.Get(0, magic)) return Parse::Corrupt;
    // A wrong magic leaves the header unread, so its version is the reset 0: out of date.
    if (magic != kModuleMagic) return Parse::OutOfDate;
    uint32_t storedPos = 0;
    if (!in.Get(2, storedPos) || storedPos < kModuleHeaderBias) return Parse::Corrupt;
    ModuleHeader header{};
    // The stored position is the header's offset plus 10769: a stored 10775 puts the header at
    // byte 6, right after the magic and the position itself.
    if (!in.Get(storedPos - kModuleHeaderBias, header)) return Parse::Corrupt;
    m.header = header;
    // Checked before the sections: an outdated module may lay them out differently.
    if (header.version != kModuleVersion) return Parse::OutOfDate;

    const ModuleSectionDesc& levels = header.sections[kSectionLevels];
    if (levels.present) {
        int16_t count = 0;
        if (!in.Get(levels.offset, count) || count < 0 || count > kModuleMaxLevels)
            return Parse::Corrupt;
        const uint64_t bytes = uint64_t(count) * kLevelRecordSize;
        if (!in.Fits(uint64_t(levels.offset) + 2, bytes)) return Parse::Corrupt;
        if (m.levels) in.Copy(uint64_t(levels.offset) + 2, m.levels.get(), bytes);
        m.levelCount = count;
    }
    if (header.startX > 24 || header.startY > 24) return Parse::Corrupt;
    // A module without levels must name start level 0; otherwise the start level must be one of
    // those read.
    if (m.levelCount > 0 ? header.startLevel >= m.levelCount : header.startLevel != 0)
        return Parse::Corrupt;

    const ModuleSectionDesc& scripts = header.sections[kSectionScripts];
    if (scripts.present) {
        const uint64_t at = scripts.offset;
        if (!in.Get(at, m.triggerCount) || !in.Get(at + 4, m.codeOffset) ||
            !in.Get(at + 8, m.codeSize))
            return Parse::Corrupt;
        const uint64_t bytes = uint64_t(m.triggerCount) * kTriggerSize;
        if (!in.Fits(at + 12, bytes) || !in.Fits(m.codeOffset, m.codeSize)) return Parse::Corrupt;
        m.triggers.resize(m.triggerCount);
        in.Copy(at + 12, m.triggers.data(), bytes);
        m.scriptCode.assign(m.codeSize + size_t(1), 0);
        in.Copy(m.codeOffset, m.scriptCode.data(), m.codeSize);
        // Triggers without code are let through because FindScriptTrigger passes over them.
        for (const ScriptTrigger& t : m.triggers) {
            const uint64_t start = t.codeOffset;
            if (t.codeLength > 0 &&
                (start > m.codeSize || uint64_t(t.codeLength) > m.codeSize - start))
                return Parse::Corrupt;
        }
    }

    const ModuleSectionDesc& strings = header.sections[kSectionStrings];
    if (strings.present) {
        const uint64_t at = strings.offset;
        if (!in.Get(at, m.stringCount) || !in.Get(at + 4, m.stringDataOffset) ||
            !in.Get(at + 8, m.stringDataSize))
            return Parse::Corrupt;
        const uint64_t bytes = uint64_t(m.stringCount) * kStringEntrySize;
        if (!in.Fits(at + 12, bytes) || !in.Fits(m.stringDataOffset, m.stringDataSize))
            return Parse::Corrupt;
        m.stringIndex.resize(m.stringCount);
        in.Copy(at + 12, m.stringIndex.data(), bytes);
        m.stringData.resize(m.stringDataSize);
        in.Copy(m.stringDataOffset, m.stringData.data(), m.stringDataSize);
        for (uint8_t& b : m.stringData) b ^= kModuleTextXor;
        // GetModuleString copies from stringData without a range check of its own, so an entry
        // reaching past the end must be refused here. With 100 bytes of data, offset 90 allows a
        // length of at most 10.
        for (const ModuleStringEntry& e : m.stringIndex) {
            if (e.offset > m.stringDataSize || e.length > m.stringDataSize - e.offset)
                return Parse::Corrupt;
        }
    }
    return Parse::Ok;
}

} // namespace

GameModule::GameModule() {
    levels.reset(new (std::nothrow) ModuleLevel[kModuleMaxLevels]);
    if (!levels)
        MessageBox(nullptr, "Got Null allocating maps.", "Attention!", MB_OK | MB_ICONEXCLAMATION);
    else
        std::memset(levels.get(), 0, sizeof(ModuleLevel) * kModuleMaxLevels);
    Reset();
}

// Leaves header.version and the level records alone, so LoadGameModule sets the version to 0
// itself. Swapping with an empty vector gives the memory back, which clear() need not do.
void GameModule::Reset() {
    std::memset(header.moduleName, 0, sizeof header.moduleName);
    std::strcpy(header.moduleName, "Unnamed...");
    levelCount = 0;
    header.startX = header.startY = header.startLevel = 0;
    // The constructor of the global g_gameModule comes through here too. These globals start from
    // constant values, which are in place before it runs, so it does not matter that they are
    // defined after it.
    g_restoreX = g_restoreY = g_restoreLevel = 0;
    for (ModuleSectionDesc& s : header.sections) s.present = 0;
    triggerCount = codeOffset = codeSize = 0;
    stringCount = stringDataOffset = stringDataSize = 0;
    std::vector<ScriptTrigger>().swap(triggers);
    std::vector<uint8_t>().swap(scriptCode);
    std::vector<ModuleStringEntry>().swap(stringIndex);
    std::vector<uint8_t>().swap(stringData);
}

int CheckModuleFileChecksum(const char* fileName) {
    const auto file = ReadWholeFile(fileName);
    if (!file || file->size() < size_t(kModuleTrailerSize)) return 0;
    const size_t n = file->size() - kModuleTrailerSize;
    // Byte 16 of the trailer is taken as the low half and byte 17 as the high half: 0x34 followed
    // by 0x12 gives 0x1234.
    const uint16_t stored = static_cast<uint16_t>((*file)[n + kModuleTrailerCrcAt] |
                                                  ((*file)[n + kModuleTrailerCrcAt + 1] << 8));
    return stored == Crc16(file->data(), static_cast<uint32_t>(n)) ? 1 : 0;
}

int LoadGameModule(const char* fileName) {
    if (!CheckModuleFileChecksum(fileName)) {
        Fatal(kModuleCorruptText);
        return 0;
    }
    GameModule& m = g_gameModule;
    m.Reset();
    m.header.version = 0;
    const auto file = ReadWholeFile(fileName);
    // This is a second read of the file, so its result is tested again before ParseModule relies
    // on the size.
    if (!file || file->size() < size_t(kModuleTrailerSize)) return 0;

    const Parse parsed = ParseModule(*file, m);
    if (parsed != Parse::Ok) {
        // Nothing of a refused module stays.
        m.Reset();
        m.header.version = 0;
        Fatal(parsed == Parse::OutOfDate ? kModuleOutOfDateText : kModuleCorruptText);
        return 0;
    }
    g_restoreX = m.header.startX;
    g_restoreY = m.header.startY;
    g_restoreLevel = m.header.startLevel;
    g_dungeonX = g_restoreX;
    g_dungeonY = g_restoreY;
    g_dungeonLevel = g_restoreLevel;
    g_facing = 1;
    LoadLevelMap(g_dungeonLevel);

    if (!OpenModuleResourceFile(fileName)) return 0;
    if (!LoadIndexFiles(g_moduleArchive)) return 0;
    g_indexFilesLoaded = true;
    return 1;
}

void BuildModuleArchiveName(const char* fileName, char* out) {
    std::memset(out, 0, 110);
    if (!fileName) return;
    // A dot is found at index 104 at the latest, so the four bytes of the ending reach index 107
    // and a zero of the cleared 110 bytes still follows. STARTER.VDM becomes STARTER.RES; a name
    // without a dot gets no ending and is cut at 105 characters.
    for (int i = 0; i < 105 && fileName[i]; ++i) {
        if (fileName[i] == '.') {
            std::memcpy(out + i, ".RES", 4);
            return;
        }
        out[i] = fileName[i];
    }
}

int OpenModuleResourceFile(const char* fileName) {
    char name[110];
    BuildModuleArchiveName(fileName, name);
    if (name[0] == 0) return 0;
    g_moduleArchive = OpenResourceFile(name);
    return 1;
}

void CloseModuleResourceFile() {
    if (g_moduleArchive != -1) CloseResourceFile(g_moduleArchive);
    g_moduleArchive = -1;
}

// Reset does not allocate the level store again; after this call the level queries give their
// out-of-range answers.
void FreeGameModule() {
    GameModule& m = g_gameModule;
    m.levels.reset();
    m.levelCount = 0;
    std::vector<ScriptTrigger>().swap(m.triggers);
    std::vector<uint8_t>().swap(m.scriptCode);
    std::vector<ModuleStringEntry>().swap(m.stringIndex);
    std::vector<uint8_t>().swap(m.stringData);
    m.triggerCount = 0;
    m.stringCount = 0;
    if (g_indexFilesLoaded) {
        FreeIndexFiles();
        CloseModuleResourceFile();
        g_indexFilesLoaded = false;
    }
}

namespace {

int8_t SquareByte(int x, int y, int byte, int8_t outside) {
    if (x < 0 || x > 25 || y < 0 || y > 25) return outside;
    // Squares lie column by column: 26 squares of 4 bytes make 104 bytes for each x. Byte 1 of
    // square (2, 3) is at 208 + 12 + 1 = 221.
    return static_cast<int8_t>(g_levelMap[x * 104 + y * 4 + byte]);
}

// The limit is the store's 200 records, not levelCount, so an index from levelCount to 199 still
// gives a record.
const ModuleLevel* LevelRecord(int level) {
    if (!g_gameModule.levels || level < 0 || level >= kModuleMaxLevels) return nullptr;
    return &g_gameModule.levels[level];
}

} // namespace

int8_t GetSquareNorthWall(int x, int y) { return SquareByte(x, y, 0, 1); }
int8_t GetSquareWestWall(int x, int y) { return SquareByte(x, y, 1, 1); }
int8_t GetSquareKind(int x, int y) { return SquareByte(x, y, 2, 0); }

// Copies the 30 bytes as they are; a name that fills them has no zero at its end.
void GetLevelName(int level, char* out) {
    const ModuleLevel* record = LevelRecord(level);
    if (record)
        std::memcpy(out, record->name, kLevelNameSize);
    else
        std::memset(out, 0, kLevelNameSize);
}

int16_t GetLevelNumber(int level) {
    const ModuleLevel* record = LevelRecord(level);
    return record ? record->levelNumber : 0;
}

bool LoadLevelMap(int level) {
    const ModuleLevel* record = LevelRecord(level);
    if (!record) return false;
    std::memcpy(g_levelMap.data(), record->map, kLevelMapSize);
    return true;
}

int FindScriptTrigger(int x, int y, int level, int event) {
    const auto& triggers = g_gameModule.triggers;
    for (size_t i = 0; i < triggers.size(); ++i) {
        const ScriptTrigger& t = triggers[i];
        // The casts bring the arguments into the 8-bit form of the trigger fields: level 130
        // becomes -126, which is how the signed field holds it. The first match in file order
        // wins.
        if (t.codeLength > 0 && t.x == static_cast<int8_t>(x) && t.y == static_cast<int8_t>(y) &&
            t.level == static_cast<int8_t>(level) && t.event == static_cast<uint8_t>(event))
            return static_cast<int>(i);
    }
    return -1;
}

void GetModuleString(uint32_t stringId, char* out) {
    const GameModule& m = g_gameModule;
    for (const ModuleStringEntry& e : m.stringIndex) {
        if (e.stringId != stringId) continue;
        // At most 200 bytes are copied and no zero is written after them, which is why the
        // caller's buffer must be zero-filled.
        const size_t n = e.length < 200 ? e.length : 200;
        std::memcpy(out, m.stringData.data() + e.offset, n);
        return;
    }
    std::snprintf(out, 2000, "Error retrieving String #%i", static_cast<int>(stringId));
}
