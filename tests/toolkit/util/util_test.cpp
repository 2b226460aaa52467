// Checksum, random numbers, timers on the stepped clock and the string helpers.
#include "toolkit/util/util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "host/frame_codec.h"
#include "platform/headless/headless.h"

namespace {

TEST(Crc16, CheckValueComesByteSwapped) {
    const char* check = "123456789";
    // CRC-16/XMODEM of the check string is 0x31C3; the result holds it with its bytes exchanged.
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(check), 9), 0xC331);
    EXPECT_EQ(Crc16(nullptr, 0), 0);
    const uint8_t one[] = {0x01};
    EXPECT_EQ(Crc16(one, 1), 0x2110); // 0x1021 swapped

    // Against the host's bit-by-bit CRC, at every length up to past a few 16-byte steps.
    std::vector<uint8_t> bytes(40000);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    std::vector<size_t> lengths = {40000, 39999, 65535};
    for (size_t n = 1; n <= 200; ++n) lengths.push_back(n);
    bytes.resize(65535, 0xFF); // a long run of ones as well
    for (size_t n : lengths) {
        const uint16_t crc = host::XmodemCrc(std::span(bytes).first(n));
        EXPECT_EQ(Crc16(bytes.data(), static_cast<uint32_t>(n)),
                  static_cast<uint16_t>((crc >> 8) | (crc << 8)))
            << n;
    }
}

TEST(ParkMiller, TenThousandthValueFromOne) {
    // The published check of the minimal standard generator.
    int32_t seed = 1;
    for (int i = 0; i < 10000; ++i) ParkMillerStep(seed);
    EXPECT_EQ(seed, 1043618065);
}

TEST(ParkMiller, BothBranchesStayInRange) {
    for (int32_t start : {1, 127773, 127774, 0x7FFFFFFE}) {
        int32_t seed = start;
        for (int i = 0; i < 1000; ++i) {
            const int32_t v = ParkMillerStep(seed);
            ASSERT_GE(v, 1);
            ASSERT_LE(v, 0x7FFFFFFE);
        }
    }
}

TEST(R250, RecurrenceAndRange) {
    R250Random a(12345);
    R250Random b(12345);
    std::array<uint32_t, 600> drawn{};
    for (uint32_t& v : drawn) {
        v = a.Draw();
        EXPECT_LT(v, 0x80000000u);
        EXPECT_EQ(v, b.Draw());
    }
    // Each draw overwrites the oldest word with itself XOR the word 103 places ahead in the
    // ring, i.e. x[n] = x[n-147] ^ x[n-250], once the first table has been used up.
    for (size_t n = 500; n < drawn.size(); ++n)
        EXPECT_EQ(drawn[n], drawn[n - 147] ^ drawn[n - 250]) << n;
    R250Random zero(0);
    uint32_t any = 0;
    for (int i = 0; i < 500; ++i) any |= zero.Draw();
    EXPECT_NE(any, 0u);
}

// lo + (hi - lo) x r / (2^31 - 1), rounded to the nearest, in exact arithmetic.
int64_t Scaled(int32_t lo, int32_t hi, uint32_t r) {
    const __int128 span = int64_t(hi) - lo, den = 0x7FFFFFFF;
    const __int128 n = span * r;
    const __int128 q = n >= 0 ? (2 * n + den) / (2 * den) : -((-2 * n + den) / (2 * den));
    return std::clamp<int64_t>(lo + int64_t(q), lo, hi);
}

TEST(RandomRange, BoundsAndEndWeights) {
    SeedRandomRange(777);
    // The same generator, to tell which value each call had to give.
    R250Random mirror(777);
    int32_t fullLow = 0, fullHigh = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(RandomRange(5, 5), 5);
        EXPECT_EQ(RandomRange(3, 1), 1);
        mirror.Draw();
        mirror.Draw();
        const int32_t v = RandomRange(-1000, 1000);
        EXPECT_GE(v, -1000);
        EXPECT_LE(v, 1000);
        EXPECT_EQ(v, Scaled(-1000, 1000, mirror.Draw()));
        // The whole range of 32 bits: its width does not fit in 32 bits.
        const int32_t w = RandomRange(INT32_MIN, INT32_MAX);
        EXPECT_EQ(w, Scaled(INT32_MIN, INT32_MAX, mirror.Draw()));
        fullLow = std::min(fullLow, w);
        fullHigh = std::max(fullHigh, w);
    }
    // Spread over both halves, far beyond what a 31-bit draw alone would reach.
    EXPECT_LT(fullLow, INT32_MIN / 2);
    EXPECT_GT(fullHigh, INT32_MAX / 2);
    std::array<int, 3> two{};
    std::array<int, 3> three{};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        ++two[static_cast<size_t>(RandomRange(0, 1))];
        ++three[static_cast<size_t>(RandomRange(0, 2))];
    }
    EXPECT_EQ(two[2], 0);
    EXPECT_NEAR(two[0], draws / 2, draws / 20);
    // The ends come about half as often as the middle.
    EXPECT_NEAR(three[1], draws / 2, draws / 20);
    EXPECT_NEAR(three[0], draws / 4, draws / 20);
    EXPECT_NEAR(three[2], draws / 4, draws / 20);
}

TEST(TickTimer, LateAndSlightlyLatePolls) {
    headless::Install();
    TickTimer t{};
    SetTimerMs(&t, 100);
    headless::AdvanceClock(250);
    EXPECT_EQ(TimerElapsed(&t), 1);
    EXPECT_EQ(TimerElapsed(&t), 0); // more than a period late: restarted, not caught up
    headless::AdvanceClock(99);
    EXPECT_EQ(TimerElapsed(&t), 0);
    headless::AdvanceClock(1);
    EXPECT_EQ(TimerElapsed(&t), 1);

    SetTimerMs(&t, 100);
    headless::AdvanceClock(130);
    EXPECT_EQ(TimerElapsed(&t), 1); // keeps 30 ms of the next period
    headless::AdvanceClock(69);
    EXPECT_EQ(TimerElapsed(&t), 0);
    headless::AdvanceClock(1);
    EXPECT_EQ(TimerElapsed(&t), 1);
}

TEST(TickTimer, ZeroPeriodSecondsAndWrap) {
    headless::Install();
    TickTimer t{};
    SetTimerMs(&t, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TimerElapsed(&t), 1);

    EXPECT_EQ(SetTimerSeconds(&t, 2), &t);
    EXPECT_EQ(t.periodMs, 2000u);
    EXPECT_EQ(t.accumulator, -2000);

    // Across the tick count's wrap the timer counts one millisecond and goes on.
    headless::SetTickBase(0xFFFFFFFFu - 50);
    SetTimerMs(&t, 100);
    headless::AdvanceClock(60);
    EXPECT_EQ(TimerElapsed(&t), 0);
    headless::AdvanceClock(99);
    EXPECT_EQ(TimerElapsed(&t), 1);
}

TEST(TickTimer, LongUnpolledTimerStaysDue) {
    headless::Install();
    TickTimer t{};
    SetTimerMs(&t, 10);
    headless::AdvanceClock(3000000000ull);
    EXPECT_EQ(TimerElapsed(&t), 1);
}

TEST(ClockTimer, OneShotCountdown) {
    headless::Install();
    int32_t counter = 500;
    int32_t last = 0;
    EXPECT_EQ(ClockTimerElapsed(&counter, &last), 0);
    headless::AdvanceClock(499);
    EXPECT_EQ(ClockTimerElapsed(&counter, &last), 0);
    headless::AdvanceClock(1);
    EXPECT_EQ(ClockTimerElapsed(&counter, &last), 1);
    headless::AdvanceClock(1000);
    EXPECT_EQ(ClockTimerElapsed(&counter, &last), 1);
    EXPECT_EQ(ClockTimerElapsed(&counter, &last), 1);
    counter = 20; // rearmed
    EXPECT_EQ(ClockTimerElapsed(&counter, &last), 0);
}

TEST(Strings, Helpers) {
    struct Case {
        const char* text;
        int colon;
    };
    const Case cases[] = {{"", -1},
                          {"abc", -1},
                          {"a:b:c", 3},
                          {"name: hi", 4},
                          {"01234567890123456:", 17},
                          {"012345678901234567:", -1},
                          {"ab:cdefghijklmnopqrstu:", 2}};
    for (const Case& c : cases) EXPECT_EQ(FindLastColon(c.text), c.colon) << c.text;

    char trim[] = "ann  \t  ";
    TrimTrailingSpaces(trim);
    EXPECT_STREQ(trim, "ann  \t");
    char blanks[] = "   ";
    TrimTrailingSpaces(blanks);
    EXPECT_STREQ(blanks, "");

    char upper[] = "Ziz the 3rd, {ok}";
    UpperCaseString(upper);
    EXPECT_STREQ(upper, "ZIZ THE 3RD, {OK}");
}

} // namespace
