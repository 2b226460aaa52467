/*
 * Serves the Windows timing calls from the platform clock, adding a base for tick counts and a
 * start time for calendar time.
 */
#include "platform/backend.h"
#include "platform/win/win.h"

namespace platform::clock {
std::uint32_t TickBase();
std::time_t WallStart();
} // namespace platform::clock

DWORD GetTickCount() {
    return static_cast<DWORD>(platform::clock::TickBase() + platform::clock::NowMs());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    count->QuadPart = static_cast<LONGLONG>(platform::clock::NowUs());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    // Must match the microsecond unit of QueryPerformanceCounter, or callers compute wrong
    // durations.
    frequency->QuadPart = 1'000'000;
    return TRUE;
}

long ProcessClock() { return static_cast<long>(platform::clock::NowMs()); }

std::time_t CalendarTime() {
    // Whole seconds only: 1999 ms adds 1.
    return platform::clock::WallStart() + static_cast<std::time_t>(platform::clock::NowMs() / 1000);
}

void Sleep(DWORD ms) { platform::CurrentBackend().Sleep(ms); }
