#include "platform/desktop/sdl_audio.h"

#include <SDL.h>

#include "platform/sound/audio_out.h"

namespace desktop {
namespace {

class SdlAudioDevice : public platform::audio::AudioDevice {
public:
    ~SdlAudioDevice() override {
        platform::audio::RemoveAudioDevice(this);
        Close();
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(int bits) override {
        if (!initialised_) {
            // SDL would otherwise catch SIGINT and SIGTERM for an event loop this program never
            // runs, and the client could no longer be stopped from outside.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            initialised_ = true;
        }
        SDL_AudioSpec want{};
        want.freq = platform::audio::kOutputRate;
        want.format = bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlAudioDevice::Callback;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts our format to the hardware's.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        // Waits for a callback in progress to return.
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    bool Supports16Bit() const override { return true; }

private:
    static void Callback(void* /*user*/, Uint8* stream, int length) {
        platform::audio::RenderAudio({stream, static_cast<size_t>(length)});
    }

    bool initialised_ = false;
    SDL_AudioDeviceID device_ = 0;
};

} // namespace

void InstallSdlAudio() {
    static SdlAudioDevice device;
    platform::audio::InstallAudioDevice(&device);
}

} // namespace desktop
