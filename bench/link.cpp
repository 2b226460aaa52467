// Link encode and decode throughput beside a memcpy of the same bytes, printed as ratios at the
// end of the run. Goal: decoding at least a fifth of memcpy speed.
//
// Encode frames a payload (escaping and CRC); decode feeds the wire bytes of a stream of frames
// through the receive state machine up to the dispatcher. Payloads are random bytes, so about one
// byte in 85 needs an escape, or text with none; their type code is one the dispatcher ignores.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "link/vqlink.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kTextSize = 40001;

// Random bytes (the worst case for escapes), or for a size of 40,001 text: 40,000 letters and
// spaces with no byte to escape, as in a letter or a chat line.
Bytes RandomPayload(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    const bool text = size == kTextSize;
    if (text) size = kTextSize - 1;
    Bytes p(size);
    for (uint8_t& b : p)
        b = text ? static_cast<uint8_t>(" etaoinshrdlu"[random() % 13])
                 : static_cast<uint8_t>(random());
    p[0] = 0x03; // no such type: the dispatcher drops it at once
    return p;
}

// 256 frames, so the receiver's sequence numbers wrap back to where they started.
Bytes WireStream(size_t payloadSize) {
    auto sender = std::make_unique<VQLink>();
    Bytes wire;
    for (int i = 0; i < 256; ++i) {
        const Bytes p = RandomPayload(payloadSize, static_cast<uint32_t>(i));
        sender->Send(p.data(), static_cast<int>(p.size()));
        const auto frame = sender->LastFrame();
        wire.insert(wire.end(), frame.begin(), frame.end());
    }
    return wire;
}

void BM_Encode(benchmark::State& state) {
    const Bytes p = RandomPayload(static_cast<size_t>(state.range(0)), 1);
    auto link = std::make_unique<VQLink>(); // no socket: the frame is built, not sent
    for (auto _ : state) {
        link->Send(p.data(), static_cast<int>(p.size()));
        benchmark::DoNotOptimize(link->LastFrame().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

void BM_EncodeMemcpy(benchmark::State& state) {
    const Bytes p = RandomPayload(static_cast<size_t>(state.range(0)), 1);
    Bytes out(p.size());
    for (auto _ : state) {
        std::memcpy(out.data(), p.data(), p.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

void BM_Decode(benchmark::State& state) {
    const Bytes wire = WireStream(static_cast<size_t>(state.range(0)));
    auto link = std::make_unique<VQLink>();
    for (auto _ : state) {
        link->Feed(wire);
        benchmark::DoNotOptimize(link->ReceiveState());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}

void BM_DecodeMemcpy(benchmark::State& state) {
    const Bytes wire = WireStream(static_cast<size_t>(state.range(0)));
    // The link reads at most this much per notice; copy in the same pieces.
    Bytes out(kLinkBufferSize);
    for (auto _ : state) {
        for (size_t at = 0; at < wire.size(); at += out.size()) {
            const size_t n = std::min(out.size(), wire.size() - at);
            std::memcpy(out.data(), wire.data() + at, n);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}

BENCHMARK(BM_Encode)->Arg(40)->Arg(40000)->Arg(kTextSize);
BENCHMARK(BM_EncodeMemcpy)->Arg(40)->Arg(40000)->Arg(kTextSize);
BENCHMARK(BM_Decode)->Arg(40)->Arg(40000)->Arg(kTextSize);
BENCHMARK(BM_DecodeMemcpy)->Arg(40)->Arg(40000)->Arg(kTextSize);

// The console report, then each link figure over its memcpy figure.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) m_rates[run.benchmark_name()] = it->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\n(payload 40001: 40,000 bytes of text, no escapes; the others random bytes)\n");
        std::printf("%-12s %8s %12s %12s %8s\n", "", "payload", "link MB/s", "memcpy MB/s",
                    "ratio");
        for (const char* kind : {"Encode", "Decode"}) {
            for (const char* size : {"40", "40000", "40001"}) {
                const std::string arg = std::string("/") + size;
                const double link = Rate(std::string("BM_") + kind + arg);
                const double copy = Rate(std::string("BM_") + kind + "Memcpy" + arg);
                if (link <= 0 || copy <= 0) continue;
                std::printf("%-12s %8s %12.0f %12.0f %8.3f%s\n", kind, size, link / 1e6, copy / 1e6,
                            link / copy,
                            std::string(kind) == "Decode"
                                ? (link * 5 >= copy ? "  goal met" : "  below 1/5")
                                : "");
            }
        }
    }

private:
    double Rate(const std::string& name) const {
        const auto it = m_rates.find(name);
        return it == m_rates.end() ? 0 : it->second;
    }
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
