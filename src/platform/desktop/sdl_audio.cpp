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
    }

    // SDL's audio subsystem lives only while a device is open: once started it keeps a thread
    // that looks for new devices several times a second, which an idle client must not pay for.
    bool Open(int bits) override {
        // SDL would otherwise catch SIGINT and SIGTERM for an event loop this program never
        // runs, and the client could no longer be stopped from outside.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = platform::audio::kOutputRate;
        want.format = bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlAudioDevice::Callback;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts our format to the hardware's.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        // Waits for a callback in progress to return.
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Supports16Bit() const override { return true; }

private:
    static void Callback(void* /*user*/, Uint8* stream, int length) {
        platform::audio::RenderAudio({stream, static_cast<size_t>(length)});
    }

    SDL_AudioDeviceID device_ = 0;
};

} // namespace

void InstallSdlAudio() {
    static SdlAudioDevice device;
    platform::audio::InstallAudioDevice(&device);
}

} // namespace desktop
