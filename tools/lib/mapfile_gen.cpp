#include "mapfile_gen.h"

#include <algorithm>
#include <cstring>

#include "world/files/file_formats.h"

namespace assetgen {

namespace ff = fileformat;

namespace {

void Put16(uint8_t* b, uint16_t v) {
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}

// Seals a plain block (checksum in its last four bytes) and stores it scrambled at pos.
void PutBlock(std::vector<uint8_t>& file, size_t pos, std::vector<uint8_t> plain) {
    SealMapSub(plain, 0, plain.size());
    MapScramble(plain.data(), int32_t(pos), plain.size());
    if (file.size() < pos + plain.size()) file.resize(pos + plain.size());
    std::memcpy(file.data() + pos, plain.data(), plain.size());
}

std::vector<uint8_t> FreeIndexBlock(uint32_t prev) {
    std::vector<uint8_t> b(ff::kMapIndexBlockSize, 0);
    Put32(&b[0], prev);
    for (int i = 0; i < ff::kMapIndexEntryCount; ++i) {
        const size_t at = 4 + size_t(i) * ff::kMapIndexEntrySize;
        for (int k = 1; k < 35; ++k) b[at + k] = uint8_t(0x5A + i * 7 + k);
        Put32(&b[at + 11], 0);
        SealMapSub(b, at, ff::kMapIndexEntrySize);
    }
    return b;
}

std::vector<uint8_t> Record(const MapFileMap& m) {
    std::vector<uint8_t> r(ff::kMapRecordSize, 0);
    Put32(&r[0], m.charId);
    Put32(&r[4], m.moduleId);
    Put16(&r[8], m.mapNo);
    std::memcpy(&r[36], m.squares.data(), m.squares.size());
    return r;
}

} // namespace

void MapScramble(uint8_t* bytes, int32_t seed, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const int64_t p = int64_t(seed) + int64_t(i);
        const int64_t key =
            ((((p % 255) ^ (p / 255)) + ff::kScrambleAdd) % 255 ^ ff::kScrambleXor) & 255;
        bytes[i] ^= uint8_t(key % 255);
    }
}

uint32_t MapChecksum(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc ^ ff::kChecksumMask;
}

std::array<char, 20> MapName20(const std::string& name) {
    std::array<char, 20> b{};
    std::memcpy(b.data(), name.data(), name.size() < 20 ? name.size() : 19);
    return b;
}

uint32_t MapCharIdOf(const std::string& name) {
    const auto b = MapName20(name);
    return MapChecksum(reinterpret_cast<const uint8_t*>(b.data()), 20);
}

void SealMapSub(std::vector<uint8_t>& plain, size_t at, size_t size) {
    Put32(&plain[at + size - 4], MapChecksum(&plain[at], size - 4));
}

std::vector<uint8_t> PlainMapBlock(const std::vector<uint8_t>& file, size_t pos, size_t size) {
    std::vector<uint8_t> b(file.begin() + long(pos), file.begin() + long(pos + size));
    MapScramble(b.data(), int32_t(pos), size);
    return b;
}

void StoreMapBlock(std::vector<uint8_t>& file, size_t pos, std::vector<uint8_t> plain,
                   bool fixChecksum) {
    if (fixChecksum) SealMapSub(plain, 0, plain.size());
    MapScramble(plain.data(), int32_t(pos), plain.size());
    std::memcpy(file.data() + pos, plain.data(), plain.size());
}

std::vector<uint8_t> BuildMapFileBytes(const MapFileDesc& d) {
    std::vector<uint8_t> file;
    std::vector<uint8_t> header(ff::kMapHeaderSize, 0);
    Put32(&header[0], ff::kMapFileTag);
    header[4] = d.version;
    Put32(&header[5], ff::kMapFirstIndexPos);
    header[9] = ff::kMapIndexEntryCount;
    Put32(&header[10], ff::kMapCharTablePos);
    PutBlock(file, 0, header);

    std::vector<uint8_t> table(ff::kMapCharTableSize, 0);
    for (int i = 0; i < ff::kMapCharSlotCount; ++i) {
        const size_t at = size_t(i) * ff::kMapCharSlotSize;
        if (size_t(i) < d.chars.size()) {
            const auto name = MapName20(d.chars[i]);
            table[at] = 1;
            for (int k = 0; k < 20; ++k) { // nibble encoding with a fixed filler
                const uint8_t c = uint8_t(name[k]);
                table[at + 1 + 2 * k] = uint8_t(((c & 15) << 4) | 0x9);
                table[at + 2 + 2 * k] = uint8_t((c >> 4) | 0x60);
            }
            Put32(&table[at + 43], MapCharIdOf(d.chars[i]));
        } else {
            for (int k = 1; k < 59; ++k) table[at + k] = uint8_t(i * 13 + k);
        }
        SealMapSub(table, at, ff::kMapCharSlotSize);
    }
    PutBlock(file, ff::kMapCharTablePos, table);

    std::vector<uint8_t> block = FreeIndexBlock(0);
    size_t end = ff::kMapFreshFileSize;
    for (size_t i = 0; i < d.maps.size(); ++i) {
        const MapFileMap& m = d.maps[i];
        std::vector<uint8_t> r = Record(m);
        if (d.version >= 2 && i < size_t(ff::kMapIndexEntryCount)) {
            const size_t at = 4 + i * ff::kMapIndexEntrySize;
            std::fill(block.begin() + long(at), block.begin() + long(at + 39), 0);
            block[at] = 1;
            Put32(&block[at + 1], m.charId);
            Put32(&block[at + 5], m.moduleId);
            Put16(&block[at + 9], m.mapNo);
            Put32(&block[at + 11], uint32_t(end));
            SealMapSub(block, at, ff::kMapIndexEntrySize);
        }
        SealMapSub(r, 0, r.size());
        if (m.badChecksum) r[100] ^= 0x40;
        MapScramble(r.data(), int32_t(end), r.size());
        file.resize(end + r.size());
        std::memcpy(file.data() + end, r.data(), r.size());
        end += r.size();
    }
    PutBlock(file, ff::kMapFirstIndexPos, block);
    return file;
}

std::vector<uint8_t> BuildCommentFileBytes(const std::vector<CommentDesc>& comments) {
    const size_t count = comments.size();
    std::vector<uint8_t> records(count * ff::kCommentRecordSize, 0);
    std::vector<uint8_t> texts;
    for (size_t i = 0; i < count; ++i) {
        const CommentDesc& c = comments[i];
        uint8_t* r = &records[i * ff::kCommentRecordSize];
        Put32(r, c.charId);
        Put32(r + 4, c.moduleId);
        Put16(r + 8, c.mapNo);
        r[10] = c.colour;
        Put16(r + 11, uint16_t(c.anchorX));
        Put16(r + 13, uint16_t(c.anchorY));
        Put16(r + 15, uint16_t(c.labelX));
        Put16(r + 17, uint16_t(c.labelY));
        Put16(r + 43, uint16_t(c.text.size()));
        Put32(r + 45, uint32_t(texts.size()));
        texts.insert(texts.end(), c.text.begin(), c.text.end());
    }
    MapScramble(records.data(), ff::kCommentRecordSeed, records.size());
    MapScramble(texts.data(), ff::kCommentTextSeed, texts.size());
    std::vector<uint8_t> header(ff::kCommentHeaderSize, 0);
    std::memcpy(header.data(), "MVDCM", 5);
    Put32(&header[6], 1);
    Put32(&header[10], uint32_t(count));
    Put32(&header[14], ff::kCommentHeaderSize);
    Put32(&header[18], uint32_t(ff::kCommentHeaderSize + records.size()));
    Put32(&header[22], uint32_t(records.size()));
    Put32(&header[26], uint32_t(texts.size()));
    Put32(&header[30], MapChecksum(records.data(), records.size()));
    Put32(&header[34], MapChecksum(texts.data(), texts.size()));
    MapScramble(header.data(), ff::kCommentHeaderSeed, header.size());
    std::vector<uint8_t> file(header.size() + records.size() + texts.size());
    const auto at = std::copy(header.begin(), header.end(), file.begin());
    std::copy(texts.begin(), texts.end(), std::copy(records.begin(), records.end(), at));
    return file;
}

} // namespace assetgen
