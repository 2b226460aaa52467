// The index loader through the archive: any file as the module's companion archive, its three
// index files sized and read as the module load reads them, then looked up by number.
#include "world/files/media_index.h"

#include <cstddef>
#include <cstdint>

#include "scratch_dir.h"
#include "toolkit/graphics/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ScratchDir dir("media_index");
    if (!fuzz::WriteInput("STARTER.RES", data, size)) return 0;
    const int32_t archive = OpenResourceFile("STARTER.RES");
    if (archive == 0) return 0;
    LoadIndexFiles(archive);
    char out[50] = {};
    for (int n : {0, 1, 7, 999}) {
        SoundNameByNumber(out, n);
        PictureNameByNumber(out, n);
        SongNameByNumber(out, n);
    }
    FreeIndexFiles();
    CloseResourceFile(archive);
    return 0;
}
