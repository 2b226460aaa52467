// Music at the client level: the current song, played from an archive entry.

#include <new>

#include "platform/win/win.h"
#include "toolkit/audio/music.h"
#include "toolkit/graphics/archive.h"

using namespace platform::midi;

std::unique_ptr<MusicPlayer> g_musicPlayer;
uint8_t g_musicLoop = 0;

bool PlayMusicEntry(const char* name, bool loop, int32_t archive) {
    if (g_musicPlayer) StopMusic();
    g_musicPlayer = std::make_unique<MusicPlayer>();
    // Read only as far as the file goes: a size the file cannot hold is a failed read.
    std::vector<uint8_t> image;
    bool ok = false;
    try {
        ok = LoadResource(name, &image, archive) == RES_OK && !image.empty();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    HMDS handle = 0;
    // The parse copies what it needs; the image goes whatever the result.
    ok = ok && MdsOpen(&handle, image.data(), static_cast<uint32_t>(image.size()), MDS_F_MEMORY) ==
                   MDS_SUCCESS;
    image = {};
    if (!ok) {
        g_musicPlayer.reset();
        return false;
    }
    g_musicPlayer->handle = handle;
    g_musicPlayer->playing = 0;
    g_musicPlayer->loop = loop ? 1 : 0;
    if (MdsPlay(handle, g_musicPlayer->loop ? MDS_F_LOOP : 0) == MDS_SUCCESS) {
        g_musicPlayer->playing = 1;
        return true;
    }
    MdsClose(handle);
    g_musicPlayer.reset();
    return false;
}

void StopMusic() {
    if (!g_musicPlayer) return;
    MdsStop(g_musicPlayer->handle);
    MdsClose(g_musicPlayer->handle);
    g_musicPlayer.reset();
}

void SendMidiGmReset() {
    HMIDISTRM stream = nullptr;
    UINT device = MIDI_MAPPER;
    if (midiStreamOpen(&stream, &device, 1, nullptr, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return;
    // General MIDI System On.
    std::array<char, 6> message = {'\xF0', '\x7E', '\x7F', '\x09', '\x01', '\xF7'};
    MIDIHDR header;
    header.lpData = message.data();
    header.dwBufferLength = static_cast<DWORD>(message.size());
    header.dwBytesRecorded = header.dwBufferLength;
    if (midiOutPrepareHeader(stream, &header, sizeof(header)) == MMSYSERR_NOERROR) {
        midiOutLongMsg(stream, &header, sizeof(header));
        Sleep(100);
        midiOutUnprepareHeader(stream, &header, sizeof(header));
    }
    midiStreamClose(stream);
}
