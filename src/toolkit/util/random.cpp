/*
 * Turns a table of 250 words into pseudo-random integers within inclusive bounds. Seeding fills
 * the table with Park-Miller steps, then each draw xors two entries in place and moves the shared
 * index on. RandomRange scales such a draw to its bounds; one generator, made on first use, serves
 * the whole process, so its callers share one sequence.
 */
#include "toolkit/util/util.h"

#include <ctime>

#include "platform/win/win.h"

namespace {

constexpr int32_t kModulus = 0x7FFFFFFF;
constexpr int kTableSize = 250;

R250Random* g_random = nullptr;

// Windows MulDiv: the 64-bit product divided with rounding half away from zero.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
    const int64_t product = a * b;
    const int64_t half = c / 2;
    return product >= 0 ? (product + half) / c : (product - half) / c;
}

R250Random& Generator() {
    // Lives until the process ends, like the rest of the client's globals.
    if (g_random == nullptr) {
        static R250Random instance(static_cast<uint32_t>(CalendarTime()));
        g_random = &instance;
    }
    return *g_random;
}

} // namespace

int32_t ParkMillerStep(int32_t& seed) {
    if (seed > 127773) {
        // Splits the product so that it stays within 32 bits, as 16807 * 127773 + 2836 is the
        // modulus.
        const int32_t hi = seed / 127773;
        const int32_t lo = seed % 127773;
        const int32_t t = 16807 * lo - 2836 * hi;
        seed = t > 0 ? t : t + kModulus;
    } else {
        seed = static_cast<int32_t>((static_cast<int64_t>(seed) * 16807) % kModulus);
    }
    return seed;
}

void R250Random::Seed(uint32_t seed) {
    m_seed = seed;
    if (!m_table) m_table = std::make_unique<uint32_t[]>(kTableSize);
    m_index = 0;
    // A seed of 0 (or a multiple of the modulus) would keep Park-Miller at 0 for ever.
    int32_t pm = static_cast<int32_t>(seed % static_cast<uint32_t>(kModulus));
    if (pm == 0) pm = 1;
    for (int i = 0; i < kTableSize; ++i) m_table[i] = static_cast<uint32_t>(ParkMillerStep(pm));
    for (int i = 0; i < kTableSize; ++i)
        if (static_cast<uint32_t>(ParkMillerStep(pm)) > 0x20000000u) m_table[i] |= 0x40000000u;
    uint32_t mask = 0x7FFFFFFF;
    uint32_t bit = 0x40000000;
    // Rows 3, 10 .. 213 get bit 30 down to bit 0 as their highest set bit, which makes them
    // linearly independent.
    for (int i = 0; i <= 30; ++i) {
        const int k = 7 * i + 3;
        m_table[k] = (m_table[k] & mask) | bit;
        mask >>= 1;
        bit >>= 1;
    }
}

uint32_t R250Random::Draw() {
    const int k = m_index;
    // (k + 103) mod 250: k = 200 pairs with 53.
    const int j = k < 147 ? k + 103 : k - 147;
    m_table[k] ^= m_table[j];
    m_index = k == kTableSize - 1 ? 0 : k + 1;
    return m_table[k];
}

int32_t RandomRange(int32_t lo, int32_t hi) {
    const uint32_t r = Generator().Draw();
    int64_t v = lo + MulDiv(static_cast<int64_t>(hi) - lo, r, kModulus);
    // With hi < lo this order of clamps yields hi.
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<int32_t>(v);
}

void SeedRandomRange(uint32_t seed) { Generator().Seed(seed); }
