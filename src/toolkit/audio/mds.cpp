// MIDI-stream songs: the parser and the song-level calls over the MIDI stream layer.

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "toolkit/audio/music.h"

using namespace platform::midi;

namespace {

// Turns a RIFF MIDS image into stream buffers that are ready to queue, and plays them through the
// MIDI stream calls. MdsOpen parses into a new song and puts it in a table slot; the later calls
// find it again through MdsLookup. MdsPlay opens the stream, queues the buffers and restarts it,
// after which MdsStreamCallback either queues a returned buffer again or counts it out. The song's
// atomic state bits are how the control calls steer that callback. MdsStop keeps the parsed
// buffers, so a song can be played again until MdsClose frees it.
constexpr std::array<char, 4> kLiveMagic = {'M', 'D', 'S', 'I'};
constexpr std::array<char, 4> kDeadMagic = {'d', 'a', 't', 'a'};

// The song table: a handle is (generation << 8) | (slot + 1).
constexpr size_t kMaxSongs = 16;
// The generation stays in the slot after its song is gone, so the next song opened there gets a
// different handle. Slot index 3 at generation 5 gives 0x504.
struct SongSlot {
    std::unique_ptr<MdsHandle> song;
    uint32_t generation = 0;
};
std::array<SongSlot, kMaxSongs> g_songs;

// There is no bounds check here: the caller must know that four bytes exist at the offset. The top
// byte is widened to unsigned first, because shifting a promoted int by 24 could reach its sign
// bit.
uint32_t Le32(std::span<const uint8_t> b, uint64_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool IdAt(std::span<const uint8_t> b, uint64_t at, const char* id) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, id, 4) == 0;
}

// Long event parameters are stored in whole 32-bit words: 5 bytes take up 8, and 8 stay 8.
uint64_t Padded(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// Every event of a buffer in stream form lies inside it.
bool EventsInside(std::span<const uint8_t> events) {
    uint64_t at = 0;
    while (at < events.size()) {
        // An event starts with three words: delta time, stream id and event code. Testing what is
        // left, rather than adding to the offset, also keeps the subtraction two lines below from
        // wrapping.
        if (events.size() - at < 12) return false;
        uint32_t event = Le32(events, at + 8);
        // Only long events carry extra bytes, and their event word holds the unpadded length. A
        // short event is just its 12-byte head.
        uint64_t params = (event & MEVT_F_LONG) ? Padded(MEVT_EVENTPARM(event)) : 0;
        if (params > events.size() - at - 12) return false;
        at += 12 + params;
    }
    return true;
}

int Midi(MMRESULT r) { return r == MMSYSERR_NOERROR ? MDS_SUCCESS : MDS_ERR_MIDI; }

} // namespace

MdsHandle* MdsLookup(HMDS handle) {
    // The low byte is the slot number plus one, so a zero there can't name a slot. 0x504 gives
    // index 3, and its upper bits must equal that slot's generation of 5.
    size_t slot = (handle & 0xFF);
    if (slot == 0 || slot > kMaxSongs) return nullptr;
    SongSlot& s = g_songs[slot - 1];
    if (!s.song || s.generation != (handle >> 8) || s.song->magic != kLiveMagic) return nullptr;
    return s.song.get();
}

// A stored event has an 8-byte head and grows by 4 bytes, so two short events turn 16 bytes into
// 24. On failure the output may be partly written and outLength is left unchanged.
bool MdsExpandEvents(std::span<const uint8_t> in, std::span<char> out, uint32_t& outLength) {
    uint64_t from = 0;
    uint64_t to = 0;
    while (from < in.size()) {
        if (in.size() - from < 8) return false;
        uint32_t event = Le32(in, from + 4);
        uint64_t params = (event & MEVT_F_LONG) ? Padded(MEVT_EVENTPARM(event)) : 0;
        if (params > in.size() - from - 8) return false;
        if (to > out.size() || 12 + params > out.size() - to) return false;
        std::memcpy(out.data() + to, in.data() + from, 4);
        std::memset(out.data() + to + 4, 0, 4);
        // One copy takes the event word together with its padded parameters, which follow it
        // directly in both forms.
        std::memcpy(out.data() + to + 8, in.data() + from + 4, 4 + params);
        from += 8 + params;
        to += 12 + params;
    }
    outLength = static_cast<uint32_t>(to);
    return true;
}

// Fills the song in place. Header fields may already be set when a later check fails, so a song
// whose parse failed must be dropped, as MdsOpen does.
int MdsParse(MdsHandle& song, std::span<const uint8_t> image) {
    const uint64_t size = image.size();
    if (size < 32 || !IdAt(image, 0, "RIFF")) return MDS_ERR_BADFILE;
    if (Le32(image, 4) > size - 8) return MDS_ERR_BADFILE;
    if (!IdAt(image, 8, "MIDS") || !IdAt(image, 12, "fmt ")) return MDS_ERR_BADFILE;
    // Later offsets are counted from this size, so a longer fmt chunk is accepted and its extra
    // bytes are skipped. With the minimum of 12, the data id is at 32, its size at 36, the buffer
    // count at 40 and the first buffer at 44.
    const uint64_t fmtSize = Le32(image, 16);
    // The fmt chunk, then the data chunk's id, size and buffer count must all be in the file.
    if (fmtSize < 12 || fmtSize > size - 12 || 32 + fmtSize > size) return MDS_ERR_BADFILE;
    song.timeDiv = Le32(image, 20);
    song.maxBuffer = Le32(image, 24);
    song.flags = Le32(image, 28);
    if (!IdAt(image, 20 + fmtSize, "data")) return MDS_ERR_BADFILE;
    const uint64_t dataSize = Le32(image, 24 + fmtSize);
    if (dataSize < 4 || dataSize > size - (28 + fmtSize)) return MDS_ERR_BADFILE;
    const uint64_t count = Le32(image, 28 + fmtSize);
    const uint64_t maxBuffer = song.maxBuffer;
    if (maxBuffer > kMdsMaxBufferSize) return MDS_ERR_BADFILE;
    // Each buffer takes at least its 8-byte head in the data chunk.
    if (count > (dataSize - 4) / 8) return MDS_ERR_BADFILE;
    // The earlier limits on count and maxBuffer keep this 64-bit product from overflowing, and it
    // is tested before anything is allocated.
    if (count * (sizeof(MIDIHDR) + maxBuffer) > kMdsMaxBlockBytes) return MDS_ERR_NOMEM;

    try {
        song.headers.assign(count, MIDIHDR{});
        // Both vectors get their final size here. The headers will point into this block, so
        // resizing it later would leave them dangling.
        song.data.assign(count * maxBuffer, 0);
    } catch (const std::bad_alloc&) {
        song.headers.clear();
        song.data.clear();
        return MDS_ERR_NOMEM;
    }
    const bool expand = (song.flags & MDS_F_NOSTREAMID) != 0;
    uint64_t at = 32 + fmtSize;
    for (uint64_t i = 0; i < count; ++i) {
        bool ok = at + 8 <= size;
        uint64_t bytes = ok ? Le32(image, at + 4) : 0;
        // The order matters: the size test subtracts at + 8, which is only valid once the 8-byte
        // head is known to fit.
        ok = ok && bytes <= maxBuffer && bytes <= size - at - 8;
        std::span<const uint8_t> events = ok ? image.subspan(at + 8, bytes) : image.first(0);
        std::span<char> out(song.data.data() + i * maxBuffer, maxBuffer);
        uint32_t recorded = 0;
        if (ok && expand) {
            ok = bytes % 4 == 0 && MdsExpandEvents(events, out, recorded);
        } else if (ok) {
            ok = EventsInside(events);
            // An empty buffer is valid and is recorded with length 0; the copy is skipped for it.
            if (ok && bytes > 0) std::memcpy(out.data(), events.data(), bytes);
            recorded = static_cast<uint32_t>(bytes);
        }
        if (!ok) {
            song.headers.clear();
            song.data.clear();
            return MDS_ERR_BADFILE;
        }
        MIDIHDR& h = song.headers[i];
        h.lpData = out.data();
        h.dwBufferLength = song.maxBuffer;
        h.dwBytesRecorded = recorded;
        // The callback finds its song through this pointer, so the MdsHandle must stay at one
        // address. MdsOpen moves only the unique_ptr, not the object.
        h.dwUser = reinterpret_cast<DWORD_PTR>(&song);
        h.dwFlags = 0;
        at += 8 + bytes;
    }
    song.bufferCount = static_cast<uint32_t>(count);
    return MDS_SUCCESS;
}

int MdsOpen(HMDS* handle, const void* source, uint32_t size, uint32_t openFlags) {
    if (!handle || !source) return MDS_ERR_BADFLAGS;
    *handle = 0;
    // Exactly one source form must be given; neither or both is refused. For a file name, size is
    // not used.
    const uint32_t form = openFlags & (MDS_F_FILENAME | MDS_F_MEMORY);
    if (form != MDS_F_FILENAME && form != MDS_F_MEMORY) return MDS_ERR_BADFLAGS;

    std::vector<uint8_t> file;
    std::span<const uint8_t> image(static_cast<const uint8_t*>(source), size);
    if (form == MDS_F_FILENAME) {
        std::ifstream in(static_cast<const char*>(source), std::ios::binary);
        if (!in) return MDS_ERR_OPEN;
        file.assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad()) return MDS_ERR_OPEN;
        // The span now views the local vector, which has to live until the parse has copied the
        // events out.
        image = file;
    }

    size_t slot = 0;
    while (slot < kMaxSongs && g_songs[slot].song) ++slot;
    if (slot == kMaxSongs) return MDS_ERR_NOMEM;
    auto song = std::make_unique<MdsHandle>();
    song->magic = kLiveMagic;
    // The song enters the table only after a successful parse, so a failure uses up neither a slot
    // nor a generation.
    int result = MdsParse(*song, image);
    if (result != MDS_SUCCESS) return result;
    SongSlot& s = g_songs[slot];
    // Generations use the 24 bits above the slot byte. After 0xFFFFFF the count wraps to 0 and is
    // moved on to 1.
    s.generation = (s.generation + 1) & 0xFFFFFF;
    if (s.generation == 0) s.generation = 1;
    s.song = std::move(song);
    *handle = (s.generation << 8) | static_cast<uint32_t>(slot + 1);
    return MDS_SUCCESS;
}

int MdsPlay(HMDS handle, uint32_t playFlags) {
    MdsHandle* song = MdsLookup(handle);
    if (!song) return MDS_ERR_BADHANDLE;
    // The stream stays open after the last buffer has played, so a finished song also lands here
    // until MdsStop is called. A paused song passes and skips the queueing below.
    if (song->stream && !(song->state & MDS_STATE_PAUSED)) return MDS_ERR_BADSTATE;
    if (!song->stream) {
        UINT device = MIDI_MAPPER;
        if (midiStreamOpen(&song->stream, &device, 1, MdsStreamCallback,
                           reinterpret_cast<DWORD_PTR>(song), CALLBACK_FUNCTION) != 0) {
            song->stream = nullptr;
            return MDS_ERR_MIDI;
        }
        MIDIPROPTIMEDIV division;
        division.dwTimeDiv = song->timeDiv;
        int r = Midi(midiStreamProperty(song->stream, &division, MIDIPROP_SET | MIDIPROP_TIMEDIV));
        // A newly opened stream is paused, so the time division and all buffers are in place
        // before the first note sounds.
        for (MIDIHDR& h : song->headers) {
            if (r != MDS_SUCCESS) break;
            r = Midi(midiOutPrepareHeader(song->stream, &h, sizeof(MIDIHDR)));
            if (r == MDS_SUCCESS) r = Midi(midiStreamOut(song->stream, &h, sizeof(MIDIHDR)));
            if (r == MDS_SUCCESS) ++song->queued;
        }
        if (r != MDS_SUCCESS) {
            MdsStop(handle);
            return r;
        }
    }
    // The loop choice is taken anew on a resume too: resuming without MDS_F_LOOP ends the looping.
    if (playFlags & MDS_F_LOOP)
        song->state |= MDS_STATE_LOOPING;
    else
        song->state &= ~MDS_STATE_LOOPING;
    song->state &= ~MDS_STATE_PAUSED;
    if (midiStreamRestart(song->stream) != MMSYSERR_NOERROR) {
        MdsStop(handle);
        return MDS_ERR_MIDI;
    }
    return MDS_SUCCESS;
}

int MdsPause(HMDS handle) {
    MdsHandle* song = MdsLookup(handle);
    if (!song) return MDS_ERR_BADHANDLE;
    if (!song->stream) return MDS_ERR_BADSTATE;
    if (song->state & MDS_STATE_PAUSED) return MDS_SUCCESS;
    if (midiStreamPause(song->stream) != MMSYSERR_NOERROR) return MDS_ERR_MIDI;
    // Set only after the stream has really paused, since MdsPlay relies on this bit to tell a
    // resume from a second start.
    song->state |= MDS_STATE_PAUSED;
    return MDS_SUCCESS;
}

int MdsStop(HMDS handle) {
    MdsHandle* song = MdsLookup(handle);
    if (!song) return MDS_ERR_BADHANDLE;
    if (!song->stream) return MDS_ERR_BADSTATE;
    // Set before the stop, so the buffers the stop hands back are not queued again.
    song->state |= MDS_STATE_STOPPING;
    // The stream layer hands every queued buffer back before midiStreamStop returns.
    if (midiStreamStop(song->stream) != MMSYSERR_NOERROR) {
        // The stream is still open and may still be playing, so clearing the bit lets a looping
        // song go on queueing its buffers.
        song->state &= ~MDS_STATE_STOPPING;
        return MDS_ERR_MIDI;
    }
    // A header can be unprepared only once the stream has given it back, and that needs the stream
    // still open.
    for (MIDIHDR& h : song->headers) midiOutUnprepareHeader(song->stream, &h, sizeof(MIDIHDR));
    midiStreamClose(song->stream);
    song->stream = nullptr;
    song->state = 0;
    return MDS_SUCCESS;
}

int MdsClose(HMDS handle) {
    MdsHandle* song = MdsLookup(handle);
    if (!song) return MDS_ERR_BADHANDLE;
    if (song->stream) MdsStop(handle);
    // A stop that failed leaves the stream open; closing it hands back what is still queued,
    // so the block is never freed under the sequencer.
    if (song->stream) {
        song->state |= MDS_STATE_STOPPING;
        midiStreamClose(song->stream);
        song->stream = nullptr;
    }
    song->headers.clear();
    song->data.clear();
    song->magic = kDeadMagic;
    g_songs[(handle & 0xFF) - 1].song.reset();
    return MDS_SUCCESS;
}

void MdsStreamCallback(HMIDIOUT stream, UINT message, DWORD_PTR /*instance*/, DWORD_PTR param1,
                       DWORD_PTR /*param2*/) {
    if (message != MOM_DONE) return;
    auto* header = reinterpret_cast<MIDIHDR*>(param1);
    auto* song = reinterpret_cast<MdsHandle*>(header->dwUser);
    // One read of the atomic, so both tests below see the same state even if another thread
    // changes it in between.
    uint32_t state = song->state;
    if ((state & MDS_STATE_LOOPING) && !(state & MDS_STATE_STOPPING) &&
        midiStreamOut(stream, header, sizeof(MIDIHDR)) == MMSYSERR_NOERROR)
        return;
    // Reached when the song does not loop, is stopping, or could not be queued again. A buffer
    // that was queued again stays counted.
    --song->queued;
}
