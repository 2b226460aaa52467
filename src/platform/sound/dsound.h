#pragma once
// The sound buffer interface the client plays its effects through: a device object that makes
// buffers, and buffers that are filled, started, polled and released. The buffers are mixed in
// software into the process's one audio output (platform/sound/audio_out.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/audio_out.h"

namespace platform::dsound {

using HRESULT = int32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using WORD = uint16_t;
// The window a device cooperates with; the mixer does not need it.
using DsWindow = const void*;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr DWORD DSCAPS_PRIMARYMONO = 0x1;
constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x2;
constexpr DWORD DSCAPS_PRIMARY8BIT = 0x4;
constexpr DWORD DSCAPS_PRIMARY16BIT = 0x8;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;

constexpr DWORD DSBPLAY_LOOPING = 0x1;

constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 100000;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

struct DSBUFFERDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
};

struct DSCAPS {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwMinSecondarySampleRate = 0;
    DWORD dwMaxSecondarySampleRate = 0;
};

class IDirectSound;

class IDirectSoundBuffer {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT GetStatus(DWORD* status);
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                 DWORD* bytes2, DWORD flags);
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);
    HRESULT Restore();
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    HRESULT SetFrequency(DWORD frequency);
    HRESULT SetPan(LONG pan);
    HRESULT SetVolume(LONG volume);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT Stop();
    // Primary buffer only: the output's format.
    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT GetFormat(WAVEFORMATEX* format);

private:
    friend class IDirectSound;
    friend int PlayingBufferCount();
    IDirectSoundBuffer(IDirectSound* owner, bool primary) : owner_(owner), primary_(primary) {}
    // Adds this buffer's signal into acc; stops it at its end unless it loops.
    void MixInto(int32_t* acc, size_t frames);

    IDirectSound* owner_;
    bool primary_;
    ULONG refs_ = 1;
    DWORD flags_ = 0;
    WORD channels_ = 1;
    WORD bits_ = 8;
    DWORD rate_ = 22050;
    DWORD frequency_ = 0;
    LONG pan_ = 0;
    int32_t gain_ = 32768; // Q15
    std::vector<uint8_t> data_;
    bool locked_ = false;
    bool playing_ = false;
    bool looping_ = false;
    uint64_t position_ = 0; // frames, 32.32 fixed point
};

class IDirectSound : public audio::AudioSource {
public:
    ULONG AddRef();
    ULONG Release();
    HRESULT SetCooperativeLevel(DsWindow window, DWORD level);
    HRESULT GetCaps(DSCAPS* caps);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);

    ~IDirectSound() override;
    void Mix(std::span<int32_t> acc) override;

private:
    friend HRESULT DirectSoundCreate(const void*, IDirectSound**, void*);
    friend class IDirectSoundBuffer;
    friend int LiveBufferCount();
    friend int PlayingBufferCount();
    IDirectSound();
    void ReleaseBuffer(IDirectSoundBuffer* buffer);

    ULONG refs_ = 1;
    DWORD level_ = 0;
    std::unique_ptr<IDirectSoundBuffer> primary_;
    std::vector<std::unique_ptr<IDirectSoundBuffer>> buffers_;
};

// Opens the default device (the guid is ignored). Fails with DSERR_NODRIVER when the process
// has no audio output.
HRESULT DirectSoundCreate(const void* guid, IDirectSound** device, void* outer);

// For tests: buffers alive and buffers playing over all devices.
int LiveBufferCount();
int PlayingBufferCount();

} // namespace platform::dsound
