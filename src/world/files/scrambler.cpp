/*
 * Three independent transforms for file data: an XOR key stream, a masked CRC-32 and a codec that
 * spreads bytes over two. They share no changing state; the CRC table is constant and built at
 * compile time.
 */
#include "world/files/scrambler.h"

#include <array>

#include "toolkit/util/util.h"
#include "world/files/file_formats.h"

void ScrambleBuffer(uint8_t* buffer, int32_t seed, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        // Wrapping like the 32-bit original; computed unsigned to keep it defined.
        const auto p = static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(i));
        // Position 300 gives q 1 and r 45, so the key does not simply repeat every 255 bytes.
        const int32_t q = p / 255;
        const int32_t r = p % 255;
        int32_t t = ((r ^ q) + fileformat::kScrambleAdd) % 255;
        t = (t ^ fileformat::kScrambleXor) & 255;
        // t can be 255, which becomes 0 here, so key bytes run from 0 to 254.
        const int32_t k = t % 255;
        buffer[i] ^= static_cast<uint8_t>(k);
    }
}

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

} // namespace

uint32_t ComputeChecksum(const uint8_t* buffer, int32_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int32_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
    return ~crc ^ fileformat::kChecksumMask;
}

void EncodeNibbles(const uint8_t* source, uint8_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t b = source[i];
        const auto lowFill = static_cast<uint8_t>(RandomRange(0, 255) & 15);
        const auto highFill = static_cast<uint8_t>((RandomRange(0, 255) >> 4) & 15);
        // The low half goes first: 0xA7 becomes 0x7? and 0x?A, with random digits at the question
        // marks. DecodeNibbles drops exactly those digits.
        target[2 * i] = static_cast<uint8_t>(((b & 15) << 4) + lowFill);
        target[2 * i + 1] = static_cast<uint8_t>((b >> 4) + (highFill << 4));
    }
}

void DecodeNibbles(const uint8_t* source, uint8_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        target[i] = static_cast<uint8_t>((source[2 * i] >> 4) + ((source[2 * i + 1] & 15) << 4));
}
