// The RIFF WAVE parser over arbitrary archive entries.
#include <cstddef>
#include <cstdint>
#include <span>

#include "toolkit/audio/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> image(data, size);
    WaveChunks chunks;
    if (ParseWaveImage(image, chunks)) {
        // What the player copies must lie inside the entry.
        if (chunks.dataOffset + chunks.dataLength > size) __builtin_trap();
        volatile uint8_t sink = 0;
        for (size_t i = 0; i < chunks.dataLength; ++i) sink = sink + data[chunks.dataOffset + i];
    }
    return 0;
}
