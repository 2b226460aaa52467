#pragma once
// MIDI streams: the client queues buffers of timed events on a stream, and a sequencer plays
// them on time through a General MIDI synthesizer. The synthesizer renders inside the process's
// one audio output (platform/sound/audio_out.h), and the sequencer advances sample by sample
// in that render, so music and sound effects share one clock. A buffer the sequencer has
// finished is handed back through the stream's callback, from the rendering thread; the
// callback may queue it again at once.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::midi {

using MMRESULT = uint32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using DWORD_PTR = uintptr_t;

struct MidiStream;
using HMIDISTRM = MidiStream*;
using HMIDIOUT = MidiStream*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MIDIERR_UNPREPARED = 64;
constexpr MMRESULT MIDIERR_STILLPLAYING = 65;

constexpr UINT MIDI_MAPPER = 0xFFFFFFFFu;

constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

constexpr UINT MOM_OPEN = 0x3C7;
constexpr UINT MOM_CLOSE = 0x3C8;
constexpr UINT MOM_DONE = 0x3C9;
constexpr UINT MOM_POSITIONCB = 0x3CA;

constexpr DWORD MHDR_DONE = 0x1;
constexpr DWORD MHDR_PREPARED = 0x2;
constexpr DWORD MHDR_INQUEUE = 0x4;
constexpr DWORD MHDR_ISSTRM = 0x8;

constexpr DWORD MIDIPROP_SET = 0x80000000u;
constexpr DWORD MIDIPROP_GET = 0x40000000u;
constexpr DWORD MIDIPROP_TIMEDIV = 0x1;
constexpr DWORD MIDIPROP_TEMPO = 0x2;

// Stream events: delta ticks, stream id, event word, then for a long event its parameter
// bytes padded to a multiple of four.
constexpr DWORD MEVT_F_SHORT = 0x00000000;
constexpr DWORD MEVT_F_LONG = 0x80000000u;
constexpr DWORD MEVT_F_CALLBACK = 0x40000000;
constexpr uint8_t MEVT_SHORTMSG = 0x00;
constexpr uint8_t MEVT_TEMPO = 0x01;
constexpr uint8_t MEVT_NOP = 0x02;
constexpr uint8_t MEVT_LONGMSG = 0x80;
constexpr uint8_t MEVT_COMMENT = 0x82;
constexpr uint8_t MEVT_VERSION = 0x84;
constexpr DWORD MEVT_EVENTTYPE(DWORD event) { return (event >> 24) & 0xFF; }
constexpr DWORD MEVT_EVENTPARM(DWORD event) { return event & 0x00FFFFFF; }

struct MIDIHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    MIDIHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
    DWORD dwOffset = 0;
    DWORD_PTR dwReserved[8] = {};
};

struct MIDIPROPTIMEDIV {
    DWORD cbStruct = sizeof(MIDIPROPTIMEDIV);
    DWORD dwTimeDiv = 0;
};

struct MIDIPROPTEMPO {
    DWORD cbStruct = sizeof(MIDIPROPTEMPO);
    DWORD dwTempo = 0;
};

using MIDICALLBACK = void (*)(HMIDIOUT stream, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                              DWORD_PTR param2);

// Only the mapper (MIDI_MAPPER, or device 0) exists. Fails with MMSYSERR_NODRIVER when the
// process has no audio output or no General MIDI sound font.
MMRESULT midiStreamOpen(HMIDISTRM* stream, UINT* deviceId, DWORD cMidi, MIDICALLBACK callback,
                        DWORD_PTR instance, DWORD openFlags);
MMRESULT midiStreamClose(HMIDISTRM stream);
MMRESULT midiStreamProperty(HMIDISTRM stream, void* data, DWORD property);
MMRESULT midiStreamOut(HMIDISTRM stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiStreamRestart(HMIDISTRM stream);
MMRESULT midiStreamPause(HMIDISTRM stream);
MMRESULT midiStreamStop(HMIDISTRM stream);
MMRESULT midiOutPrepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDIOUT stream, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutShortMsg(HMIDIOUT stream, DWORD message);
MMRESULT midiOutLongMsg(HMIDIOUT stream, MIDIHDR* header, UINT headerSize);

// The sound font the synthesizer loads: the MORVANDEL_SOUNDFONT environment variable, then
// FluidSynth's default, then Debian's General MIDI font. Empty when none exists.
std::string FindSoundFont();

// For tests: what the synthesizer was sent, in order, with the output frame it was sent at.
struct SentMessage {
    uint64_t frame;
    std::vector<uint8_t> bytes;
};
void RecordMessages(bool on);
std::vector<SentMessage> TakeRecordedMessages();
// Streams currently open.
int OpenStreamCount();

} // namespace platform::midi
