/*
 * Keeps the characters' explored maps in one scrambled, checksummed file that is held in memory as
 * a whole. The file has a header, a table of character slots, a chain of index blocks and the map
 * records their entries point to. OpenMapFile reads and checks it, SelectMapFileCharacter sets
 * g_charMapId, the key for the map calls, and LoadCharacterMap makes one record current for
 * SaveCurrentMap. Changes go from the plain structs through WriteBlock into the image, and Commit
 * puts the image on the disk. After a fault, g_store.error blocks map loads and saves until the
 * next OpenMapFile.
 */
#include "world/files/map_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <strings.h>
#include <vector>

#include "common/program.h"
#include "platform/win/files.h"
#include "platform/win/win.h"
#include "toolkit/util/util.h"
#include "world/dungeon/explored_map.h"
#include "world/files/safe_save.h"
#include "world/files/scrambler.h"

using namespace fileformat;

uint32_t g_charMapId = 0;

namespace {

// The whole file lives in memory; every change is put on the disk as a complete new file, so an
// interrupted save leaves the previous file.
struct MapStore {
    bool open = false;
    // Holds the bytes as they are in the file, scrambled; the structs below are plain copies of
    // parts of it.
    std::vector<uint8_t> image;
    MapFileHeader header{};
    bool headerValid = false;
    MapFileCharTable table{};
    MapIndexBlock block{};
    // Where the block above lies in the image, or -1 when no block is current; recordPos does the
    // same for record.
    int64_t blockPos = -1;
    MapRecord record{};
    int64_t recordPos = -1;
    bool error = false;
    // The conversion writes the file once at its end.
    bool deferCommit = false;
};

MapStore g_store;

constexpr int kMaxOldRecords = 1000;
// No store of 20 characters grows this large; a bigger file is refused rather than read.
constexpr long kMaxMapFileSize = 256L * 1024 * 1024;

void Fatal(const char* text) {
    g_store.error = true;
    g_exitMessage = text;
    QuitGame();
}

template <typename T>
uint32_t SubChecksum(const T& plain) {
    // The last four bytes are left out because they must be the checksum itself; a struct with
    // that field elsewhere would not work here.
    return ComputeChecksum(reinterpret_cast<const uint8_t*>(&plain), sizeof(T) - 4);
}

template <typename T>
void SealSub(T& plain) {
    plain.checksum = SubChecksum(plain);
}

std::optional<std::vector<uint8_t>> ReadFileImage() {
    std::FILE* f = OpenFile(kMapFileName, "rb");
    if (!f) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size >= 0 && size <= kMaxMapFileSize && std::fseek(f, 0, SEEK_SET) == 0) {
            std::vector<uint8_t> data(static_cast<size_t>(size));
            if (std::fread(data.data(), 1, data.size(), f) == data.size()) bytes = std::move(data);
        }
    }
    std::fclose(f);
    return bytes;
}

// Reads a block: unscrambled with its position as the seed; false when it lies outside the file
// or its checksum is wrong.
template <typename T>
bool ReadBlock(int64_t pos, T& out) {
    const auto& image = g_store.image;
    if (pos < 0 || uint64_t(pos) > image.size() || sizeof(T) > image.size() - uint64_t(pos))
        return false;
    // out is overwritten even when the checksum then fails, which is why callers read into a local
    // and copy it over only on success.
    std::memcpy(&out, image.data() + pos, sizeof(T));
    ScrambleBuffer(reinterpret_cast<uint8_t*>(&out), int32_t(pos), int32_t(sizeof(T)));
    return out.checksum == SubChecksum(out);
}

template <typename T>
void WriteBlock(int64_t pos, T& plain) {
    // Seals only the outer struct: slots and entries inside it carry checksums of their own and
    // must be sealed before the call.
    SealSub(plain);
    T scrambled = plain;
    ScrambleBuffer(reinterpret_cast<uint8_t*>(&scrambled), int32_t(pos), int32_t(sizeof(T)));
    auto& image = g_store.image;
    // Writing at the end of the image makes it grow, which is how new blocks and records are
    // appended.
    if (image.size() < uint64_t(pos) + sizeof(T)) image.resize(size_t(pos) + sizeof(T), 0);
    std::memcpy(image.data() + pos, &scrambled, sizeof(T));
}

bool Commit() {
    if (g_store.deferCommit) return true;
    if (ReplaceFileContents(kMapFileName, g_store.image)) return true;
    // The disk keeps the previous file; memory follows it, and no record is current, so the next
    // save does not write into a place the file does not have.
    if (auto image = ReadFileImage()) g_store.image = std::move(*image);
    g_store.blockPos = -1;
    g_store.recordPos = -1;
    return false;
}

void FillRandom(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(RandomRange(0, 255));
}

void FreeSlot(MapFileCharSlot& slot) {
    slot.inUse = 0;
    // The random filling covers bytes 1 to 58 of the 63-byte slot, that is, everything between
    // inUse and the checksum. inUse must therefore be tested before any other field of a slot is
    // used.
    FillRandom(reinterpret_cast<uint8_t*>(&slot) + 1, 58);
    SealSub(slot);
}

// DeleteCharacterMaps passes the entry's old record place, so that StoreNewMap can use it again; 0
// marks an entry that has no place yet.
void FreeEntry(MapIndexEntry& e, uint32_t recordPos) {
    e.inUse = 0;
    e.charId = uint32_t(RandomRange(0, 0x7FFFFFFF));
    e.moduleId = uint32_t(RandomRange(0, 0x7FFFFFFF));
    e.mapNo = uint16_t(RandomRange(0, 0xFFFF));
    e.recordPos = recordPos;
    FillRandom(e.zero, sizeof e.zero);
    SealSub(e);
}

void NewIndexBlock(MapIndexBlock& b, uint32_t prev) {
    // The cleared nextBlock of 0 marks the end of the chain.
    std::memset(&b, 0, sizeof b);
    b.prevBlock = prev;
    for (MapIndexEntry& e : b.entries) FreeEntry(e, 0);
}

// The lower limit of 5,268 is the end of the first index block in a fresh file, so a record cannot
// lie over the header, the table or that block.
bool RecordPosValid(uint32_t pos) {
    return pos == 0 || (pos >= uint32_t(kMapFreshFileSize) &&
                        uint64_t(pos) + kMapRecordSize <= g_store.image.size());
}

bool BlockPosValid(uint32_t pos) {
    return pos == uint32_t(g_store.header.firstIndexBlock) ||
           (pos >= uint32_t(kMapFreshFileSize) &&
            uint64_t(pos) + kMapIndexBlockSize <= g_store.image.size());
}

// Makes the block at pos the current one. A block that does not fit, fails a checksum or names
// a record outside the file is a corrupt file.
bool ReadIndexBlock(uint32_t pos) {
    g_store.blockPos = pos;
    MapIndexBlock b;
    const char* failure = nullptr;
    if (!BlockPosValid(pos) || !ReadBlock(pos, b)) {
        failure = "Map Resource File Corrupt (IDRG)";
    } else {
        for (const MapIndexEntry& e : b.entries)
            if (e.checksum != SubChecksum(e) || !RecordPosValid(e.recordPos)) {
                failure = "Map Resource File Corrupt (IDLRG)";
                break;
            }
    }
    if (failure) {
        g_store.blockPos = -1;
        Fatal(failure);
        return false;
    }
    g_store.block = b;
    return true;
}

bool Matches(const MapIndexEntry& e, uint32_t charId, uint32_t moduleId, int mapNo) {
    return e.inUse && e.charId == charId && e.moduleId == moduleId && e.mapNo == uint16_t(mapNo);
}

// Walks the chain from the first block, calling visit(block position) with each block current;
// visit returns true to stop. A chain longer than the file can hold (a cycle) is corrupt.
template <typename F>
bool WalkChain(F visit) {
    // Each block needs its own 3,924 bytes, so the file size limits the chain: a fresh file of
    // 5,268 bytes allows 5268 / 3924 + 1 = 2 visits before the chain is taken for a cycle.
    const uint64_t maxBlocks = g_store.image.size() / kMapIndexBlockSize + 1;
    uint32_t pos = g_store.header.firstIndexBlock;
    for (uint64_t n = 0;; ++n) {
        if (n >= maxBlocks) {
            g_store.blockPos = -1;
            Fatal("Map Resource File Corrupt (IDRG)");
            return false;
        }
        if (g_store.blockPos != int64_t(pos) && !ReadIndexBlock(pos)) return false;
        if (visit()) return true;
        pos = g_store.block.nextBlock;
        // False means that the end was reached or a fault was met; g_store.error tells them apart.
        // At the end the last block stays current, and StoreNewMap relies on that to append to it.
        if (pos == 0) return false;
    }
}

// Index of the matching entry in the (then current) block, or -1.
int FindEntry(uint32_t charId, uint32_t moduleId, int mapNo) {
    auto search = [&] {
        for (int i = 0; i < kMapIndexEntryCount; ++i)
            if (Matches(g_store.block.entries[i], charId, moduleId, mapNo)) return i;
        return -1;
    };
    if (g_store.blockPos >= 0) {
        const int i = search();
        if (i >= 0) return i;
    }
    int found = -1;
    WalkChain([&] {
        found = search();
        return found >= 0;
    });
    // -1 can also mean a failed walk, so LoadCharacterMap tests g_store.error before it takes the
    // map for a new one.
    return found;
}

int FirstFreeEntry() {
    for (int i = 0; i < kMapIndexEntryCount; ++i)
        if (!g_store.block.entries[i].inUse) return i;
    return -1;
}

bool ReadHeaderAndTable() {
    MapFileHeader header;
    if (!ReadBlock(0, header)) {
        Fatal("Map Resource File Corrupt (HDRG)");
        return false;
    }
    g_store.header = header;
    MapFileCharTable table;
    if (!ReadBlock(header.charTablePos, table)) {
        Fatal("Map Resource File Corrupt (HTRG)");
        return false;
    }
    for (const MapFileCharSlot& slot : table.slots)
        if (slot.checksum != SubChecksum(slot)) {
            Fatal("Map Resource File Corrupt (HTLRG)");
            return false;
        }
    g_store.table = table;
    g_store.headerValid = true;
    return true;
}

void WriteTable() {
    WriteBlock(g_store.header.charTablePos, g_store.table);
    Commit();
}

int FindSlot(const char* name) {
    for (int i = 0; i < kMapCharSlotCount; ++i) {
        const MapFileCharSlot& slot = g_store.table.slots[i];
        if (!slot.inUse) continue;
        // The 21st byte stays zero and ends a name of the full 20 characters. The comparison below
        // ignores case, so Rook and ROOK share a slot.
        char decoded[21] = {};
        DecodeNibbles(slot.encodedName, reinterpret_cast<uint8_t*>(decoded), 20);
        if (strncasecmp(decoded, name, 20) == 0) return i;
    }
    return -1;
}

// Stores a new, all unknown map for the key and makes it the current record.
void StoreNewMap(int mapNo, uint32_t moduleId) {
    MapRecord& r = g_store.record;
    std::memset(&r, 0, sizeof r);
    r.charId = g_charMapId;
    r.moduleId = moduleId;
    r.mapNo = uint16_t(mapNo);
    std::memset(r.squares, 0xFF, sizeof r.squares);

    // Free entries are looked for in the current block, then along the chain. Entries freed by
    // DeleteCharacterMaps are found as well.
    int free = g_store.blockPos >= 0 ? FirstFreeEntry() : -1;
    if (free < 0) {
        if (!WalkChain([&] { return (free = FirstFreeEntry()) >= 0; }) && g_store.error) return;
    }
    if (free < 0) {
        // Append a block to the last one of the chain (which WalkChain left current).
        const auto end = uint32_t(g_store.image.size());
        const auto last = uint32_t(g_store.blockPos);
        // The last block is linked to the end of the image, where the new block is then written.
        // Its position was saved in last because blockPos changes below.
        g_store.block.nextBlock = end;
        WriteBlock(last, g_store.block);
        NewIndexBlock(g_store.block, last);
        g_store.blockPos = end;
        WriteBlock(end, g_store.block);
        free = FirstFreeEntry();
    }
    if (free < 0) {
        Fatal("Error Appending Map to save file.");
        return;
    }
    MapIndexEntry& e = g_store.block.entries[free];
    // A freed entry's record place is used again; otherwise the record goes at the end of the
    // image. In a new file without deletions the first 100 records start at 5,268, the second
    // index block lands at 5268 + 100 * 2744 = 279,668, and the next record at 283,592.
    const uint32_t pos = e.recordPos != 0 ? e.recordPos : uint32_t(g_store.image.size());
    std::memset(&e, 0, sizeof e);
    e.inUse = 1;
    e.charId = g_charMapId;
    e.moduleId = moduleId;
    e.mapNo = uint16_t(mapNo);
    e.recordPos = pos;
    SealSub(e);
    WriteBlock(pos, r);
    WriteBlock(g_store.blockPos, g_store.block);
    g_store.recordPos = pos;
    if (!Commit()) g_store.recordPos = -1;
}

// Every index block and every record the entries name must have its place to itself: a record
// named twice, or lying over a block or another record, would be overwritten by the next save.
// The chain is followed as far as it reads; a fault further on is met when it is walked.
const char* SharedPlaceFault() {
    struct Place {
        uint64_t start, end;
        bool record;
    };
    std::vector<Place> places;
    std::vector<uint32_t> blocks;
    const uint64_t maxBlocks = g_store.image.size() / kMapIndexBlockSize + 1;
    for (uint32_t pos = g_store.header.firstIndexBlock; pos != 0 && blocks.size() < maxBlocks;) {
        MapIndexBlock b;
        if (std::find(blocks.begin(), blocks.end(), pos) != blocks.end() || !BlockPosValid(pos) ||
            !ReadBlock(pos, b))
            break;
        const bool entriesRead =
            std::all_of(std::begin(b.entries), std::end(b.entries), [](auto& e) {
                return e.checksum == SubChecksum(e) && RecordPosValid(e.recordPos);
            });
        if (!entriesRead) break;
        blocks.push_back(pos);
        places.push_back({pos, uint64_t(pos) + kMapIndexBlockSize, false});
        // Free entries count too when they hold a place, because StoreNewMap will write there
        // again.
        for (const MapIndexEntry& e : b.entries)
            if (e.recordPos != 0)
                places.push_back({e.recordPos, uint64_t(e.recordPos) + kMapRecordSize, true});
        pos = b.nextBlock;
    }
    std::sort(places.begin(), places.end(),
              [](const Place& a, const Place& b) { return a.start < b.start; });
    // After sorting by start, any overlap shows up between some pair of neighbours. Places that
    // only touch are allowed: a record at 5,268 ends at 8,012, where the next may start.
    for (size_t i = 1; i < places.size(); ++i)
        if (places[i].start < places[i - 1].end)
            return places[i].record || places[i - 1].record ? "Map Resource File Corrupt (IDLRG)"
                                                            : "Map Resource File Corrupt (IDRG)";
    return nullptr;
}

void OpenFromImage() {
    // Set before the checks, so open alone does not mean a readable store; headerValid and error
    // tell the rest.
    g_store.open = true;
    g_store.blockPos = -1;
    g_store.recordPos = -1;
    if (!ReadHeaderAndTable()) return;
    if (!ReadIndexBlock(g_store.header.firstIndexBlock)) return;
    if (const char* fault = SharedPlaceFault()) {
        g_store.blockPos = -1;
        Fatal(fault);
    }
}

// A new store of 20 free slots and one index block of free entries, in memory.
std::vector<uint8_t> FreshImage() {
    // WriteBlock writes to g_store.image, so the store's own image is set aside here and swapped
    // back at the end.
    std::vector<uint8_t> saved;
    saved.swap(g_store.image);
    MapFileHeader header{};
    header.tag = kMapFileTag;
    header.version = kMapFileVersion;
    header.firstIndexBlock = kMapFirstIndexPos;
    header.entriesPerBlock = kMapIndexEntryCount;
    header.charTablePos = kMapCharTablePos;
    WriteBlock(0, header);
    MapFileCharTable table{};
    for (MapFileCharSlot& slot : table.slots) FreeSlot(slot);
    WriteBlock(kMapCharTablePos, table);
    MapIndexBlock block;
    NewIndexBlock(block, 0);
    // The three blocks join without gaps: 68 + 1276 = 1344, and 1344 + 3924 = 5268 bytes.
    WriteBlock(kMapFirstIndexPos, block);
    g_store.image.swap(saved);
    return saved;
}

} // namespace

bool MapFileOpen() { return g_store.open; }

void BuildMapFile() {
    if (!ReplaceFileContents(kMapFileName, FreshImage())) Fatal("Unable to create Map Resource.");
}

void OpenMapFile() {
    g_store.error = false;
    auto image = ReadFileImage();
    if (!image && FileExists(kMapFileName)) {
        // There but unreadable: a new file must not replace it.
        Fatal("unable to open map resource");
        return;
    }
    if (!image) {
        BuildMapFile();
        if (g_store.error) return;
        image = ReadFileImage();
    }
    if (!image) {
        Fatal("unable to open map resource");
        return;
    }
    g_store.image = std::move(*image);
    OpenFromImage();
}

// Writes nothing: an image that has not been committed is lost. g_charMapId and error keep their
// values.
void ShutMapFile() {
    g_store.open = false;
    g_store.headerValid = false;
    std::vector<uint8_t>().swap(g_store.image);
    g_store.blockPos = -1;
    g_store.recordPos = -1;
}

uint32_t MapFileCharId(const char* name20) {
    // Reads 20 bytes whatever the length of the name, so name20 must be a full 20-byte buffer; the
    // bytes after the name count towards the id.
    uint32_t id = ComputeChecksum(reinterpret_cast<const uint8_t*>(name20), 20);
    // At most 20 slots are in use, so one of 21 consecutive ids must be free and the loop stops on
    // it. Ids in free slots are random and do not count.
    for (int n = 0; n < 21; ++n) {
        bool taken = false;
        for (const MapFileCharSlot& slot : g_store.table.slots)
            if (slot.inUse && slot.charId == id) taken = true;
        if (!taken) break;
        ++id;
    }
    return id;
}

int SelectMapFileCharacter(const char* name20) {
    if (!g_store.open || !g_store.headerValid) return 0;
    int slot = FindSlot(name20);
    if (slot < 0) {
        for (int i = 0; i < kMapCharSlotCount && slot < 0; ++i)
            if (!g_store.table.slots[i].inUse) slot = i;
        if (slot < 0) {
            Fatal("Map File Character Allotment Exhausted, please report this error");
            return 0;
        }
        const uint32_t id = MapFileCharId(name20);
        MapFileCharSlot& s = g_store.table.slots[slot];
        s.inUse = 1;
        EncodeNibbles(reinterpret_cast<const uint8_t*>(name20), s.encodedName, 20);
        s.charId = id;
        std::memset(s.zero, 0, sizeof s.zero);
        SealSub(s);
        WriteTable();
    }
    // Taken from the slot, not worked out again, since a clash may have moved the id on when the
    // slot was filled.
    g_charMapId = g_store.table.slots[slot].charId;
    return 1;
}

void DeleteCharacterMaps(const char* name) {
    if (!g_store.open || !g_store.headerValid) return;
    char name20[20] = {};
    std::memcpy(name20, name, strnlen(name, 20));
    const int slot = FindSlot(name20);
    if (slot < 0) return;
    // Kept because FreeSlot overwrites the slot with random bytes and the id is needed once more
    // at the end.
    const uint32_t id = g_store.table.slots[slot].charId;
    bool walked = true;
    WalkChain([&] {
        bool changed = false;
        for (MapIndexEntry& e : g_store.block.entries)
            if (e.inUse && e.charId == id) {
                FreeEntry(e, e.recordPos);
                changed = true;
            }
        // Changed blocks go into the image only; the single Commit below puts the freed entries
        // and the freed slot on the disk together.
        if (changed) WriteBlock(g_store.blockPos, g_store.block);
        return false;
    });
    if (g_store.error) walked = false;
    if (!walked) return;
    FreeSlot(g_store.table.slots[slot]);
    WriteBlock(g_store.header.charTablePos, g_store.table);
    Commit();
    // Otherwise SaveCurrentMap would write into a place that is now free for another map.
    if (g_store.record.charId == id) g_store.recordPos = -1;
}

void LoadCharacterMap(int mapNo, uint32_t moduleId, uint8_t* out) {
    std::memset(out, 0xFF, kLevelMapSize);
    if (!g_store.open || !g_store.headerValid || g_store.error) return;
    const int i = FindEntry(g_charMapId, moduleId, mapNo);
    if (g_store.error) return;
    if (i < 0) {
        // The record is created on the first load, so that SaveCurrentMap has a place to write to;
        // out stays all unknown.
        StoreNewMap(mapNo, moduleId);
        return;
    }
    const uint32_t pos = g_store.block.entries[i].recordPos;
    MapRecord r;
    if (!ReadBlock(pos, r)) {
        g_store.recordPos = -1;
        Fatal("Map Load Failed");
        return;
    }
    g_store.record = r;
    g_store.recordPos = pos;
    std::memcpy(out, r.squares, kLevelMapSize);
}

// Unlike LoadCharacterMap, this neither creates a record nor changes which one is current, so
// SaveCurrentMap still writes to the map loaded before. It may change the current index block.
void ReadCharacterMap(int mapNo, uint32_t moduleId, uint8_t* out) {
    std::memset(out, 0xFF, kLevelMapSize);
    if (!g_store.open || !g_store.headerValid || g_store.error) return;
    const int i = FindEntry(g_charMapId, moduleId, mapNo);
    if (i < 0) return;
    MapRecord r;
    if (!ReadBlock(g_store.block.entries[i].recordPos, r)) {
        Fatal("Map Load Failed");
        return;
    }
    std::memcpy(out, r.squares, kLevelMapSize);
}

void LoadMapIntoDungeon(int mapNo, uint32_t moduleId) {
    LoadCharacterMap(mapNo, moduleId, g_exploredMap.data());
}

void SaveCurrentMap() {
    // Without a current record there is no place to write to.
    if (g_store.error || !g_store.open || g_store.recordPos < 0) return;
    // This must run before another map is loaded, which refills g_exploredMap and makes another
    // record current. The key in the record stays as it was.
    std::memcpy(g_store.record.squares, g_exploredMap.data(), kLevelMapSize);
    WriteBlock(g_store.recordPos, g_store.record);
    Commit();
}

// First means first in chain order, not the lowest number; -1 means the character has no map of
// this module.
int MFGetFirstMapNo(uint32_t moduleId) {
    if (!g_store.open || !g_store.headerValid) return -1;
    int found = -1;
    WalkChain([&] {
        for (const MapIndexEntry& e : g_store.block.entries)
            if (e.inUse && e.charId == g_charMapId && e.moduleId == moduleId) {
                found = e.mapNo;
                return true;
            }
        return false;
    });
    return found;
}

// Follows chain order and wraps round: with maps stored as 4, 1, 7, the map after 1 is 7, and
// after 7 comes 4. A number that is not found also gives the first map.
int MFGetNextMapNo(int mapNo, uint32_t moduleId) {
    if (!g_store.open || !g_store.headerValid) return -1;
    int found = -1;
    bool passed = false;
    WalkChain([&] {
        for (const MapIndexEntry& e : g_store.block.entries) {
            if (!e.inUse || e.charId != g_charMapId || e.moduleId != moduleId) continue;
            if (passed) {
                found = e.mapNo;
                return true;
            }
            if (e.mapNo == uint16_t(mapNo)) passed = true;
        }
        return false;
    });
    return found >= 0 ? found : MFGetFirstMapNo(moduleId);
}

// Returns 1 when the file is already in the present format or has been converted, 0 otherwise. The
// store is shut on each return, so it must be opened again before use. The progress callbacks may
// be empty.
int RunMapFileUpdater(const MapUpdaterProgress& progress) {
    const auto Show = [&] {
        if (progress.show) progress.show();
    };
    const auto SetLine = [&](int line, const char* text) {
        if (progress.setLine) progress.setLine(line, text);
    };
    const auto Shut = [&] {
        if (progress.shut) progress.shut();
    };
    OpenMapFile();
    if (!g_store.open || !g_store.headerValid) {
        ShutMapFile();
        return 0;
    }
    if (g_store.header.version >= 2) {
        ShutMapFile();
        return 1;
    }
    constexpr const char* kTitle = "Morvandel Maintenance Updater";
    Show();
    const MapFileCharTable table = g_store.table;

    std::vector<MapRecord> records;
    // The old records are expected back to back after the first index block, so the rest of the
    // file must divide evenly by 2,744.
    bool ok = g_store.image.size() >= size_t(kMapFreshFileSize) &&
              (g_store.image.size() - kMapFreshFileSize) % kMapRecordSize == 0;
    for (size_t pos = kMapFreshFileSize; ok && pos < g_store.image.size(); pos += kMapRecordSize) {
        MapRecord r;
        // Records that fail their checksum, and those of no known character, are left out without
        // stopping the conversion.
        if (!ReadBlock(int64_t(pos), r)) continue;
        const bool known =
            std::any_of(std::begin(table.slots), std::end(table.slots),
                        [&](const MapFileCharSlot& s) { return s.inUse && s.charId == r.charId; });
        if (!known) continue;
        // The conversion holds as many as the old program did.
        if (records.size() == kMaxOldRecords) ok = false;
        records.push_back(r);
    }
    if (!ok) {
        MessageBox(nullptr, "Error Converting Maps!", kTitle, MB_OK | MB_ICONSTOP);
        Shut();
        ShutMapFile();
        return 0;
    }
    const std::vector<uint8_t> oldImage = std::move(g_store.image);
    ShutMapFile();

    // The last copy of each key stays.
    std::vector<MapRecord> kept;
    int dropped = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const MapRecord& r = records[i];
        // A record is dropped if the same key comes later: A, B, A keeps B and the second A, and
        // dropped is 1.
        const bool later =
            std::any_of(records.begin() + long(i) + 1, records.end(), [&](const MapRecord& o) {
                return o.charId == r.charId && o.moduleId == r.moduleId && o.mapNo == r.mapNo;
            });
        if (later)
            ++dropped;
        else
            kept.push_back(r);
    }

    // The converted store is made in memory, the old one copied to CHARMAPS.OLD, and then
    // CHARMAPS.DAT replaced whole: at every moment it holds the old store or the converted one.
    g_store.image = FreshImage();
    OpenFromImage();
    g_store.deferCommit = true;
    // The old slots go into the new store with their ids unchanged, because the records name their
    // characters by those ids.
    g_store.table = table;
    WriteBlock(g_store.header.charTablePos, g_store.table);
    for (const MapRecord& r : kept) {
        // StoreNewMap takes the character id from this global and SaveCurrentMap the squares from
        // g_exploredMap, so both serve as working storage here and are reset after the loop.
        g_charMapId = r.charId;
        // The key is not yet in the new store, so this creates an empty record and makes it
        // current; the real squares follow.
        LoadMapIntoDungeon(r.mapNo, r.moduleId);
        std::memcpy(g_exploredMap.data(), r.squares, kLevelMapSize);
        SaveCurrentMap();
    }
    g_store.deferCommit = false;
    const bool built = g_store.headerValid && !g_store.error;
    const std::vector<uint8_t> newImage = std::move(g_store.image);
    ShutMapFile();
    g_exploredMap.fill(0xFF);
    g_charMapId = 0;
    // A fatal text ends the start; nothing was written.
    if (!built) {
        Shut();
        return 0;
    }

    SetLine(1, "Renaming Old Map Data File to CHARMAPS.OLD.");
    // The Windows meaning: an existing CHARMAPS.OLD is never replaced.
    if (!CreateFileWithContents(kMapFileOldName, oldImage)) {
        MessageBox(nullptr, "Can not rename backup file to CHARMAPS.OLD!", kTitle,
                   MB_OK | MB_ICONSTOP);
        Shut();
        return 0;
    }
    char line[100];
    if (dropped > 0)
        std::snprintf(line, sizeof line, "Map Conflicts Detected - Deleting %i duplicate maps.",
                      dropped);
    else
        std::snprintf(line, sizeof line, "No Map File Conflicts Detected.");
    SetLine(2, line);
    SetLine(3, "Saving Map Data to Updated Format.");
    if (!ReplaceFileContents(kMapFileName, newImage)) {
        // The old store stays where it was, so the next start converts it again.
        DeleteFile(kMapFileOldName);
        MessageBox(nullptr, "Error Converting Maps!", kTitle, MB_OK | MB_ICONSTOP);
        Shut();
        return 0;
    }
    SetLine(4, "New Updated File Saved - Operation Complete.");
    MessageBox(nullptr, "Update Complete!", kTitle, MB_OK | MB_ICONSTOP);
    Shut();
    return 1;
}
