#pragma once
// Sound effects: RIFF WAVE entries of the resource archives, each loaded into a buffer of its
// own and played; up to 20 at once. Any failure of the sound device turns effects off for the
// rest of the run, silently.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/sound/dsound.h"

// Where the two chunks the player needs lie in a RIFF WAVE image.
struct WaveChunks {
    platform::dsound::WAVEFORMATEX format; // the "fmt " chunk, zero past its end
    size_t dataOffset = 0;
    uint32_t dataLength = 0;
};

// Walks the chunks of a RIFF WAVE image. Every chunk must lie inside the image: a chunk that
// runs past its end, a "fmt " chunk under 14 bytes, or a missing chunk fails the parse.
bool ParseWaveImage(std::span<const uint8_t> image, WaveChunks& chunks);

class WaveSoundPlayer {
public:
    static constexpr int kSlots = 20;

    WaveSoundPlayer();
    ~WaveSoundPlayer();
    WaveSoundPlayer(const WaveSoundPlayer&) = delete;
    WaveSoundPlayer& operator=(const WaveSoundPlayer&) = delete;

    int Init(platform::dsound::DsWindow window, int32_t archive, int priority);
    void ReleaseDevice();
    void SetArchive(int32_t archive) { archive_ = archive; }
    int Play(const char* name, uint32_t frequency, int32_t pan, int32_t volume, int loop,
             int isStatic);

    int ReapFinishedSlots();
    int LoadSlot(const char* name, int isStatic);
    int LoadWave(const char* name);
    int ParseWaveFile(std::vector<uint8_t>& image);
    int FillSlot(int slot);
    void FindFreeSlot();
    int StartSlot(int slot, uint32_t frequency, int32_t pan, int32_t volume, int loop);
    void FreeSlot(int slot);

    bool HasDevice() const { return device_ != nullptr; }
    int NextFree() const { return nextFree_; }
    int Highest() const { return highest_; }
    bool SlotBusy(int slot) const { return busy_[slot] != 0; }

private:
    platform::dsound::DsWindow window_ = nullptr;
    int32_t archive_ = 0;
    int highest_ = 0;
    int nextFree_ = 0;
    std::array<int32_t, kSlots> busy_{};
    platform::dsound::IDirectSound* device_ = nullptr;
    // The WAV image being loaded.
    std::vector<uint8_t> image_;
    WaveChunks chunks_;
    platform::dsound::DSBUFFERDESC desc_;
    std::array<platform::dsound::IDirectSoundBuffer*, kSlots> buffers_{};
};

extern std::unique_ptr<WaveSoundPlayer> g_soundPlayer;
// Set by the dungeon screen's sound button: no effects and no new music while set.
extern uint8_t g_soundSuspended;

void InitSound();
void PlaySoundEffect(const char* name, int32_t archive = -1);
void PlayMusic(const char* name);
void PlayMusicFrom(const char* name, int32_t archive);
void ShutdownSound();
