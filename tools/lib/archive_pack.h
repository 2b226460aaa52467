#pragma once
// Writes resource archives: chained 792-byte directory blocks of 33 records (32 entries and a
// link), entry data after each block.

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct ArchiveEntry {
    std::string name; // stored in capitals, at most 12 characters
    uint8_t type = 0; // 1 PCX, 8 BMP, anything else for the rest
    std::vector<uint8_t> data;
};

class ArchiveBuilder {
public:
    // Replaces an entry of the same name (regardless of case).
    void Add(const std::string& name, uint8_t type, std::vector<uint8_t> data);
    void AddPcx(const std::string& name, std::vector<uint8_t> data) {
        Add(name, 1, std::move(data));
    }
    void AddBmp(const std::string& name, std::vector<uint8_t> data) {
        Add(name, 8, std::move(data));
    }
    bool Has(const std::string& name) const;
    const std::vector<ArchiveEntry>& Entries() const { return entries_; }

    // entriesPerBlock (1..32) spreads the directory over more blocks, for tests.
    std::vector<uint8_t> Build(int entriesPerBlock = 32) const;
    bool WriteFile(const std::string& path, int entriesPerBlock = 32) const;

private:
    std::vector<ArchiveEntry> entries_;
};

// Byte-level helpers for building broken archives in tests.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at);

} // namespace assetgen
