/*
 * Checks how MIDS song files are parsed and how song handles are opened and closed. Images come
 * from WriteMids or, for layouts it doesn't produce, are put together word by word with Hand and
 * Words. The table test damages one field of a good image at a time and expects a given error
 * code. The tests after it look at the stream buffers that parsing leaves behind, then at MdsOpen
 * with its two sources and at what becomes of a handle after its song is closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "lib/audio_writers.h"
#include "toolkit/audio/music.h"

using namespace assetgen;

namespace {

// Overwrites four bytes in little-endian order; the vector must already reach at + 4.
void Set32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives 1 + 2 * count events, already in tick order: a tempo, then notes 240 ticks apart that each
// end after 200, so no two overlap.
std::vector<SongEvent> Notes(int count) {
    std::vector<SongEvent> ev;
    ev.push_back({0, TempoEvent(400000), {}});
    for (int i = 0; i < count; ++i) {
        ev.push_back({static_cast<uint32_t>(i * 240), ShortMsg(0x90, 60 + i % 12, 100), {}});
        ev.push_back({static_cast<uint32_t>(i * 240 + 200), ShortMsg(0x80, 60 + i % 12), {}});
    }
    return ev;
}

// A song file by hand: fmt chunk of fmtSize, an optional chunk between fmt and data, then the
// buffers given as raw event bytes.
std::vector<uint8_t> Hand(uint32_t maxBuffer, uint32_t flags,
                          const std::vector<std::vector<uint8_t>>& buffers,
                          bool chunkBetween = false) {
    std::vector<uint8_t> data;
    PutLe32(data, static_cast<uint32_t>(buffers.size()));
    for (const auto& b : buffers) {
        // Each buffer has an 8-byte head: its start tick, 0 here, and its length in bytes.
        PutLe32(data, 0);
        PutLe32(data, static_cast<uint32_t>(b.size()));
        data.insert(data.end(), b.begin(), b.end());
    }
    std::vector<uint8_t> f;
    PutId(f, "RIFF");
    // A placeholder, filled in by Set32 once the length is known.
    PutLe32(f, 0);
    PutId(f, "MIDS");
    PutId(f, "fmt ");
    PutLe32(f, 12);
    PutLe32(f, 96);
    PutLe32(f, maxBuffer);
    PutLe32(f, flags);
    if (chunkBetween) {
        PutId(f, "LIST");
        PutLe32(f, 4);
        PutLe32(f, 0);
    }
    PutId(f, "data");
    PutLe32(f, static_cast<uint32_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    // The RIFF size leaves out the 8 bytes of the RIFF id and of the size itself.
    Set32(f, 4, static_cast<uint32_t>(f.size() - 8));
    return f;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) PutLe32(out, w);
    return out;
}

// Without out the song is parsed into a local that dies on return, so only the code can be
// checked.
int Parse(const std::vector<uint8_t>& file, MdsHandle* out = nullptr) {
    MdsHandle local;
    MdsHandle& song = out ? *out : local;
    return MdsParse(song, file);
}

} // namespace

TEST(MdsParse, Table) {
    // Its 41 events of 12 bytes fill two buffers, the first with 252 of the 256 bytes allowed.
    const auto base = WriteMids(Notes(20), {480, 256, false});
    // Offsets in a file with a 12-byte fmt chunk.
    constexpr size_t kFmtSize = 16, kMax = 24, kDataSize = 36, kCount = 40, kFirstBytes = 48;
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        int code;
    };
    const uint32_t noteOn = ShortMsg(0x90, 60, 100);
    std::vector<Case> cases = {
        {"written song", [&] { return base; }, MDS_SUCCESS},
        {"written song without stream ids",
         [&] {
             return WriteMids(Notes(20), {480, 256, true});
         },
         MDS_SUCCESS},
        {"chunk between fmt and data",
         [&] {
             return Hand(64, 0, {Words({0, 0, noteOn})}, true);
         },
         MDS_ERR_BADFILE},
        {"not MIDS",
         [&] {
             auto f = base;
             f[8] = 'X';
             return f;
         },
         MDS_ERR_BADFILE},
        {"not RIFF",
         [&] {
             auto f = base;
             f[0] = 'X';
             return f;
         },
         MDS_ERR_BADFILE},
        {"riff size past the file",
         [&] {
             auto f = base;
             // The honest value is the file size less 8, so this one claims 8 bytes too many.
             Set32(f, 4, static_cast<uint32_t>(f.size()));
             return f;
         },
         MDS_ERR_BADFILE},
        {"fmt under 12",
         [&] {
             auto f = base;
             Set32(f, kFmtSize, 8);
             return f;
         },
         MDS_ERR_BADFILE},
        {"fmt past the file",
         [&] {
             auto f = base;
             // The chunk body starts at offset 20, and 20 + 0xFFFFFFF0 wraps round to 4 in 32
             // bits, so a plain 32-bit end check would accept it.
             Set32(f, kFmtSize, 0xFFFFFFF0u);
             return f;
         },
         MDS_ERR_BADFILE},
        {"data size under 4",
         [&] {
             auto f = base;
             // Three bytes can't hold even the buffer count.
             Set32(f, kDataSize, 3);
             return f;
         },
         MDS_ERR_BADFILE},
        {"data size past the file",
         [&] {
             auto f = base;
             Set32(f, kDataSize, 1u << 30);
             return f;
         },
         MDS_ERR_BADFILE},
        {"buffer count beyond the data",
         [&] {
             auto f = base;
             // With 8 bytes of head to a buffer, this count needs 0x100000000 bytes, which is 0 in
             // 32 bits.
             Set32(f, kCount, 0x20000000u);
             return f;
         },
         MDS_ERR_BADFILE},
        {"buffer over the maximum size",
         [&] {
             auto f = base;
             // The first buffer holds 252 bytes, now more than the stated maximum.
             Set32(f, kMax, 200);
             return f;
         },
         MDS_ERR_BADFILE},
        {"maximum size over the stream's limit",
         [&] {
             auto f = base;
             Set32(f, kMax, kMdsMaxBufferSize + 1);
             return f;
         },
         MDS_ERR_BADFILE},
        {"buffer past the file",
         [&] {
             auto f = base;
             Set32(f, kFirstBytes, 0x7FFFFFF0u);
             return f;
         },
         MDS_ERR_BADFILE},
        {"file cut inside a buffer",
         [&] {
             auto f = base;
             // The sizes in the heads stay as they were and so reach past the shortened file.
             f.resize(f.size() - 20);
             return f;
         },
         MDS_ERR_BADFILE},
        {"long event past its buffer",
         [&] {
             // The high bit marks a long event and the low bits give its parameter length: 40
             // bytes claimed, 4 present.
             return Hand(64, 0, {Words({0, 0, 0x80000000u | 40, 0xF07E7F09})});
         },
         MDS_ERR_BADFILE},
        {"event cut short",
         [&] {
             // A time and a stream id with no event word: 8 bytes of the 12 an event takes.
             return Hand(64, 0, {Words({0, 0})});
         },
         MDS_ERR_BADFILE},
        {"stored buffer not a multiple of 4",
         [&] {
             auto b = Words({0, noteOn});
             b.push_back(0);
             return Hand(64, 1, {b});
         },
         MDS_ERR_BADFILE},
        {"expanded buffer over the maximum size",
         [&] {
             // Flag 1 means the events are stored without stream ids. The 8 stored bytes fit the
             // maximum of 8, but the inserted id makes them 12.
             return Hand(8, 1, {Words({0, noteOn})});
         },
         MDS_ERR_BADFILE},
        {"stored long event past its buffer",
         [&] {
             // Nine parameter bytes are claimed and only two words, 8 bytes, follow.
             return Hand(64, 1, {Words({0, 0x80000000u | 9, 0, 0})});
         },
         MDS_ERR_BADFILE},
        // Each buffer is given its own maximum-size block: many buffers at the largest size
        // ask for more than the block may take.
        {"block too large",
         [&] { return Hand(kMdsMaxBufferSize, 0, std::vector<std::vector<uint8_t>>(300)); },
         MDS_ERR_NOMEM},
        {"empty buffers", [&] { return Hand(64, 0, std::vector<std::vector<uint8_t>>(3)); },
         MDS_SUCCESS},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.make()), c.code) << c.name;
}

TEST(MdsParse, BuffersHoldTheEventsAndTheHeaders) {
    MdsHandle song;
    ASSERT_EQ(Parse(WriteMids(Notes(20), {480, 256, false}), &song), MDS_SUCCESS);
    EXPECT_EQ(song.timeDiv, 480u);
    EXPECT_EQ(song.maxBuffer, 256u);
    // 41 events of 12 bytes, 21 to a buffer.
    ASSERT_EQ(song.bufferCount, 2u);
    EXPECT_EQ(song.headers[0].dwBytesRecorded, 21u * 12);
    EXPECT_EQ(song.headers[1].dwBytesRecorded, 20u * 12);
    // Buffers lie a whole maximum size apart, so the second starts at 256 and not at 252, where
    // the first one's events end.
    EXPECT_EQ(song.headers[1].lpData, song.data.data() + 256);
    EXPECT_EQ(song.headers[0].dwBufferLength, 256u);
    // The headers hold the address of the song itself, so a parsed MdsHandle can't be moved
    // without leaving them stale.
    EXPECT_EQ(song.headers[0].dwUser, reinterpret_cast<uintptr_t>(&song));
}

TEST(MdsParse, StoredEventsGetAZeroStreamId) {
    const uint32_t noteOn = ShortMsg(0x90, 60, 100);
    MdsHandle song;
    ASSERT_EQ(Parse(Hand(64, 1, {Words({7, noteOn})}), &song), MDS_SUCCESS);
    ASSERT_EQ(song.headers[0].dwBytesRecorded, 12u);
    std::vector<uint8_t> got(song.data.begin(), song.data.begin() + 12);
    // The id goes between the time and the event word; the time of 7 is kept.
    EXPECT_EQ(got, Words({7, 0, noteOn}));

    // A long event keeps its padded parameters after the inserted id.
    MdsHandle withLong;
    ASSERT_EQ(Parse(Hand(64, 1, {Words({0, 0x80000000u | 6, 0x097F7EF0, 0x0000F701})}), &withLong),
              MDS_SUCCESS);
    // Time, id and event word take 12 bytes, and the 6 parameter bytes are padded to 8.
    EXPECT_EQ(withLong.headers[0].dwBytesRecorded, 20u);
}

TEST(MdsOpen, FormsAndHandles) {
    const auto file = WriteMids(Notes(4), {});
    HMDS h = 0;
    EXPECT_EQ(MdsOpen(&h, file.data(), static_cast<uint32_t>(file.size()), 0), MDS_ERR_BADFLAGS);
    EXPECT_EQ(MdsOpen(&h, file.data(), static_cast<uint32_t>(file.size()), 3), MDS_ERR_BADFLAGS);
    EXPECT_EQ(MdsOpen(&h, "/nonexistent/song.mds", 0, MDS_F_FILENAME), MDS_ERR_OPEN);

    // The process id keeps test runs at the same time from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("mds_open_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    ASSERT_EQ(MdsOpen(&h, path.c_str(), 0, MDS_F_FILENAME), MDS_SUCCESS);
    // The handle must go on working without the file, since the song was read in by MdsOpen.
    std::filesystem::remove(path);
    EXPECT_NE(MdsLookup(h), nullptr);
    EXPECT_EQ(MdsClose(h), MDS_SUCCESS);
    // A closed handle is refused, also once its slot holds another song.
    EXPECT_EQ(MdsClose(h), MDS_ERR_BADHANDLE);
    HMDS next = 0;
    ASSERT_EQ(MdsOpen(&next, file.data(), static_cast<uint32_t>(file.size()), MDS_F_MEMORY),
              MDS_SUCCESS);
    EXPECT_NE(next, h);
    // The four calls run while the list is built, before the loop body, and none of them may touch
    // the song that next refers to.
    for (auto call : {MdsPlay(h, 0), MdsPause(h), MdsStop(h), MdsClose(h)})
        EXPECT_EQ(call, MDS_ERR_BADHANDLE);
    EXPECT_EQ(MdsPlay(0, 0), MDS_ERR_BADHANDLE);
    EXPECT_EQ(MdsClose(next), MDS_SUCCESS);
    // A failed parse leaves no handle.
    EXPECT_EQ(MdsOpen(&h, file.data(), 16, MDS_F_MEMORY), MDS_ERR_BADFILE);
    // h still held the closed handle, so 0 here shows that the failed open cleared it.
    EXPECT_EQ(h, 0u);
}
