// The generated sounds and songs: every name the client plays exists, parses and plays on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lib/assets.h"
#include "lib/assets_audio.h"
#include "platform/midi/midi.h"
#include "platform/sound/audio_out.h"
#include "toolkit/audio/music.h"
#include "toolkit/audio/sound.h"

using namespace assetgen;

// Builds the archive in memory and looks up each name there; the suffix picks the parser, so a
// .WAV must parse as a wave and the rest as MIDI songs.
TEST(GeneratedAudio, EveryPlayedNameIsInTheSoundArchive) {
    const std::set<std::string> played = {
        "THNDR.WAV",    "FOOTSTP1.WAV", "FOOTSTP2.WAV", "GATEALRT.WAV", "GATEDES3.WAV",
        "HIT1.WAV",     "HIT2.WAV",     "HIT3.WAV",     "SWISH1.WAV",   "SWISH2.WAV",
        "SWORD1.WAV",   "SWORD2.WAV",   "SWORD3.WAV",   "SWORD4.WAV",   "TELEPORT.WAV",
        "CHESTCRK.WAV", "CRKSHUT.WAV",  "EGROWL1.WAV",  "EGROWL2.WAV",  "GROWL.WAV",
        "GROWL1A.WAV",  "GROWL1B.WAV",  "UMG.WAV",      "MVDOPEN.MDS",  "BATTLE2.MDS",
        "EX69.MDS",     "INCID2C.MDS",  "INCID3.MDS",   "INCID4.MDS",   "MVD10B.MDS",
        "MVD11D.MDS",   "MVD2J.MDS",    "MVD3C.MDS",    "MVD4FMA.MDS",  "MVD5C.MDS",
        "MVD7FMA.MDS"};
    AssetSet set;
    BuildAllAssets(set);
    const ArchiveBuilder& archive = set.Archives().at("MUSSND.RES");
    for (const std::string& name : played) {
        ASSERT_TRUE(archive.Has(name)) << name;
        // The iterator is used without a check against end() because Has() has just passed for the
        // same name.
        auto it = std::find_if(archive.Entries().begin(), archive.Entries().end(),
                               [&](const ArchiveEntry& e) { return e.name == name; });
        if (name.ends_with(".WAV")) {
            WaveChunks chunks;
            ASSERT_TRUE(ParseWaveImage(it->data, chunks)) << name;
            EXPECT_GT(chunks.dataLength, 1000u) << name;
        } else {
            MdsHandle song;
            ASSERT_EQ(MdsParse(song, it->data), MDS_SUCCESS) << name;
            EXPECT_GT(song.bufferCount, 1u) << name; // looping crosses buffer boundaries
        }
    }
}

// Works out the note-on frames from the event list alone, then plays the written song offline and
// compares them with the frames the MIDI layer recorded.
TEST(GeneratedAudio, SongNotesStartWhereTheTempoMapPutsThem) {
    if (platform::midi::FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
    platform::audio::UseOfflineAudio();
    for (const char* name : {"MVDOPEN.MDS", "MVD7FMA.MDS", "BATTLE2.MDS"}) {
        SongLayout layout;
        auto events = GenerateSongEvents(name, &layout);
        // The tick differences below are unsigned, so the events must be in order. Being stable,
        // the sort also leaves the later of two tempo changes on one tick in force.
        std::stable_sort(events.begin(), events.end(),
                         [](const SongEvent& a, const SongEvent& b) { return a.tick < b.tick; });
        // Expected output frames of the note-ons from the song's own tempo changes.
        std::vector<double> expected;
        double frame = 0;
        // Microseconds per quarter note; 500000 is the MIDI default of 120 beats a minute.
        double tempo = 500000;
        uint32_t last = 0;
        int tempoChanges = 0;
        for (const SongEvent& e : events) {
            // The stretch since the last event runs at the tempo before this one: with a timeDiv
            // of 480, 480 ticks at 500000 make 0.5 seconds, half of kOutputRate in frames.
            frame +=
                (e.tick - last) * tempo * platform::audio::kOutputRate / (1e6 * layout.timeDiv);
            last = e.tick;
            // The top byte is the event type: 1 is a tempo in the low 24 bits, 0 a short message
            // with its status in the lowest byte.
            if ((e.event >> 24) == 1) {
                tempo = e.event & 0xFFFFFF;
                ++tempoChanges;
            }
            if ((e.event >> 24) == 0 && (e.event & 0xF0) == 0x90) expected.push_back(frame);
        }
        EXPECT_GE(tempoChanges, 2) << name;

        auto file = GenerateSong(name);
        HMDS h = 0;
        ASSERT_EQ(MdsOpen(&h, file.data(), static_cast<uint32_t>(file.size()), MDS_F_MEMORY),
                  MDS_SUCCESS);
        // Recording must be on before the song plays, or its first notes would be missed.
        platform::midi::RecordMessages(true);
        ASSERT_EQ(MdsPlay(h, 0), MDS_SUCCESS);
        auto pcm = platform::audio::RenderOffline(static_cast<size_t>(frame) + 4410);
        std::vector<uint64_t> got;
        for (const auto& m : platform::midi::TakeRecordedMessages())
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90) got.push_back(m.frame);
        platform::midi::RecordMessages(false);
        ASSERT_EQ(got.size(), expected.size()) << name;
        // Both sides are measured from their first note, so a constant delay at the start doesn't
        // count.
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(double(got[i] - got[0]), expected[i] - expected[0], 1.0) << name << i;
        EXPECT_GT(*std::max_element(pcm.begin(), pcm.end()), 1000) << name;
        EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
    }
}
