#include "toolkit/util/util.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kPolynomial = 0x11021; // x^16 + x^12 + x^5 + 1

constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

uint16_t TableCrc(uint16_t crc, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

#if defined(__x86_64__)
// x^n mod the polynomial.
constexpr uint64_t PowerMod(int n) {
    uint32_t r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000) r ^= kPolynomial;
    }
    return r;
}

// Sixteen message bytes as one 128-bit value, the first byte highest.
__attribute__((target("pclmul,ssse3"))) __m128i LoadBlock(const uint8_t* p) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// x moved on by the distance whose constants k holds (x^(d+64) and x^d mod P), plus next.
__attribute__((target("pclmul,ssse3"))) __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// The link checks every frame it receives, up to 64 KB each: long buffers are folded 16 bytes
// at a time with carry-less multiplies. A 128-bit block H x^64 + L moved d bits on is
// H (x^(d+64) mod P) + L (x^d mod P), which keeps the value congruent to the message so far; the
// CRC of the message is then the CRC of the folded 16 bytes, continued over the tail. Four blocks
// are folded side by side so that the multiplies overlap.
__attribute__((target("pclmul,ssse3"))) uint16_t FoldedCrc(const uint8_t* data, size_t length) {
    constexpr uint64_t k192 = PowerMod(192), k128 = PowerMod(128);
    constexpr uint64_t k576 = PowerMod(576), k512 = PowerMod(512);
    const __m128i by128 =
        _mm_set_epi64x(static_cast<long long>(k192), static_cast<long long>(k128));
    const __m128i by512 =
        _mm_set_epi64x(static_cast<long long>(k576), static_cast<long long>(k512));
    __m128i x = LoadBlock(data);
    size_t at = 16;
    if (length >= 128) {
        __m128i x1 = LoadBlock(data + 16);
        __m128i x2 = LoadBlock(data + 32);
        __m128i x3 = LoadBlock(data + 48);
        for (at = 64; at + 64 <= length; at += 64) {
            x = Fold(x, by512, LoadBlock(data + at));
            x1 = Fold(x1, by512, LoadBlock(data + at + 16));
            x2 = Fold(x2, by512, LoadBlock(data + at + 32));
            x3 = Fold(x3, by512, LoadBlock(data + at + 48));
        }
        x = Fold(Fold(Fold(x, by128, x1), by128, x2), by128, x3);
    }
    for (; at + 16 <= length; at += 16) x = Fold(x, by128, LoadBlock(data + at));
    uint8_t folded[16];
    const uint64_t high =
        __builtin_bswap64(static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(x, x))));
    const uint64_t low = __builtin_bswap64(static_cast<uint64_t>(_mm_cvtsi128_si64(x)));
    std::memcpy(folded, &high, 8);
    std::memcpy(folded + 8, &low, 8);
    const uint16_t crc = TableCrc(0, folded, sizeof folded);
    return TableCrc(crc, data + at, length - at);
}

bool HasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

uint16_t Crc16(const uint8_t* data, uint32_t length) {
    uint16_t crc;
#if defined(__x86_64__)
    if (length >= 64 && HasCarrylessMultiply())
        crc = FoldedCrc(data, length);
    else
#endif
        crc = TableCrc(0, data, length);
    return static_cast<uint16_t>((crc >> 8) | ((crc & 0xFF) << 8));
}
