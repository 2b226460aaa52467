#pragma once
// The yardstick of the drawing benchmarks: a memcpy of the screen's 307,200 bytes, timed in the
// same run as what it is compared with.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

inline constexpr size_t kScreenBytes = 640 * 480;

// The process's CPU time in nanoseconds.
inline double CpuNs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

// CPU nanoseconds of one memcpy of a screen's bytes, measured now.
inline double MemcpyNs() {
    static std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes);
    constexpr int kRounds = 200;
    const double start = CpuNs();
    for (int i = 0; i < kRounds; ++i) {
        a[i] = static_cast<uint8_t>(i);
        std::memcpy(b.data(), a.data(), kScreenBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    return (CpuNs() - start) / kRounds;
}

// The memcpy itself, as a benchmark of its own.
inline void BM_Memcpy307200(benchmark::State& state) {
    std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
