// The archive reader on any file: lookups, reads, palettes, pictures and the client's PCX
// entry decoders.
#include "toolkit/graphics/archive.h"
#include "common/program.h"
#include "platform/kit/fg.h"
#include "toolkit/graphics/screen.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// Writes the input to a file named by process id, so parallel runs keep apart, opens it as an
// archive and puts each fixed name through the same readers. Input that does not open ends the run
// early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_archive_" + std::to_string(::getpid()) + ".res";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int32_t archive = OpenResourceFile(path.c_str());
    if (archive == 0) return 0;
    static const char* const kNames[] = {"A",     "MOUSEPTR.BMP", "vq_welc.pcx",
                                         "X.PCX", "ABCDEFGHIJKL", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
    for (const char* name : kNames) {
        const int32_t n = GetResourceSize(name, archive);
        // The size comes from the input, so a negative one, or one of 1,048,576 bytes or more,
        // never becomes an allocation.
        if (n >= 0 && n < (1 << 20)) {
            std::vector<uint8_t> buffer(static_cast<size_t>(n));
            ReadResource(name, buffer.data(), archive);
        }
        std::vector<uint8_t> whole;
        LoadResource(name, &whole, archive);
        uint8_t palette[768];
        GetPcxPalette(name, palette, archive);
        // From x 600 only 40 columns remain on a 640-wide screen, so wider pictures cross the
        // edge.
        fg_move(600, 470);
        ShowPcxResource(name, 3, archive);
        ShowBmpResource(name, 1, archive);
        static std::vector<uint8_t> pixels(640 * 480);
        DecodePcxEntry(name, pixels, archive);
        fg_move(630, 479);
        FileBlit(name, archive);
        // Cleared so that a message left by one name does not carry into the next.
        g_exitMessage = nullptr;
    }
    CloseResourceFile(archive);
    return 0;
}
