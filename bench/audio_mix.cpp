// Mixing twenty sounds for one second of output. The mixer runs inside the audio callback, so
// its cost is a share of real time: the goal is under 1% (10 ms of work per second of sound).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/sound/audio_out.h"
#include "platform/sound/dsound.h"

using namespace platform::dsound;

static void BM_MixTwentySoundsOneSecond(benchmark::State& state) {
    platform::audio::UseOfflineAudio();
    IDirectSound* device = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &device, nullptr))) {
        state.SkipWithError("no device");
        return;
    }
    device->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
    std::vector<IDirectSoundBuffer*> buffers;
    for (int i = 0; i < 20; ++i) {
        // Half at 11,025 Hz 8-bit, half at 22,050 Hz 16-bit, as the game's sounds are.
        WAVEFORMATEX f;
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = 1;
        f.nSamplesPerSec = i % 2 ? 11025 : 22050;
        f.wBitsPerSample = i % 2 ? 8 : 16;
        f.nBlockAlign = static_cast<WORD>(f.wBitsPerSample / 8);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        DSBUFFERDESC desc;
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = f.nAvgBytesPerSec / 2;
        desc.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        device->CreateSoundBuffer(&desc, &b, nullptr);
        void* p = nullptr;
        DWORD n = 0;
        b->Lock(0, desc.dwBufferBytes, &p, &n, nullptr, nullptr, 0);
        auto* bytes = static_cast<uint8_t*>(p);
        for (DWORD k = 0; k < n; ++k)
            bytes[k] = static_cast<uint8_t>(128 + 60 * std::sin(k * 0.05 * (i + 1)));
        b->Unlock(p, n, nullptr, 0);
        if (i % 3 == 0) b->SetVolume(-600);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<uint8_t> out(platform::audio::kOutputRate * 2);
    platform::audio::SetOutputBits(16);
    for (auto _ : state) {
        platform::audio::RenderAudio(out);
        benchmark::DoNotOptimize(out.data());
    }
    // One iteration is one second of audio: 100 x its time in seconds is the percentage of
    // real time the mixer takes.
    state.counters["percent_of_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    device->Release();
}
BENCHMARK(BM_MixTwentySoundsOneSecond)->Unit(benchmark::kMillisecond);
