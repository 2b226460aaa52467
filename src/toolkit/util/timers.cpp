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

} // namespace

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
    if (timer->accumulator < 0) return 0;
    timer->accumulator = SaturatingAdd(timer->accumulator, -static_cast<int64_t>(timer->periodMs));
    return 1;
}

int ClockTimerElapsed(int32_t* counter, int32_t* lastClock) {
    const int32_t now = static_cast<int32_t>(ProcessClock());
    if (*counter > 0) {
        *counter = -*counter;
        *lastClock = now;
    }
    if (now == *lastClock) return *counter >= 0 ? 1 : 0;
    const int64_t step = now > *lastClock ? static_cast<int64_t>(now) - *lastClock : 1;
    // An expired countdown stays at 0: counting on past it would turn it positive, which the
    // next call would take for a new arming, and the timer would fall silent again.
    *counter = std::min<int32_t>(SaturatingAdd(*counter, step), 0);
    *lastClock = now;
    return *counter >= 0 ? 1 : 0;
}
