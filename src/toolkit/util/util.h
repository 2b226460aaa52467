#pragma once
// Small services called from everywhere: the link and module checksum, random numbers with
// inclusive bounds, polled interval timers and a few string helpers.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// CRC-16/XMODEM with its two bytes exchanged: written as a little-endian word it puts the CRC's
// high byte first, which is how the link frames and the game module store it.
uint16_t Crc16(const uint8_t* data, uint32_t length);
inline uint16_t Crc16(std::span<const uint8_t> bytes) {
    return Crc16(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// One Park-Miller minimal standard step; the seed must be in 1 .. 2^31 - 2. Returns the new seed.
int32_t ParkMillerStep(int32_t& seed);

// The R250 shift-register generator, x[n] = x[n-103] ^ x[n-250], values 0 .. 2^31 - 1.
class R250Random {
public:
    explicit R250Random(uint32_t seed) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t Draw();
    uint32_t GetSeed() const { return m_seed; }

private:
    uint32_t m_seed = 0;
    std::unique_ptr<uint32_t[]> m_table;
    int m_index = 0;
};

// A random integer in [lo, hi], both included; hi when hi < lo. Seeded from the time on first use.
int32_t RandomRange(int32_t lo, int32_t hi);
// Reseeds the process-wide generator (tests use a fixed seed).
void SeedRandomRange(uint32_t seed);

// A polled interval timer on the tick count. Missed periods are dropped, never caught up.
struct TickTimer {
    uint32_t lastTick;
    uint32_t periodMs;
    int32_t accumulator;
};

void SetTimerMs(TickTimer* timer, uint32_t periodMs);
TickTimer* SetTimerSeconds(TickTimer* timer, uint32_t seconds);
int TimerElapsed(TickTimer* timer);

// One-shot countdown on the process clock: arm it by storing a positive number of milliseconds
// into *counter; it returns 1 once they have passed, and keeps returning 1 until rearmed.
int ClockTimerElapsed(int32_t* counter, int32_t* lastClock);
// The two numbers of one such countdown.
struct ClockPair {
    int32_t counter;
    int32_t lastClock;
};

// The message loop sleeps between passes of the per-frame work until the earliest time one of
// the timers polled in the pass falls due: every poll of a TickTimer or a countdown notes when
// it is due next (now, when it fired and must be polled again to go on). The loop clears the
// note before a pass and reads it after. Times are ProcessClock milliseconds.
void BeginPolledPass();
std::optional<long> PolledPassDeadline();
// For work that polls the clock itself: it wants to be polled again at clockMs.
void NotePolledDeadline(long clockMs);

// Index of the last ':' among the first 18 characters, or -1.
int FindLastColon(const char* text);
void TrimTrailingSpaces(char* text);
void UpperCaseString(char* text);

// Progress texts of the dispatcher and the login sender go here and nowhere else.
inline void DebugTrace(const char* /*text*/) {}
