// The sound effect player and the music front end, over a generated archive, rendered offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "allocation_cap.h"
#include "common/program.h"
#include "lib/archive_pack.h"
#include "lib/assets_audio.h"
#include "lib/audio_writers.h"
#include "platform/midi/midi.h"
#include "platform/sound/audio_out.h"
#include "platform/sound/dsound.h"
#include "toolkit/audio/music.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"

using namespace assetgen;
namespace audio = platform::audio;
namespace dsound = platform::dsound;
namespace midi = platform::midi;

namespace {

// A square wave that changes sign every 20 samples, about 551 Hz at 22050 samples a second. The
// length is cut to whole samples: 0.05 seconds give 1102.
std::vector<uint8_t> Tone(double seconds, int bits) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(8000 * ((i / 20) % 2 ? 1 : -1));
    return WriteWav(s, 22050, bits);
}

// A wave whose "fmt " chunk is 12 bytes long.
std::vector<uint8_t> ShortFormatWave() {
    std::vector<uint8_t> f;
    PutId(f, "RIFF");
    // The form id, the fmt head and its 12 bytes, the data head and its 4 bytes: 36 in all.
    PutLe32(f, 4 + 8 + 12 + 8 + 4);
    PutId(f, "WAVE");
    PutId(f, "fmt ");
    PutLe32(f, 12);
    // In little-endian order the first word is format tag 1 (PCM) and one channel; the sample rate
    // and the bytes per second follow, and the chunk ends before the block alignment.
    for (uint32_t w : {0x00010001u, 22050u, 22050u}) PutLe32(f, w);
    PutId(f, "data");
    PutLe32(f, 4);
    PutLe32(f, 0x80808080u);
    return f;
}

// Gives each test its own small archive, opened as g_soundArchive. No audio device is set up here:
// a test that wants sound calls UseOfflineAudio before InitSound, and one that doesn't gets the
// behaviour without a device.
class SoundFront : public ::testing::Test {
protected:
    void SetUp() override {
        ArchiveBuilder b;
        b.Add("LONG.WAV", 2, Tone(1.0, 8));
        b.Add("SHORT.WAV", 2, Tone(0.05, 16));
        b.Add("BADFMT.WAV", 2, ShortFormatWave());
        b.Add("THNDR.WAV", 2, GenerateSoundEffect("THNDR.WAV"));
        b.Add("MVDOPEN.MDS", 3, GenerateSong("MVDOPEN.MDS"));
        b.Add("INCID4.MDS", 3, GenerateSong("INCID4.MDS"));
        // Forty bytes of 7 have no RIFF id, so the entry can be read but not parsed.
        b.Add("BROKEN.MDS", 3, std::vector<uint8_t>(40, 7));
        path_ = std::filesystem::temp_directory_path() /
                ("sound_front_" + std::to_string(getpid()) + ".RES");
        ASSERT_TRUE(b.WriteFile(path_.string()));
        g_soundArchive = OpenResourceFile(path_.c_str());
        ASSERT_GT(g_soundArchive, 0);
        // These globals outlive a test and a failed sound clears g_enableSound, so each test sets
        // them afresh.
        g_enableSound = 1;
        g_enableMusic = 1;
        g_enableAudio16 = 0;
    }
    void TearDown() override {
        // Playback is shut down before the archive it reads from is closed and its file deleted.
        ShutdownSound();
        CloseResourceFile(g_soundArchive);
        std::filesystem::remove(path_);
    }
    static bool HaveFont() { return !midi::FindSoundFont().empty(); }
    std::filesystem::path path_;
};

} // namespace

TEST_F(SoundFront, TwentyPlayAtOnceAndAFinishedSlotIsReused) {
    audio::UseOfflineAudio();
    InitSound();
    ASSERT_EQ(g_enableSound, 1);
    for (int i = 0; i < 20; ++i) PlaySoundEffect("LONG.WAV", -1);
    EXPECT_EQ(dsound::PlayingBufferCount(), 20);
    // Slots count from 0, so 20 is one past the last and means that none is free.
    EXPECT_EQ(g_soundPlayer->NextFree(), 20);
    // The twenty-first plays nothing and sound stays on.
    PlaySoundEffect("SHORT.WAV", -1);
    EXPECT_EQ(g_enableSound, 1);
    EXPECT_EQ(dsound::PlayingBufferCount(), 20);
    EXPECT_EQ(dsound::LiveBufferCount(), 20);

    // Once they have ended, the next sound takes the first slot; the ended ones are freed.
    audio::RenderOffline(22050 + 100);
    // LONG.WAV lasts 22050 samples; the 100 extra frames carry the render past its end.
    EXPECT_EQ(dsound::PlayingBufferCount(), 0);
    PlaySoundEffect("SHORT.WAV", g_soundArchive);
    EXPECT_EQ(g_enableSound, 1);
    EXPECT_EQ(dsound::LiveBufferCount(), 1);
    EXPECT_TRUE(g_soundPlayer->SlotBusy(0));
    EXPECT_EQ(g_soundPlayer->NextFree(), 1);
    // The highest slot used so far doesn't go down when slots are freed: only slot 0 is busy now.
    EXPECT_EQ(g_soundPlayer->Highest(), 19);
    // The sound is heard.
    auto pcm = audio::RenderOffline(200);
    EXPECT_NE(*std::max_element(pcm.begin(), pcm.end()), 0);
}

// Three ways to fail: a name not in the archive, a fmt chunk that is too short, and an entry that
// is a song and no wave.
TEST_F(SoundFront, BadEntriesTurnEffectsOff) {
    for (const char* name : {"NOPE.WAV", "BADFMT.WAV", "MVDOPEN.MDS"}) {
        audio::UseOfflineAudio();
        g_enableSound = 1;
        InitSound();
        ASSERT_EQ(g_enableSound, 1);
        // A good sound goes first, so that a live buffer exists which the failure has to release
        // too.
        PlaySoundEffect("SHORT.WAV", -1);
        PlaySoundEffect(name, -1);
        EXPECT_EQ(g_enableSound, 0) << name;
        EXPECT_FALSE(g_soundPlayer->HasDevice());
        // Off for the rest of the run.
        PlaySoundEffect("SHORT.WAV", -1);
        EXPECT_EQ(dsound::LiveBufferCount(), 0);
        // The next round needs a new player, as this one has lost its device.
        g_soundPlayer.reset();
    }
}

// A size in the directory that the file cannot hold is a failed read for both loaders (effects
// off; no song, music still on), and nothing of the claimed size is ever allocated.
TEST_F(SoundFront, ClaimedSizesBeyondTheFileAreFailedReads) {
    ArchiveBuilder b;
    b.Add("SHORT.WAV", 2, Tone(0.05, 16));
    b.Add("HUGE.WAV", 2, Tone(0.05, 16));
    b.Add("HUGE.MDS", 3, GenerateSong("MVDOPEN.MDS"));
    const std::vector<uint8_t> good = b.Build();
    // In a directory record the entry's offset is at byte 12 and its size at byte 16. This is the
    // smallest size that doesn't fit: in a file of 1000 bytes, an entry at 400 gets 601 and would
    // end at 1001.
    const auto past = [&](size_t record) {
        return uint32_t(good.size() - GetU32(good, record * kArchiveRecordSize + 12) + 1);
    };
    // 0 isn't written as a size but selects past(); the other two lie near the signed and unsigned
    // 32-bit limits.
    for (uint32_t claimed : {0x7FFFFFF0u, 0xFFFFFFFFu, 0u}) {
        SCOPED_TRACE(claimed);
        std::vector<uint8_t> bytes = good;
        for (size_t record : {1, 2})
            PutU32(bytes, record * kArchiveRecordSize + 16, claimed != 0 ? claimed : past(record));
        // The archive from SetUp is closed before its file is rewritten; TearDown closes the last
        // one opened here.
        CloseResourceFile(g_soundArchive);
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        g_soundArchive = OpenResourceFile(path_.c_str());
        ASSERT_GT(g_soundArchive, 0);

        // The cap is 16 MiB. A loader that trusted the claimed size would ask for more and show up
        // in LargestRefused below.
        alloccap::Cap cap(16u << 20);
        EXPECT_FALSE(PlayMusicEntry("HUGE.MDS", false, g_soundArchive));
        EXPECT_EQ(g_musicPlayer, nullptr);
        EXPECT_EQ(g_enableMusic, 1);
        audio::UseOfflineAudio();
        g_enableSound = 1;
        InitSound();
        ASSERT_EQ(g_enableSound, 1);
        PlaySoundEffect("SHORT.WAV", -1);
        EXPECT_EQ(g_enableSound, 1);
        PlaySoundEffect("HUGE.WAV", -1);
        EXPECT_EQ(g_enableSound, 0);
        EXPECT_EQ(cap.LargestRefused(), 0u);
        g_soundPlayer.reset();
    }
}

TEST_F(SoundFront, SuspendedPlaysNothing) {
    audio::UseOfflineAudio();
    InitSound();
    g_soundSuspended = 1;
    // Looking up this missing name would turn effects off, so the flag staying 1 shows that a
    // suspended call returns before the lookup.
    PlaySoundEffect("NOPE.WAV", -1);
    EXPECT_EQ(g_enableSound, 1);
    PlaySoundEffect("SHORT.WAV", -1);
    EXPECT_EQ(dsound::LiveBufferCount(), 0);
    PlayMusic("MVDOPEN.MDS");
    EXPECT_EQ(g_musicPlayer, nullptr);
    // SetUp doesn't reset this flag, so it would silence the tests that follow.
    g_soundSuspended = 0;
}

TEST_F(SoundFront, NoDeviceTurnsEffectsOffSilently) {
    // Without UseOfflineAudio there is no device to open; the calls after this must do nothing
    // rather than fail.
    InitSound();
    EXPECT_EQ(g_enableSound, 0);
    PlaySoundEffect("THNDR.WAV", -1);
    EXPECT_FALSE(PlayMusicEntry("MVDOPEN.MDS", false, g_soundArchive));
    EXPECT_EQ(g_musicPlayer, nullptr);
}

TEST_F(SoundFront, InitSendsTheGeneralMidiResetAlsoWithEffectsOff) {
    if (!HaveFont()) GTEST_SKIP() << "no General MIDI sound font";
    audio::UseOfflineAudio();
    midi::RecordMessages(true);
    g_enableSound = 0;
    InitSound();
    EXPECT_EQ(g_soundPlayer, nullptr);
    auto sent = midi::TakeRecordedMessages();
    ASSERT_EQ(sent.size(), 1u);
    // The General MIDI System On message, a system exclusive from F0 to F7; 7F addresses all
    // devices.
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(midi::OpenStreamCount(), 0);
}

// Output is 16-bit only if both the setting and the device allow it; either one missing gives 8.
TEST_F(SoundFront, PrimaryFormatFollowsAudio16AndTheDevice) {
    struct Case {
        int audio16;
        bool device16;
        int bits;
    };
    for (Case c : {Case{1, true, 16}, Case{1, false, 8}, Case{0, true, 8}}) {
        auto& device = audio::UseOfflineAudio(c.device16);
        // Starting from 8 bits makes sure that a 16 found below was set by InitSound.
        audio::SetOutputBits(8);
        g_enableSound = 1;
        g_enableAudio16 = c.audio16;
        InitSound();
        EXPECT_EQ(g_enableSound, 1);
        EXPECT_EQ(device.Bits(), c.bits) << c.audio16 << c.device16;
        g_soundPlayer.reset();
    }
}

TEST_F(SoundFront, SongsPlayLoopAndStop) {
    if (!HaveFont()) GTEST_SKIP() << "no General MIDI sound font";
    audio::UseOfflineAudio();
    InitSound();
    // A missing or broken song leaves no song current, and the next one plays normally.
    EXPECT_FALSE(PlayMusicEntry("NOSUCH.MDS", false, g_soundArchive));
    EXPECT_EQ(g_musicPlayer, nullptr);
    EXPECT_FALSE(PlayMusicEntry("BROKEN.MDS", false, g_soundArchive));
    EXPECT_EQ(g_musicPlayer, nullptr);
    g_musicLoop = 1;
    PlayMusic("INCID4.MDS");
    ASSERT_NE(g_musicPlayer, nullptr);
    EXPECT_EQ(g_musicPlayer->playing, 1);
    EXPECT_EQ(g_musicPlayer->loop, 1);
    // This pointer is good only while the song is open, so it isn't used after the next PlayMusic.
    MdsHandle* song = MdsLookup(g_musicPlayer->handle);
    ASSERT_NE(song, nullptr);
    const int buffers = static_cast<int>(song->bufferCount);
    ASSERT_GT(buffers, 1);
    EXPECT_TRUE(song->state & MDS_STATE_LOOPING);
    // Far past the song's end: every buffer went back into the queue.
    audio::RenderOffline(22050 * 40);
    // In a looping song a finished buffer is queued again, so the count stays at the full number
    // however long it plays.
    EXPECT_EQ(song->queued, buffers);
    auto pcm = audio::RenderOffline(22050);
    EXPECT_GT(*std::max_element(pcm.begin(), pcm.end()), 500);

    // The next song replaces it; the old handle is refused.
    const HMDS old = g_musicPlayer->handle;
    g_musicLoop = 0;
    PlayMusic("MVDOPEN.MDS");
    ASSERT_NE(g_musicPlayer, nullptr);
    EXPECT_EQ(MdsLookup(old), nullptr);
    EXPECT_EQ(g_musicPlayer->loop, 0);
    // One open stream means that the first song's stream was closed when the second took over.
    EXPECT_EQ(midi::OpenStreamCount(), 1);
    StopMusic();
    EXPECT_EQ(g_musicPlayer, nullptr);
    EXPECT_EQ(midi::OpenStreamCount(), 0);
}

TEST_F(SoundFront, ShutdownStopsMusicAndDeletesThePlayer) {
    if (!HaveFont()) GTEST_SKIP() << "no General MIDI sound font";
    auto& device = audio::UseOfflineAudio();
    InitSound();
    PlayMusic("MVDOPEN.MDS");
    ASSERT_NE(g_musicPlayer, nullptr);
    // Called with a song still playing, so the shutdown itself has to stop it, and the device must
    // be closed afterwards.
    ShutdownSound();
    EXPECT_EQ(g_musicPlayer, nullptr);
    EXPECT_EQ(g_soundPlayer, nullptr);
    EXPECT_FALSE(device.IsOpen());
}
