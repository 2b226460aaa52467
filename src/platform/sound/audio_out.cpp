#include "platform/sound/audio_out.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace platform::audio {
namespace {

// The device is opened and closed outside the render lock: closing waits for the device's
// audio thread, which may be waiting for that lock.
std::mutex g_outputMutex;
AudioDevice* g_device = nullptr;
int g_users = 0;
bool g_deviceOpen = false;
std::atomic<int> g_bits = 8;

std::vector<AudioSource*> g_sources;
std::unique_ptr<OfflineAudioDevice> g_offline;

constexpr size_t kMixBlock = 256;

void MixBlock(std::span<int16_t> out) {
    std::array<int32_t, kMixBlock> acc{};
    std::span<int32_t> mix(acc.data(), out.size());
    for (AudioSource* source : g_sources) source->Mix(mix);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], -32768, 32767));
}

} // namespace

std::recursive_mutex& AudioLock() {
    // Never destroyed: at exit a device's audio thread may still be inside a render while the
    // statics go.
    static std::recursive_mutex& lock = *new std::recursive_mutex;
    return lock;
}

void InstallAudioDevice(AudioDevice* device) {
    std::lock_guard guard(g_outputMutex);
    if (g_device && g_deviceOpen) g_device->Close();
    g_device = device;
    g_deviceOpen = false;
    if (g_device && g_users > 0) g_deviceOpen = g_device->Open(g_bits);
}

void RemoveAudioDevice(AudioDevice* device) {
    std::lock_guard guard(g_outputMutex);
    if (!device || device != g_device) return;
    if (g_deviceOpen) g_device->Close();
    g_device = nullptr;
    g_deviceOpen = false;
}

bool AcquireAudioOutput() {
    std::lock_guard guard(g_outputMutex);
    if (!g_device) return false;
    if (!g_deviceOpen) {
        if (!g_device->Open(g_bits)) return false;
        g_deviceOpen = true;
    }
    ++g_users;
    return true;
}

void ReleaseAudioOutput() {
    std::lock_guard guard(g_outputMutex);
    if (g_users == 0) return;
    if (--g_users == 0 && g_deviceOpen) {
        g_device->Close();
        g_deviceOpen = false;
    }
}

bool OutputSupports16Bit() {
    std::lock_guard guard(g_outputMutex);
    return g_device && g_device->Supports16Bit();
}

bool SetOutputBits(int bits) {
    if (bits != 8 && bits != 16) return false;
    std::lock_guard guard(g_outputMutex);
    if (bits == 16 && !(g_device && g_device->Supports16Bit())) return false;
    if (bits == g_bits) return true;
    const int old = g_bits;
    // Set before the reopen: the device's first render after Open must already use it.
    g_bits = bits;
    if (g_deviceOpen) {
        g_device->Close();
        g_deviceOpen = g_device->Open(bits);
        if (!g_deviceOpen) {
            g_bits = old;
            g_deviceOpen = g_device->Open(old);
            return false;
        }
    }
    return true;
}

int OutputBits() {
    std::lock_guard guard(g_outputMutex);
    return g_bits;
}

void AddSource(AudioSource* source) {
    std::lock_guard guard(AudioLock());
    if (std::find(g_sources.begin(), g_sources.end(), source) == g_sources.end())
        g_sources.push_back(source);
}

void RemoveSource(AudioSource* source) {
    std::lock_guard guard(AudioLock());
    std::erase(g_sources, source);
}

void MixAudio(std::span<int16_t> out) {
    std::lock_guard guard(AudioLock());
    for (size_t done = 0; done < out.size(); done += kMixBlock)
        MixBlock(out.subspan(done, std::min(kMixBlock, out.size() - done)));
}

void RenderAudio(std::span<uint8_t> out) {
    // The format is read without the output mutex: the device is reopened, not re-read, when
    // it changes, so a render always sees the format its device was opened with.
    if (g_bits == 16) {
        std::array<int16_t, kMixBlock> block{};
        for (size_t done = 0; done + 1 < out.size(); done += kMixBlock * 2) {
            size_t n = std::min(kMixBlock, (out.size() - done) / 2);
            MixAudio(std::span<int16_t>(block.data(), n));
            for (size_t i = 0; i < n; ++i) {
                auto v = static_cast<uint16_t>(block[i]);
                out[done + 2 * i] = static_cast<uint8_t>(v & 0xFF);
                out[done + 2 * i + 1] = static_cast<uint8_t>(v >> 8);
            }
        }
        return;
    }
    std::array<int16_t, kMixBlock> block{};
    for (size_t done = 0; done < out.size(); done += kMixBlock) {
        size_t n = std::min(kMixBlock, out.size() - done);
        MixAudio(std::span<int16_t>(block.data(), n));
        for (size_t i = 0; i < n; ++i) out[done + i] = static_cast<uint8_t>((block[i] >> 8) + 128);
    }
}

OfflineAudioDevice& UseOfflineAudio(bool supports16) {
    auto device = std::make_unique<OfflineAudioDevice>(supports16);
    InstallAudioDevice(device.get());
    g_offline = std::move(device);
    return *g_offline;
}

std::vector<int16_t> RenderOffline(size_t frames) {
    std::vector<int16_t> out(frames);
    MixAudio(out);
    return out;
}

} // namespace platform::audio
