#include "toolkit/util/util.h"

#include <algorithm>
#include <limits>

#include "platform/win/win.h"

namespace {

// Adds without wrapping past the 32-bit range: a timer left unpolled for weeks stays due.
int32_t SaturatingAdd(int32_t a, int64_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t NegatedPeriod(uint32_t periodMs) {
    return SaturatingAdd(0, -static_cast<int64_t>(periodMs));
}

std::optional<long> g_passDeadline;

} // namespace

void BeginPolledPass() { g_passDeadline.reset(); }

std::optional<long> PolledPassDeadline() { return g_passDeadline; }

void NotePolledDeadline(long clockMs) {
    if (!g_passDeadline || clockMs < *g_passDeadline) g_passDeadline = clockMs;
}

void SetTimerMs(TickTimer* timer, uint32_t periodMs) {
    timer->lastTick = GetTickCount();
    timer->periodMs = periodMs;
    timer->accumulator = NegatedPeriod(periodMs);
}

TickTimer* SetTimerSeconds(TickTimer* timer, uint32_t seconds) {
    SetTimerMs(timer, seconds * 1000u);
    return timer;
}

int TimerElapsed(TickTimer* timer) {
    // Read before the tick count, so a millisecond passing in between makes the noted deadline
    // early (one more poll), never late.
    const long clock = ProcessClock();
    const uint32_t now = GetTickCount();
    if (timer->accumulator > 0) {
        timer->accumulator = NegatedPeriod(timer->periodMs);
        timer->lastTick = now;
    }
    if (now != timer->lastTick) {
        const int64_t step =
            now > timer->lastTick ? static_cast<int64_t>(now - timer->lastTick) : 1;
        timer->accumulator = SaturatingAdd(timer->accumulator, step);
        timer->lastTick = now;
    }
    if (timer->accumulator < 0) {
        NotePolledDeadline(clock - timer->accumulator);
        return 0;
    }
    timer->accumulator = SaturatingAdd(timer->accumulator, -static_cast<int64_t>(timer->periodMs));
    // Still due (a period of 0, or more than a period late, which the next poll restarts): poll
    // again at once, or a millisecond on for a timer that fires on every poll.
    const int32_t left = timer->accumulator;
    NotePolledDeadline(left < 0 ? clock - left : clock + (timer->periodMs == 0 ? 1 : 0));
    return 1;
}

int ClockTimerElapsed(int32_t* counter, int32_t* lastClock) {
    const long clock = ProcessClock();
    const int32_t now = static_cast<int32_t>(clock);
    const bool wasRunning = *counter != 0;
    if (*counter > 0) {
        *counter = -*counter;
        *lastClock = now;
    }
    if (now != *lastClock) {
        const int64_t step = now > *lastClock ? static_cast<int64_t>(now) - *lastClock : 1;
        // An expired countdown stays at 0: counting on past it would turn it positive, which
        // the next call would take for a new arming, and the timer would fall silent again.
        *counter = std::min<int32_t>(SaturatingAdd(*counter, step), 0);
        *lastClock = now;
    }
    if (*counter < 0) {
        NotePolledDeadline(clock - *counter);
        return 0;
    }
    // Run out at this call: its owner re-arms it, and only the next call starts the new period.
    // One left run out earlier is a latch its owner does not re-arm: nothing to wait for.
    if (wasRunning) NotePolledDeadline(clock);
    return 1;
}
