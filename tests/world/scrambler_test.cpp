// The scrambler, the checksum and the nibble codec of the client's own files.
#include "world/files/scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "toolkit/util/util.h"
#include "world/files/file_formats.h"

namespace {

TEST(Checksum, Crc32CheckValueWithMask) {
    // The standard CRC-32 check string; its nine characters are summed without the terminating
    // zero.
    const char* check = "123456789";
    EXPECT_EQ(ComputeChecksum(reinterpret_cast<const uint8_t*>(check), 9),
              0xCBF43926u ^ fileformat::kChecksumMask);
    // With no bytes the CRC is 0, so the mask alone is left.
    EXPECT_EQ(ComputeChecksum(nullptr, 0), fileformat::kChecksumMask);
}

TEST(Scrambler, TwiceRestoresAndKeyDependsOnPositionOnly) {
    std::vector<uint8_t> plain(3000);
    std::iota(plain.begin(), plain.end(), 0);
    // The largest seed still leaves room for 3000 positions below the int32_t limit, so seed +
    // 1000 cannot overflow.
    for (int32_t seed : {0, 1, 1344, 5268, -700, 0x7FFFF000}) {
        std::vector<uint8_t> b = plain;
        ScrambleBuffer(b.data(), seed, int32_t(b.size()));
        EXPECT_NE(b, plain) << seed;
        std::vector<uint8_t> pieces = plain;
        ScrambleBuffer(pieces.data(), seed, 1000);
        // The seed acts as the position of the first byte, so a later piece must add the bytes
        // already done.
        ScrambleBuffer(pieces.data() + 1000, seed + 1000, 2000);
        EXPECT_EQ(pieces, b) << seed;
        ScrambleBuffer(b.data(), seed, int32_t(b.size()));
        EXPECT_EQ(b, plain) << seed;
    }
    // Seed 1 is seed 0's key stream shifted by one byte.
    std::vector<uint8_t> k0(100, 0), k1(100, 0);
    ScrambleBuffer(k0.data(), 0, 100);
    ScrambleBuffer(k1.data(), 1, 100);
    // k1[i] is compared with k0[i + 1] for i from 0 to 98; k1's last byte has no partner.
    EXPECT_TRUE(std::equal(k1.begin(), k1.end() - 1, k0.begin() + 1));
    // Lengths of 0 or less do nothing.
    uint8_t one = 0x42;
    ScrambleBuffer(&one, 0, 0);
    ScrambleBuffer(&one, 0, -5);
    EXPECT_EQ(one, 0x42);
}

TEST(Nibbles, EncodingVariesDecodingRestores) {
    // A fixed seed keeps the inequality of the two encodings below repeatable.
    SeedRandomRange(99);
    const char text[20] = "Aldric the Bold";
    // Each byte encodes to two, so 20 bytes, zero padding included, need 40.
    uint8_t a[40], b[40], out[20];
    EncodeNibbles(reinterpret_cast<const uint8_t*>(text), a, 20);
    EncodeNibbles(reinterpret_cast<const uint8_t*>(text), b, 20);
    EXPECT_NE(std::memcmp(a, b, 40), 0);
    DecodeNibbles(a, out, 20);
    EXPECT_EQ(std::memcmp(out, text, 20), 0);
    DecodeNibbles(b, out, 20);
    EXPECT_EQ(std::memcmp(out, text, 20), 0);
    // The meaningful nibbles sit where the format puts them.
    EXPECT_EQ(a[0] >> 4, 'A' & 15);
    // 'A' is 0x41: its 1 is in a[0]'s high half, its 4 in a[1]'s low half.
    EXPECT_EQ(a[1] & 15, 'A' >> 4);
}

} // namespace
