/*
 * Mixes the client's sound buffers in software into the process's mono output. A device registers
 * itself as an audio source, and each render reaches its Mix, which adds in the buffers marked as
 * playing. Play, Stop and the volume, frequency and position calls change state that the next
 * render reads, so they take the render lock. A global list owns the devices and each device owns
 * its buffers; callers hold counted raw pointers. A cooperative level must be set before a device
 * makes buffers.
 */
#include "platform/sound/dsound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::dsound {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

std::vector<std::unique_ptr<IDirectSound>> g_devices;

// The block align must agree with the other fields, so 16-bit stereo needs 2 * 16 / 8 = 4.
// nAvgBytesPerSec and cbSize are not looked at.
bool ValidPcm(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// One sample frame as a signed 16-bit value, stereo folded to mono.
int32_t FrameAt(const uint8_t* data, size_t frame, int channels, int bits) {
    // 8-bit samples are unsigned with silence at 128: a byte of 200 becomes 72 << 8 = 18432, and 0
    // becomes -32768.
    if (bits == 8) {
        const uint8_t* p = data + frame * channels;
        int32_t v = (p[0] - 128) << 8;
        if (channels == 2) v = (v + ((p[1] - 128) << 8)) / 2;
        return v;
    }
    const uint8_t* p = data + frame * channels * 2;
    // The bytes are little-endian, and the cast restores the sign: 0x00, 0x80 gives -32768 rather
    // than 32768.
    int32_t v = static_cast<int16_t>(p[0] | (p[1] << 8));
    if (channels == 2) v = (v + static_cast<int16_t>(p[2] | (p[3] << 8))) / 2;
    return v;
}

} // namespace

// ---- buffers

ULONG IDirectSoundBuffer::AddRef() {
    Guard guard(audio::AudioLock());
    return ++refs_;
}

ULONG IDirectSoundBuffer::Release() {
    Guard guard(audio::AudioLock());
    // The primary belongs to the device and its count stops at 1, so the pointer stays valid until
    // the device goes.
    if (primary_) return refs_ > 1 ? --refs_ : refs_;
    ULONG left = --refs_;
    // This destroys the object, so the count is returned from a local and no member is read
    // afterwards.
    if (left == 0) owner_->ReleaseBuffer(this);
    return left;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    Guard guard(audio::AudioLock());
    *status = 0;
    if (playing_) *status |= DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1,
                                 void** part2, DWORD* bytes2, DWORD /*flags*/) {
    Guard guard(audio::AudioLock());
    if (primary_ || !part1 || !bytes1 || locked_) return DSERR_INVALIDCALL;
    // In a 1000-byte buffer, 300 bytes at offset 900 come back as 100 at the end and 200 from the
    // start. The size limit keeps the two parts from overlapping.
    if (offset >= data_.size() || bytes == 0 || bytes > data_.size()) return DSERR_INVALIDPARAM;
    // A region that runs past the end wraps to the start, as in a ring buffer.
    DWORD first = std::min<DWORD>(bytes, static_cast<DWORD>(data_.size()) - offset);
    *part1 = data_.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = first < bytes ? data_.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    if (first < bytes && !part2) return DSERR_INVALIDPARAM;
    locked_ = true;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(void* /*part1*/, DWORD /*bytes1*/, void* /*part2*/,
                                   DWORD /*bytes2*/) {
    Guard guard(audio::AudioLock());
    if (!locked_) return DSERR_INVALIDCALL;
    locked_ = false;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() { return DS_OK; }

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position) {
    Guard guard(audio::AudioLock());
    if (primary_) return DSERR_INVALIDCALL;
    if (position >= data_.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: byte 10 of a 16-bit stereo buffer is frame 2, which
    // GetCurrentPosition reports as byte 8.
    position_ = static_cast<uint64_t>(position / (channels_ * bits_ / 8)) << 32;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    Guard guard(audio::AudioLock());
    if (primary_) return DSERR_INVALIDCALL;
    DWORD bytes = static_cast<DWORD>((position_ >> 32) * (channels_ * bits_ / 8));
    if (play) *play = bytes;
    if (write) *write = bytes;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD frequency) {
    Guard guard(audio::AudioLock());
    if (primary_ || !(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_INVALIDCALL;
    if (frequency != DSBFREQUENCY_ORIGINAL &&
        (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    frequency_ = frequency;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG pan) {
    Guard guard(audio::AudioLock());
    if (primary_ || !(flags_ & DSBCAPS_CTRLPAN)) return DSERR_INVALIDCALL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    pan_ = pan; // the output is mono: kept, not applied
    return DS_OK;
}

// Turns the attenuation into a Q15 factor once, so the mixer needs no floating point: 0 gives
// 32768 (unchanged), -600 gives 16423 (about half), and -10000 rounds to 0, which is silence.
HRESULT IDirectSoundBuffer::SetVolume(LONG volume) {
    Guard guard(audio::AudioLock());
    if (primary_ || !(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_INVALIDCALL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    // Hundredths of a decibel of attenuation.
    gain_ = static_cast<int32_t>(std::lround(32768.0 * std::pow(10.0, volume / 2000.0)));
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD /*reserved*/, DWORD /*priority*/, DWORD flags) {
    Guard guard(audio::AudioLock());
    if (primary_) return DS_OK;
    if (locked_) return DSERR_INVALIDCALL;
    // Playback goes on from the stored position, so Play after Stop resumes. On a buffer already
    // playing, just the loop flag can change.
    playing_ = true;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
    Guard guard(audio::AudioLock());
    playing_ = false;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (!primary_) return DSERR_INVALIDCALL;
    if (!format || !ValidPcm(*format)) return DSERR_BADFORMAT;
    if (owner_->level_ < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    // The output is mono at its own rate; only the sample size is the caller's to choose.
    if (format->nChannels != 1 || format->nSamplesPerSec != audio::kOutputRate)
        return DSERR_BADFORMAT;
    // Called without the render lock, because changing the sample size may close the device, which
    // waits for its audio thread.
    return audio::SetOutputBits(format->wBitsPerSample) ? DS_OK : DSERR_BADFORMAT;
}

HRESULT IDirectSoundBuffer::GetFormat(WAVEFORMATEX* format) {
    if (!format) return DSERR_INVALIDPARAM;
    Guard guard(audio::AudioLock());
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    if (primary_) {
        f.nChannels = 1;
        f.nSamplesPerSec = audio::kOutputRate;
        f.wBitsPerSample = static_cast<WORD>(audio::OutputBits());
    } else {
        f.nChannels = channels_;
        f.nSamplesPerSec = rate_;
        f.wBitsPerSample = bits_;
    }
    f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    *format = f;
    return DS_OK;
}

void IDirectSoundBuffer::MixInto(int32_t* acc, size_t frames) {
    // Trailing bytes short of a frame are not played: 10 bytes of 16-bit stereo make 2 frames.
    const size_t total = data_.size() / (channels_ * bits_ / 8);
    // A locked buffer is silent and keeps its position until Unlock, since the caller may be
    // writing to its data.
    if (total == 0 || locked_) return;
    const uint64_t end = static_cast<uint64_t>(total) << 32;
    const uint64_t rate = frequency_ ? frequency_ : rate_;
    // Source frames per output sample in 32.32 fixed point: 11025 Hz gives 0.5, 44100 Hz gives 2.
    const uint64_t step = (rate << 32) / audio::kOutputRate;
    const uint8_t* data = data_.data();
    for (size_t i = 0; i < frames; ++i) {
        if (position_ >= end) {
            if (!looping_) {
                // Rewound so that the next Play starts from the beginning; the rest of the block
                // gets nothing from this buffer.
                playing_ = false;
                position_ = 0;
                return;
            }
            // A remainder rather than one subtraction, as a step can be longer than a tiny buffer:
            // at 100000 Hz it is about 4.5 frames, and a buffer may hold just one.
            position_ %= end;
        }
        size_t at = static_cast<size_t>(position_ >> 32);
        // The second frame for interpolation wraps to the start in a loop, which keeps the seam
        // smooth; otherwise the last frame is repeated.
        size_t next = at + 1 < total ? at + 1 : (looping_ ? 0 : at);
        int32_t a = FrameAt(data, at, channels_, bits_);
        int32_t b = FrameAt(data, next, channels_, bits_);
        // The top 15 bits of the fraction. Halfway between 100 and 200, frac is 16384 and v is 100
        // + ((100 * 16384) >> 15) = 150. The widest difference, 65535 * 32767, still fits in
        // int32_t.
        auto frac = static_cast<int32_t>((position_ >> 17) & 0x7FFF);
        int32_t v = a + (((b - a) * frac) >> 15);
        acc[i] += gain_ == 32768 ? v : (v * gain_) >> 15;
        position_ += step;
    }
}

// ---- the device

IDirectSound::IDirectSound() = default;
IDirectSound::~IDirectSound() = default;

ULONG IDirectSound::AddRef() {
    Guard guard(audio::AudioLock());
    return ++refs_;
}

ULONG IDirectSound::Release() {
    {
        Guard guard(audio::AudioLock());
        if (refs_ == 0) return 0;
        if (--refs_ > 0) return refs_;
        audio::RemoveSource(this);
        // The buffers go with the device, whatever counts their callers still hold, so buffer
        // pointers are dead after this.
        buffers_.clear();
    }
    // Outside the render lock: closing the device waits for its audio thread.
    audio::ReleaseAudioOutput();
    Guard guard(audio::AudioLock());
    // Destroys this object and its primary buffer, so nothing below may touch a member.
    std::erase_if(g_devices, [this](const auto& d) { return d.get() == this; });
    return 0;
}

HRESULT IDirectSound::SetCooperativeLevel(DsWindow /*window*/, DWORD level) {
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY && level != 3) return DSERR_INVALIDPARAM;
    Guard guard(audio::AudioLock());
    level_ = level;
    return DS_OK;
}

HRESULT IDirectSound::GetCaps(DSCAPS* caps) {
    if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARY8BIT |
                    (audio::OutputSupports16Bit() ? DSCAPS_PRIMARY16BIT : 0);
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                        void* outer) {
    if (!desc || !buffer || outer || desc->dwSize != sizeof(DSBUFFERDESC))
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    Guard guard(audio::AudioLock());
    if (level_ == 0) return DSERR_PRIOLEVELNEEDED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (!primary_)
            primary_.reset(new IDirectSoundBuffer(this, true));
        else
            primary_->refs_++;
        *buffer = primary_.get();
        return DS_OK;
    }
    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& f = *desc->lpwfxFormat;
    if (!ValidPcm(f)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    std::unique_ptr<IDirectSoundBuffer> made(new IDirectSoundBuffer(this, false));
    made->flags_ = desc->dwFlags;
    made->channels_ = f.nChannels;
    made->bits_ = f.wBitsPerSample;
    made->rate_ = f.nSamplesPerSec;
    // A fresh buffer holds silence in its own format.
    made->data_.assign(desc->dwBufferBytes, f.wBitsPerSample == 8 ? 128 : 0);
    *buffer = made.get();
    // The list owns the buffer; the caller's pointer stands for the initial count of 1.
    buffers_.push_back(std::move(made));
    return DS_OK;
}

void IDirectSound::ReleaseBuffer(IDirectSoundBuffer* buffer) {
    std::erase_if(buffers_, [buffer](const auto& b) { return b.get() == buffer; });
}

void IDirectSound::Mix(std::span<int32_t> acc) {
    for (auto& b : buffers_)
        if (b->playing_) b->MixInto(acc.data(), acc.size());
}

HRESULT DirectSoundCreate(const void* /*guid*/, IDirectSound** device, void* outer) {
    if (!device || outer) return DSERR_INVALIDPARAM;
    *device = nullptr;
    // Done before taking the render lock: opening may start an audio thread, and a failure leaves
    // nothing to undo.
    if (!audio::AcquireAudioOutput()) return DSERR_NODRIVER;
    std::unique_ptr<IDirectSound> made(new IDirectSound());
    Guard guard(audio::AudioLock());
    *device = made.get();
    audio::AddSource(made.get());
    g_devices.push_back(std::move(made));
    return DS_OK;
}

int LiveBufferCount() {
    Guard guard(audio::AudioLock());
    size_t n = 0;
    for (auto& d : g_devices) n += d->buffers_.size();
    return static_cast<int>(n);
}

int PlayingBufferCount() {
    Guard guard(audio::AudioLock());
    int n = 0;
    for (auto& d : g_devices)
        for (auto& b : d->buffers_) n += b->playing_ ? 1 : 0;
    return n;
}

} // namespace platform::dsound
