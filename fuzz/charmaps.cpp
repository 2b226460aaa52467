// The character map store on any file: open, select, load and walk the maps, and the version 1
// conversion.
#include "platform/headless/headless.h"
#include "world/map_store.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        const std::string d = "/tmp/fuzz_charmaps_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        std::filesystem::current_path(d);
        return d;
    }();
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
