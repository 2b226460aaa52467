// Sound effects through the archive: any file as the sound archive, one entry played as the
// front end plays it (sized, read, parsed, copied into a buffer), and the parse of that entry
// checked against what the player copies.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/audio_out.h"
#include "scratch_dir.h"
#include "toolkit/audio/sound.h"
#include "toolkit/graphics/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::audio::OfflineAudioDevice& device = platform::audio::UseOfflineAudio();
    (void)device;
    fuzz::ScratchDir dir("wav");
    if (!fuzz::WriteInput("MUSSND.RES", data, size)) return 0;
    const int32_t archive = OpenResourceFile("MUSSND.RES");
    if (archive == 0) return 0;
    {
        WaveSoundPlayer player;
        if (player.Init(nullptr, archive, 0)) player.Play("EFFECT.WAV", 0, 0, 0, 0, 0);
    }
    std::vector<uint8_t> entry;
    if (LoadResource("EFFECT.WAV", &entry, archive) == RES_OK) {
        WaveChunks chunks;
        if (ParseWaveImage(entry, chunks)) {
            // What the player copies must lie inside the entry.
            if (chunks.dataOffset + chunks.dataLength > entry.size()) __builtin_trap();
            volatile uint8_t sink = 0;
            for (size_t i = 0; i < chunks.dataLength; ++i)
                sink = sink + entry[chunks.dataOffset + i];
        }
    }
    CloseResourceFile(archive);
    return 0;
}
