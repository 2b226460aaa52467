// Sound effects: the player of WAVE entries and the front end the rest of the client calls.

#include "toolkit/audio/sound.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/program.h"
#include "platform/win/win.h"
#include "toolkit/audio/music.h"
#include "toolkit/graphics/archive.h"

using namespace platform::dsound;

// Plays WAVE entries through DirectSound, using a fixed table of slots that each hold one buffer.
// Play first frees the slots whose sound has ended, then has LoadSlot read, parse and copy the
// entry into a new buffer, and StartSlot set it going. When every slot is taken the effect is
// dropped and still counts as success. Other failures release the device and return 0, which
// PlaySoundEffect stores in g_enableSound, so later effects are skipped. InitSound has to run
// before any effect can play.
std::unique_ptr<WaveSoundPlayer> g_soundPlayer;
uint8_t g_soundSuspended = 0;

namespace {

// Kept from Init for the rest of the run; the device releases it with itself.
IDirectSoundBuffer* g_primaryBuffer = nullptr;

// The block size and byte rate must agree with the other fields: mono at 16 bits is 2 bytes a
// sample, and 22050 * 2 = 44100 bytes a second.
WAVEFORMATEX PrimaryFormat(bool sixteen) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = sixteen ? 16 : 8;
    f.nBlockAlign = sixteen ? 2 : 1;
    f.nAvgBytesPerSec = sixteen ? 44100 : 22050;
    return f;
}

} // namespace

WaveSoundPlayer::WaveSoundPlayer() = default;

WaveSoundPlayer::~WaveSoundPlayer() { ReleaseDevice(); }

int WaveSoundPlayer::Init(DsWindow window, int32_t archive, int priority) {
    window_ = window;
    archive_ = archive;
    highest_ = 0;
    nextFree_ = 0;
    busy_.fill(0);
    bool ok = SUCCEEDED(DirectSoundCreate(nullptr, &device_, nullptr));
    if (ok && priority == 0) {
        ok = SUCCEEDED(device_->SetCooperativeLevel(window_, DSSCL_NORMAL));
    } else if (ok) {
        // DirectSound lets an application set the primary buffer's format only at priority level
        // or above, so this must succeed before SetFormat.
        ok = SUCCEEDED(device_->SetCooperativeLevel(window_, DSSCL_PRIORITY));
        DSCAPS caps;
        caps.dwSize = sizeof(caps);
        ok = ok && SUCCEEDED(device_->GetCaps(&caps));
        DSBUFFERDESC primary;
        primary.dwSize = sizeof(primary);
        primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
        ok = ok && SUCCEEDED(device_->CreateSoundBuffer(&primary, &g_primaryBuffer, nullptr));
        if (ok) {
            WAVEFORMATEX format = PrimaryFormat((caps.dwFlags & DSCAPS_PRIMARY16BIT) != 0);
            ok = SUCCEEDED(g_primaryBuffer->SetFormat(&format));
        }
    }
    if (!ok) {
        ReleaseDevice();
        return 0;
    }
    return 1;
}

// Does nothing without a device, so repeated calls are harmless. The busy marks are left as they
// are; Init clears them.
void WaveSoundPlayer::ReleaseDevice() {
    if (!device_) return;
    device_->Release();
    device_ = nullptr;
    g_primaryBuffer = nullptr;
    // The device took its buffers with it.
    buffers_.fill(nullptr);
}

// An entry that is missing or malformed counts as a failure just as a device error does, and also
// gives up the device.
int WaveSoundPlayer::Play(const char* name, uint32_t frequency, int32_t pan, int32_t volume,
                          int loop, int isStatic) {
    bool ok = device_ != nullptr && ReapFinishedSlots();
    if (ok) {
        int slot = LoadSlot(name, isStatic);
        if (slot == -2) return 1; // all twenty busy: this one is dropped, sound stays on
        ok = slot >= 0 && StartSlot(slot, frequency, pan, volume, loop);
    }
    if (ok) return 1;
    ReleaseDevice();
    return 0;
}

int WaveSoundPlayer::ReapFinishedSlots() {
    // FreeSlot does not lower highest_, so this range still covers each busy slot after gaps
    // appear.
    for (int slot = 0; slot <= highest_; ++slot) {
        if (busy_[slot] != 1) continue;
        DWORD status = 0;
        if (!buffers_[slot] || FAILED(buffers_[slot]->GetStatus(&status))) {
            ReleaseDevice();
            return 0;
        }
        // A looping buffer keeps reporting that it plays, so it is not freed here and holds on to
        // its slot.
        if (!(status & DSBSTATUS_PLAYING)) FreeSlot(slot);
    }
    return 1;
}

// Returns the slot, -2 when the table is full, or -1 when loading failed. Play treats the two
// negative results differently, so they must stay distinct.
int WaveSoundPlayer::LoadSlot(const char* name, int isStatic) {
    const int slot = nextFree_;
    if (slot >= kSlots) return -2;
    if (busy_[slot]) return -1;
    busy_[slot] = 1;
    const int oldHighest = highest_;
    highest_ = std::max(highest_, slot);
    // Puts the marks back as they were. nextFree_ has not moved yet, so the same slot is still the
    // next one to use.
    auto undo = [&] {
        busy_[slot] = 0;
        highest_ = oldHighest;
        image_.clear();
        return -1;
    };
    if (!LoadWave(name)) return undo();
    desc_ = DSBUFFERDESC{};
    desc_.dwSize = sizeof(DSBUFFERDESC);
    desc_.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    if (isStatic == 1) desc_.dwFlags |= DSBCAPS_STATIC;
    desc_.dwBufferBytes = chunks_.dataLength;
    // Points at the member filled in by LoadWave, so the parse has to come before the description
    // is built.
    desc_.lpwfxFormat = &chunks_.format;
    if (FAILED(device_->CreateSoundBuffer(&desc_, &buffers_[slot], nullptr))) {
        buffers_[slot] = nullptr;
        return undo();
    }
    if (!FillSlot(slot)) {
        buffers_[slot]->Release();
        buffers_[slot] = nullptr;
        return undo();
    }
    FindFreeSlot();
    return slot;
}

int WaveSoundPlayer::LoadWave(const char* name) {
    // Read only as far as the file goes: a size the file cannot hold is a failed read.
    std::vector<uint8_t> block;
    try {
        if (LoadResource(name, &block, archive_) != RES_OK) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return ParseWaveFile(block);
}

// Parses into a local, so a bad image leaves chunks_ unchanged. The result holds offsets rather
// than pointers, so it stays valid when the bytes move into image_.
int WaveSoundPlayer::ParseWaveFile(std::vector<uint8_t>& image) {
    WaveChunks chunks;
    if (!ParseWaveImage(image, chunks)) return 0;
    chunks_ = chunks;
    image_ = std::move(image);
    return 1;
}

int WaveSoundPlayer::FillSlot(int slot) {
    IDirectSoundBuffer* buffer = buffers_[slot];
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    HRESULT hr = buffer->Lock(0, chunks_.dataLength, &part1, &bytes1, &part2, &bytes2, 0);
    // A lost buffer is restored and locked once more; if the restore did not help, the second Lock
    // reports it.
    if (hr == DSERR_BUFFERLOST) {
        buffer->Restore();
        hr = buffer->Lock(0, chunks_.dataLength, &part1, &bytes1, &part2, &bytes2, 0);
    }
    if (FAILED(hr)) return 0;
    // The parse put the data chunk inside the image; the regions never exceed its length.
    const uint8_t* data = image_.data() + chunks_.dataOffset;
    // Lock may return the range in two parts because the buffer is circular. For 1000 bytes split
    // 600 and 400, the first copy takes 600 and the second the other 400.
    const DWORD first = std::min<DWORD>(bytes1, chunks_.dataLength);
    std::memcpy(part1, data, first);
    if (part2 && first < chunks_.dataLength)
        std::memcpy(part2, data + first, std::min<DWORD>(bytes2, chunks_.dataLength - first));
    image_.clear();
    image_.shrink_to_fit();
    // Unlock needs the same pointers and sizes that Lock returned, not the clamped copy lengths.
    return SUCCEEDED(buffer->Unlock(part1, bytes1, part2, bytes2)) ? 1 : 0;
}

// Finds the lowest free slot: with 0, 1 and 3 busy it gives 2. When all are busy it stops at
// kSlots, which LoadSlot reports as -2.
void WaveSoundPlayer::FindFreeSlot() {
    nextFree_ = 0;
    while (nextFree_ < kSlots && busy_[nextFree_]) ++nextFree_;
}

int WaveSoundPlayer::StartSlot(int slot, uint32_t frequency, int32_t pan, int32_t volume,
                               int loop) {
    if (slot < 0 || slot >= kSlots || !busy_[slot] || !device_ || !buffers_[slot]) return 0;
    IDirectSoundBuffer* b = buffers_[slot];
    if (FAILED(b->SetCurrentPosition(0))) return 0;
    // A frequency of 0 means the rate the buffer was created with, and that is what
    // PlaySoundEffect passes.
    if (FAILED(b->SetFrequency(frequency))) return 0;
    if (pan != 0 && pan >= DSBPAN_LEFT && pan <= DSBPAN_RIGHT && FAILED(b->SetPan(pan))) return 0;
    // Volume is attenuation, so useful values are negative. With -600 the buffer is turned down; 0
    // or an out-of-range value leaves it at its own volume.
    if (volume >= DSBVOLUME_MIN && volume <= -1 && FAILED(b->SetVolume(volume))) return 0;
    return SUCCEEDED(b->Play(0, 0, loop == 1 ? DSBPLAY_LOOPING : 0)) ? 1 : 0;
}

// Releases until the reference count reaches zero, so no other holder of this buffer may still use
// it.
void WaveSoundPlayer::FreeSlot(int slot) {
    if (!busy_[slot]) return;
    if (buffers_[slot])
        while (buffers_[slot]->Release() > 0) {
        }
    buffers_[slot] = nullptr;
    busy_[slot] = 0;
    FindFreeSlot();
}

// ---- front end

void InitSound() {
    if (g_enableSound) {
        g_soundPlayer = std::make_unique<WaveSoundPlayer>();
        g_enableSound = g_soundPlayer->Init(g_mainWindow, g_soundArchive, g_enableAudio16 ? 1 : 0);
    }
    // Sent even when effects are disabled, since it concerns the MIDI device and not the sound
    // player.
    SendMidiGmReset();
}

void PlaySoundEffect(const char* name, int32_t archive) {
    if (!g_enableSound || g_soundSuspended || !g_soundPlayer) return;
    // The player remembers its archive, so it is set on each call; otherwise one effect's archive
    // would carry over to the next.
    g_soundPlayer->SetArchive(archive == -1 ? g_soundArchive : archive);
    g_enableSound = g_soundPlayer->Play(name, 0, 0, 0, 0, 0);
}

void PlayMusic(const char* name) { PlayMusicFrom(name, g_soundArchive); }

void PlayMusicFrom(const char* name, int32_t archive) {
    if (!g_enableMusic || g_soundSuspended) return;
    PlayMusicEntry(name, g_musicLoop != 0, archive);
}

void ShutdownSound() {
    if (g_enableMusic) StopMusic();
    if (g_enableSound) g_soundPlayer.reset();
}
