// The character map store on any file: open, select, load and walk the maps, and the version 1
// conversion.
#include "platform/headless/headless.h"
#include "world/map_store.h"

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
        const std::string d = "/tmp/fuzz_charmaps_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    const ScratchDir scratch(dir);
    std::filesystem::remove("CHARMAPS.OLD");
    FILE* f = std::fopen("CHARMAPS.DAT", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (size > 4 && data[4] == 1) {
        RunMapFileUpdater();
        headless::ClearMessageBoxes(); // the headless back end records every box
        return 0;
    }
    OpenMapFile();
    char name[20] = "Fuzzer";
    if (SelectMapFileCharacter(name)) {
        for (int mapNo : {0, 1, 2}) LoadMapIntoDungeon(mapNo, 7);
        SaveCurrentMap();
        const int first = MFGetFirstMapNo(7);
        MFGetNextMapNo(first, 7);
        DeleteCharacterMaps("Fuzzer");
    }
    ShutMapFile();
    return 0;
}
