#pragma once
// Writes character map stores ("CHARMAPS.DAT", versions 1 and 2) and map comment files
// ("MAPCOMM.DAT") from a description, with the block helpers that tests use to damage them.
// The scrambler and checksum here are written apart from the client's, from the same format
// constants, so a fault in one is not mirrored by the other.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

void MapScramble(uint8_t* bytes, int32_t seed, size_t length);
uint32_t MapChecksum(const uint8_t* bytes, size_t length);

// The 20-byte name buffer of a character name.
std::array<char, 20> MapName20(const std::string& name);

struct MapFileMap {
    uint32_t charId = 0;
    uint32_t moduleId = 7;
    uint16_t mapNo = 0;
    std::array<uint8_t, 2704> squares{};
    bool badChecksum = false; // version 1 records: skipped by the conversion
};

struct MapFileDesc {
    uint8_t version = 2;
    std::vector<std::string> chars; // slots 0.. in use
    // Version 2: listed in the first index block; version 1: old records after the first 5,268
    // bytes, in order.
    std::vector<MapFileMap> maps;
};

// The id the client gives the n-th character of a fresh table (no collisions in practice).
uint32_t MapCharIdOf(const std::string& name);
std::vector<uint8_t> BuildMapFileBytes(const MapFileDesc& desc);

// A block of a built file: unscrambled copy, and back (with the block checksum recomputed when
// asked). Sub-records' checksums are put right with SealMapSub.
std::vector<uint8_t> PlainMapBlock(const std::vector<uint8_t>& file, size_t pos, size_t size);
void StoreMapBlock(std::vector<uint8_t>& file, size_t pos, std::vector<uint8_t> plain,
                   bool fixChecksum);
void SealMapSub(std::vector<uint8_t>& plain, size_t at, size_t size);

// Map comment files.
struct CommentDesc {
    uint32_t charId = 0;
    uint32_t moduleId = 7;
    uint16_t mapNo = 0;
    uint8_t colour = 0;
    int16_t anchorX = 0, anchorY = 0, labelX = 0, labelY = 0;
    std::string text;
};
std::vector<uint8_t> BuildCommentFileBytes(const std::vector<CommentDesc>& comments);

} // namespace assetgen
