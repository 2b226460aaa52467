// The map comment file loader on any file.
#include "world/map_comments.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
struct ScratchDir {
    explicit ScratchDir(const std::string& dir) : back(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScratchDir() { std::filesystem::current_path(back); }
    std::filesystem::path back;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The files have fixed names in the current directory: work in a scratch one, and go back
    // afterwards so that libFuzzer's relative corpus paths keep working.
    static const std::string dir = [] {
        const std::string d = "/tmp/fuzz_mapcomm_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    const ScratchDir scratch(dir);
    FILE* f = std::fopen("MAPCOMM.DAT", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    g_mapComments.loaded = false;
    g_mapComments.Load();
    for (int i = 0; i < g_mapComments.count && i < 8; ++i) g_mapComments.Text(i);
    return 0;
}
