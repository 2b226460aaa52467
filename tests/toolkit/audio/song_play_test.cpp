// Songs played through the MIDI stream layer and rendered offline: timing, looping, stopping.
#include <gtest/gtest.h>

#include <cmath>

#include "lib/audio_writers.h"
#include "platform/midi/midi.h"
#include "platform/sound/audio_out.h"
#include "toolkit/audio/music.h"

using namespace assetgen;
namespace midi = platform::midi;
namespace audio = platform::audio;

namespace {

constexpr uint32_t kDiv = 480;
constexpr double kRate = audio::kOutputRate;

// Eight wood-block hits: four at 120 beats a minute, then the tempo doubles.
std::vector<SongEvent> TempoSong() {
    std::vector<SongEvent> ev;
    ev.push_back({0, TempoEvent(500000), {}});
    for (uint32_t i = 0; i < 8; ++i) {
        uint32_t t = i * kDiv;
        ev.push_back({t, ShortMsg(0x99, 76, 120), {}});
        ev.push_back({t + 60, ShortMsg(0x89, 76), {}});
    }
    ev.push_back({4 * kDiv, TempoEvent(250000), {}});
    ev.push_back({8 * kDiv, NopEvent(), {}}); // the song lasts until the last beat ends
    return ev;
}

// Output frame of the i-th hit of TempoSong.
double HitFrame(int i) {
    double seconds = i < 4 ? i * 0.5 : 2.0 + (i - 4) * 0.25;
    return seconds * kRate;
}
constexpr double kSongFrames = 3.0 * kRate;

std::vector<uint64_t> NoteOnFrames(const std::vector<midi::SentMessage>& sent) {
    std::vector<uint64_t> frames;
    for (const auto& m : sent)
        if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
            frames.push_back(m.frame);
    return frames;
}

class SongPlay : public ::testing::Test {
protected:
    void SetUp() override {
        if (midi::FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
        audio::UseOfflineAudio();
        midi::RecordMessages(true);
    }
    HMDS Open(const std::vector<SongEvent>& events, SongLayout layout) {
        auto file = WriteMids(events, layout);
        HMDS h = 0;
        EXPECT_EQ(MdsOpen(&h, file.data(), static_cast<uint32_t>(file.size()), MDS_F_MEMORY),
                  MDS_SUCCESS);
        return h;
    }
    static void Render(double frames) { audio::RenderOffline(static_cast<size_t>(frames)); }
};

} // namespace

TEST_F(SongPlay, NotesStartWhenTheTempoSays) {
    // Both storage forms, and buffers small enough that the song spans several of them.
    for (bool noIds : {false, true}) {
        midi::TakeRecordedMessages();
        HMDS h = Open(TempoSong(), {kDiv, 96, noIds});
        ASSERT_EQ(MdsPlay(h, 0), MDS_SUCCESS);
        ASSERT_EQ(midi::TakeRecordedMessages().size(), 0u);
        Render(kSongFrames + 1000);
        auto frames = NoteOnFrames(midi::TakeRecordedMessages());
        ASSERT_EQ(frames.size(), 8u) << noIds;
        uint64_t origin = frames[0];
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(static_cast<double>(frames[i] - origin), HitFrame(i), 1.0) << i;
        // Played to its end without looping: every buffer is back.
        EXPECT_EQ(MdsLookup(h)->queued, 0);
        EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
    }
    EXPECT_EQ(midi::OpenStreamCount(), 0);
}

TEST_F(SongPlay, RenderedSongIsAudibleAtTheBeats) {
    HMDS h = Open(TempoSong(), {kDiv, 4096, false});
    ASSERT_EQ(MdsPlay(h, 0), MDS_SUCCESS);
    auto pcm = audio::RenderOffline(static_cast<size_t>(kSongFrames));
    constexpr size_t kBlock = 256;
    std::vector<double> energy;
    for (size_t at = 0; at + kBlock <= pcm.size(); at += kBlock) {
        double e = 0;
        for (size_t i = 0; i < kBlock; ++i) e += double(pcm[at + i]) * pcm[at + i];
        energy.push_back(std::sqrt(e / kBlock));
    }
    double peak = *std::max_element(energy.begin(), energy.end());
    ASSERT_GT(peak, 300.0) << "silent";
    // An onset: a block well above the one before it.
    std::vector<size_t> onsets;
    for (size_t b = 1; b < energy.size(); ++b)
        if (energy[b] > 0.2 * peak && energy[b] > 3 * energy[b - 1] + 1) onsets.push_back(b);
    if (energy[0] > 0.2 * peak) onsets.insert(onsets.begin(), 0);
    ASSERT_EQ(onsets.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        double onsetFrame = static_cast<double>(onsets[i] * kBlock);
        EXPECT_NEAR(onsetFrame, HitFrame(i), kBlock) << "hit " << i;
    }
    MdsClose(h);
}

TEST_F(SongPlay, LoopingSongRequeuesAndStopEndsIt) {
    HMDS h = Open(TempoSong(), {kDiv, 96, false});
    MdsHandle* song = MdsLookup(h);
    ASSERT_EQ(MdsPlay(h, MDS_F_LOOP), MDS_SUCCESS);
    const int buffers = static_cast<int>(song->bufferCount);
    ASSERT_GT(buffers, 2);
    EXPECT_EQ(song->queued, buffers);
    Render(2.5 * kSongFrames);
    // The second and third passes follow the first without a gap.
    auto frames = NoteOnFrames(midi::TakeRecordedMessages());
    ASSERT_GE(frames.size(), 16u + 3u);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(double(frames[8 + i] - frames[i]), kSongFrames, 1.0);
    EXPECT_EQ(song->queued, buffers);
    EXPECT_TRUE(song->state & MDS_STATE_LOOPING);

    ASSERT_EQ(MdsStop(h), MDS_SUCCESS);
    EXPECT_EQ(song->queued, 0);
    EXPECT_EQ(song->state, 0u);
    EXPECT_EQ(song->stream, nullptr);
    EXPECT_EQ(midi::OpenStreamCount(), 0);
    for (const auto& hdr : song->headers) EXPECT_FALSE(hdr.dwFlags & midi::MHDR_INQUEUE);
    Render(kSongFrames);
    EXPECT_TRUE(NoteOnFrames(midi::TakeRecordedMessages()).empty());
    EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
}

TEST_F(SongPlay, PlayStates) {
    HMDS h = Open(TempoSong(), {kDiv, 4096, false});
    EXPECT_EQ(MdsPause(h), MDS_ERR_BADSTATE);
    EXPECT_EQ(MdsStop(h), MDS_ERR_BADSTATE);
    ASSERT_EQ(MdsPlay(h, 0), MDS_SUCCESS);
    EXPECT_EQ(MdsPlay(h, 0), MDS_ERR_BADSTATE);
    Render(HitFrame(1) + 10); // two hits
    ASSERT_EQ(MdsPause(h), MDS_SUCCESS);
    EXPECT_EQ(MdsPause(h), MDS_SUCCESS);
    midi::TakeRecordedMessages();
    Render(kSongFrames); // paused: time stands still
    EXPECT_TRUE(NoteOnFrames(midi::TakeRecordedMessages()).empty());
    // Play on a paused song restarts it where it stood.
    ASSERT_EQ(MdsPlay(h, 0), MDS_SUCCESS);
    Render(kSongFrames);
    EXPECT_EQ(NoteOnFrames(midi::TakeRecordedMessages()).size(), 6u);
    // A song that has played to its end still has its stream: it is not paused.
    EXPECT_EQ(MdsPlay(h, 0), MDS_ERR_BADSTATE);
    EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
    EXPECT_EQ(midi::OpenStreamCount(), 0);
}

TEST_F(SongPlay, LoopWithoutDurationPlaysOnInsteadOfHoldingTheRender) {
    // A looping song whose events all fall on one instant: without a bound the render would
    // play it over and over within one block, holding the audio lock.
    std::vector<SongEvent> ev;
    for (int i = 0; i < 2000; ++i) ev.push_back({0, ShortMsg(0x80, 60), {}});
    HMDS h = Open(ev, {kDiv, 65536, false});
    ASSERT_EQ(MdsPlay(h, MDS_F_LOOP), MDS_SUCCESS);
    midi::TakeRecordedMessages();
    Render(256);
    const size_t oneBlock = midi::TakeRecordedMessages().size();
    EXPECT_GT(oneBlock, 2000u);
    EXPECT_LE(oneBlock, 8192u);
    // It goes on in the next blocks, and the client can still stop it.
    Render(3 * 256);
    EXPECT_GT(midi::TakeRecordedMessages().size(), 3 * 2000u);
    EXPECT_EQ(MdsStop(h), MDS_SUCCESS);
    EXPECT_EQ(MdsLookup(h)->queued, 0);
    EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
}

TEST_F(SongPlay, CloseWhilePlayingHandsEverythingBack) {
    HMDS h = Open(TempoSong(), {kDiv, 96, false});
    ASSERT_EQ(MdsPlay(h, MDS_F_LOOP), MDS_SUCCESS);
    Render(1000);
    EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
    EXPECT_EQ(MdsLookup(h), nullptr);
    EXPECT_EQ(midi::OpenStreamCount(), 0);
    Render(kSongFrames); // nothing left that refers to the freed buffers
}

TEST(SongPlayNoDevice, PlayFailsWithoutAudioOutput) {
    auto file = WriteMids(TempoSong(), {});
    HMDS h = 0;
    ASSERT_EQ(MdsOpen(&h, file.data(), static_cast<uint32_t>(file.size()), MDS_F_MEMORY),
              MDS_SUCCESS);
    EXPECT_EQ(MdsPlay(h, 0), MDS_ERR_MIDI);
    EXPECT_EQ(MdsLookup(h)->stream, nullptr);
    EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
}
