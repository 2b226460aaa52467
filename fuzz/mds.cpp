// The MIDS song parser over arbitrary archive entries, and the stream events it accepts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "toolkit/audio/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MdsHandle song;
    if (MdsParse(song, std::span<const uint8_t>(data, size)) != MDS_SUCCESS) return 0;
    // Walk every event as the sequencer would: each must lie inside its buffer.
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
    return 0;
}
