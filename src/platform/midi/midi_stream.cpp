/*
 * Plays queued buffers of timed MIDI events through the synthesizer, in step with the audio
 * output. Clients open a stream, prepare a header, queue it and restart the stream; the render
 * then calls Mix, which lets each stream play what is due, hands finished buffers back through
 * callbacks, and renders sound up to the next event. Streams, the frame counter and the recording
 * are shared under the recursive audio lock, which the public calls take and which lets a callback
 * call back into them. Mix takes no lock itself and relies on its caller holding it.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

#include "platform/midi/midi.h"
#include "platform/midi/synth.h"
#include "platform/sound/audio_out.h"

namespace platform::midi {

// One open stream. It starts stopped, so buffers may be queued before midiStreamRestart sets it
// going.
struct MidiStream {
    MIDICALLBACK callback = nullptr;
    DWORD_PTR instance = 0;
    DWORD timeDiv = 96;
    DWORD tempo = 500000; // microseconds per quarter note
    bool running = false;
    // The headers belong to the client and are not copied; each one and its data must stay alive
    // until it is handed back.
    std::deque<MIDIHDR*> queue;
    bool haveEvent = false; // the head buffer's next event has its delta counted in wait
    // Kept as a fraction and allowed to fall below zero, so that the part of a frame by which an
    // event was late shortens the next wait and the error does not add up.
    double wait = 0;        // output frames until that event
};

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Completions at one instant before the sequencer lets time move on: a looping queue of
// buffers without any delta would otherwise spin the render.
constexpr int kMaxCompletionsPerInstant = 256;
// Events and finished buffers one render block may play. Far above any real song (about
// 700,000 a second), it bounds the time a song of zero or near-zero deltas can hold the
// render, and with it the audio lock; such a song then plays late instead of hanging.
constexpr int kMaxStepsPerBlock = 8192;

// Owns the streams. Handles are the raw pointers, which stay the same when the vector grows
// because each stream is allocated on its own.
std::vector<std::unique_ptr<MidiStream>> g_streams;
// Moves on only at the end of a block, so within Mix the current frame is this plus the position
// in the block.
uint64_t g_frame = 0; // output frames rendered by the sequencer
bool g_recording = false;
std::vector<SentMessage> g_recorded;

// Compares the handle without following it, so a pointer to a stream already freed may be passed
// in.
bool Valid(HMIDISTRM s) {
    return s && std::any_of(g_streams.begin(), g_streams.end(),
                            [s](const auto& p) { return p.get() == s; });
}

uint32_t Read32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v; // little-endian host
}

void Record(uint64_t frame, std::span<const uint8_t> bytes) {
    if (g_recording) g_recorded.push_back({frame, {bytes.begin(), bytes.end()}});
}

void SendShort(uint64_t frame, DWORD message) {
    std::array<uint8_t, 3> bytes = {static_cast<uint8_t>(message),
                                    static_cast<uint8_t>(message >> 8),
                                    static_cast<uint8_t>(message >> 16)};
    Record(frame, bytes);
    synth::ShortMessage(message);
}

void SendLong(uint64_t frame, std::span<const uint8_t> bytes) {
    Record(frame, bytes);
    synth::SystemExclusive(bytes);
}

// Returns 0 for a division that makes no sense, which makes events due without any wait.
double FramesPerTick(const MidiStream& s) {
    DWORD div = s.timeDiv & 0xFFFF;
    if (div & 0x8000) { // SMPTE: frames per second and ticks per frame
        // The high byte is the negative frame rate: 0xE728 gives 25 frames of 40 ticks, or 1000
        // ticks a second.
        int fps = -static_cast<int8_t>(div >> 8);
        int tpf = div & 0xFF;
        if (fps <= 0 || tpf <= 0) return 0;
        return static_cast<double>(audio::kOutputRate) / (fps * tpf);
    }
    if (div == 0) return 0;
    // With the defaults, 96 ticks in 500000 microseconds, there are 192 ticks a second.
    return static_cast<double>(audio::kOutputRate) * s.tempo / (1e6 * div);
}

using Done = std::vector<std::pair<MidiStream*, MIDIHDR*>>;

// Takes the head buffer off the queue but leaves the callback to Deliver. The queue flag must be
// cleared first, as midiStreamOut refuses a header that still has it. wait is kept, so timing
// carries over into the next buffer.
void Finish(MidiStream& s, Done& done) {
    MIDIHDR* h = s.queue.front();
    s.queue.pop_front();
    h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    s.haveEvent = false;
    done.emplace_back(&s, h);
}

// Plays every event of the stream that is due now, while the budget lasts; buffers it
// finishes go to done.
void Advance(MidiStream& s, uint64_t frame, Done& done, int& budget) {
    while (s.running && !s.queue.empty() && budget > 0) {
        --budget;
        MIDIHDR* h = s.queue.front();
        const DWORD size = h->dwBytesRecorded;
        DWORD off = h->dwOffset;
        // Testing size first keeps size - 12 from wrapping. A buffer whose last event has been
        // played also ends here, at the same instant.
        if (size < 12 || off > size - 12) {
            Finish(s, done);
            continue;
        }
        // The delta is added once per event, although Advance may run many times while the event
        // is pending.
        if (!s.haveEvent) {
            s.wait += Read32(h->lpData + off) * FramesPerTick(s);
            s.haveEvent = true;
        }
        if (s.wait > 0) {
            ++budget; // only waiting, nothing played
            return;
        }
        DWORD event = Read32(h->lpData + off + 8);
        DWORD length = 0;
        if (event & MEVT_F_LONG) {
            // The parameter is 24 bits, so rounding up cannot overflow: 5 bytes are padded to 8.
            length = MEVT_EVENTPARM(event);
            DWORD padded = (length + 3) & ~3u;
            // A long event that runs past the recorded bytes ends the buffer.
            if (padded > size - off - 12) {
                Finish(s, done);
                continue;
            }
            // The mask removes the MEVT_F_CALLBACK bit from the type, so an event carrying it is
            // matched like a plain one. The padding is not sent.
            if ((MEVT_EVENTTYPE(event) & ~0x40u) == MEVT_LONGMSG)
                SendLong(frame, {reinterpret_cast<const uint8_t*>(h->lpData + off + 12), length});
            length = padded;
        } else {
            switch (MEVT_EVENTTYPE(event) & ~0x40u) {
            case MEVT_SHORTMSG: SendShort(frame, MEVT_EVENTPARM(event)); break;
            case MEVT_TEMPO:
                // The new tempo applies from the next delta, which has not been counted yet. Zero
                // is ignored.
                if (MEVT_EVENTPARM(event) > 0) s.tempo = MEVT_EVENTPARM(event);
                break;
            default: break; // no-op and anything unknown
            }
        }
        // The position lives in the header, so a pause or the end of a block resumes at the right
        // event.
        h->dwOffset = off + 12 + length;
        s.haveEvent = false;
    }
}

// Works from a separate list because a callback may queue buffers or close streams. Each stream is
// looked up again before use, as an earlier callback may have freed it.
void Deliver(const Done& done) {
    for (auto [s, h] : done)
        if (Valid(s) && s->callback)
            s->callback(s, MOM_DONE, s->instance, reinterpret_cast<DWORD_PTR>(h), 0);
}

// Hands back every queued buffer of the stream and silences it.
void Flush(MidiStream& s) {
    // The queue is emptied before any callback runs, so a buffer queued again from a callback is
    // not flushed a second time.
    Done done;
    while (!s.queue.empty()) Finish(s, done);
    s.haveEvent = false;
    s.wait = 0;
    synth::SilenceAll();
    Deliver(done);
}

class Sequencer : public audio::AudioSource {
public:
    // Cuts the block at event times: play what is due, find the nearest wait, render that far,
    // repeat. acc holds one sample per frame.
    void Mix(std::span<int32_t> acc) override {
        size_t pos = 0;
        int budget = kMaxStepsPerBlock;
        while (pos < acc.size()) {
            const uint64_t now = g_frame + pos;
            // A callback may queue a buffer whose first event is due at once, so the streams are
            // advanced again until a round finishes no buffer.
            for (int round = 0; round < kMaxCompletionsPerInstant && budget > 0; ++round) {
                Done done;
                for (auto& s : g_streams) Advance(*s, now, done, budget);
                if (done.empty()) break;
                Deliver(done);
            }
            double next = static_cast<double>(acc.size() - pos);
            // Once the budget is spent the rest of the block is rendered in one piece; otherwise
            // overdue events would cut it into single frames.
            if (budget > 0)
                for (auto& s : g_streams)
                    if (s->running && s->haveEvent) next = std::min(next, s->wait);
            // Rounding up means an event is not played early, and the minimum of one frame
            // guarantees progress. A wait of 10.4 renders 11 frames and leaves -0.6 for the next
            // delta.
            size_t n = std::clamp<size_t>(static_cast<size_t>(std::ceil(std::max(next, 1.0))), 1,
                                          acc.size() - pos);
            synth::Render(acc.data() + pos, n);
            for (auto& s : g_streams)
                if (s->running && s->haveEvent) s->wait -= static_cast<double>(n);
            pos += n;
        }
        g_frame += acc.size();
    }
};

// Serves all streams; it is registered with the first one opened and removed with the last one
// closed.
Sequencer g_sequencer;

} // namespace

MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD cMidi, MIDICALLBACK callback,
                        DWORD_PTR instance, DWORD openFlags) {
    if (!stream || !deviceId || cMidi != 1) return MMSYSERR_INVALPARAM;
    *stream = nullptr;
    if (*deviceId != MIDI_MAPPER && *deviceId != 0) return MMSYSERR_BADDEVICEID;
    DWORD kind = openFlags & 0x00070000;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    if (kind == CALLBACK_FUNCTION && !callback) return MMSYSERR_INVALPARAM;
    // Each open stream holds one acquisition of the output, given back in midiStreamClose or below
    // when the synthesizer is not available. Both calls are made outside the audio lock.
    if (!audio::AcquireAudioOutput()) return MMSYSERR_NODRIVER;
    {
        Guard guard(audio::AudioLock());
        if (synth::Ensure()) {
            auto s = std::make_unique<MidiStream>();
            s->callback = kind == CALLBACK_FUNCTION ? callback : nullptr;
            s->instance = instance;
            *stream = s.get();
            if (g_streams.empty()) audio::AddSource(&g_sequencer);
            g_streams.push_back(std::move(s));
        }
    }
    if (!*stream) {
        audio::ReleaseAudioOutput();
        return MMSYSERR_NODRIVER;
    }
    Guard guard(audio::AudioLock());
    if ((*stream)->callback) (*stream)->callback(*stream, MOM_OPEN, instance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamClose(HMIDISTRM stream) {
    {
        Guard guard(audio::AudioLock());
        // Returning here for an unknown handle also keeps a second close from releasing the output
        // twice.
        if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
        // Closing with buffers queued hands them back first, so none is left referenced.
        Flush(*stream);
        // The stream is still valid during this callback; the handle is dead once the erase below
        // has run.
        if (stream->callback) stream->callback(stream, MOM_CLOSE, stream->instance, 0, 0);
        std::erase_if(g_streams, [stream](const auto& p) { return p.get() == stream; });
        if (g_streams.empty()) audio::RemoveSource(&g_sequencer);
    }
    audio::ReleaseAudioOutput();
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamProperty(HMIDISTRM stream, void* data, DWORD property) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    if (!data) return MMSYSERR_INVALPARAM;
    bool set = property & MIDIPROP_SET;
    // Exactly one of set and get must be given; both or neither make the two sides equal.
    if (set == static_cast<bool>(property & MIDIPROP_GET)) return MMSYSERR_INVALFLAG;
    switch (property & ~(MIDIPROP_SET | MIDIPROP_GET)) {
    case MIDIPROP_TIMEDIV: {
        auto* p = static_cast<MIDIPROPTIMEDIV*>(data);
        if (p->cbStruct != sizeof(MIDIPROPTIMEDIV)) return MMSYSERR_INVALPARAM;
        if (!set) {
            p->dwTimeDiv = stream->timeDiv;
            return MMSYSERR_NOERROR;
        }
        // The division is fixed once the stream is playing.
        if (stream->running) return MMSYSERR_INVALPARAM;
        stream->timeDiv = p->dwTimeDiv;
        return MMSYSERR_NOERROR;
    }
    case MIDIPROP_TEMPO: {
        auto* p = static_cast<MIDIPROPTEMPO*>(data);
        if (p->cbStruct != sizeof(MIDIPROPTEMPO)) return MMSYSERR_INVALPARAM;
        // A zero tempo is ignored yet reported as success. A change does not alter a wait already
        // counted.
        if (set && p->dwTempo > 0) stream->tempo = p->dwTempo;
        if (!set) p->dwTempo = stream->tempo;
        return MMSYSERR_NOERROR;
    }
    default: return MMSYSERR_INVALPARAM;
    }
}

MMRESULT midiOutPrepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT headerSize) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(MIDIHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    if (header->dwBytesRecorded > header->dwBufferLength) return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT headerSize) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(MIDIHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    // Checked again because the client can change the header after preparing it, and Advance reads
    // up to dwBytesRecorded.
    if (header->dwBytesRecorded > header->dwBufferLength) return MMSYSERR_INVALPARAM;
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE | MHDR_ISSTRM;
    header->dwOffset = 0;
    stream->queue.push_back(header);
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamRestart(HMIDISTRM stream) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    // Queue, offset and wait are untouched, so a paused stream goes on where it left off.
    stream->running = true;
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamPause(HMIDISTRM stream) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    if (stream->running) synth::SilenceAll();
    stream->running = false;
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamStop(HMIDISTRM stream) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    // Cleared before the flush, so buffers that callbacks queue again stay silent until the next
    // restart.
    stream->running = false;
    Flush(*stream);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT stream, DWORD message) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    // The low byte must be a status byte; a message that relies on an earlier status is refused.
    if (!(message & 0x80)) return MMSYSERR_INVALPARAM;
    SendShort(g_frame, message);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutLongMsg(HMIDIOUT stream, MIDIHDR* header, UINT headerSize) {
    Guard guard(audio::AudioLock());
    if (!Valid(stream)) return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(MIDIHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    // Sent at once, whether or not the stream is running, and in full: dwBufferLength counts here,
    // not dwBytesRecorded. The callback runs before this call returns.
    SendLong(g_frame, {reinterpret_cast<const uint8_t*>(header->lpData), header->dwBufferLength});
    header->dwFlags |= MHDR_DONE;
    if (stream->callback)
        stream->callback(stream, MOM_DONE, stream->instance, reinterpret_cast<DWORD_PTR>(header),
                         0);
    return MMSYSERR_NOERROR;
}

std::string FindSoundFont() { return synth::FindSoundFont(); }

void RecordMessages(bool on) {
    Guard guard(audio::AudioLock());
    g_recording = on;
    if (!on) g_recorded.clear();
}

std::vector<SentMessage> TakeRecordedMessages() {
    Guard guard(audio::AudioLock());
    // Leaves an empty list behind, and recording goes on if it was on.
    return std::exchange(g_recorded, {});
}

int OpenStreamCount() {
    Guard guard(audio::AudioLock());
    return static_cast<int>(g_streams.size());
}

} // namespace platform::midi
