// The sound buffer layer mixed offline.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sound/audio_out.h"
#include "platform/sound/dsound.h"

using namespace platform::dsound;
namespace audio = platform::audio;

namespace {

// One channel; the block size and byte rate follow from the arguments, so 22050 and 16 give 2
// bytes a sample and 44100 a second.
WAVEFORMATEX Pcm(DWORD rate, WORD bits) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Makes a buffer exactly as long as the bytes given and copies them in. The caller gets the
// reference and decides when to release it.
IDirectSoundBuffer* MakeBuffer(IDirectSound* device, const WAVEFORMATEX& f,
                               const std::vector<uint8_t>& bytes) {
    DSBUFFERDESC desc;
    desc.dwSize = sizeof(desc);
    // DirectSound lets a buffer change its frequency, pan or volume only if it was created with
    // the matching flag.
    desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    void* p = nullptr;
    DWORD n = 0;
    // Locking from offset 0 for the full length cannot wrap round the end, so the second region is
    // not asked for.
    EXPECT_EQ(b->Lock(0, desc.dwBufferBytes, &p, &n, nullptr, nullptr, 0), DS_OK);
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(p));
    b->Unlock(p, n, nullptr, 0);
    return b;
}

class Mixer : public ::testing::Test {
protected:
    // The offline device must be installed first, because DirectSoundCreate fails when there is no
    // device.
    void SetUp() override {
        audio::UseOfflineAudio();
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the device may still be null.
        if (device) device->Release();
    }
    IDirectSound* device = nullptr;
};

DWORD Status(IDirectSoundBuffer* b) {
    DWORD s = 0;
    b->GetStatus(&s);
    return s;
}

} // namespace

TEST_F(Mixer, PlaysSamplesAtTheirRateAndStopsAtTheEnd) {
    // 16-bit at the output rate comes out unchanged; 8-bit at half the rate lasts twice as long.
    std::vector<uint8_t> pcm16;
    // A ramp from -5000 to 4900, low byte first: -5000 is 0xEC78, stored as 78 EC. As each sample
    // has its own value, a skipped or repeated one shows.
    for (int i = 0; i < 100; ++i) {
        auto v = static_cast<uint16_t>(static_cast<int16_t>(i * 100 - 5000));
        pcm16.push_back(static_cast<uint8_t>(v));
        pcm16.push_back(static_cast<uint8_t>(v >> 8));
    }
    auto* b16 = MakeBuffer(device, Pcm(22050, 16), pcm16);
    ASSERT_EQ(b16->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(b16), DSBSTATUS_PLAYING);
    // Rendering is what moves playback on. Asking for 150 samples passes the end of the 100, so
    // the rest is silence and the playing status is gone afterwards.
    auto out = audio::RenderOffline(150);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(out[i], i * 100 - 5000) << i;
    for (int i = 100; i < 150; ++i) EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(Status(b16), 0u);

    // 8-bit samples are unsigned around 128, so 192 means +64, or 64 * 256 = 16384 in the mix. 50
    // samples at half the output rate fill 100 output samples.
    auto* b8 = MakeBuffer(device, Pcm(11025, 8), std::vector<uint8_t>(50, 128 + 64));
    ASSERT_EQ(b8->Play(0, 0, 0), DS_OK);
    out = audio::RenderOffline(120);
    EXPECT_EQ(out[0], 64 << 8);
    // 98 is still inside the sound and 101 is past it; the samples right at the end are left open.
    EXPECT_EQ(out[98], 64 << 8);
    EXPECT_EQ(out[101], 0);
    EXPECT_EQ(audio::RenderOffline(1)[0], 0);
    // Both sounds have ended, but a finished buffer stays alive until it is released and could be
    // played again.
    EXPECT_EQ(PlayingBufferCount(), 0);
    EXPECT_EQ(LiveBufferCount(), 2);
    EXPECT_EQ(b8->Release(), 0u);
    EXPECT_EQ(LiveBufferCount(), 1);
}

TEST_F(Mixer, LoopsMixesClipsAndAttenuates) {
    // 255 is 127 above the centre, so each sound gives 127 * 256 = 32512. Two add up to 65024,
    // which has to clip to 32767 and not wrap to a negative value.
    auto* loud = MakeBuffer(device, Pcm(22050, 8), std::vector<uint8_t>(10, 255));
    auto* also = MakeBuffer(device, Pcm(22050, 8), std::vector<uint8_t>(10, 255));
    ASSERT_EQ(loud->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(also->Play(0, 0, 0), DS_OK);
    auto out = audio::RenderOffline(40);
    EXPECT_EQ(out[5], 32767); // two near-full-scale sounds clip
    // The sound played once is over after 10 samples; from there on just the looping one is heard,
    // still going at the 40th.
    EXPECT_EQ(out[15], 127 << 8);
    EXPECT_EQ(out[39], 127 << 8);
    EXPECT_EQ(Status(loud), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Volume is in hundredths of a decibel and applies to a sound already playing. -6 dB is a
    // factor of about 0.501, so 32512 becomes about 16290.
    ASSERT_EQ(loud->SetVolume(-600), DS_OK); // -6 dB: about half
    out = audio::RenderOffline(4);
    EXPECT_NEAR(out[0], (127 << 8) / 2, 300);
    // DirectSound's limits: volume is at most 0, as it can only attenuate, pan lies within 10000
    // either way, and the frequency is at least 100.
    EXPECT_EQ(loud->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(loud->SetPan(20000), DSERR_INVALIDPARAM);
    EXPECT_EQ(loud->SetFrequency(50), DSERR_INVALIDPARAM);
    EXPECT_EQ(loud->Stop(), DS_OK);
    EXPECT_EQ(audio::RenderOffline(1)[0], 0);
}

TEST_F(Mixer, RefusesWhatItCannotPlay) {
    DSBUFFERDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwBufferBytes = 100;
    IDirectSoundBuffer* b = nullptr;
    // Each format has one fault: a sample size other than 8 or 16 bits, a rate below 100, and no
    // bits at all.
    for (WAVEFORMATEX f : {Pcm(22050, 12), Pcm(50, 8), Pcm(22050, 0)}) {
        desc.lpwfxFormat = &f;
        EXPECT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_BADFORMAT);
    }
    WAVEFORMATEX f = Pcm(22050, 8);
    desc.lpwfxFormat = &f;
    // The format is now good, so the empty size alone is refused, with a different error. The null
    // check after it covers all the failed calls.
    desc.dwBufferBytes = 0;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(b, nullptr);
}

// Without the fixture nothing here installs an offline device, so creation must fail and leave the
// pointer null.
TEST(MixerDevice, NoDeviceMeansNoSound) {
    IDirectSound* device = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
}

TEST(MixerDevice, PrimaryFormatFollowsTheDevice) {
    for (bool has16 : {true, false}) {
        // The returned device lets the test watch the output being opened, switched and closed
        // from below.
        auto& offline = audio::UseOfflineAudio(has16);
        IDirectSound* device = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
        EXPECT_TRUE(offline.IsOpen());
        // DirectSound allows the primary buffer's format to be set only at priority level or
        // above.
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        DSCAPS caps;
        caps.dwSize = sizeof(caps);
        ASSERT_EQ(device->GetCaps(&caps), DS_OK);
        EXPECT_EQ((caps.dwFlags & DSCAPS_PRIMARY16BIT) != 0, has16);
        DSBUFFERDESC desc;
        desc.dwSize = sizeof(desc);
        // A primary buffer is described without size or format; its format is set afterwards.
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
        IDirectSoundBuffer* primary = nullptr;
        ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
        WAVEFORMATEX want = Pcm(22050, 16);
        // A device without 16-bit output must refuse the format and stay at 8 bits.
        EXPECT_EQ(primary->SetFormat(&want) == DS_OK, has16);
        EXPECT_EQ(offline.Bits(), has16 ? 16 : 8);
        // 16-bit output carries the mix little-endian.
        std::vector<uint8_t> bytes(8);
        // Nothing is playing, so the bytes show the silence value of the current sample size.
        audio::RenderAudio(bytes);
        EXPECT_EQ(bytes[0], has16 ? 0 : 128);
        device->Release();
        EXPECT_FALSE(offline.IsOpen());
        // The next pass has a device limited to 8 bits and expects to find it at that size.
        audio::SetOutputBits(8);
    }
}

namespace {

// A device that, like a real one, starts rendering as soon as it is open: it checks that the
// first block it pulls is already in the sample size it was opened with.
class EagerDevice : public audio::AudioDevice {
public:
    bool Open(int bits) override {
        // 0x55 is neither silence value, so a byte the renderer did not fill fails the check.
        std::vector<uint8_t> block(8, 0x55);
        audio::RenderAudio(block);
        // Silence is 128 in unsigned 8-bit and 0 in signed 16-bit.
        const uint8_t silence = bits == 16 ? 0 : 128;
        firstBlockRight =
            std::all_of(block.begin(), block.end(), [&](uint8_t b) { return b == silence; });
        ++opens;
        return true;
    }
    void Close() override {}
    bool Supports16Bit() const override { return true; }
    bool firstBlockRight = false;
    int opens = 0;
};

} // namespace

TEST(MixerDevice, ReopenedDeviceRendersInItsNewSizeFromTheFirstBlock) {
    EagerDevice device;
    audio::InstallAudioDevice(&device);
    ASSERT_TRUE(audio::AcquireAudioOutput());
    EXPECT_TRUE(device.firstBlockRight);
    // Each change of size closes and opens the device again, going back to 8 included. With the
    // first open that makes three.
    for (int bits : {16, 8}) {
        ASSERT_TRUE(audio::SetOutputBits(bits));
        EXPECT_TRUE(device.firstBlockRight) << bits;
    }
    EXPECT_EQ(device.opens, 3);
    // The output lets go of the device before it is uninstalled, and both happen while this local
    // object still exists.
    audio::ReleaseAudioOutput();
    audio::InstallAudioDevice(nullptr);
}
