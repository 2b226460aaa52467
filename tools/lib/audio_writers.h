#pragma once
// Writers of the two audio formats the client reads: RIFF WAVE sounds and RIFF "MIDS" songs.

#include <cstdint>
#include <span>
#include <vector>

namespace assetgen {

// A mono PCM WAVE file; 8-bit samples are stored unsigned, 16-bit signed.
std::vector<uint8_t> WriteWav(std::span<const int16_t> samples, uint32_t rate, int bits);

// One timed event of a song: a stream event word (a short MIDI message, a tempo change, a
// no-op) at an absolute tick, or a long message when longData is set.
struct SongEvent {
    uint32_t tick = 0;
    uint32_t event = 0;
    std::vector<uint8_t> longData;
};

constexpr uint32_t ShortMsg(uint8_t status, uint8_t d1, uint8_t d2 = 0) {
    return status | (d1 << 8) | (d2 << 16);
}
constexpr uint32_t TempoEvent(uint32_t microsPerQuarter) {
    return (1u << 24) | (microsPerQuarter & 0xFFFFFF);
}
constexpr uint32_t NopEvent() { return 2u << 24; }

struct SongLayout {
    uint32_t timeDiv = 480;
    uint32_t maxBuffer = 4096;
    // Store events without stream ids (the reader inserts them).
    bool noStreamIds = false;
};

// Packs the events (sorted by tick, stably) into buffers of at most maxBuffer bytes each, as
// the stream will hold them.
std::vector<uint8_t> WriteMids(std::span<const SongEvent> events, const SongLayout& layout);

// The raw building blocks, for tests that need malformed files.
void PutLe32(std::vector<uint8_t>& out, uint32_t v);
void PutId(std::vector<uint8_t>& out, const char* id);

} // namespace assetgen
