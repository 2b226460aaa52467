// The map comment file loader on any file.
#include "world/map_comments.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        const std::string d = "/tmp/fuzz_mapcomm_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        std::filesystem::current_path(d);
        return d;
    }();
    FILE* f = std::fopen("MAPCOMM.DAT", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    g_mapComments.loaded = false;
    g_mapComments.Load();
    for (int i = 0; i < g_mapComments.count && i < 8; ++i) g_mapComments.Text(i);
    return 0;
}
