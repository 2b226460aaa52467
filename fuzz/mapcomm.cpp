// The map comment file loader on any file.
#include "world/files/map_comments.h"

#include "scratch_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ScratchDir scratch("mapcomm");
    if (!fuzz::WriteInput("MAPCOMM.DAT", data, size)) return 0;
    g_mapComments.loaded = false;
    g_mapComments.Load();
    for (int i = 0; i < g_mapComments.count && i < 8; ++i) g_mapComments.Text(i);
    return 0;
}
