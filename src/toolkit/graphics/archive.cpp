/*
 * Looks up named entries in archive files and delivers their bytes, sizes, palettes or pictures. A
 * lookup walks an archive's chained directory through one cached block, points the current record
 * at the match and leaves the file positioned at the entry's data; the load, size and picture
 * functions then work from that state. A lookup and the use of its result have to stay together
 * under one lock, since the next lookup may replace both. The resource functions take that lock,
 * while the FgiArchive functions beneath them do not.
 */
#include "toolkit/graphics/archive.h"

#include "platform/kit/fg.h"
#include "platform/win/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int32_t g_genArchive = 0;
int32_t g_gen2Archive = 0;
int32_t g_soundArchive = 0;
int32_t g_dungeonArchive = 0;
int32_t g_iconArchive = 0;
int32_t g_portraitArchive = 0;
int32_t g_battleArchive = 0;
int32_t g_animsArchive = 0;
int32_t g_cardsArchive = 0;
int32_t g_npcArchive = 0;
int32_t g_arenaArchive = 0;
intptr_t g_fgiMutex = 0;

namespace {

struct StartArchive {
    const char* file;
    int32_t* handle;
};
// The order in which they are opened.
constexpr StartArchive kStartArchives[] = {
    {"GEN.RES", &g_genArchive},       {"GEN2.RES", &g_gen2Archive},
    {"MUSSND.RES", &g_soundArchive},  {"DUNGEON.RES", &g_dungeonArchive},
    {"VICN.RES", &g_iconArchive},     {"FMKR.RES", &g_portraitArchive},
    {"BATTLE.RES", &g_battleArchive}, {"ANIMS.RES", &g_animsArchive},
    {"CARDS.RES", &g_cardsArchive},   {"NPC.RES", &g_npcArchive},
    {"ARENA.RES", &g_arenaArchive},
};

// Guards the archive table, the directory cache, the current record and the descriptors' read
// positions. Being recursive, it lets a thread that holds it enter another locking function.
std::recursive_mutex g_mutexObject;

struct OpenArchive {
    int fd = -1;
    uint64_t fileSize = 0;
};
// Handles are slot + 1, so 0 never names an archive.
std::array<OpenArchive, 64> g_archives;

std::array<uint8_t, kArchiveBlockSize> g_directoryCache{};
int32_t g_cacheOwner = 0;
// Lookups start from the first block, so a later block of the same archive left in the cache does
// not count as a hit.
bool g_cacheHoldsFirstBlock = false;
int32_t g_currentArchive = 0;
// Points into g_directoryCache, so the next ReadBlock changes the bytes under it.
const uint8_t* g_currentRecord = nullptr;
std::array<char, 14> g_lookupName{};
uint32_t g_blockReads = 0;

// Turns a handle into its table slot: handle 1 is slot 0 and handle 64 is slot 63. Zero, negative,
// too large and closed handles give null.
OpenArchive* Lookup(int32_t archive) {
    if (archive <= 0 || archive > static_cast<int32_t>(g_archives.size())) return nullptr;
    OpenArchive& a = g_archives[archive - 1];
    return a.fd >= 0 ? &a : nullptr;
}

uint32_t U32(const uint8_t* p) {
    // The top byte is widened to unsigned first, because 128 or more shifted by 24 would not fit
    // in an int. The bytes 10 02 00 00 (hex) give 0x210.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

// Reads up to n bytes; the count read, or -1 when the read call failed.
long ReadFully(int fd, void* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, static_cast<uint8_t*>(buffer) + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
}

bool SeekTo(int fd, uint64_t offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

// Reads one directory block into the cache. A short block empties the cache, so it is never
// taken for the block of any archive.
int32_t ReadBlock(const OpenArchive& a, int32_t archive, uint64_t offset, bool first) {
    // Dropped before the seek and the read, since either may fail and a failed read can leave the
    // buffer half overwritten.
    g_cacheOwner = 0;
    g_cacheHoldsFirstBlock = false;
    if (!SeekTo(a.fd, offset)) return RES_READ_FAILED;
    ++g_blockReads;
    if (ReadFully(a.fd, g_directoryCache.data(), kArchiveBlockSize) != kArchiveBlockSize)
        return RES_READ_FAILED;
    g_cacheOwner = archive;
    g_cacheHoldsFirstBlock = first;
    return RES_OK;
}

bool NameMatches(const uint8_t* record) {
    for (int i = 0; i < kArchiveNameSize; ++i) {
        // The stored name is folded too, so Gen.pcx in the directory matches a request for
        // GEN.PCX. All 12 bytes take part: after a shorter name the record must hold zeros.
        const char stored = static_cast<char>(std::toupper(record[i]));
        if (stored != g_lookupName[i]) return false;
    }
    return true;
}

const uint8_t* CurrentRecord() { return g_currentRecord; }
// Bytes 12 to 15 of a record hold the entry's file offset, 16 to 19 its size and byte 20 its type.
uint32_t RecordOffset() { return U32(CurrentRecord() + 12); }
uint32_t RecordSize() { return U32(CurrentRecord() + 16); }
uint8_t RecordType() { return CurrentRecord()[20]; }

// The found entry's bytes, bounded by the file.
int32_t LoadCurrent(const OpenArchive& a, std::vector<uint8_t>* out) {
    // Expects the file to stand at the entry already, as a successful lookup leaves it; nothing
    // here seeks.
    const uint64_t offset = RecordOffset(), size = RecordSize();
    // In a 1000-byte file, offset 900 with size 200 fails, because 200 exceeds the 100 bytes left.
    // The check precedes the resize.
    if (offset > a.fileSize || size > a.fileSize - offset) return RES_BAD_ENTRY;
    out->resize(size);
    const long got = ReadFully(a.fd, out->data(), size);
    if (got < 0) return RES_READ_FAILED;
    if (static_cast<uint64_t>(got) != size) return RES_BAD_ENTRY;
    return RES_OK;
}

int32_t ShowPicture(const char* name, int flags, int32_t archive, uint8_t type) {
    const int32_t found = FgiArchiveFindEntry(name, archive);
    if (found != RES_OK) return found;
    if (RecordType() != type) return RES_BAD_ENTRY;
    std::vector<uint8_t> data;
    // Lookup cannot give null here, as the search just succeeded with the same handle.
    const int32_t loaded = LoadCurrent(*Lookup(archive), &data);
    if (loaded == RES_READ_FAILED) return loaded;
    if (loaded != RES_OK) return RES_BAD_ENTRY;
    // Callers cannot turn on bit 2: flags of 13 reach the kit as 9, and 9 stays 9.
    flags &= ~4;
    const int shown =
        type == RES_TYPE_PCX ? kit::ShowPcxImage(data, flags) : kit::ShowBmpImage(data, flags);
    return shown == 0 ? RES_OK : RES_BAD_ENTRY;
}

} // namespace

int32_t FgiArchiveOpen(const char* fileName) {
    if (!fileName) return 0;
    auto slot = std::find_if(g_archives.begin(), g_archives.end(),
                             [](const OpenArchive& a) { return a.fd < 0; });
    if (slot == g_archives.end()) return 0;
    const int fd = ::open(ResolveFileName(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    slot->fd = fd;
    slot->fileSize = static_cast<uint64_t>(st.st_size);
    // A file shorter than one 792-byte block fails the read below and gets no handle.
    const int32_t handle = static_cast<int32_t>(slot - g_archives.begin()) + 1;
    // An archive whose first block cannot be read is not handed out.
    if (ReadBlock(*slot, handle, 0, true) != RES_OK) {
        ::close(fd);
        *slot = OpenArchive{};
        return 0;
    }
    return handle;
}

void FgiArchiveClose(int32_t archive) {
    OpenArchive* a = Lookup(archive);
    if (!a) return;
    ::close(a->fd);
    *a = OpenArchive{};
    if (g_cacheOwner == archive) {
        g_cacheOwner = 0;
        g_cacheHoldsFirstBlock = false;
    }
    if (g_currentArchive == archive) {
        g_currentArchive = 0;
        g_currentRecord = nullptr;
    }
}

int32_t FgiArchiveFindEntry(const char* name, int32_t archive) {
    OpenArchive* a = Lookup(archive);
    if (!a) return RES_READ_FAILED;
    if (!name) return RES_NOT_FOUND;
    // Names longer than the directory's 12 bytes can never be in it.
    const size_t length = ::strnlen(name, kArchiveNameSize + 1);
    if (length > kArchiveNameSize) return RES_NOT_FOUND;
    g_lookupName.fill(0);
    for (size_t i = 0; i < length; ++i)
        g_lookupName[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    g_currentArchive = archive;

    if (!(g_cacheOwner == archive && g_cacheHoldsFirstBlock)) {
        const int32_t read = ReadBlock(*a, archive, 0, true);
        if (read != RES_OK) return read;
    }
    // A chain cannot hold more blocks than fit in the file: a longer walk is a loop.
    const uint64_t maxBlocks = std::max<uint64_t>(1, a->fileSize / kArchiveBlockSize);
    // The first block counts as visited. A 7920-byte file allows 10 blocks, so a link met in the
    // tenth ends the search as not found.
    uint64_t visited = 1;
    for (int slot = 0; slot < kArchiveRecordsPerBlock; ++slot) {
        const uint8_t* record = &g_directoryCache[slot * kArchiveRecordSize];
        if (record[0] == kArchiveLinkMark) {
            // Taken out before ReadBlock overwrites the record it comes from. An offset of 0 marks
            // the end of the chain.
            const uint32_t next = U32(record + 12);
            if (next == 0 || visited >= maxBlocks) return RES_NOT_FOUND;
            const int32_t read = ReadBlock(*a, archive, next, false);
            if (read != RES_OK) return read;
            ++visited;
            // The loop's increment turns this into 0, so the new block is scanned from its first
            // record.
            slot = -1;
            continue;
        }
        if (NameMatches(record)) {
            g_currentRecord = record;
            // The load functions read on from this position without seeking.
            if (!SeekTo(a->fd, RecordOffset())) return RES_READ_FAILED;
            return RES_OK;
        }
    }
    return RES_NOT_FOUND; // a block without a link ends the directory
}

int32_t FgiArchiveLoadEntry(const char* name, void* buffer, int32_t archive) {
    const int32_t found = FgiArchiveFindEntry(name, archive);
    if (found != RES_OK) return found;
    const uint32_t size = RecordSize();
    if (!buffer) return size == 0 ? RES_OK : RES_BAD_ENTRY;
    const long got = ReadFully(Lookup(archive)->fd, buffer, size);
    if (got < 0) return RES_READ_FAILED;
    return static_cast<uint32_t>(got) == size ? RES_OK : RES_BAD_ENTRY;
}

int32_t FgiArchiveEntrySize(const char* name, int32_t archive) {
    const int32_t found = FgiArchiveFindEntry(name, archive);
    if (found != RES_OK) return found;
    // Sizes share the return value with the negative error codes, so one of 2147483648 or more is
    // reported as 2147483647. An empty entry gives 0.
    return static_cast<int32_t>(std::min<uint32_t>(RecordSize(), INT32_MAX));
}

uint32_t FgiArchiveBlockReads() { return g_blockReads; }

int CreateFgiMutex() {
    // Sets a flag and no more; the lock itself, g_mutexObject, is a static object that needs no
    // creation.
    g_fgiMutex = 1;
    return 1;
}

void CloseFgiMutex() { g_fgiMutex = 0; }

int32_t OpenResourceFile(const char* fileName) {
    std::lock_guard lock(g_mutexObject);
    return FgiArchiveOpen(fileName);
}

void CloseResourceFile(int32_t archive) {
    if (archive < 0) return;
    std::lock_guard lock(g_mutexObject);
    FgiArchiveClose(archive);
}

int32_t ReadResource(const char* name, void* buffer, int32_t archive) {
    std::lock_guard lock(g_mutexObject);
    return FgiArchiveLoadEntry(name, buffer, archive);
}

int32_t GetResourceSize(const char* name, int32_t archive) {
    std::lock_guard lock(g_mutexObject);
    return FgiArchiveEntrySize(name, archive);
}

int32_t LoadResource(const char* name, std::vector<uint8_t>* out, int32_t archive) {
    std::lock_guard lock(g_mutexObject);
    if (!out) return RES_BAD_ENTRY;
    // Cleared before the lookup and again after a failed load, so the vector holds bytes only when
    // the result is RES_OK.
    out->clear();
    const int32_t found = FgiArchiveFindEntry(name, archive);
    if (found != RES_OK) return found;
    const int32_t loaded = LoadCurrent(*Lookup(archive), out);
    if (loaded != RES_OK) out->clear();
    return loaded;
}

// Tries the 256-colour palette at the end of the entry and falls back on the 16 colours in the
// header. Positive results are colour counts, negative ones are errors.
int32_t GetPcxPalette(const char* name, uint8_t* palette, int32_t archive) {
    std::lock_guard lock(g_mutexObject);
    const int32_t found = FgiArchiveFindEntry(name, archive);
    if (found != RES_OK) return found;
    if (RecordType() != RES_TYPE_PCX || !palette) return RES_BAD_ENTRY;
    const OpenArchive& a = *Lookup(archive);
    const uint64_t offset = RecordOffset(), size = RecordSize();
    std::array<uint8_t, 128> header{};
    // The header and the palette are read only inside the entry.
    const uint64_t inEntry = std::min<uint64_t>(size, header.size());
    const long got = ReadFully(a.fd, header.data(), inEntry);
    if (got < 0) return RES_READ_FAILED;
    if (got < static_cast<long>(header.size())) return RES_BAD_ENTRY;
    if (header[0] != 0x0A) return RES_BAD_ENTRY;
    if (header[1] >= 5 && size >= 769) {
        std::array<uint8_t, 769> tail{};
        // The last 769 bytes are a marker and 256 triples: an entry of 1000 bytes at offset 5000
        // has them from 5231.
        if (!SeekTo(a.fd, offset + size - 769)) return RES_READ_FAILED;
        const long tailGot = ReadFully(a.fd, tail.data(), tail.size());
        if (tailGot < 0) return RES_READ_FAILED;
        if (tailGot == 769 && tail[0] == 0x0C) {
            std::memcpy(palette, &tail[1], 768);
            return 256;
        }
    }
    // Just 48 bytes are written here; the other 720 of a 768-byte palette keep their contents.
    std::memcpy(palette, &header[16], 48);
    return 16;
}

int32_t ShowPcxResource(const char* name, int flags, int32_t archive) {
    std::lock_guard lock(g_mutexObject);
    return ShowPicture(name, flags, archive, RES_TYPE_PCX);
}

int32_t ShowBmpResource(const char* name, int flags, int32_t archive) {
    std::lock_guard lock(g_mutexObject);
    return ShowPicture(name, flags, archive, RES_TYPE_BMP);
}

const char* OpenResourceArchives() {
    for (const StartArchive& a : kStartArchives) {
        *a.handle = OpenResourceFile(a.file);
        // Stops at the first failure and leaves the archives opened so far open, for
        // CloseResourceArchives to close.
        if (*a.handle == 0) return a.file;
    }
    return nullptr;
}

void CloseResourceArchives() {
    for (const StartArchive& a : kStartArchives) {
        if (*a.handle != 0) CloseResourceFile(*a.handle);
        *a.handle = 0;
    }
}
