// RIFF WAVE images: finding the format and the sample data.

#include <algorithm>
#include <cstring>

#include "toolkit/audio/sound.h"

namespace {

// Finds the format and samples of a RIFF WAVE image without copying the samples. ParseWaveImage
// walks the chunks in order, hands the format chunk to ReadFormat and records the data chunk as an
// offset and length. These little-endian readers check no bounds, so their callers do that first.
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The fields of a wave format description that the chunk holds; the rest stay zero.
platform::dsound::WAVEFORMATEX ReadFormat(std::span<const uint8_t> chunk) {
    // A 16-byte chunk leaves cbSize zero; a 14-byte one leaves wBitsPerSample zero as well.
    std::array<uint8_t, 18> raw{};
    std::copy_n(chunk.begin(), std::min(chunk.size(), raw.size()), raw.begin());
    platform::dsound::WAVEFORMATEX f;
    f.wFormatTag = Le16(&raw[0]);
    f.nChannels = Le16(&raw[2]);
    f.nSamplesPerSec = Le32(&raw[4]);
    f.nAvgBytesPerSec = Le32(&raw[8]);
    f.nBlockAlign = Le16(&raw[12]);
    f.wBitsPerSample = Le16(&raw[14]);
    f.cbSize = Le16(&raw[16]);
    return f;
}

} // namespace

// On failure chunks may already be partly filled, so use it only when the result is true.
bool ParseWaveImage(std::span<const uint8_t> image, WaveChunks& chunks) {
    if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 ||
        std::memcmp(image.data() + 8, "WAVE", 4) != 0)
        return false;
    // The walk ends at the RIFF form's end, but never beyond the image.
    const uint64_t end = std::min<uint64_t>(8 + uint64_t{Le32(image.data() + 4)}, image.size());
    bool haveFormat = false;
    bool haveData = false;
    uint64_t at = 12;
    while (at < end) {
        if (image.size() - at < 8) return false;
        const uint8_t* head = image.data() + at;
        const uint64_t size = Le32(head + 4);
        if (size > image.size() - at - 8) return false;
        std::span<const uint8_t> body = image.subspan(at + 8, size);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 14) return false;
            // The first format chunk wins, and so does the first data chunk.
            if (!haveFormat) chunks.format = ReadFormat(body);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0 && !haveData) {
            chunks.dataOffset = at + 8;
            chunks.dataLength = static_cast<uint32_t>(size);
            haveData = true;
        }
        if (haveFormat && haveData) return true;
        // Chunks start on even offsets: a 5-byte body advances 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}
