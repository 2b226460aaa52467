#include <gtest/gtest.h>

#include <string>

#include "lib/audio_writers.h"
#include "toolkit/audio/sound.h"

using assetgen::PutId;
using assetgen::PutLe32;

namespace {

struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    int64_t declared = -1; // the size written in the chunk head; -1: the body's size
};

std::vector<uint8_t> Fmt(uint32_t size, uint16_t bits = 8) {
    std::vector<uint8_t> f = {
        1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, static_cast<uint8_t>(bits), 0, 0, 0};
    f.resize(size, 0);
    return f;
}

// A RIFF WAVE image of the given chunks; riffExtra is added to the honest RIFF size.
std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, int64_t riffExtra = 0) {
    std::vector<uint8_t> body;
    for (const Chunk& c : chunks) {
        PutId(body, c.id.c_str());
        PutLe32(body, static_cast<uint32_t>(c.declared >= 0 ? c.declared : c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1) body.push_back(0);
    }
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    PutLe32(out, static_cast<uint32_t>(4 + body.size() + riffExtra));
    PutId(out, "WAVE");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct WaveCase {
    const char* name;
    std::vector<uint8_t> image;
    bool ok;
    size_t dataOffset;
    uint32_t dataLength;
};

} // namespace

TEST(WaveParse, Table) {
    std::vector<uint8_t> samples(100, 128);
    std::vector<uint8_t> odd(7, 130);
    std::vector<WaveCase> cases = {
        {"plain", Riff({{"fmt ", Fmt(16)}, {"data", samples}}), true, 44, 100},
        {"14-byte fmt", Riff({{"fmt ", Fmt(14)}, {"data", samples}}), true, 42, 100},
        {"12-byte fmt", Riff({{"fmt ", Fmt(12)}, {"data", samples}}), false, 0, 0},
        {"no data chunk", Riff({{"fmt ", Fmt(16)}, {"LIST", samples}}), false, 0, 0},
        {"no fmt chunk", Riff({{"data", samples}}), false, 0, 0},
        // An odd-length chunk is padded to an even length before the next one.
        {"odd padding", Riff({{"fmt ", Fmt(16)}, {"junk", odd}, {"data", samples}}), true,
         44 + 8 + 8, 100},
        {"data before fmt", Riff({{"data", samples}, {"fmt ", Fmt(16)}}), true, 20, 100},
        // A data chunk that claims more than the image holds.
        {"chunk past the end", Riff({{"fmt ", Fmt(16)}, {"data", samples, 5000}}), false, 0, 0},
        // A RIFF size past the image: the walk stops at the image's end.
        {"riff size past the end", Riff({{"fmt ", Fmt(16)}, {"data", samples}}, 1000), true, 44,
         100},
        {"riff size past the end, no data", Riff({{"fmt ", Fmt(16)}}, 1000), false, 0, 0},
        // The RIFF size ends the walk before the data chunk.
        {"data beyond the riff", Riff({{"fmt ", Fmt(16)}, {"data", samples}}, -108), false, 0, 0},
        {"not riff", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0},
        {"short", {'R', 'I', 'F', 'F'}, false, 0, 0},
    };
    // A chunk head cut short by the end of the image.
    auto cut = Riff({{"fmt ", Fmt(16)}, {"data", samples}});
    cut.resize(44 - 4);
    cases.push_back({"chunk head cut short", cut, false, 0, 0});

    for (const WaveCase& c : cases) {
        WaveChunks chunks;
        EXPECT_EQ(ParseWaveImage(c.image, chunks), c.ok) << c.name;
        if (c.ok && ParseWaveImage(c.image, chunks)) {
            EXPECT_EQ(chunks.dataOffset, c.dataOffset) << c.name;
            EXPECT_EQ(chunks.dataLength, c.dataLength) << c.name;
            EXPECT_EQ(chunks.format.nSamplesPerSec, 22050u) << c.name;
        }
    }
}

TEST(WaveParse, ShortFormatLeavesTheMissingFieldsZero) {
    auto image = Riff({{"fmt ", Fmt(14, 16)}, {"data", std::vector<uint8_t>(8)}});
    WaveChunks chunks;
    ASSERT_TRUE(ParseWaveImage(image, chunks));
    EXPECT_EQ(chunks.format.wBitsPerSample, 0);
    EXPECT_EQ(chunks.format.nChannels, 1);
}

TEST(WaveParse, WrittenSoundsParse) {
    std::vector<int16_t> s(301, 1000);
    for (int bits : {8, 16}) {
        auto image = assetgen::WriteWav(s, 11025, bits);
        WaveChunks chunks;
        ASSERT_TRUE(ParseWaveImage(image, chunks)) << bits;
        EXPECT_EQ(chunks.dataLength, 301u * bits / 8);
        EXPECT_EQ(chunks.format.wBitsPerSample, bits);
        EXPECT_LE(chunks.dataOffset + chunks.dataLength, image.size());
    }
}
