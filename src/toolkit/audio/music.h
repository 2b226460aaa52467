#pragma once
// Music: MIDI-stream songs (RIFF "MIDS" entries) parsed once into ready stream buffers, all
// queued at once; a looping song queues each buffer again as soon as the stream hands it back.
// One song plays at a time.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/midi/midi.h"

// Song handles are numbers checked against a table, so a stale one is refused without touching
// the song it once named. 0 is never a valid handle.
using HMDS = uint32_t;

// Song-level results.
constexpr int MDS_SUCCESS = 0;
constexpr int MDS_ERR_NOMEM = 1;
constexpr int MDS_ERR_OPEN = 2;
constexpr int MDS_ERR_BADFILE = 3;
constexpr int MDS_ERR_BADFLAGS = 4;
constexpr int MDS_ERR_MIDI = 5;
constexpr int MDS_ERR_BADHANDLE = 6;
constexpr int MDS_ERR_BADSTATE = 7;

// MdsOpen's source: a file name, or a song image in memory.
constexpr uint32_t MDS_F_FILENAME = 1;
constexpr uint32_t MDS_F_MEMORY = 2;
// MdsPlay's flags.
constexpr uint32_t MDS_F_LOOP = 1;
// The song file's flags: events stored without a stream id.
constexpr uint32_t MDS_F_NOSTREAMID = 1;

// The song's state bits, shared with the stream callback.
constexpr uint32_t MDS_STATE_STOPPING = 1;
constexpr uint32_t MDS_STATE_LOOPING = 2;
constexpr uint32_t MDS_STATE_PAUSED = 4;

// Limits on what a song may ask for: the stream's own limit on one buffer, and a bound on the
// whole buffer block.
constexpr uint32_t kMdsMaxBufferSize = 65536;
constexpr uint64_t kMdsMaxBlockBytes = 16u << 20;

struct MdsHandle {
    std::array<char, 4> magic{};
    uint32_t timeDiv = 0;
    uint32_t maxBuffer = 0;
    uint32_t flags = 0;
    // The buffer block: one stream header per buffer, each over maxBuffer bytes of data.
    std::vector<platform::midi::MIDIHDR> headers;
    std::vector<char> data;
    platform::midi::HMIDISTRM stream = nullptr;
    std::atomic<uint32_t> state{0};
    uint32_t bufferCount = 0;
    // Buffers handed to the stream and not yet given back.
    std::atomic<int32_t> queued{0};
};

int MdsOpen(HMDS* handle, const void* source, uint32_t size, uint32_t openFlags);
int MdsParse(MdsHandle& song, std::span<const uint8_t> image);
// Inserts a zero stream id after the delta time of every event of one stored buffer. False
// when an event runs past the input or the result does not fit the output.
bool MdsExpandEvents(std::span<const uint8_t> in, std::span<char> out, uint32_t& outLength);
int MdsPlay(HMDS handle, uint32_t playFlags);
int MdsPause(HMDS handle);
int MdsStop(HMDS handle);
int MdsClose(HMDS handle);
void MdsStreamCallback(platform::midi::HMIDIOUT stream, platform::midi::UINT message,
                       platform::midi::DWORD_PTR instance, platform::midi::DWORD_PTR param1,
                       platform::midi::DWORD_PTR param2);
// The song behind a handle, or null.
MdsHandle* MdsLookup(HMDS handle);

// The current song.
struct MusicPlayer {
    HMDS handle = 0;
    int32_t playing = 0;
    int32_t loop = 0;
};
extern std::unique_ptr<MusicPlayer> g_musicPlayer;
// Whether the next song loops; set by the callers.
extern uint8_t g_musicLoop;

bool PlayMusicEntry(const char* name, bool loop, int32_t archive);
void StopMusic();
void SendMidiGmReset();
