// The SDL2 output on SDL's dummy driver: its audio thread drives the mixer and the sequencer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "lib/audio_writers.h"
#include "platform/desktop/sdl_audio.h"
#include "platform/midi/midi.h"
#include "platform/sound/dsound.h"
#include "toolkit/audio/music.h"
#include "toolkit/audio/sound.h"

using namespace platform::dsound;
namespace midi = platform::midi;

namespace {

// The dummy driver consumes audio in real time, so these tests wait for its thread, bounded.
template <typename Done>
bool WaitFor(Done done) {
    for (int i = 0; i < 300 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

std::atomic<int> g_doneCount{0};
std::atomic<bool> g_doneOnOtherThread{false};
std::thread::id g_mainThread;

void OnDone(midi::HMIDIOUT, midi::UINT message, midi::DWORD_PTR, midi::DWORD_PTR, midi::DWORD_PTR) {
    if (message != midi::MOM_DONE) return;
    if (std::this_thread::get_id() != g_mainThread) g_doneOnOtherThread = true;
    ++g_doneCount;
}

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        desktop::InstallSdlAudio();
        g_mainThread = std::this_thread::get_id();
    }
};

} // namespace

TEST_F(SdlAudio, SoundPlaysToItsEndOnTheDevice) {
    IDirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = 8;
    f.nBlockAlign = 1;
    f.nAvgBytesPerSec = 22050;
    DSBUFFERDESC desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = 2205;
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(WaitFor([&] { return PlayingBufferCount() == 0; }));
    device->Release();
}

TEST_F(SdlAudio, StreamHandsBuffersBackFromTheAudioThread) {
    if (midi::FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    midi::HMIDISTRM stream = nullptr;
    midi::UINT id = midi::MIDI_MAPPER;
    ASSERT_EQ(midi::midiStreamOpen(&stream, &id, 1, OnDone, 0, midi::CALLBACK_FUNCTION), 0u);
    std::vector<assetgen::SongEvent> ev = {{0, assetgen::ShortMsg(0x90, 60, 100), {}},
                                           {48, assetgen::ShortMsg(0x80, 60), {}}};
    auto file = assetgen::WriteMids(ev, {96, 64, false});
    // The one buffer's events start after the 44-byte head and the 8-byte buffer head.
    std::vector<char> data(file.begin() + 52, file.end());
    midi::MIDIHDR h;
    h.lpData = data.data();
    h.dwBufferLength = h.dwBytesRecorded = static_cast<midi::DWORD>(data.size());
    ASSERT_EQ(midi::midiOutPrepareHeader(stream, &h, sizeof(h)), 0u);
    ASSERT_EQ(midi::midiStreamOut(stream, &h, sizeof(h)), 0u);
    ASSERT_EQ(midi::midiStreamRestart(stream), 0u);
    EXPECT_TRUE(WaitFor([] { return g_doneCount.load() == 1; }));
    EXPECT_TRUE(g_doneOnOtherThread);
    EXPECT_EQ(midi::midiOutUnprepareHeader(stream, &h, sizeof(h)), 0u);
    EXPECT_EQ(midi::midiStreamClose(stream), 0u);
}

namespace {

// Starts the sound player, and a looping song when asked, then ends the program as a window
// closed by the desktop does: without QuitGame, so the player and the song still hold the
// output while the statics, the device among them, are destroyed.
[[noreturn]] void PlayAndLeave(bool withMusic) {
    g_soundPlayer = std::make_unique<WaveSoundPlayer>();
    if (!g_soundPlayer->Init(nullptr, 0, 1)) std::_Exit(3);
    if (withMusic) {
        std::vector<assetgen::SongEvent> ev = {{0, assetgen::ShortMsg(0x90, 60, 100), {}},
                                               {480, assetgen::ShortMsg(0x80, 60), {}}};
        auto file = assetgen::WriteMids(ev, {});
        HMDS song = 0;
        if (MdsOpen(&song, file.data(), static_cast<uint32_t>(file.size()), MDS_F_MEMORY) !=
                MDS_SUCCESS ||
            MdsPlay(song, MDS_F_LOOP) != MDS_SUCCESS)
            std::_Exit(4);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::exit(0);
}

} // namespace

TEST_F(SdlAudio, LeavingWhileSoundPlaysExitsCleanly) {
    EXPECT_EXIT(PlayAndLeave(false), ::testing::ExitedWithCode(0), "");
    if (midi::FindSoundFont().empty()) return;
    EXPECT_EXIT(PlayAndLeave(true), ::testing::ExitedWithCode(0), "");
}
