#pragma once
// The one audio output of the process: mono 22,050 Hz, 8 or 16 bits. Sound buffers and the
// music synthesizer are sources mixed in one render call, which a device back end calls from
// its audio thread, or a test calls directly to render offline. All source state is guarded by
// one recursive lock that the render holds for the whole block, so API calls never see a
// half-rendered block and callbacks made from the render may call back into the layer.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace platform::audio {

constexpr int kOutputRate = 22050;

// What plays the rendered bytes. Open may run the render from another thread until Close
// returns; Close must wait for a render in progress to finish.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool Open(int bits) = 0;
    virtual void Close() = 0;
    virtual bool Supports16Bit() const = 0;
};

// Something that adds its signal, at 16-bit scale, into the mix.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void Mix(std::span<int32_t> acc) = 0;
};

// The device the process plays through; null (the default) means there is no audio device.
void InstallAudioDevice(AudioDevice* device);
// Closes and forgets the device if it is the installed one. Every device calls it from its
// destructor: a device that lives in a static may die at exit before the users of the output.
void RemoveAudioDevice(AudioDevice* device);

// Users of the output: the first open opens the device, the last release closes it.
bool AcquireAudioOutput();
void ReleaseAudioOutput();
bool OutputSupports16Bit();
// Changes the sample size of the output (8 or 16); reopens the device when it is open.
bool SetOutputBits(int bits);
int OutputBits();

std::recursive_mutex& AudioLock();
void AddSource(AudioSource* source);
void RemoveSource(AudioSource* source);

// The render: fills the bytes in the output's format (unsigned 8-bit or signed 16-bit).
void RenderAudio(std::span<uint8_t> out);
// The same mix as signed 16-bit samples, whatever the output's format.
void MixAudio(std::span<int16_t> out);

// A device without hardware, for tests and benchmarks: always opens, plays nothing; the test
// pulls samples with RenderOffline.
class OfflineAudioDevice : public AudioDevice {
public:
    explicit OfflineAudioDevice(bool supports16 = true) : supports16_(supports16) {}
    ~OfflineAudioDevice() override { RemoveAudioDevice(this); }
    bool Open(int bits) override {
        bits_ = bits;
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool Supports16Bit() const override { return supports16_; }
    bool IsOpen() const { return open_; }
    int Bits() const { return bits_; }

private:
    bool supports16_;
    bool open_ = false;
    int bits_ = 0;
};

// Installs a process-wide offline device (replacing any other) and returns it.
OfflineAudioDevice& UseOfflineAudio(bool supports16 = true);
// Renders the given number of frames as signed 16-bit samples.
std::vector<int16_t> RenderOffline(size_t frames);

} // namespace platform::audio
