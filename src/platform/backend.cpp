/*
 * Holds the one installed back end and the clock behind NowUs and NowMs. A headless back end is
 * made on first use if none was installed. The clock starts out virtual, moved by Advance and
 * AdvanceTo; SetVirtual switches between that and steady time without a jump.
 */
#include "platform/backend.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {

std::unique_ptr<Backend> MakeHeadlessBackend(); // headless/headless.cpp

namespace {
std::unique_ptr<Backend> g_backend;

struct ClockState {
    std::atomic<bool> isVirtual{true};
    std::atomic<std::uint64_t> virtualUs{0};
    // Real time = steady clock since start + offset, so switching modes never goes back.
    std::atomic<std::int64_t> realOffsetUs{0};
    std::atomic<std::uint32_t> tickBase{0};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::time_t wallStart = std::time(nullptr);
};
ClockState& Clock() {
    // Built on the first clock call, so start and wallStart mark that moment.
    static ClockState state;
    return state;
}
std::int64_t SteadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 Clock().start)
        .count();
}
} // namespace

void InstallBackend(std::unique_ptr<Backend> backend) {
    g_backend = backend ? std::move(backend) : MakeHeadlessBackend();
}

Backend& CurrentBackend() {
    if (!g_backend) g_backend = MakeHeadlessBackend();
    return *g_backend;
}

namespace clock {

std::uint64_t NowUs() {
    auto& c = Clock();
    if (c.isVirtual) return c.virtualUs;
    return static_cast<std::uint64_t>(SteadyUs() + c.realOffsetUs);
}

std::uint64_t NowMs() { return NowUs() / 1000; }

void SetVirtual(bool isVirtual) {
    auto& c = Clock();
    if (isVirtual == c.isVirtual) return;
    // Must be read before isVirtual flips, because NowUs picks its source by that flag.
    const std::uint64_t now = NowUs();
    if (isVirtual) {
        c.virtualUs = now;
    } else {
        // With virtual time at 5000 us and steady time at 2000 us, the offset is 3000 and NowUs
        // goes on from 5000. It is negative when virtual time lagged behind.
        c.realOffsetUs = static_cast<std::int64_t>(now) - SteadyUs();
    }
    c.isVirtual = isVirtual;
}

bool IsVirtual() { return Clock().isVirtual; }

void Advance(std::uint64_t ms) {
    if (IsVirtual()) Clock().virtualUs += ms * 1000;
}

void AdvanceTo(std::uint64_t ms) {
    auto& c = Clock();
    if (!c.isVirtual) return;
    const std::uint64_t target = ms * 1000;
    if (target > c.virtualUs) c.virtualUs = target;
}

// Shifts neither NowUs nor NowMs.
void SetTickBase(std::uint32_t base) { Clock().tickBase = base; }

std::uint32_t TickBase() { return Clock().tickBase; }
std::time_t WallStart() { return Clock().wallStart; }

} // namespace clock
} // namespace platform
