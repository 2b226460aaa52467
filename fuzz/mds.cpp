// Music through the archive: any file as the sound archive, one song entry played as the front
// end plays it (sized, read, parsed; the fuzz build has no audio output, so the stream does not
// open), and the parse of that entry walked event by event as the sequencer would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scratch_dir.h"
#include "toolkit/audio/music.h"
#include "toolkit/graphics/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ScratchDir dir("mds");
    if (!fuzz::WriteInput("MUSSND.RES", data, size)) return 0;
    const int32_t archive = OpenResourceFile("MUSSND.RES");
    if (archive == 0) return 0;
    PlayMusicEntry("SONG.MDS", false, archive);
    StopMusic();
    std::vector<uint8_t> entry;
    MdsHandle song;
    if (LoadResource("SONG.MDS", &entry, archive) == RES_OK &&
        MdsParse(song, entry) == MDS_SUCCESS) {
        // Each event must lie inside its buffer.
        for (const auto& h : song.headers) {
            if (h.dwBytesRecorded > h.dwBufferLength) __builtin_trap();
            uint64_t at = 0;
            while (at < h.dwBytesRecorded) {
                if (h.dwBytesRecorded - at < 12) __builtin_trap();
                uint32_t event;
                std::memcpy(&event, h.lpData + at + 8, 4);
                uint64_t params =
                    (event & platform::midi::MEVT_F_LONG) ? ((event & 0xFFFFFFu) + 3) & ~3u : 0;
                if (params > h.dwBytesRecorded - at - 12) __builtin_trap();
                at += 12 + params;
            }
        }
    }
    CloseResourceFile(archive);
    return 0;
}
