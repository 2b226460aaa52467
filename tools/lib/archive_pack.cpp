/*
 * Collects named blobs in memory and lays them out as one archive image. Add keeps names unique,
 * Build turns the entries, in the order first added, into a chain of directory blocks each
 * followed by its data, and WriteFile saves that image. Offsets count from the start of the image
 * and are stored as 32-bit little-endian numbers.
 */
#include "archive_pack.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace assetgen {
namespace {

constexpr size_t kRecord = 24, kBlock = 792;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[at + i] = (value >> (8 * i)) & 0xFF;
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
    // No bounds check: at + 4 must not exceed the size.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

void ArchiveBuilder::Add(const std::string& name, uint8_t type, std::vector<uint8_t> data) {
    // Names that share their first 12 characters count as the same entry; a replaced one keeps its
    // place.
    const std::string upper = Upper(name.substr(0, 12));
    for (ArchiveEntry& e : entries_)
        if (e.name == upper) {
            e.type = type;
            e.data = std::move(data);
            return;
        }
    entries_.push_back(ArchiveEntry{upper, type, std::move(data)});
}

bool ArchiveBuilder::Has(const std::string& name) const {
    const std::string upper = Upper(name);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const ArchiveEntry& e) { return e.name == upper; });
}

std::vector<uint8_t> ArchiveBuilder::Build(int entriesPerBlock) const {
    entriesPerBlock = std::clamp(entriesPerBlock, 1, 32);
    std::vector<uint8_t> out;
    size_t next = 0;
    size_t blockAt = 0;
    // Runs at least once, so an empty archive is still one block holding just a link.
    do {
        out.resize(blockAt + kBlock, 0);
        const size_t count = std::min<size_t>(entriesPerBlock, entries_.size() - next);
        size_t dataAt = blockAt + kBlock;
        for (size_t i = 0; i < count; ++i) {
            const ArchiveEntry& e = entries_[next + i];
            const size_t rec = blockAt + i * kRecord;
            std::memcpy(&out[rec], e.name.data(), std::min<size_t>(e.name.size(), 12));
            PutU32(out, rec + 12, static_cast<uint32_t>(dataAt));
            PutU32(out, rec + 16, static_cast<uint32_t>(e.data.size()));
            out[rec + 20] = e.type;
            out.insert(out.end(), e.data.begin(), e.data.end());
            dataAt += e.data.size();
        }
        next += count;
        // The link follows the last used record, so it sits at offset 48 in a block of two
        // entries.
        const size_t link = blockAt + count * kRecord;
        out[link] = 0xFF;
        // Taken after the data is appended: one 10-byte entry in the first block puts the next at
        // 802.
        const size_t nextBlock = out.size();
        PutU32(out, link + 12, next < entries_.size() ? static_cast<uint32_t>(nextBlock) : 0);
        blockAt = nextBlock;
    } while (next < entries_.size());
    return out;
}

bool ArchiveBuilder::WriteFile(const std::string& path, int entriesPerBlock) const {
    const std::vector<uint8_t> bytes = Build(entriesPerBlock);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

} // namespace assetgen
