#include "lib/audio_writers.h"

#include <algorithm>
#include <cstring>

namespace assetgen {

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

namespace {

void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

uint32_t Padded(size_t n) { return static_cast<uint32_t>((n + 3) & ~size_t{3}); }

} // namespace

std::vector<uint8_t> WriteWav(std::span<const int16_t> samples, uint32_t rate, int bits) {
    const uint32_t bytesPerSample = bits == 16 ? 2 : 1;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * bytesPerSample);
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    PutLe32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    PutLe32(out, 16);
    PutLe16(out, 1);
    PutLe16(out, 1);
    PutLe32(out, rate);
    PutLe32(out, rate * bytesPerSample);
    PutLe16(out, static_cast<uint16_t>(bytesPerSample));
    PutLe16(out, static_cast<uint16_t>(bits));
    PutId(out, "data");
    PutLe32(out, dataBytes);
    for (int16_t s : samples) {
        if (bits == 16)
            PutLe16(out, static_cast<uint16_t>(s));
        else
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
    }
    if (dataBytes & 1) out.push_back(0);
    return out;
}

std::vector<uint8_t> WriteMids(std::span<const SongEvent> events, const SongLayout& layout) {
    std::vector<SongEvent> sorted(events.begin(), events.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SongEvent& a, const SongEvent& b) { return a.tick < b.tick; });

    struct Buffer {
        uint32_t startTick = 0;
        uint32_t streamBytes = 0; // as the stream holds it, with stream ids
        std::vector<uint8_t> stored;
    };
    std::vector<Buffer> buffers;
    uint32_t last = 0;
    for (const SongEvent& e : sorted) {
        const bool isLong = !e.longData.empty();
        const uint32_t params = isLong ? Padded(e.longData.size()) : 0;
        const uint32_t streamSize = 12 + params;
        if (buffers.empty() || buffers.back().streamBytes + streamSize > layout.maxBuffer) {
            buffers.emplace_back();
            buffers.back().startTick = e.tick;
        }
        Buffer& b = buffers.back();
        PutLe32(b.stored, e.tick - last);
        if (!layout.noStreamIds) PutLe32(b.stored, 0);
        uint32_t word = isLong ? (0x80u << 24) | static_cast<uint32_t>(e.longData.size()) : e.event;
        PutLe32(b.stored, word);
        if (isLong) {
            b.stored.insert(b.stored.end(), e.longData.begin(), e.longData.end());
            b.stored.resize(b.stored.size() + (params - e.longData.size()), 0);
        }
        b.streamBytes += streamSize;
        last = e.tick;
    }

    std::vector<uint8_t> data;
    PutLe32(data, static_cast<uint32_t>(buffers.size()));
    for (const Buffer& b : buffers) {
        PutLe32(data, b.startTick);
        PutLe32(data, static_cast<uint32_t>(b.stored.size()));
        data.insert(data.end(), b.stored.begin(), b.stored.end());
    }

    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    PutLe32(out, static_cast<uint32_t>(4 + 8 + 12 + 8 + data.size()));
    PutId(out, "MIDS");
    PutId(out, "fmt ");
    PutLe32(out, 12);
    PutLe32(out, layout.timeDiv);
    PutLe32(out, layout.maxBuffer);
    PutLe32(out, layout.noStreamIds ? 1 : 0);
    PutId(out, "data");
    PutLe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace assetgen
